/*
 * Cleans and checks the invoice settings without the database, then stores them in the caller's
 * transaction. The two steps are separate: save_invoice_settings checks nothing itself, so its
 * caller must pass the result of checked_invoice_settings, not the raw input. Texts are changed
 * into their stored form, while numbers outside their range are refused, never adjusted.
 */
#include "services/catalog/invoice_settings.h"

#include "core/text_checks.h"
#include "core/text_limits.h"
#include "core/wire.h"
#include "db/contracts.h"
#include "services/audit.h"
#include "util/text.h"

namespace tdm::catalog {

namespace {

// In hundredths of a percent, so 1800 is 18% and 10000 is 100%.
constexpr std::int64_t kMaxRateBp = 10000;
constexpr std::int64_t kMaxDockStations = 50;

bool is_prefix_char(char c) {
    return c == '-' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

Result<std::string> clean_invoice_prefix(std::string_view prefix) {
    // Upper-casing comes before the checks because it can turn a refused letter into allowed ones:
    // " inv-ß " becomes "INV-SS" and passes. The length is then measured on the text that will be
    // stored.
    std::string cleaned = text::to_upper(text::trim(prefix));
    if (cleaned.empty() || cleaned.size() > text_limits::kInvoicePrefix) {
        return AppError::validation("errors.invoicePrefix");
    }
    for (char c : cleaned) {
        if (!is_prefix_char(c)) return AppError::validation("errors.invoicePrefix");
    }
    return cleaned;
}

Result<repo::InvoiceSettings> checked_invoice_settings(const repo::InvoiceSettings& input) {
    repo::InvoiceSettings out = input;
    out.invoicePrefix = TRY(clean_invoice_prefix(input.invoicePrefix));
    out.invoiceNumberFormat = TRY(require_max_len(input.invoiceNumberFormat, text_limits::kNumberFormat));
    // The brace is left open in the search, so whatever follows "{SEQ" is not checked here.
    if (!contains(out.invoiceNumberFormat, "{SEQ")) return AppError::validation("errors.numberFormat");
    out.gstInvoiceNumberFormat = TRY(require_max_len(input.gstInvoiceNumberFormat, text_limits::kNumberFormat));
    // An empty tax number format is allowed; only a filled one needs "NN".
    if (!out.gstInvoiceNumberFormat.empty() && !contains(out.gstInvoiceNumberFormat, "NN")) {
        return AppError::validation("errors.numberFormat");
    }
    if (input.gstRateBp < 0 || input.gstRateBp > kMaxRateBp) return AppError::validation("errors.gstRate");
    // Zero passes for each of these, and an absent credit limit passes as well.
    bool amounts_ok = input.dockStations >= 0 && input.dockStations <= kMaxDockStations &&
                      input.shippingDefaultPaisa >= 0 &&
                      (!input.defaultCreditLimitPaisa || *input.defaultCreditLimitPaisa >= 0);
    if (!amounts_ok) return AppError::validation("errors.invoiceSettings");
    if (input.priceEditMode != "catalog" && input.priceEditMode != "editable") {
        return AppError::validation("errors.invoiceSettings");
    }
    out.additionalTextCaption = TRY(require_max_len(input.additionalTextCaption, text_limits::kAdditionalTextCaption));
    return out;
}

Result<repo::InvoiceSettings> save_invoice_settings(db::Db& db, const repo::InvoiceSettings& settings,
                                                    const std::string& at, std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    // Read before the write, since both the audit entry and the answer need the earlier settings.
    auto before = TRY(repo::load_invoice_settings(db));
    TRY(repo::write_invoice_settings(db, settings, at, user_id));
    TRY(audit::write_audit(db, at, user_id,
                           {"settings_change", "settings", 0, wire::write(before), wire::write(settings),
                            std::nullopt}));
    return before;
}

}  // namespace tdm::catalog
