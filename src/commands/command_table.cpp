// The command table: every command of the program once. Each family binds its own commands beside
// them (its `bindings()`), each with its guard and argument keys, a writer declared `.writing(...)`
// with the page's families it makes stale and every other command `.reads()`; the table gathers
// the families and puts their commands in the catalogue's order (kCatalogueOrder below). The
// catalogue carries what each command does to stored data, and the page's bindings and its table
// of what each command makes stale (frontend/src/bridge/commandWrites.gen.ts) are generated from it.
#include "commands/command_table.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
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

// Calls each family's bindings() and joins the results into one vector. The order of families here
// has no effect on the finished table, since in_catalogue_order sorts it afterwards. A new family
// needs its header included and its function added to this list; if it is left out while its
// commands have places in kCatalogueOrder, the count check there throws.
std::vector<CommandEntry> build_table() {
    std::vector<CommandEntry> table;
    // The list holds plain function pointers, whose common type is deduced, so each bindings()
    // must have the same signature: no parameters, and a vector of CommandEntry as result.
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
        // family() returns a fresh vector that lives until the inner loop ends, so its entries can
        // be moved out instead of copying their strings and functions.
        for (auto& entry : family()) table.push_back(std::move(entry));
    }
    return table;
}

// The catalogue's order, in which callers were given the commands: the catalogue and the page's
// bindings list them so. Each command has its place here; one bound without a place, or a place
// that no binding fills, stops the start as a name bound twice does.
constexpr auto kCatalogueOrder = std::to_array<std::string_view>({
    "app_status",
    "dismiss_restore_notice",
    "confirm_clock",
    "industry_catalog",
    "complete_setup",
    "login",
    "logout",
    "ping_activity",
    "recover_admin",
    "change_my_secret",
    "set_font_scale",
    "list_users",
    "create_user",
    "update_user",
    "reset_user_secret",
    "business_profile",
    "set_module",
    "preview_industry_change",
    "apply_industry_change",
    "shop_profile",
    "save_shop_profile",
    "about",
    "check_integrity",
    "list_backups",
    "save_backup_settings",
    "backup_now",
    "backup_to_folder",
    "restore_preview",
    "restore_backup",
    "export_support_bundle",
    "list_categories",
    "save_category",
    "delete_category",
    "list_brands",
    "save_brand",
    "delete_brand",
    "list_units",
    "list_all_units",
    "save_unit",
    "list_unit_conversions",
    "save_unit_conversion",
    "delete_unit_conversion",
    "product_units",
    "convert_units",
    "search_products",
    "get_product",
    "product_lookups",
    "save_product",
    "delete_product",
    "search_customers",
    "get_customer",
    "customers_with_phone",
    "save_customer",
    "delete_customer",
    "find_vehicle",
    "save_vehicle",
    "delete_vehicle",
    "merge_customers",
    "list_suppliers",
    "save_supplier",
    "delete_supplier",
    "list_staff",
    "save_staff",
    "list_warehouses",
    "save_warehouse",
    "list_payment_types",
    "save_payment_type",
    "list_free_services",
    "save_free_service",
    "export_products",
    "preview_product_import",
    "import_products",
    "export_customers",
    "preview_customer_import",
    "import_customers",
    "pos_context",
    "visit_summary",
    "preview_invoice",
    "save_invoice",
    "edit_invoice",
    "delete_invoice",
    "get_invoice",
    "list_invoices",
    "repeat_last",
    "invoice_draft",
    "stock_list",
    "adjust_stock",
    "open_pack",
    "stock_log",
    "list_batches",
    "serial_lookup",
    "variant_lots",
    "reorder_list",
    "export_reorder",
    "stock_check",
    "recount_stock",
    "transfer_stock",
    "export_branch_transfer",
    "preview_branch_transfer",
    "import_branch_transfer",
    "list_transfers",
    "receive_payment",
    "refund_advance",
    "adjust_balance",
    "add_opening_balance",
    "delete_account_entry",
    "customer_account",
    "payment_receipt",
    "receivables",
    "recovery",
    "promises",
    "cash_day",
    "add_cash_entry",
    "void_cash_entry",
    "close_day",
    "reopen_day",
    "start_shift",
    "end_shift",
    "add_tip",
    "list_tips",
    "pay_tips",
    "money_categories",
    "save_money_category",
    "list_money",
    "save_money",
    "delete_money",
    "list_reports",
    "due_list",
    "list_coupons",
    "save_coupon",
    "delete_coupon",
    "loyalty_account",
    "adjust_loyalty",
    "set_loyalty_card",
    "retail_settings",
    "save_retail_settings",
    "sales_targets",
    "save_sales_targets",
    "warranty_lookup",
    "set_warranty_status",
    "quick_sale_items",
    "resolve_scale",
    "exchange_value",
    "exchange",
    "save_job_card",
    "set_job_status",
    "set_job_estimate",
    "cancel_job_card",
    "get_job_card",
    "job_board",
    "job_card_draft",
    "set_labour_commission",
    "labour_commission",
    "record_outcome",
    "reminder_rules",
    "save_reminder_rule",
    "export_due",
    "dashboard",
    "analytics",
    "run_report",
    "report_rows",
    "report_summary",
    "export_report",
    "stock_in",
    "save_purchase_order",
    "receive_purchase_order",
    "cancel_purchase_order",
    "delete_purchase",
    "get_purchase_order",
    "list_purchase_orders",
    "pay_supplier",
    "delete_supplier_payment",
    "supplier_ledger",
    "return_to_supplier",
    "verify_invoice_code",
    "hold_bill",
    "list_held",
    "take_held",
    "create_return",
    "list_returns",
    "print_window",
    "product_labels",
    "invoice_settings",
    "save_invoice_settings",
    "regional_settings",
    "save_regional_settings",
});

// Proves that entries and places match one to one, then sorts. It relies on the names being
// unique, which check_command_names must have established first. With places A, B, C and entries
// A, B, B, each entry has a place and both counts are 3, so the two tests here would pass although
// C is bound nowhere.
std::vector<CommandEntry> in_catalogue_order(std::vector<CommandEntry> entries) {
    std::unordered_map<std::string_view, std::size_t> place;
    // Maps each name to its index; the views point at string literals, so they stay valid. For a
    // name listed twice emplace keeps the first index, and the count test below then throws,
    // because unique entries can't fill both places.
    for (std::size_t i = 0; i < kCatalogueOrder.size(); ++i) place.emplace(kCatalogueOrder[i], i);
    for (const auto& e : entries) {
        if (!place.count(e.name))
            throw std::logic_error("command " + e.name + " has no place in the catalogue's order");
    }
    // At this point the names are unique and each has a place, so there can't be more entries than
    // places. Different counts therefore mean a place that no entry fills, which is what the
    // message says.
    if (entries.size() != kCatalogueOrder.size())
        throw std::logic_error("a command in the catalogue's order is bound nowhere");
    // place.at can't throw here, as the loop above found each name. No two entries share a place,
    // so it doesn't matter that std::sort may reorder equal elements.
    std::sort(entries.begin(), entries.end(),
              [&](const CommandEntry& a, const CommandEntry& b) { return place.at(a.name) < place.at(b.name); });
    return entries;
}

}  // namespace

// Throws on the first name met a second time: insert reports false when the set already holds it.
// The set keeps views into the entries' own strings, which works because the entries aren't
// changed while it exists.
void check_command_names(const std::vector<CommandEntry>& entries) {
    std::unordered_set<std::string_view> names;
    for (const auto& e : entries) {
        if (!names.insert(e.name).second) throw std::logic_error("duplicate command " + e.name);
    }
}

// Builds the table on the first call and hands out the same one afterwards. Initialisation of a
// local static runs once even if several threads arrive together. If a check throws, the static
// stays uninitialised, so the exception reaches the caller and the next call builds and checks
// again.
const std::vector<CommandEntry>& command_table() {
    static const std::vector<CommandEntry> table = [] {
        auto entries = build_table();
        // Must come before in_catalogue_order, whose count test proves nothing if names repeat.
        check_command_names(entries);
        return in_catalogue_order(std::move(entries));
    }();
    return table;
}

// Looks a command up by its exact name and answers null for an unknown one, so the caller has to
// test the pointer before using it. The entry belongs to the table and is not to be freed.
const CommandEntry* find_command(std::string_view name) {
    // The index holds no copies: its keys are views of the names inside the table, and its values
    // point at the table's entries. Both stay valid because the table is a const static whose
    // vector never grows or moves after it is built. Calling command_table() in here also builds
    // the table when find_command is the first to need it, and since the table is finished before
    // the index, it is destroyed after it.
    static const std::unordered_map<std::string_view, const CommandEntry*> index = [] {
        std::unordered_map<std::string_view, const CommandEntry*> map;
        for (const auto& e : command_table()) map.emplace(e.name, &e);
        return map;
    }();
    auto it = index.find(name);
    return it == index.end() ? nullptr : it->second;
}

}  // namespace tdm::commands
