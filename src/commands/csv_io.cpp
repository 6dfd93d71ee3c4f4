// export_products, preview_product_import, import_products, export_customers,
// preview_customer_import, import_customers.
#include "commands/csv_io.h"

#include "commands/command.h"
#include "commands/stale_families.h"
#include "commands/write.h"
#include "export/csv.h"
#include "services/access/cost_visibility.h"
#include "services/backup/shop_file_guard.h"
#include "services/csv_io/customer_file.h"
#include "services/csv_io/customer_import.h"
#include "services/csv_io/product_file.h"
#include "services/csv_io/product_import.h"
#include "services/modules.h"
#include "util/log.h"

namespace tdm::commands::csv_io_commands {

namespace {

// A plain string that does not follow the C++ namespace; renaming the namespace leaves the log
// target unchanged.
constexpr std::string_view kTarget = "tdm_lib::commands::csv_io";

}  // namespace

// The path is refused before anything is read. The right to see costs is settled next, because it
// decides how the records are built. No lock is taken in this function itself: the helpers get the
// whole state, not a connection.
Result<std::int64_t> export_products(AppState& state, const Caller& caller, std::string path) {
    TRY(backup::refuse_shop_file(state.data_dir(), path));
    const bool costs = TRY(access::can_export_costs(state, caller.user));
    auto records = TRY(csv_io::product_export_records(state, costs));
    // The column list does not depend on `costs`; only the records are built with that flag.
    auto written = TRY(exports::write_csv_file(path, csv_io::product_columns(), records));
    log::info(kTarget, "exported " + std::to_string(written) + " products");
    return written;
}

// The module switches and the file's checks use the same locked connection, so both see the same
// state of the shop. The lock is held until the preview is built, which includes the time spent on
// parsing the file.
Result<csv_io::ImportPreview> preview_product_import(AppState& state, std::string path) {
    TRY(backup::refuse_live_shop_file(path));
    auto conn = state.lock_db();
    auto modules = TRY(modules::enabled_modules(*conn));
    auto plan = TRY(csv_io::parse_product_file(*conn, path, modules));
    return csv_io::product_preview(plan);
}

// The path check comes before run_write, so a refused path starts no write. Nothing is carried
// over from an earlier preview; only the path is passed in.
Result<csv_io::ImportPreview> import_products(AppState& state, const Caller& caller, std::string path) {
    TRY(backup::refuse_live_shop_file(path));
    return run_write(state, caller, [&](WriteScope& w) -> Result<csv_io::ImportPreview> {
        return csv_io::import_product_file(w.db, path, w.at, caller.user.id);
    });
}

Result<std::int64_t> export_customers(AppState& state, std::string path) {
    TRY(backup::refuse_shop_file(state.data_dir(), path));
    // Declared outside the block so that the records outlive the connection. The block ends the
    // lock before the file is written, and a slow disk then does not keep other commands waiting
    // for the database.
    std::vector<exports::CsvRecord> records;
    {
        auto conn = state.lock_db();
        records = TRY(csv_io::customer_export_records(*conn));
    }
    return exports::write_csv_file(path, csv_io::customer_columns(), records);
}

// Unlike the product preview, this one needs a single module switch: whether vehicles are on
// decides how the file is parsed.
Result<csv_io::ImportPreview> preview_customer_import(AppState& state, std::string path) {
    TRY(backup::refuse_live_shop_file(path));
    auto conn = state.lock_db();
    const bool vehicles_on = TRY(modules::is_module_on(*conn, Module::vehicles));
    auto plan = TRY(csv_io::parse_customer_file(*conn, path, vehicles_on));
    return csv_io::customer_preview(plan);
}

// The time and the user id handed to the import come from this one write, so the whole file shares
// them.
Result<csv_io::ImportPreview> import_customers(AppState& state, const Caller& caller, std::string path) {
    TRY(backup::refuse_live_shop_file(path));
    return run_write(state, caller, [&](WriteScope& w) -> Result<csv_io::ImportPreview> {
        return csv_io::import_customer_file(w.db, path, w.at, caller.user.id);
    });
}

// The family's entries of the command table (commands/command_table.h), in the order the page's
// bindings list them.
std::vector<CommandEntry> bindings() {
    // The previews are registered as reads because they only build a plan, yet they ask for the
    // same right as their import. Each import names more stale families than its main one:
    // products add categories, brands and stockLog, customers add customerAccount.
    return {
        bind_command<&export_products>("export_products", needs(access::Permission::canDownloadProducts), {"path"})
            .reads(),
        bind_command<&preview_product_import>("preview_product_import", needs(access::Permission::canAddInventory),
                                              {"path"})
            .reads(),
        bind_command<&import_products>("import_products", needs(access::Permission::canAddInventory), {"path"})
            .writing(stale::join({stale::product(), {"categories", "brands", "stockLog"}})),
        bind_command<&export_customers>("export_customers", kManager, {"path"}).reads(),
        bind_command<&preview_customer_import>("preview_customer_import", kManager, {"path"}).reads(),
        bind_command<&import_customers>("import_customers", kManager, {"path"})
            .writing(stale::join({stale::customer(), {"customerAccount"}})),
    };
}

}  // namespace tdm::commands::csv_io_commands
