// Printing commands: print_window, product_labels, invoice_settings, save_invoice_settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/command.h"
#include "commands/guard.h"
#include "core/result.h"
#include "core/wire.h"
#include "db/repo/settings.h"
#include "services/app_state.h"
#include "services/catalog/invoice_settings.h"
#include "services/catalog/product_labels.h"

namespace tdm::commands::printing_commands {

// The first-run setup checks its invoice prefix as the settings screen does.

// Prints the page of window "main" through the print hook; answers null. No guard: it touches no
// data. Before the hook exists (browser mode, start-up) nothing is printed.
Result<wire::Unit> print_window();

// `copies` labels of each variant, in the order of the ids. More than 500 ids, or copies outside
// 1 to 100, is Validation "errors.labelCount"; an id with no variant fails the whole call.
Result<std::vector<labels::Label>> product_labels(AppState& state, std::vector<std::int64_t> variantIds,
                                                  std::int64_t copies);

Result<repo::InvoiceSettings> invoice_settings(AppState& state);
Result<repo::InvoiceSettings> save_invoice_settings(AppState& state, const Caller& caller, repo::InvoiceSettings input);

// The family's entries of the command table.
std::vector<CommandEntry> bindings();

}  // namespace tdm::commands::printing_commands
