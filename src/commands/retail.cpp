// Retail extras: retail_settings, save_retail_settings, list_coupons, save_coupon, delete_coupon.
#include "commands/retail.h"

#include "commands/command.h"
#include "commands/write.h"
#include "core/text_checks.h"
#include "services/invoice/coupon_book.h"
#include "services/invoice/retail_settings.h"

namespace tdm::commands::retail_commands {

Result<repo::RetailSettings> retail_settings(AppState& state) {
    auto conn = state.lock_db();
    return repo::load_retail_settings(*conn);
}

Result<repo::RetailSettings> save_retail_settings(AppState& state, const Caller& caller,
                                                  repo::RetailSettings settings) {
    // Checked as a whole before run_write, so one bad setting stops the save before a write
    // begins.
    const auto checked = TRY(invoice::checked_retail_settings(std::move(settings)));
    return run_write(state, caller, [&](WriteScope& w) -> Result<repo::RetailSettings> {
        auto change = TRY(invoice::save_retail_settings(w.db, checked, w.at, caller.user.id));
        // The service answers the change it made, and its `after` side is returned without another
        // load.
        return change.after;
    });
}

// Reads the matching ids first and then each coupon by id, all under one lock. The order of the
// ids is the order of the answer. A single coupon that fails to load fails the whole list instead
// of being left out.
Result<std::vector<repo::CouponView>> list_coupons(AppState& state, std::string q, bool includeInactive) {
    TRY(require_search_text(q));
    auto conn = state.lock_db();
    auto ids = TRY(repo::list_coupon_ids(*conn, escape_like(q), includeInactive));
    std::vector<repo::CouponView> coupons;
    coupons.reserve(ids.size());
    for (std::int64_t id : ids) coupons.push_back(TRY(repo::load_coupon(*conn, id)));
    return coupons;
}

Result<repo::CouponView> save_coupon(AppState& state, const Caller& caller, std::optional<std::int64_t> id,
                                     repo::CouponData data) {
    // The coupons gate comes before any check of the coupon itself.
    return run_write(state, caller, Module::coupons, [&](WriteScope& w) -> Result<repo::CouponView> {
        // `data` is moved out of the captured parameter, so this lambda can do its work only once;
        // a second run would find the members already moved from.
        return invoice::save_coupon(w.db, id, std::move(data), caller.user.id, w.now, w.at);
    });
}

Result<wire::Unit> delete_coupon(AppState& state, const Caller& caller, std::int64_t id, std::string reason) {
    // Here the reason is checked before the coupons gate, so a missing reason is reported even
    // while the module is off.
    std::string why = TRY(require_reason(reason));
    return run_write(state, caller, Module::coupons, [&](WriteScope& w) -> Result<wire::Unit> {
        TRY(invoice::delete_coupon(w.db, id, caller.user.id, why, w.at));
        return wire::Unit{};
    });
}

// The family's entries of the command table (commands/command_table.h), in the order the page's
// bindings list them.
std::vector<CommandEntry> bindings() {
    // Any session may list coupons and read the settings, while changing them takes an admin.
    // Saving the settings also makes posContext stale, which saving a coupon does not.
    return {
        bind_command<&list_coupons>("list_coupons", kSession, {"q", "includeInactive"}).reads(),
        bind_command<&save_coupon>("save_coupon", kAdmin, {"id", "data"}).writing({"coupons"}),
        bind_command<&delete_coupon>("delete_coupon", kAdmin, {"id", "reason"}).writing({"coupons"}),
        bind_command<&retail_settings>("retail_settings", kSession).reads(),
        bind_command<&save_retail_settings>("save_retail_settings", kAdmin, {"settings"})
            .writing({"retailSettings", "posContext"}),
    };
}

}  // namespace tdm::commands::retail_commands
