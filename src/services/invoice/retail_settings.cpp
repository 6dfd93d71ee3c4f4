/*
 * Checks the retail settings and stores them together with an audit entry. checked_retail_settings
 * works on its own copy and returns it cleaned up; save_retail_settings does not check again, so
 * the caller has to run the two in that order.
 */
#include "services/invoice/retail_settings.h"

#include "core/wire.h"
#include "db/contracts.h"
#include "services/audit.h"
#include "util/text.h"

namespace tdm::invoice {

namespace {

bool within(std::int64_t value, std::int64_t low, std::int64_t high) { return value >= low && value <= high; }

// True for an empty string, so an empty scale prefix is valid.
bool all_ascii_digits(const std::string& s) {
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

bool retail_settings_valid(const repo::RetailSettings& s) {
    // Both ends of each range are allowed, so 0 and 365 return days pass and 366 fails.
    return within(s.returnPolicyDays, 0, 365) && s.scaleBarcodePrefix.size() <= 4 &&
           all_ascii_digits(s.scaleBarcodePrefix) && within(s.scaleItemDigits, 1, 7) &&
           within(s.scaleValueDigits, 1, 7) && (s.scaleValueKind == "weight" || s.scaleValueKind == "price") &&
           within(s.loyaltyRupeesPerPoint, 1, 100'000) && within(s.loyaltyPointValuePaisa, 1, 100'000) &&
           within(s.loyaltyMinRedeemPoints, 0, 1'000'000) && within(s.loyaltyExpiryDays, 0, 3'650);
}

}  // namespace

Result<repo::RetailSettings> checked_retail_settings(repo::RetailSettings settings) {
    // Trimmed before the check, so " 21 " is judged and returned as "21".
    settings.scaleBarcodePrefix = text::trim(settings.scaleBarcodePrefix);
    if (!retail_settings_valid(settings)) return AppError::validation("errors.retailSettings");
    return settings;
}

Result<RetailSettingsChange> save_retail_settings(db::Db& db, const repo::RetailSettings& settings,
                                                  const std::string& now_text, std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    RetailSettingsChange change;
    // Has to be read before the write, which replaces these values.
    change.before = TRY(repo::load_retail_settings(db));
    TRY(repo::write_retail_settings(db, settings, now_text, user_id));
    change.after = TRY(repo::load_retail_settings(db));
    // The audit entry's new value is the settings passed in, while the caller gets the ones read
    // back.
    TRY(audit::write_audit(db, now_text, user_id,
                           {"retail_settings", "settings", 1, wire::write(change.before), wire::write(settings),
                            std::nullopt}));
    return change;
}

}  // namespace tdm::invoice
