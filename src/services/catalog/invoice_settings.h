// The invoice and print settings: what may be stored (the invoice prefix, the number formats, the
// tax rate, the amounts and the price edit mode) and storing them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/settings.h"

namespace tdm::catalog {

// Trimmed and fully upper-cased ("ß" becomes "SS"); then 1 to 10 of ASCII letters, digits and
// "-", else Validation "errors.invoicePrefix". The first-run setup checks its prefix with it too.
// REQUIRES: nothing.
Result<std::string> clean_invoice_prefix(std::string_view prefix);

// The settings as they are stored (prefix cleaned, formats and caption trimmed), or the first
// failed check: "errors.invoicePrefix", "errors.numberFormat" (a number format without "{SEQ", a
// tax number format without "NN"), "errors.gstRate" (outside 0 to 100%), "errors.invoiceSettings"
// (dock stations outside 0 to 50, a negative amount, an unknown price edit mode), "errors.tooLong".
// REQUIRES: nothing; reads no table.
Result<repo::InvoiceSettings> checked_invoice_settings(const repo::InvoiceSettings& input);

// Stores settings that passed checked_invoice_settings with one "settings_change" audit entry;
// answers the settings as they were.
// REQUIRES: connection locked, inside the caller's write transaction.
Result<repo::InvoiceSettings> save_invoice_settings(db::Db& db, const repo::InvoiceSettings& settings,
                                                    const std::string& at, std::int64_t user_id);

}  // namespace tdm::catalog
