/*
 * Splits outgoing goods into portions and finds the batch for incoming ones. plan_stock_out checks
 * the quantity, then takes one of three routes: one portion per typed serial, a single portion for
 * a chosen batch, or a split over batches by pick_batches_by_expiry. The portions come back
 * unbooked, in the order they are to be booked. Incoming goods go through find_or_create_batch,
 * which looks for a matching batch before it inserts one. Quantities are in thousandths of a unit.
 */
#include "services/stock/stock_plan.h"

#include <algorithm>

#include "core/instant.h"
#include "core/money.h"
#include "db/contracts.h"
#include "db/repo/stock/batches.h"
#include "db/repo/stock/stock_serials.h"
#include "services/modules.h"
#include "services/stock/stock.h"
#include "util/text.h"
#include "util/ulid.h"

namespace tdm::stock {

namespace {

// One portion per typed serial unit, each looked up in stock in this warehouse.
Result<std::vector<StockPortion>> plan_serial_units(db::Db& db, const StockOutLine& line, std::int64_t warehouse_id) {
    auto serials = clean_serials(line.serials);
    // Each serial left after cleaning stands for 1000 milli-units: two serials fit 2000 and
    // nothing else. The product is formed in 128 bits so that it cannot overflow.
    if (static_cast<__int128>(serials.size()) * 1000 != line.qty_milli) {
        return AppError::validation("errors.serialsCount");
    }
    std::vector<StockPortion> portions;
    for (const auto& serial : serials) {
        auto id = TRY(repo::serial_in_stock_at(db, line.variant_id, money::normalize_code(serial), warehouse_id));
        if (!id) return AppError::validation("errors.serialNotInStock");
        // The same unit typed twice, in any spelling that gives the same key.
        bool twice = std::any_of(portions.begin(), portions.end(), [&](const auto& p) { return p.serial_id == *id; });
        if (twice) return AppError::validation("errors.serialInvalid");
        portions.push_back(StockPortion{std::nullopt, *id, 1000});
    }
    return portions;
}

// Turns an empty date into none, so that the look-up and the insert treat both alike.
std::optional<std::string> given(const std::optional<std::string>& date) {
    if (!date || date->empty()) return std::nullopt;
    return date;
}

}  // namespace

Result<std::vector<StockPortion>> plan_stock_out(db::Db& db, const StockOutLine& line, std::int64_t warehouse_id) {
    TDM_REQUIRES_WRITE_TX(db);
    // Loaded before the quantity checks because the second one needs is_fractional; a failure to
    // load is thus reported ahead of a bad quantity.
    auto facts = TRY(load_stock_facts(db, line.variant_id));
    if (line.qty_milli <= 0) return AppError::validation("errors.quantity");
    if (!facts.is_fractional && line.qty_milli % 1000 != 0) return AppError::validation("errors.quantity");
    // With the serials module off a serialised product is planned like any other.
    if (facts.is_serialized && TRY(modules::is_module_on(db, Module::serials))) {
        return plan_serial_units(db, line, warehouse_id);
    }
    // The chosen batch gets the whole quantity without a look at its level; whether it holds
    // enough is left to the booking.
    if (line.batch_id) return std::vector<StockPortion>{StockPortion{line.batch_id, std::nullopt, line.qty_milli}};
    return pick_batches_by_expiry(db, line.variant_id, warehouse_id, line.qty_milli, std::nullopt);
}

Result<std::vector<StockPortion>> pick_batches_by_expiry(db::Db& db, std::int64_t variant_id, std::int64_t warehouse_id,
                                                         std::int64_t qty_milli,
                                                         const std::optional<std::string>& expiry_cutoff) {
    TDM_REQUIRES_WRITE_TX(db);
    std::vector<StockPortion> portions;
    if (qty_milli <= 0) return portions;
    std::int64_t remaining = qty_milli;
    const auto levels = TRY(repo::batch_levels_by_expiry(db, variant_id, warehouse_id, expiry_cutoff));
    for (const auto& level : levels) {
        if (remaining <= 0) break;
        std::int64_t take = std::min(level.qty_milli, remaining);
        portions.push_back(StockPortion{level.batch_id, std::nullopt, take});
        remaining -= take;
    }
    // With 5000 wanted and batches of 3000 and 1500, the loop yields 3000 and 1500 and this adds
    // 500 without a batch, so the portions sum to the request.
    if (remaining > 0) portions.push_back(StockPortion{std::nullopt, std::nullopt, remaining});
    return portions;
}

Result<std::optional<std::int64_t>> find_or_create_batch(db::Db& db, std::int64_t variant_id,
                                                         const std::string& batch_no,
                                                         const std::optional<std::string>& mfg_date,
                                                         const std::optional<std::string>& expiry_date,
                                                         std::int64_t unit_cost_paisa, const std::string& at) {
    TDM_REQUIRES_WRITE_TX(db);
    std::string number = text::trim(batch_no);
    auto expiry = given(expiry_date);
    if (number.empty() && !expiry) return std::optional<std::int64_t>();
    // A batch already there is returned as it is: the manufacturing date and unit cost passed in
    // are not applied to it.
    if (auto found = TRY(repo::find_batch(db, variant_id, number, expiry))) return found;
    const auto id = TRY(repo::insert_batch(db,
                                           {new_ulid(parse_instant(at).value_or(0)), variant_id, number,
                                            given(mfg_date), expiry, unit_cost_paisa},
                                           at));
    return std::optional<std::int64_t>(id);
}

std::vector<std::string> clean_serials(const std::vector<std::string>& serials) {
    std::vector<std::string> out;
    for (const auto& serial : serials) {
        std::string trimmed = text::trim(serial);
        if (!trimmed.empty()) out.push_back(std::move(trimmed));
    }
    return out;
}

}  // namespace tdm::stock
