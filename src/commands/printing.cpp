// Printing commands: print_window, product_labels, invoice_settings, save_invoice_settings.
#include "commands/printing.h"

#include "commands/write.h"
#include "core/text_checks.h"
#include "services/audit.h"
#include "services/print_hook.h"
#include "util/text.h"

namespace tdm::commands::printing {

namespace {

constexpr std::int64_t kMaxRateBp = 10000;
constexpr std::int64_t kMaxDockStations = 50;
// One call prints at most 500 x 100 = 50,000 labels.
constexpr std::size_t kMaxLabelVariants = 500;
constexpr std::int64_t kMaxLabelCopies = 100;

bool is_prefix_char(char c) {
    return c == '-' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

Result<std::string> clean_invoice_prefix(std::string_view prefix) {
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
    if (!contains(out.invoiceNumberFormat, "{SEQ")) return AppError::validation("errors.numberFormat");
    out.gstInvoiceNumberFormat = TRY(require_max_len(input.gstInvoiceNumberFormat, text_limits::kNumberFormat));
    if (!out.gstInvoiceNumberFormat.empty() && !contains(out.gstInvoiceNumberFormat, "NN")) {
        return AppError::validation("errors.numberFormat");
    }
    if (input.gstRateBp < 0 || input.gstRateBp > kMaxRateBp) return AppError::validation("errors.gstRate");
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

Result<wire::Unit> print_window() {
    auto print = print_hook::get();
    if (!print) return wire::Unit{};
    if (auto failure = print()) return AppError::internal("print: " + *failure);
    return wire::Unit{};
}

Result<std::vector<labels::Label>> product_labels(AppState& state, std::vector<std::int64_t> variantIds,
                                                  std::int64_t copies) {
    if (variantIds.size() > kMaxLabelVariants || copies < 1 || copies > kMaxLabelCopies) {
        return AppError::validation("errors.labelCount");
    }
    auto conn = state.lock_db();
    return labels::product_labels(*conn, variantIds, copies);
}

Result<repo::InvoiceSettings> invoice_settings(AppState& state) {
    auto conn = state.lock_db();
    return repo::load_invoice_settings(*conn);
}

Result<repo::InvoiceSettings> save_invoice_settings(AppState& state, const Caller& caller,
                                                    repo::InvoiceSettings input) {
    const UserPublic& admin = caller.user;
    auto settings = TRY(checked_invoice_settings(input));

    // No clock gate: settings can be saved while the clock awaits confirmation.
    return run_write(state, caller, WriteGate::none, [&](WriteScope& w) -> Result<repo::InvoiceSettings> {
        auto before = TRY(repo::load_invoice_settings(w.db));
        TRY(repo::write_invoice_settings(w.db, settings, w.at, admin.id));
        TRY(w.audit(audit::AuditEntry{"settings_change", "settings", 0, wire::write(before), wire::write(settings),
                                      std::nullopt}));
        return repo::load_invoice_settings(w.db);
    });
}

}  // namespace tdm::commands::printing
