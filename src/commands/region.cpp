// Regional settings commands: regional_settings, save_regional_settings.
#include "commands/region.h"

#include <date/tz.h>

#include <algorithm>
#include <functional>

#include "commands/write.h"
#include "core/text_checks.h"
#include "services/audit.h"
#include "util/text.h"

namespace tdm::commands::region {

namespace {

constexpr const char* kInvalid = "errors.regionalSettings";
constexpr std::int64_t kLargestDenomination = 100'000'000;
constexpr std::size_t kMostDenominations = 24;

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
    return std::any_of(zones.begin(), zones.end(), [&](const date::time_zone& zone) { return zone.name() == name; });
}

Result<std::vector<std::int64_t>> checked_denominations(std::vector<std::int64_t> values) {
    std::sort(values.begin(), values.end(), std::greater<>());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    if (values.empty() || values.size() > kMostDenominations) return AppError::validation("errors.denominationList");
    for (auto v : values) {
        if (v < 1 || v > kLargestDenomination) return AppError::validation("errors.denominationList");
    }
    return values;
}

}  // namespace

Result<repo::RegionalSettings> validate_regional_settings(const repo::RegionalSettings& input) {
    repo::RegionalSettings out = input;
    out.countryCode = text::to_upper(text::trim(input.countryCode));
    if (out.countryCode != "OTHER" && !(out.countryCode.size() == 2 && all_ascii_capitals(out.countryCode))) {
        return AppError::validation(kInvalid);
    }
    out.currencyCode = text::to_upper(text::trim(input.currencyCode));
    if (out.currencyCode.size() != 3 || !all_ascii_capitals(out.currencyCode)) return AppError::validation(kInvalid);
    if (input.moneyDecimals != 0 && input.moneyDecimals != 2) return AppError::validation(kInvalid);
    if (!is_one_of(input.numberFormat, {"comma_dot", "dot_comma", "space_comma", "indian"})) {
        return AppError::validation(kInvalid);
    }
    if (!is_one_of(input.dateFormat, {"DD-MM-YYYY", "DD/MM/YYYY", "MM/DD/YYYY", "YYYY-MM-DD"})) {
        return AppError::validation(kInvalid);
    }
    out.timezone = text::trim(input.timezone);
    if (!is_time_zone_name(out.timezone)) return AppError::validation("errors.timezone");
    out.cashDenominations = TRY(checked_denominations(input.cashDenominations));
    out.currencySymbol = TRY(require_text(input.currencySymbol, text_limits::kCurrencySymbol, kInvalid));
    out.taxName = TRY(require_text(input.taxName, text_limits::kTaxName, kInvalid));
    out.taxInvoiceTitle = TRY(require_text(input.taxInvoiceTitle, text_limits::kTaxInvoiceTitle, kInvalid));
    out.taxIdLabel = TRY(require_text(input.taxIdLabel, text_limits::kTaxIdLabel, kInvalid));
    out.taxRegLabel = TRY(require_text(input.taxRegLabel, text_limits::kTaxRegLabel, kInvalid));
    out.idDocLabel = TRY(require_text(input.idDocLabel, text_limits::kIdDocLabel, kInvalid));
    return out;
}

Result<repo::RegionalSettings> regional_settings(AppState& state) {
    auto conn = state.lock_db();
    return repo::load_regional_settings(*conn);
}

Result<repo::RegionalSettings> save_regional_settings(AppState& state, const Caller& caller,
                                                      repo::RegionalSettings input) {
    const UserPublic& admin = caller.user;
    auto settings = TRY(validate_regional_settings(input));

    // No clock gate and no business date: the region can be set while the clock awaits an admin.
    return run_write(state, caller, WriteGate::none, [&](WriteScope& w) -> Result<repo::RegionalSettings> {
        auto before = TRY(repo::load_regional_settings(w.db));
        TRY(repo::save_regional_settings_row(w.db, settings, w.at, admin.id));
        TRY(w.audit(audit::AuditEntry{"settings_change", "region", 0, wire::write(before), wire::write(settings),
                                      std::nullopt}));
        return repo::load_regional_settings(w.db);
    });
}

}  // namespace tdm::commands::region
