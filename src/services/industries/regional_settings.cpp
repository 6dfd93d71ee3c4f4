/*
 * Checks and normalises regional settings, and stores them with an audit record. Validation
 * returns a cleaned copy or the first failed rule and touches no database. Saving repeats none of
 * the checks, so callers must pass it the record that validation returned, not the raw input.
 */
#include "services/industries/regional_settings.h"

#include <date/tz.h>

#include <algorithm>
#include <functional>

#include "core/text_checks.h"
#include "db/contracts.h"
#include "services/audit.h"
#include "util/text.h"

namespace tdm::industries {

namespace {

constexpr const char* kInvalid = "errors.regionalSettings";
constexpr std::int64_t kLargestDenomination = 100'000'000;
constexpr std::size_t kMostDenominations = 24;

// True for an empty text as well, so both callers test the length too.
bool all_ascii_capitals(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

bool is_one_of(std::string_view text, std::initializer_list<std::string_view> values) {
    return std::find(values.begin(), values.end(), text) != values.end();
}

// A zone or link name of the system's time-zone database, compared exactly. The system database
// lists links as zones; its "localtime" entry is the machine's setting, not a zone name.
bool is_time_zone_name(std::string_view name) {
    if (name == "localtime") return false;
    const auto& zones = date::get_tzdb().zones;
    // An unknown name simply gives false here, where date::locate_zone would throw.
    return std::any_of(zones.begin(), zones.end(), [&](const date::time_zone& zone) { return zone.name() == name; });
}

Result<std::vector<std::int64_t>> checked_denominations(std::vector<std::int64_t> values) {
    // Sorting must come first, because std::unique drops only neighbouring repeats: 100, 500, 100
    // becomes 500, 100, 100 and then 500, 100.
    std::sort(values.begin(), values.end(), std::greater<>());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    // Counted after repeats are gone, so 25 entries with one repeat pass as 24.
    if (values.empty() || values.size() > kMostDenominations) return AppError::validation("errors.denominationList");
    for (auto v : values) {
        if (v < 1 || v > kLargestDenomination) return AppError::validation("errors.denominationList");
    }
    return values;
}

}  // namespace

Result<repo::RegionalSettings> validate_regional_settings(const repo::RegionalSettings& input) {
    // Starts as a full copy, so the decimals and the two formats, which are only checked, carry
    // over unchanged.
    repo::RegionalSettings out = input;
    out.countryCode = text::to_upper(text::trim(input.countryCode));
    // Compared after trimming and upper-casing, so " other " passes as OTHER and " pk " as PK,
    // while a three-letter code fails.
    if (out.countryCode != "OTHER" && !(out.countryCode.size() == 2 && all_ascii_capitals(out.countryCode))) {
        return AppError::validation(kInvalid);
    }
    out.currencyCode = text::to_upper(text::trim(input.currencyCode));
    if (out.currencyCode.size() != 3 || !all_ascii_capitals(out.currencyCode)) return AppError::validation(kInvalid);
    if (input.moneyDecimals != 0 && input.moneyDecimals != 2) return AppError::validation(kInvalid);
    // Unlike the codes, the format names are neither trimmed nor upper-cased, so they must match
    // exactly.
    if (!is_one_of(input.numberFormat, {"comma_dot", "dot_comma", "space_comma", "indian"})) {
        return AppError::validation(kInvalid);
    }
    if (!is_one_of(input.dateFormat, {"DD-MM-YYYY", "DD/MM/YYYY", "MM/DD/YYYY", "YYYY-MM-DD"})) {
        return AppError::validation(kInvalid);
    }
    out.timezone = text::trim(input.timezone);
    if (!is_time_zone_name(out.timezone)) return AppError::validation("errors.timezone");
    // The order of the steps decides which error the user sees: with an empty denomination list
    // and an empty currency symbol, "errors.denominationList" is returned.
    out.cashDenominations = TRY(checked_denominations(input.cashDenominations));
    out.currencySymbol = TRY(require_text(input.currencySymbol, text_limits::kCurrencySymbol, kInvalid));
    out.taxName = TRY(require_text(input.taxName, text_limits::kTaxName, kInvalid));
    out.taxInvoiceTitle = TRY(require_text(input.taxInvoiceTitle, text_limits::kTaxInvoiceTitle, kInvalid));
    out.taxIdLabel = TRY(require_text(input.taxIdLabel, text_limits::kTaxIdLabel, kInvalid));
    out.taxRegLabel = TRY(require_text(input.taxRegLabel, text_limits::kTaxRegLabel, kInvalid));
    out.idDocLabel = TRY(require_text(input.idDocLabel, text_limits::kIdDocLabel, kInvalid));
    return out;
}

Result<void> save_regional_settings(db::Db& db, const repo::RegionalSettings& settings, std::int64_t admin_id,
                                    const std::string& at) {
    TDM_REQUIRES_WRITE_TX(db);
    // Read before the row is saved, otherwise the audit would show the new settings on both sides.
    auto before = TRY(repo::load_regional_settings(db));
    TRY(repo::save_regional_settings_row(db, settings, at, admin_id));
    return audit::append_audit(db, audit::AuditRecord{at, admin_id, "settings_change", "region", "0",
                                                      wire::write(before), wire::write(settings), std::nullopt});
}

}  // namespace tdm::industries
