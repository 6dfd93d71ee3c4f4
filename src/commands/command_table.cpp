// The command table: every command of the program once, in the order the front end's bindings
// list them, with its argument keys in declaration order; a command that changes stored data is
// declared `.writing(...)` with the page's families it makes stale, and every other command only
// reads. The catalogue carries both, and the page's bindings and its table of what each command
// makes stale (frontend/src/bridge/commandWrites.gen.ts) are generated from it.
#include "commands/command_table.h"

#include <algorithm>
#include <initializer_list>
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

using access::Permission;

// The families of each list, each once, in the order they first appear.
PageFamilies join(std::initializer_list<PageFamilies> lists) {
    PageFamilies joined;
    for (const auto& list : lists) {
        for (const auto& family : list) {
            if (std::find(joined.begin(), joined.end(), family) == joined.end()) joined.push_back(family);
        }
    }
    return joined;
}

std::vector<CommandEntry> build_table() {
    // Families shared by several writers, named once so that a new screen over, say, stock joins
    // every writer that moves stock by being added here. A writer lists every family whose answer
    // it can change, on any screen: after a sale the stock list and the lot editor are as stale as
    // the invoice list.
    const PageFamilies stock = {"stock",   "stockLog", "variantLots", "batches",   "serials", "products",
                                "product", "reorder",  "quickSale",   "dashboard", "report"};
    const PageFamilies sale = join({stock,
                                    {"invoices", "invoice", "returns", "held", "customers", "visitSummary",
                                     "customerAccount", "receivables", "recovery", "promises", "due", "loyalty",
                                     "coupons", "warranties", "tips", "cashDay", "jobBoard", "jobCard", "analytics"}});
    const PageFamilies purchase =
        join({stock, {"purchases", "purchase", "suppliers", "supplierLedger", "productLookups", "cashDay"}});
    const PageFamilies supplier_payment = {"purchases", "purchase",  "suppliers", "supplierLedger",
                                           "cashDay",   "dashboard", "report"};
    const PageFamilies account = {"customers", "customerAccount", "receivables", "recovery",
                                  "promises",  "visitSummary",    "due",         "invoices",
                                  "invoice",   "cashDay",         "dashboard",   "report"};
    const PageFamilies cash = {"cashDay", "money", "tips", "dashboard", "report"};
    const PageFamilies customer = {"customers",   "customer",     "customersWithPhone", "mergeSearch",
                                   "findVehicle", "visitSummary", "receivables",        "due"};
    const PageFamilies job = {"jobBoard", "jobCard", "visitSummary", "customers", "dashboard"};
    const PageFamilies product = {"products",    "product", "productUnits", "productLookups", "stock",
                                  "variantLots", "batches", "reorder",      "quickSale",      "serials"};
    const PageFamilies transfer = join({stock, {"transfers"}});

    return {
        bind_command<&system_commands::app_status>("app_status", kPublic),
        bind_command<&system_commands::dismiss_restore_notice>("dismiss_restore_notice", kPublic)
            .writing({"appStatus"}),
        // The flows of the clock, set-up and sign-in reload the status record at a step of their choosing.
        bind_command<&system_commands::confirm_clock>("confirm_clock", kPublic, {"adminUserId", "secret"}).writing({}),
        bind_command<&setup_commands::industry_catalog>("industry_catalog", kPublic),
        bind_command<&setup_commands::complete_setup>("complete_setup", kPublic, {"input"}).writing({}),
        bind_command<&auth_commands::login>("login", kPublic, {"userId", "secret"}).writing({}),
        bind_command<&auth_commands::logout>("logout", kPublic, {"reason"},
                                             "`reason` is \"manual\" or \"idle\"; recorded in the audit log.")
            .writing({}),
        bind_command<&auth_commands::ping_activity>("ping_activity", kSession).writing({}),
        bind_command<&auth_commands::recover_admin>("recover_admin", kPublic, {"username", "recoveryCode", "newSecret"})
            .writing({}),
        bind_command<&auth_commands::change_my_secret>("change_my_secret", kSession, {"current", "newSecret"})
            .writing({}),
        // The shell keeps the chosen size itself; the status record carries it only to the next sign-in.
        bind_command<&auth_commands::set_font_scale>("set_font_scale", kSession, {"pct"}).writing({}),
        bind_command<&users_commands::list_users>("list_users", kAdmin),
        bind_command<&users_commands::create_user>("create_user", kAdmin, {"input"})
            .writing({"users", "staff", "appStatus"}),
        bind_command<&users_commands::update_user>("update_user", kAdmin, {"input"})
            .writing({"users", "staff", "appStatus"}),
        bind_command<&users_commands::reset_user_secret>("reset_user_secret", kAdmin,
                                                         {"userId", "authKind", "newSecret"})
            .writing({"users"}),
        bind_command<&profile_commands::business_profile>("business_profile", kAdmin),
        bind_command<&profile_commands::set_module>("set_module", kAdmin, {"module", "enabled"})
            .writing({"businessProfile", "appStatus", "posContext", "reports"}),
        bind_command<&setup_commands::preview_industry_change>("preview_industry_change", kAdmin, {"industry"}),
        bind_command<&setup_commands::apply_industry_change>("apply_industry_change", kAdmin, {"input"})
            .writing({"businessProfile", "appStatus", "posContext", "reports", "productLookups", "units"}),
        bind_command<&admin_commands::shop_profile>("shop_profile", kSession),
        bind_command<&admin_commands::save_shop_profile>("save_shop_profile", kAdmin, {"input"})
            .writing({"shopProfile", "appStatus", "posContext"}),
        bind_command<&system_commands::about>("about", kSession),
        // Rebuilds the kept stock figures and sales totals that no longer match their rows.
        bind_command<&system_commands::check_integrity>("check_integrity", kAdmin).writing(stock),
        bind_command<&backup_commands::list_backups>("list_backups", kAdmin),
        bind_command<&backup_commands::save_backup_settings>("save_backup_settings", kAdmin, {"input"})
            .writing({"backups"}),
        bind_command<&backup_commands::backup_now>("backup_now", kSession).writing({"backups", "about"}),
        bind_command<&backup_commands::backup_to_folder>("backup_to_folder", kSession, {"folder"}).writing({"backups"}),
        bind_command<&backup_commands::restore_preview>("restore_preview", kAdmin, {"path"}),
        // The page reloads whole after a restore.
        bind_command<&backup_commands::restore_backup>("restore_backup", kAdmin, {"path"}).writing({}),
        bind_command<&backup_commands::export_support_bundle>("export_support_bundle", kSession, {"folder"}),
        bind_command<&catalog_commands::list_categories>("list_categories", kSession),
        bind_command<&catalog_commands::save_category>("save_category", needs(Permission::canAddInventory),
                                                       {"id", "input"})
            .writing({"categories", "productLookups", "products"}),
        bind_command<&catalog_commands::delete_category>("delete_category", needs(Permission::canAddInventory),
                                                         {"id", "reason"})
            .writing({"categories", "productLookups", "products"}),
        bind_command<&catalog_commands::list_brands>("list_brands", kSession),
        bind_command<&catalog_commands::save_brand>("save_brand", needs(Permission::canAddInventory),
                                                    {"id", "name", "isActive"})
            .writing({"brands", "productLookups", "products"}),
        bind_command<&catalog_commands::delete_brand>("delete_brand", needs(Permission::canAddInventory),
                                                      {"id", "reason"})
            .writing({"brands", "productLookups", "products"}),
        bind_command<&units_commands::list_units>("list_units", kSession),
        bind_command<&units_commands::list_all_units>("list_all_units", kSession),
        bind_command<&units_commands::save_unit>("save_unit", needs(Permission::canAddInventory), {"id", "input"})
            .writing({"units", "productLookups", "productUnits"}),
        bind_command<&units_commands::list_unit_conversions>("list_unit_conversions", kSession),
        bind_command<&units_commands::save_unit_conversion>("save_unit_conversion", needs(Permission::canAddInventory),
                                                            {"id", "input"})
            .writing({"unitConversions", "productUnits"}),
        bind_command<&units_commands::delete_unit_conversion>("delete_unit_conversion",
                                                              needs(Permission::canAddInventory), {"id", "reason"})
            .writing({"unitConversions", "productUnits"}),
        bind_command<&units_commands::product_units>("product_units", kSession, {"productId"}),
        bind_command<&units_commands::convert_units>("convert_units", kSession, {"fromUnitId", "toUnitId"}),
        bind_command<&products_commands::search_products>("search_products", kSession, {"filter"}),
        bind_command<&products_commands::get_product>("get_product", kSession, {"id"}),
        bind_command<&products_commands::product_lookups>("product_lookups", kSession),
        bind_command<&products_commands::save_product>("save_product", needs(Permission::canAddInventory),
                                                       {"id", "input"})
            .writing(product),
        bind_command<&products_commands::delete_product>("delete_product", needs(Permission::canAddInventory),
                                                         {"id", "reason"})
            .writing(product),
        bind_command<&customers_commands::search_customers>("search_customers", kSession, {"filter"}),
        bind_command<&customers_commands::get_customer>("get_customer", kSession, {"id"}),
        bind_command<&customers_commands::customers_with_phone>("customers_with_phone", kSession, {"phone", "except"}),
        bind_command<&customers_commands::save_customer>("save_customer", kSession, {"id", "input"}).writing(customer),
        bind_command<&customers_commands::delete_customer>("delete_customer", kManager, {"id", "reason"})
            .writing(customer),
        bind_command<&vehicles_commands::find_vehicle>("find_vehicle", kSession, {"regNo"}),
        bind_command<&vehicles_commands::save_vehicle>("save_vehicle", kSession, {"id", "input"})
            .writing(join({customer, {"jobBoard"}})),
        bind_command<&vehicles_commands::delete_vehicle>("delete_vehicle", kManager, {"id", "reason"})
            .writing(join({customer, {"jobBoard"}})),
        bind_command<&customers_commands::merge_customers>("merge_customers", kAdmin, {"input"})
            .writing(join({account, customer, {"loyalty", "jobBoard", "warranties"}})),
        bind_command<&parties_commands::list_suppliers>("list_suppliers", kSession, {"q", "includeInactive"}),
        bind_command<&parties_commands::save_supplier>("save_supplier", needs(Permission::canAddInventory),
                                                       {"id", "input"})
            .writing({"suppliers", "productLookups"}),
        bind_command<&parties_commands::delete_supplier>("delete_supplier", needs(Permission::canDeleteSupplier),
                                                         {"id", "reason"})
            .writing({"suppliers", "productLookups"}),
        bind_command<&parties_commands::list_staff>("list_staff", kSession, {"includeInactive"}),
        bind_command<&parties_commands::save_staff>("save_staff", kAdmin, {"id", "input"})
            .writing({"staff", "posContext", "targets"}),
        bind_command<&lookups_commands::list_warehouses>("list_warehouses", kSession),
        bind_command<&lookups_commands::save_warehouse>("save_warehouse", kAdmin, {"id", "name", "isActive"})
            .writing({"warehouses", "posContext", "productLookups", "stock"}),
        bind_command<&lookups_commands::list_payment_types>("list_payment_types", kSession),
        bind_command<&lookups_commands::save_payment_type>("save_payment_type", kAdmin,
                                                           {"id", "name", "isCash", "isActive"})
            .writing({"paymentTypes", "posContext"}),
        bind_command<&lookups_commands::list_free_services>("list_free_services", kSession),
        bind_command<&lookups_commands::save_free_service>("save_free_service", kAdmin,
                                                           {"id", "name", "sortOrder", "isActive"})
            .writing({"freeServices", "visitSummary"}),
        bind_command<&csv_io_commands::export_products>("export_products", needs(Permission::canDownloadProducts),
                                                        {"path"}),
        bind_command<&csv_io_commands::preview_product_import>("preview_product_import",
                                                               needs(Permission::canAddInventory), {"path"}),
        bind_command<&csv_io_commands::import_products>("import_products", needs(Permission::canAddInventory), {"path"})
            .writing(join({product, {"categories", "brands", "stockLog"}})),
        bind_command<&csv_io_commands::export_customers>("export_customers", kManager, {"path"}),
        bind_command<&csv_io_commands::preview_customer_import>("preview_customer_import", kManager, {"path"}),
        bind_command<&csv_io_commands::import_customers>("import_customers", kManager, {"path"})
            .writing(join({customer, {"customerAccount"}})),
        bind_command<&sales_records_commands::pos_context>("pos_context", kSession),
        bind_command<&sales_records_commands::visit_summary>("visit_summary", kSession, {"customerId", "vehicleId"}),
        bind_command<&sales_commands::preview_invoice>("preview_invoice", kSession, {"draft", "editingId"}),
        bind_command<&sales_commands::save_invoice>("save_invoice", kSession, {"draft"}).writing(sale),
        bind_command<&invoice_corrections_commands::edit_invoice>("edit_invoice", needs(Permission::canEditInvoice),
                                                                  {"id", "draft", "reason"})
            .writing(sale),
        bind_command<&invoice_corrections_commands::delete_invoice>("delete_invoice",
                                                                    needs(Permission::canDeleteInvoice),
                                                                    {"id", "reason"})
            .writing(sale),
        bind_command<&sales_records_commands::get_invoice>("get_invoice", kSession, {"id"}),
        bind_command<&sales_records_commands::list_invoices>("list_invoices", kSession, {"filter"}),
        bind_command<&sales_records_commands::repeat_last>("repeat_last", kSession, {"vehicleId", "customerId"}),
        bind_command<&sales_records_commands::invoice_draft>("invoice_draft", needs(Permission::canEditInvoice),
                                                             {"id"}),
        bind_command<&stock_commands::stock_list>("stock_list", kSession, {"filter"}),
        bind_command<&stock_commands::adjust_stock>("adjust_stock", needs(Permission::canAddInventory), {"input"})
            .writing(stock),
        bind_command<&stock_commands::open_pack>("open_pack", needs(Permission::canAddInventory), {"input"})
            .writing(stock),
        bind_command<&stock_commands::stock_log>("stock_log", kSession,
                                                 {"variantId", "warehouseId", "limit", "offset"}),
        bind_command<&stock_commands::list_batches>("list_batches", kSession, {"filter"}),
        bind_command<&stock_commands::serial_lookup>("serial_lookup", kSession, {"q"}),
        bind_command<&stock_commands::variant_lots>("variant_lots", kSession, {"variantId", "warehouseId"}),
        bind_command<&stock_commands::reorder_list>("reorder_list", needs(Permission::canAddInventory), {"supplierId"}),
        bind_command<&stock_commands::export_reorder>("export_reorder", needs(Permission::canAddInventory),
                                                      {"supplierId", "path"}),
        bind_command<&transfers_commands::stock_check>("stock_check", kAdmin, {"limit", "offset"}),
        bind_command<&transfers_commands::recount_stock>("recount_stock", kAdmin).writing(stock),
        bind_command<&transfers_commands::transfer_stock>("transfer_stock", needs(Permission::canAddInventory),
                                                          {"input"})
            .writing(transfer),
        bind_command<&transfers_commands::export_branch_transfer>("export_branch_transfer",
                                                                  needs(Permission::canAddInventory),
                                                                  {"branch", "input", "path"})
            .writing(transfer),
        bind_command<&transfers_commands::preview_branch_transfer>("preview_branch_transfer",
                                                                   needs(Permission::canAddInventory), {"path"}),
        bind_command<&transfers_commands::import_branch_transfer>("import_branch_transfer",
                                                                  needs(Permission::canAddInventory),
                                                                  {"path", "warehouseId"})
            .writing(join({transfer, {"productLookups"}})),
        bind_command<&transfers_commands::list_transfers>("list_transfers", needs(Permission::canAddInventory)),
        bind_command<&accounts_commands::receive_payment>("receive_payment", kSession, {"input"}).writing(account),
        bind_command<&accounts_commands::refund_advance>("refund_advance", kManager, {"input"}).writing(account),
        bind_command<&accounts_commands::adjust_balance>("adjust_balance", kManager, {"input"}).writing(account),
        bind_command<&accounts_commands::add_opening_balance>("add_opening_balance", kManager, {"input"})
            .writing(account),
        bind_command<&accounts_commands::delete_account_entry>("delete_account_entry", kManager,
                                                               {"kind", "id", "reason"})
            .writing(account),
        bind_command<&accounts_commands::customer_account>("customer_account", kSession, {"customerId"}),
        bind_command<&accounts_commands::payment_receipt>("payment_receipt", kSession, {"id"}),
        bind_command<&accounts_commands::receivables>("receivables", kSession),
        bind_command<&accounts_commands::recovery>("recovery", kSession, {"dateFrom", "dateTo"}),
        bind_command<&accounts_commands::promises>("promises", kSession, {"days"}),
        bind_command<&cashbook_commands::cash_day>("cash_day", kSession, {"date"}),
        bind_command<&cashbook_commands::add_cash_entry>("add_cash_entry", kSession, {"input"}).writing(cash),
        bind_command<&cashbook_commands::void_cash_entry>("void_cash_entry", kManager, {"id", "reason"}).writing(cash),
        bind_command<&cashbook_commands::close_day>("close_day", kSession, {"input"}).writing(cash),
        bind_command<&cashbook_commands::reopen_day>("reopen_day", kAdmin, {"businessDate", "reason"}).writing(cash),
        bind_command<&cashbook_commands::start_shift>("start_shift", kSession).writing(cash),
        bind_command<&cashbook_commands::end_shift>("end_shift", kSession, {"input"}).writing(cash),
        bind_command<&cashbook_commands::add_tip>("add_tip", kSession, {"invoiceId", "staffId", "amountPaisa"})
            .writing({"tips", "cashDay"}),
        bind_command<&cashbook_commands::list_tips>("list_tips", kSession, {"invoiceId"}),
        bind_command<&cashbook_commands::pay_tips>("pay_tips", kManager, {"staffId"}).writing(cash),
        bind_command<&expenses_commands::money_categories>("money_categories", needs(Permission::canSeeExpenses),
                                                           {"kind"}),
        bind_command<&expenses_commands::save_money_category>("save_money_category", needs(Permission::canSeeExpenses),
                                                              {"id", "kind", "name", "isActive"})
            .writing({"moneyCategories", "money"}),
        bind_command<&expenses_commands::list_money>("list_money", needs(Permission::canSeeExpenses),
                                                     {"kind", "filter"}),
        bind_command<&expenses_commands::save_money>("save_money", needs(Permission::canSeeExpenses),
                                                     {"kind", "id", "input", "reason"})
            .writing(cash),
        bind_command<&expenses_commands::delete_money>("delete_money", needs(Permission::canDeleteExpense),
                                                       {"kind", "id", "reason"})
            .writing(cash),
        bind_command<&reports_commands::list_reports>("list_reports", needs(Permission::canSeeReports)),
        bind_command<&due_commands::due_list>("due_list", kSession, {"filter"}),
        bind_command<&retail_commands::list_coupons>("list_coupons", kSession, {"q", "includeInactive"}),
        bind_command<&retail_commands::save_coupon>("save_coupon", kAdmin, {"id", "data"}).writing({"coupons"}),
        bind_command<&retail_commands::delete_coupon>("delete_coupon", kAdmin, {"id", "reason"}).writing({"coupons"}),
        bind_command<&loyalty_commands::loyalty_account>("loyalty_account", kSession, {"customerId"}),
        bind_command<&loyalty_commands::adjust_loyalty>("adjust_loyalty", kAdmin, {"customerId", "points", "reason"})
            .writing({"loyalty", "customers", "visitSummary"}),
        bind_command<&loyalty_commands::set_loyalty_card>("set_loyalty_card", kSession, {"customerId", "cardNo"})
            .writing({"loyalty", "customers", "visitSummary"}),
        bind_command<&retail_commands::retail_settings>("retail_settings", kSession),
        bind_command<&retail_commands::save_retail_settings>("save_retail_settings", kAdmin, {"settings"})
            .writing({"retailSettings", "posContext"}),
        bind_command<&targets_commands::sales_targets>("sales_targets", kSession, {"year"}),
        bind_command<&targets_commands::save_sales_targets>("save_sales_targets", kAdmin,
                                                            {"staffId", "year", "targetsPaisa"})
            .writing({"targets", "dashboard"}),
        bind_command<&warranty_commands::warranty_lookup>("warranty_lookup", kSession, {"q"}),
        bind_command<&warranty_commands::set_warranty_status>("set_warranty_status", kSession, {"id", "status", "note"})
            .writing({"warranties"}),
        bind_command<&quick_sale_commands::quick_sale_items>("quick_sale_items", kSession),
        bind_command<&scale_commands::resolve_scale>("resolve_scale", kSession, {"code"}),
        bind_command<&exchanges_commands::exchange_value>("exchange_value", needs(Permission::canEditInvoice),
                                                          {"invoiceId", "lines"}),
        bind_command<&exchanges_commands::exchange>("exchange", needs(Permission::canEditInvoice), {"input"})
            .writing(sale),
        bind_command<&jobcards_commands::save_job_card>("save_job_card", kSession, {"id", "input"}).writing(job),
        bind_command<&jobcards_commands::set_job_status>("set_job_status", kSession, {"id", "status"})
            .writing(join({sale, job})),
        bind_command<&jobcards_commands::set_job_estimate>("set_job_estimate", kSession, {"id", "status"}).writing(job),
        bind_command<&jobcards_commands::cancel_job_card>("cancel_job_card", kSession, {"id", "reason"}).writing(job),
        bind_command<&jobcards_commands::get_job_card>("get_job_card", kSession, {"id"}),
        bind_command<&jobcards_commands::job_board>("job_board", kSession, {"q"}),
        bind_command<&jobcards_commands::job_card_draft>("job_card_draft", kSession, {"id"}),
        bind_command<&jobcards_commands::set_labour_commission>("set_labour_commission", kAdmin, {"bp"})
            .writing({"labourCommission"}),
        bind_command<&jobcards_commands::labour_commission>("labour_commission", kSession),
        bind_command<&due_commands::record_outcome>("record_outcome", kSession, {"scheduleId", "outcome", "note"})
            .writing({"due", "promises"}),
        bind_command<&due_commands::reminder_rules>("reminder_rules", kSession),
        bind_command<&due_commands::save_reminder_rule>("save_reminder_rule", kAdmin, {"rule"})
            .writing({"reminderRules", "due"}),
        bind_command<&due_commands::export_due>("export_due", kSession, {"filter", "headers", "path"}),
        bind_command<&dashboard_commands::dashboard>("dashboard", kSession),
        bind_command<&dashboard_commands::analytics>("analytics", needs(Permission::canSeeAnalytics), {"filter"}),
        bind_command<&reports_commands::run_report>("run_report", needs(Permission::canSeeReports),
                                                    {"id", "filter", "firstRows"}),
        bind_command<&reports_commands::report_rows>("report_rows", needs(Permission::canSeeReports),
                                                     {"id", "filter", "from", "count"}),
        bind_command<&reports_commands::report_summary>("report_summary", needs(Permission::canSeeReports), {"filter"}),
        bind_command<&reports_commands::export_report>("export_report", needs(Permission::canSeeReports),
                                                       {"id", "filter", "format", "labels", "path"}),
        bind_command<&purchases_commands::stock_in>("stock_in", needs(Permission::canAddInventory), {"input", "pay"})
            .writing(purchase),
        bind_command<&purchases_commands::save_purchase_order>("save_purchase_order",
                                                               needs(Permission::canAddInventory),
                                                               {"id", "input", "ordered"})
            .writing(purchase),
        bind_command<&purchases_commands::receive_purchase_order>("receive_purchase_order",
                                                                  needs(Permission::canAddInventory), {"id", "input"})
            .writing(purchase),
        bind_command<&purchases_commands::cancel_purchase_order>("cancel_purchase_order",
                                                                 needs(Permission::canAddInventory), {"id", "reason"})
            .writing(purchase),
        bind_command<&purchases_commands::delete_purchase>("delete_purchase", needs(Permission::canAddInventory),
                                                           {"id", "reason"})
            .writing(purchase),
        bind_command<&purchases_commands::get_purchase_order>("get_purchase_order", needs(Permission::canAddInventory),
                                                              {"id"}),
        bind_command<&purchases_commands::list_purchase_orders>("list_purchase_orders",
                                                                needs(Permission::canAddInventory), {"filter"}),
        bind_command<&purchases_commands::pay_supplier>("pay_supplier", needs(Permission::canAddInventory), {"input"})
            .writing(supplier_payment),
        bind_command<&purchases_commands::delete_supplier_payment>("delete_supplier_payment",
                                                                   needs(Permission::canAddInventory), {"id", "reason"})
            .writing(supplier_payment),
        bind_command<&purchases_commands::supplier_ledger>("supplier_ledger", needs(Permission::canAddInventory),
                                                           {"supplierId"}),
        bind_command<&purchases_commands::return_to_supplier>("return_to_supplier", needs(Permission::canAddInventory),
                                                              {"input"})
            .writing(purchase),
        bind_command<&sales_records_commands::verify_invoice_code>("verify_invoice_code", kSession, {"code"}),
        bind_command<&held_bills_commands::hold_bill>("hold_bill", kSession, {"label", "payload"}).writing({"held"}),
        bind_command<&held_bills_commands::list_held>("list_held", kSession),
        bind_command<&held_bills_commands::take_held>("take_held", kSession, {"id"}).writing({"held"}),
        bind_command<&returns_commands::create_return>("create_return", needs(Permission::canEditInvoice), {"input"})
            .writing(sale),
        bind_command<&returns_commands::list_returns>("list_returns", kSession, {"invoiceId"}),
        bind_command<
            &printing_commands::print_window>("print_window", kPublic,
                                              "Opens the system print dialog for the main window. The page shows only "
                                              "the print layout\n"
                                              "under `@media print`."),
        bind_command<&printing_commands::product_labels>("product_labels", kSession, {"variantIds", "copies"}),
        bind_command<&printing_commands::invoice_settings>("invoice_settings", kSession),
        bind_command<&printing_commands::save_invoice_settings>("save_invoice_settings", kAdmin, {"input"})
            .writing({"invoiceSettings", "posContext"}),
        bind_command<&region_commands::regional_settings>("regional_settings", kPublic),
        bind_command<&region_commands::save_regional_settings>("save_regional_settings", kAdmin, {"input"})
            .writing({"regionalSettings", "appStatus"}),
    };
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
