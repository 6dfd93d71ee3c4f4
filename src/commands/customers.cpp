// search_customers, get_customer, customers_with_phone, save_customer, delete_customer,
// merge_customers.
#include "commands/customers.h"

#include <algorithm>

#include "commands/command.h"
#include "commands/stale_families.h"
#include "commands/write.h"
#include "core/page.h"
#include "core/phone.h"
#include "core/text_checks.h"
#include "db/repo/settings.h"
#include "services/business_day.h"
#include "services/customers/customer_checks.h"
#include "services/customers/customer_removal.h"
#include "services/customers/customer_saving.h"
#include "services/modules.h"
#include "services/shop_country.h"

namespace tdm::commands::customers_commands {

namespace {

// customers_with_phone stays silent until the typed number could name someone.
constexpr std::size_t kShortestDuplicateKey = 7;

// Sorted, without repeats; neither empty nor naming the kept customer.
Result<std::vector<std::int64_t>> merge_selection(const MergeInput& input) {
    std::vector<std::int64_t> ids = input.mergeIds;
    // Sorting must come first: std::unique drops only neighbouring repeats, and binary_search
    // needs ordered ids. With mergeIds 7, 3, 7 and keepId 5 the result is 3, 7; with keepId 3 the
    // same list is refused.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (ids.empty() || std::binary_search(ids.begin(), ids.end(), input.keepId)) {
        return AppError::validation("errors.mergeSelection");
    }
    return ids;
}

}  // namespace

// The search text is checked before the lock is taken, so a refused search does not wait for the
// database. The filter arrives by value because its `today` is overwritten below; a date sent by
// the page has no effect.
Result<Page<repo::CustomerRow>> search_customers(AppState& state, const Caller& caller, repo::CustomerFilter filter) {
    TRY(require_search_text(filter.q));
    auto conn = state.lock_db();
    // Dormancy is always measured from the shop's own business date.
    filter.today = TRY(business_date(*conn, caller.now));
    bool vehicles_on = TRY(modules::is_module_on(*conn, Module::vehicles));
    return repo::search_customer_rows(*conn, filter, vehicles_on);
}

Result<repo::CustomerDetail> get_customer(AppState& state, std::int64_t id) {
    auto conn = state.lock_db();
    return repo::load_customer_detail(*conn, id);
}

Result<std::vector<repo::CustomerRow>> customers_with_phone(AppState& state, std::string phone,
                                                            std::optional<std::int64_t> except) {
    auto conn = state.lock_db();
    bool pk = TRY(repo::shop_is_pk(*conn));
    // The key depends on the shop's country, which is why that setting is read first. The length
    // test below applies to this normalised key, not to the text as typed, and a short key gives
    // an empty list instead of an error, so a form can ask while the number is still being typed.
    std::string key = phone::normalize_phone(phone, pk).phone_key;
    if (key.size() < kShortestDuplicateKey) return std::vector<repo::CustomerRow>();
    return repo::customers_by_phone_key(*conn, key, except);
}

Result<repo::CustomerDetail> save_customer(AppState& state, const Caller& caller, std::optional<std::int64_t> id,
                                           repo::CustomerData input) {
    // The country and the input check are both settled before run_write, so bad input starts no
    // write. From here on use `data`, the checked record, and not `input`.
    bool pk = TRY(phone::shop_is_pk_locked(state));
    repo::CustomerData data = TRY(tdm::customers::check_customer_data(input, pk));
    return run_write(state, caller, [&](WriteScope& w) -> Result<repo::CustomerDetail> {
        auto saved = TRY(tdm::customers::save_customer(w.db, id, data, w.at, caller.user.id));
        // A member of a local is not moved by a plain return, so without std::move the whole
        // detail would be copied.
        return std::move(saved.after);
    });
}

// The reason is checked first and passed on in its trimmed form. There is no record to show after
// a deletion, so success answers an empty unit.
Result<wire::Unit> delete_customer(AppState& state, const Caller& caller, std::int64_t id, std::string reason) {
    std::string why = TRY(require_reason(reason));
    return run_write(state, caller, [&](WriteScope& w) -> Result<wire::Unit> {
        TRY(tdm::customers::delete_customer(w.db, id, why, w.at, caller.user.id));
        return wire::Unit{};
    });
}

// Both checks run before the write, and the reason goes first: when reason and selection are both
// wrong, the caller hears about the reason. The merge gets the sorted `merge_ids`, not the raw
// list from the input.
Result<repo::CustomerDetail> merge_customers(AppState& state, const Caller& caller, MergeInput input) {
    std::string why = TRY(require_reason(input.reason));
    auto merge_ids = TRY(merge_selection(input));
    return run_write(state, caller, [&](WriteScope& w) -> Result<repo::CustomerDetail> {
        auto done = TRY(tdm::customers::merge_customers(w.db, input.keepId, merge_ids, why, w.at, caller.user.id));
        return std::move(done.result);
    });
}

// The family's entries of the command table (commands/command_table.h), in the order the page's
// bindings list them.
std::vector<CommandEntry> bindings() {
    // The names in braces follow the order of each function's parameters after the state and the
    // caller, so reordering parameters means reordering them here. The guards tighten with the
    // effect: a session is enough to save, deleting needs a manager and merging an admin. A merge
    // also marks account, loyalty, jobBoard and warranties stale, beyond what saving or deleting a
    // customer does.
    return {
        bind_command<&search_customers>("search_customers", kSession, {"filter"}).reads(),
        bind_command<&get_customer>("get_customer", kSession, {"id"}).reads(),
        bind_command<&customers_with_phone>("customers_with_phone", kSession, {"phone", "except"}).reads(),
        bind_command<&save_customer>("save_customer", kSession, {"id", "input"}).writing(stale::customer()),
        bind_command<&delete_customer>("delete_customer", kManager, {"id", "reason"}).writing(stale::customer()),
        bind_command<&merge_customers>("merge_customers", kAdmin, {"input"})
            .writing(stale::join({stale::account(), stale::customer(), {"loyalty", "jobBoard", "warranties"}})),
    };
}

}  // namespace tdm::commands::customers_commands
