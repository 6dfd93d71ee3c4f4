/*
 * Turns purchase order lines as typed into checked ones and works out their money. check_po_lines
 * passes each line through check_line and then merge_line, so the subtotal, which is computed
 * separately by po_subtotal, should be given its result and not the raw input. Quantities and unit
 * factors are both held in thousandths, which is why products of them are divided by 1000. The
 * first failing rule ends the work with its error, so the order of the checks decides which
 * message the user sees.
 */
#include "services/purchasing/po_lines.h"

#include <date/date.h>

#include <cctype>
#include <sstream>

#include "core/entry_bounds.h"
#include "core/money.h"
#include "core/text_checks.h"
#include "db/contracts.h"
#include "db/repo/purchasing/purchases.h"
#include "services/stock/stock_plan.h"
#include "services/stock/units.h"
#include "util/text.h"

namespace tdm::purchasing {

namespace {

// An absent selling price counts as 0 and passes. The sign test comes before the size tests so
// that a negative price gets its own error. A discounted price equal to the retail price is
// accepted, and one given without a retail price is not compared with anything here.
Result<void> check_prices(const PoLineInput& line) {
    if (line.pricePaisa < 0 || line.retailPricePaisa.value_or(0) < 0 || line.discountedPricePaisa.value_or(0) < 0) {
        return AppError::validation("errors.priceNegative");
    }
    if (line.retailPricePaisa && line.discountedPricePaisa && *line.discountedPricePaisa > *line.retailPricePaisa) {
        return AppError::validation("errors.discountedPrice");
    }
    TRY(money::require_entry_amount(line.pricePaisa));
    TRY(money::require_entry_amount(line.retailPricePaisa.value_or(0)));
    TRY(money::require_entry_amount(line.discountedPricePaisa.value_or(0)));
    return {};
}

// The whole-unit rules of one line: a whole number of a whole purchase unit, and a base quantity
// above zero that is whole when the product's own unit is.
Result<void> check_whole_units(db::Db& db, const stock::StockFacts& facts, const PoLineInput& line,
                               std::int64_t factor) {
    // A line in the product's own unit skips this block, and the base quantity test below applies
    // the whole-unit rule to it.
    if (line.unitId && line.unitId != facts.unit_id) {
        auto fractional = TRY(repo::unit_is_fractional(db, *line.unitId));
        if (!fractional) return AppError::validation("errors.purchaseUnit");
        if (!*fractional && line.qtyMilli % 1000 != 0) return AppError::validation("errors.wholeUnits");
    }
    // For example, 2500 (2.5 purchase units) at factor 12000 gives 30000, or 30 base units. That
    // passes here, yet the test above has already refused it if the purchase unit is whole. A tiny
    // quantity can round to 0, as 1 at factor 100 does, and is refused.
    const std::int64_t base = TRY(money::checked_mul_div_round(line.qtyMilli, factor, 1000));
    if (base <= 0 || (!facts.is_fractional && base % 1000 != 0)) return AppError::validation("errors.wholeUnits");
    return {};
}

Result<PoLineInput> check_line(db::Db& db, const PoLineInput& line) {
    const auto facts = TRY(stock::load_stock_facts(db, line.variantId));
    if (line.qtyMilli <= 0) return AppError::validation("errors.quantity");
    TRY(check_prices(line));
    // The factor works in both directions: quantities are multiplied by it and prices divided by
    // it. At factor 12000, a price of 120000 per purchase unit is 120000 x 1000 / 12000 = 10000
    // per unit of the product's own.
    const std::int64_t factor = TRY(resolve_purchase_factor(db, facts, line.unitId));
    TRY(check_whole_units(db, facts, line, factor));
    // The cost of one unit of the product's own, which receiving books, is an entry as well.
    TRY(money::require_entry_amount(TRY(money::checked_mul_div_round(line.pricePaisa, 1000, factor))));
    // Later steps get the cleaned batch number, dates and serials. merge_line compares batch
    // numbers as plain text, so they must be cleaned before it runs.
    PoLineInput out = line;
    out.batchNo = TRY(require_max_len(line.batchNo, text_limits::kBatchNo));
    out.mfgDate = TRY(clean_optional_date(line.mfgDate));
    out.expiryDate = TRY(clean_optional_date(line.expiryDate));
    out.serials = stock::clean_serials(line.serials);
    return out;
}

// Adds `line` to an earlier line of the same variant and batch, or appends it.
Result<void> merge_line(std::vector<PoLineInput>& checked, PoLineInput line) {
    for (auto& earlier : checked) {
        // Lines with an empty batch number match each other too, so a variant repeated without
        // batches also ends up as one line.
        if (earlier.variantId != line.variantId || earlier.batchNo != line.batchNo) continue;
        if (earlier.unitId != line.unitId || earlier.pricePaisa != line.pricePaisa) {
            return AppError::validation("errors.duplicateLine");
        }
        // Only quantity and serials are added together; the first line's selling prices, dates and
        // updatePrices stay in force.
        earlier.qtyMilli = TRY(money::checked_add(earlier.qtyMilli, line.qtyMilli));
        earlier.serials.insert(earlier.serials.end(), line.serials.begin(), line.serials.end());
        return {};
    }
    checked.push_back(std::move(line));
    return {};
}

}  // namespace

Result<std::vector<PoLineInput>> check_po_lines(db::Db& db, const std::vector<PoLineInput>& lines) {
    TDM_REQUIRES_LOCK(db);
    if (lines.empty()) return AppError::validation("errors.noLines");
    std::vector<PoLineInput> checked;
    // Checks run on each typed line before merging, so two lines of 1.5 whole units fail even
    // though they add up to 3.
    for (const auto& line : lines) TRY(merge_line(checked, TRY(check_line(db, line))));
    return checked;
}

Result<std::int64_t> resolve_purchase_factor(db::Db& db, const stock::StockFacts& facts,
                                             std::optional<std::int64_t> unit_id) {
    TDM_REQUIRES_LOCK(db);
    // A factor of 1000 means one to one, so the conversions leave quantity and price unchanged.
    if (!unit_id) return std::int64_t{1000};
    if (!facts.unit_id) return AppError::validation("errors.purchaseUnit");
    auto factor = TRY(stock::convert_factor_milli(db, facts.product_id, *unit_id, *facts.unit_id));
    if (!factor) return AppError::validation("errors.purchaseUnit");
    return *factor;
}

Result<std::int64_t> po_subtotal(const std::vector<PoLineInput>& lines) {
    std::int64_t subtotal = 0;
    for (const auto& line : lines) {
        // Rounding per line can differ from rounding the sum: two lines of 1400 at price 101 give
        // 141 each, 282 in all, where 282.8 rounded once would be 283.
        const std::int64_t amount = TRY(money::checked_mul_div_round(line.qtyMilli, line.pricePaisa, 1000));
        TRY(money::require_entry_amount(amount));
        subtotal = TRY(money::checked_add(subtotal, amount));
    }
    return subtotal;
}

Result<void> check_charges(std::int64_t subtotal, std::int64_t discount, std::int64_t other_charges) {
    // The sum is taken in 128 bits because the charges have not been bounded yet and could
    // overflow 64 bits. With subtotal 10000 and charges 500, a discount of 10500 passes with a
    // total of 0, and 10501 is refused.
    if (discount < 0 || other_charges < 0 ||
        static_cast<__int128>(discount) > static_cast<__int128>(subtotal) + other_charges) {
        return AppError::validation("errors.purchaseCharges");
    }
    TRY(money::require_entry_amount(discount));
    TRY(money::require_entry_amount(other_charges));
    return money::require_entry_amount(
        static_cast<std::int64_t>(static_cast<__int128>(subtotal) + other_charges - discount));
}

Result<std::optional<std::string>> clean_optional_date(const std::optional<std::string>& text) {
    if (!text) return std::optional<std::string>();
    const std::string t = text::trim(*text);
    if (t.empty()) return std::optional<std::string>();
    // The year is always four digits: "30-01-2026" must not read as the year 30.
    const bool four_digit_year = t.size() >= 5 && std::isdigit(static_cast<unsigned char>(t[0])) &&
                                 std::isdigit(static_cast<unsigned char>(t[1])) &&
                                 std::isdigit(static_cast<unsigned char>(t[2])) &&
                                 std::isdigit(static_cast<unsigned char>(t[3])) && t[4] == '-';
    std::istringstream in(t);
    date::year_month_day ymd{};
    in >> date::parse("%Y-%m-%d", ymd);
    // fail() must be read before peek(), because peek() on a stream already at its end sets the
    // fail bit itself. The peek refuses trailing text such as "2026-01-30x", and ok() refuses days
    // that do not exist, such as "2026-02-30".
    if (!four_digit_year || in.fail() || !ymd.ok() || in.peek() != std::char_traits<char>::eof()) {
        return AppError::validation("errors.dateFormat");
    }
    // Formatting again pads the parts, so "2026-1-5" is returned as "2026-01-05".
    return std::optional<std::string>(date::format("%Y-%m-%d", ymd));
}

}  // namespace tdm::purchasing
