// The command table: every command of the program once. Each family binds its own commands beside
// them (its `bindings()`), each with its guard and argument keys, a writer declared `.writing(...)`
// with the page's families it makes stale and every other command `.reads()`; the table gathers
// the families in the order the front end's bindings list them. The catalogue carries what each
// command does to stored data, and the page's bindings and its table of what each command makes
// stale (frontend/src/bridge/commandWrites.gen.ts) are generated from it.
#include "commands/command_table.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>

#include "commands/accounts.h"
#include "commands/admin.h"
#include "commands/auth.h"
#include "commands/backup.h"
#include "commands/cashbook.h"
#include "commands/catalog.h"
#include "commands/csv_io.h"
#include "commands/customers.h"
#include "commands/dashboard.h"
#include "commands/due.h"
#include "commands/exchanges.h"
#include "commands/expenses.h"
#include "commands/held_bills.h"
#include "commands/invoice_corrections.h"
#include "commands/jobcards.h"
#include "commands/lookups.h"
#include "commands/loyalty.h"
#include "commands/parties.h"
#include "commands/printing.h"
#include "commands/products.h"
#include "commands/profile.h"
#include "commands/purchases.h"
#include "commands/quick_sale.h"
#include "commands/region.h"
#include "commands/reports.h"
#include "commands/retail.h"
#include "commands/returns.h"
#include "commands/sales.h"
#include "commands/sales_records.h"
#include "commands/scale.h"
#include "commands/setup.h"
#include "commands/stock.h"
#include "commands/system.h"
#include "commands/targets.h"
#include "commands/transfers.h"
#include "commands/units.h"
#include "commands/users.h"
#include "commands/vehicles.h"
#include "commands/warranty.h"

namespace tdm::commands {

namespace {

std::vector<CommandEntry> build_table() {
    std::vector<CommandEntry> table;
    for (auto* family : {
             &system_commands::bindings,        &setup_commands::bindings,     &auth_commands::bindings,
             &users_commands::bindings,         &profile_commands::bindings,   &admin_commands::bindings,
             &backup_commands::bindings,        &catalog_commands::bindings,   &units_commands::bindings,
             &products_commands::bindings,      &customers_commands::bindings, &vehicles_commands::bindings,
             &parties_commands::bindings,       &lookups_commands::bindings,   &csv_io_commands::bindings,
             &sales_records_commands::bindings, &sales_commands::bindings,     &invoice_corrections_commands::bindings,
             &stock_commands::bindings,         &transfers_commands::bindings, &accounts_commands::bindings,
             &cashbook_commands::bindings,      &expenses_commands::bindings,  &reports_commands::bindings,
             &due_commands::bindings,           &retail_commands::bindings,    &loyalty_commands::bindings,
             &targets_commands::bindings,       &warranty_commands::bindings,  &quick_sale_commands::bindings,
             &scale_commands::bindings,         &exchanges_commands::bindings, &jobcards_commands::bindings,
             &dashboard_commands::bindings,     &purchases_commands::bindings, &held_bills_commands::bindings,
             &returns_commands::bindings,       &printing_commands::bindings,  &region_commands::bindings,
         }) {
        for (auto& entry : family()) table.push_back(std::move(entry));
    }
    return table;
}

}  // namespace

void check_command_names(const std::vector<CommandEntry>& entries) {
    std::unordered_set<std::string_view> names;
    for (const auto& e : entries) {
        if (!names.insert(e.name).second) throw std::logic_error("duplicate command " + e.name);
    }
}

const std::vector<CommandEntry>& command_table() {
    static const std::vector<CommandEntry> table = [] {
        auto entries = build_table();
        check_command_names(entries);
        return entries;
    }();
    return table;
}

const CommandEntry* find_command(std::string_view name) {
    static const std::unordered_map<std::string_view, const CommandEntry*> index = [] {
        std::unordered_map<std::string_view, const CommandEntry*> map;
        for (const auto& e : command_table()) map.emplace(e.name, &e);
        return map;
    }();
    auto it = index.find(name);
    return it == index.end() ? nullptr : it->second;
}

}  // namespace tdm::commands
