// Product and customer files: export_products, preview_product_import, import_products,
// export_customers, preview_customer_import, import_customers.
//
// Each import is two steps over the same checks: the preview writes nothing and lists every
// problem by line and column; the import reads the file again inside its write transaction and
// writes nothing at all ("errors.importHasErrors") while a single problem remains.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/command.h"
#include "commands/guard.h"
#include "core/result.h"
#include "services/app_state.h"
#include "services/csv_io/import_frame.h"

namespace tdm::commands::csv_io_commands {

// Every line of the product list to `path`; answers the records written. Cost prices only for
// admins and holders of canDownloadPurchases. "errors.exportFailed" when the file cannot be written.
Result<std::int64_t> export_products(AppState& state, const Caller& caller, std::string path);
Result<csv_io::ImportPreview> preview_product_import(AppState& state, std::string path);
Result<csv_io::ImportPreview> import_products(AppState& state, const Caller& caller, std::string path);

// Every customer with its vehicles to `path`; answers the records written.
Result<std::int64_t> export_customers(AppState& state, std::string path);
Result<csv_io::ImportPreview> preview_customer_import(AppState& state, std::string path);
Result<csv_io::ImportPreview> import_customers(AppState& state, const Caller& caller, std::string path);

// The family's entries of the command table.
std::vector<CommandEntry> bindings();

}  // namespace tdm::commands::csv_io_commands
