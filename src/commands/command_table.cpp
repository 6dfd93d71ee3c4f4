// The command table: every command of the program once, in the order the front end's bindings
// list them, with its argument keys in declaration order. A command whose body is built is bound
// with bind_command; the others are declared with unbuilt until their family lands.
#include "commands/command_table.h"

#include "commands/admin.h"
#include "commands/printing.h"
#include "commands/profile.h"
#include "commands/region.h"
#include "commands/setup.h"
#include "commands/system.h"

#include "commands/customers.h"
#include "commands/parties.h"
#include "commands/vehicles.h"

#include "commands/catalog.h"
#include "commands/products.h"
#include "commands/lookups.h"
#include "commands/units.h"

#include "commands/auth.h"
#include "commands/users.h"
#include "commands/due.h"
#include "commands/jobcards.h"
#include "commands/retail.h"
#include "commands/sales.h"
#include "commands/exchanges.h"
#include "commands/held_bills.h"
#include "commands/invoice_corrections.h"
#include "commands/returns.h"
#include "commands/sales_records.h"

#include <stdexcept>
#include <unordered_set>

namespace tdm::commands {

namespace {

std::vector<CommandEntry> build_table() {
    return {
        bind_command<&system::app_status>("app_status", {}),
        bind_command<&system::confirm_clock>("confirm_clock", {"adminUserId", "secret"}),
        bind_command<&setup::industry_catalog>("industry_catalog", {}),
        bind_command<&setup::complete_setup>("complete_setup", {"input"}),
        bind_command<&auth::login>("login", {"userId", "secret"}),
        bind_command<&auth::logout>("logout", {"reason"},
                                     "`reason` is \"manual\" or \"idle\"; recorded in the audit log."),
        bind_command<&auth::ping_activity>("ping_activity", {}),
        bind_command<&auth::recover_admin>("recover_admin", {"username", "recoveryCode", "newSecret"}),
        bind_command<&auth::change_my_secret>("change_my_secret", {"current", "newSecret"}),
        bind_command<&auth::set_font_scale>("set_font_scale", {"pct"}),
        bind_command<&users::list_users>("list_users", {}),
        bind_command<&users::create_user>("create_user", {"input"}),
        bind_command<&users::update_user>("update_user", {"input"}),
        bind_command<&users::reset_user_secret>("reset_user_secret", {"userId", "authKind", "newSecret"}),
        bind_command<&profile::business_profile>("business_profile", {}),
        bind_command<&profile::set_module>("set_module", {"module", "enabled"}),
        bind_command<&setup::preview_industry_change>("preview_industry_change", {"industry"}),
        bind_command<&setup::apply_industry_change>("apply_industry_change", {"input"}),
        bind_command<&admin::shop_profile>("shop_profile", {}),
        bind_command<&admin::save_shop_profile>("save_shop_profile", {"input"}),
        bind_command<&system::about>("about", {}),
        bind_command<&system::check_integrity>("check_integrity", {}),
        unbuilt("list_backups", {}),
        unbuilt("save_backup_settings", {{"input", "BackupSettings"}}),
        unbuilt("backup_now", {}),
        unbuilt("backup_to_folder", {{"folder", "String"}}),
        unbuilt("restore_preview", {{"path", "String"}}),
        unbuilt("restore_backup", {{"path", "String"}}),
        unbuilt("export_support_bundle", {{"folder", "String"}}),
        bind_command<&catalog_cmds::list_categories>("list_categories", {}),
        bind_command<&catalog_cmds::save_category>("save_category", {"id", "input"}),
        bind_command<&catalog_cmds::delete_category>("delete_category", {"id", "reason"}),
        bind_command<&catalog_cmds::list_brands>("list_brands", {}),
        bind_command<&catalog_cmds::save_brand>("save_brand", {"id", "name", "isActive"}),
        bind_command<&catalog_cmds::delete_brand>("delete_brand", {"id", "reason"}),
        bind_command<&units::list_units>("list_units", {}),
        bind_command<&units::list_all_units>("list_all_units", {}),
        bind_command<&units::save_unit>("save_unit", {"id", "input"}),
        bind_command<&units::list_unit_conversions>("list_unit_conversions", {}),
        bind_command<&units::save_unit_conversion>("save_unit_conversion", {"id", "input"}),
        bind_command<&units::delete_unit_conversion>("delete_unit_conversion", {"id", "reason"}),
        bind_command<&units::product_units>("product_units", {"productId"}),
        bind_command<&units::convert_units>("convert_units", {"fromUnitId", "toUnitId"}),
        bind_command<&products::search_products>("search_products", {"filter"}),
        bind_command<&products::get_product>("get_product", {"id"}),
        bind_command<&products::product_lookups>("product_lookups", {}),
        bind_command<&products::save_product>("save_product", {"id", "input"}),
        bind_command<&products::delete_product>("delete_product", {"id", "reason"}),
        bind_command<&customers::search_customers>("search_customers", {"filter"}),
        bind_command<&customers::get_customer>("get_customer", {"id"}),
        bind_command<&customers::customers_with_phone>("customers_with_phone", {"phone", "except"}),
        bind_command<&customers::save_customer>("save_customer", {"id", "input"}),
        bind_command<&customers::delete_customer>("delete_customer", {"id", "reason"}),
        bind_command<&vehicles::find_vehicle>("find_vehicle", {"regNo"}),
        bind_command<&vehicles::save_vehicle>("save_vehicle", {"id", "input"}),
        bind_command<&vehicles::delete_vehicle>("delete_vehicle", {"id", "reason"}),
        bind_command<&customers::merge_customers>("merge_customers", {"input"}),
        bind_command<&parties::list_suppliers>("list_suppliers", {"q", "includeInactive"}),
        bind_command<&parties::save_supplier>("save_supplier", {"id", "input"}),
        bind_command<&parties::delete_supplier>("delete_supplier", {"id", "reason"}),
        bind_command<&parties::list_staff>("list_staff", {"includeInactive"}),
        bind_command<&parties::save_staff>("save_staff", {"id", "input"}),
        bind_command<&lookups::list_warehouses>("list_warehouses", {}),
        bind_command<&lookups::save_warehouse>("save_warehouse", {"id", "name", "isActive"}),
        bind_command<&lookups::list_payment_types>("list_payment_types", {}),
        bind_command<&lookups::save_payment_type>("save_payment_type", {"id", "name", "isCash", "isActive"}),
        bind_command<&lookups::list_free_services>("list_free_services", {}),
        bind_command<&lookups::save_free_service>("save_free_service", {"id", "name", "sortOrder", "isActive"}),
        unbuilt("export_products", {{"path", "String"}}),
        unbuilt("preview_product_import", {{"path", "String"}}),
        unbuilt("import_products", {{"path", "String"}}),
        unbuilt("export_customers", {{"path", "String"}}),
        unbuilt("preview_customer_import", {{"path", "String"}}),
        unbuilt("import_customers", {{"path", "String"}}),
        bind_command<&sales_records::pos_context>("pos_context", {}),
        bind_command<&sales_records::visit_summary>("visit_summary", {"customerId", "vehicleId"}),
        bind_command<&sales::preview_invoice>("preview_invoice", {"draft", "editingId"}),
        bind_command<&sales::save_invoice>("save_invoice", {"draft"}),
        bind_command<&invoice_corrections::edit_invoice>("edit_invoice", {"id", "draft", "reason"}),
        bind_command<&invoice_corrections::delete_invoice>("delete_invoice", {"id", "reason"}),
        bind_command<&sales_records::get_invoice>("get_invoice", {"id"}),
        bind_command<&sales_records::list_invoices>("list_invoices", {"filter"}),
        bind_command<&sales_records::repeat_last>("repeat_last", {"vehicleId", "customerId"}),
        bind_command<&sales_records::invoice_draft>("invoice_draft", {"id"}),
        unbuilt("stock_list", {{"filter", "StockFilter"}}),
        unbuilt("adjust_stock", {{"input", "AdjustInput"}}),
        unbuilt("open_pack", {{"input", "OpenPackInput"}}),
        unbuilt("stock_log", {{"variantId", "i64"}, {"warehouseId", "i64?"}, {"limit", "i64?"}, {"offset", "i64?"}}),
        unbuilt("list_batches", {{"filter", "BatchFilter"}}),
        unbuilt("serial_lookup", {{"q", "String"}}),
        unbuilt("variant_lots", {{"variantId", "i64"}, {"warehouseId", "i64?"}}),
        unbuilt("reorder_list", {{"supplierId", "i64?"}}),
        unbuilt("export_reorder", {{"supplierId", "i64?"}, {"path", "String"}}),
        unbuilt("stock_check", {}),
        unbuilt("recount_stock", {}),
        unbuilt("transfer_stock", {{"input", "TransferInput"}}),
        unbuilt("export_branch_transfer", {{"branch", "String"}, {"input", "TransferInput"}, {"path", "String"}}),
        unbuilt("preview_branch_transfer", {{"path", "String"}}),
        unbuilt("import_branch_transfer", {{"path", "String"}, {"warehouseId", "i64?"}}),
        unbuilt("list_transfers", {}),
        unbuilt("receive_payment", {{"input", "PaymentInput"}}),
        unbuilt("refund_advance", {{"input", "PaymentInput"}}),
        unbuilt("adjust_balance", {{"input", "AdjustBalanceInput"}}),
        unbuilt("add_opening_balance", {{"input", "OpeningInput"}}),
        unbuilt("delete_account_entry", {{"kind", "String"}, {"id", "i64"}, {"reason", "String"}}),
        unbuilt("customer_account", {{"customerId", "i64"}}),
        unbuilt("payment_receipt", {{"id", "i64"}}),
        unbuilt("receivables", {}),
        unbuilt("recovery", {{"dateFrom", "String"}, {"dateTo", "String"}}),
        unbuilt("promises", {{"days", "i64"}}),
        unbuilt("cash_day", {{"date", "String?"}}),
        unbuilt("add_cash_entry", {{"input", "CashEntryInput"}}),
        unbuilt("void_cash_entry", {{"id", "i64"}, {"reason", "String"}}),
        unbuilt("close_day", {{"input", "CloseDayInput"}}),
        unbuilt("reopen_day", {{"businessDate", "String"}, {"reason", "String"}}),
        unbuilt("start_shift", {}),
        unbuilt("end_shift", {{"input", "EndShiftInput"}}),
        unbuilt("add_tip", {{"invoiceId", "i64"}, {"staffId", "i64"}, {"amountPaisa", "i64"}}),
        unbuilt("list_tips", {{"invoiceId", "i64?"}}),
        unbuilt("pay_tips", {{"staffId", "i64"}}),
        unbuilt("money_categories", {{"kind", "MoneyKind"}}),
        unbuilt("save_money_category", {{"id", "i64?"}, {"kind", "MoneyKind"}, {"name", "String"}, {"isActive", "bool"}}),
        unbuilt("list_money", {{"kind", "MoneyKind"}, {"filter", "MoneyFilter"}}),
        unbuilt("save_money", {{"kind", "MoneyKind"}, {"id", "i64?"}, {"input", "MoneyInput"}, {"reason", "String"}}),
        unbuilt("delete_money", {{"kind", "MoneyKind"}, {"id", "i64"}, {"reason", "String"}}),
        unbuilt("list_reports", {}),
        unbuilt("due_list", {{"filter", "DueFilter"}}),
        bind_command<&retail::list_coupons>("list_coupons", {"q", "includeInactive"}),
        bind_command<&retail::save_coupon>("save_coupon", {"id", "data"}),
        bind_command<&retail::delete_coupon>("delete_coupon", {"id", "reason"}),
        unbuilt("loyalty_account", {{"customerId", "i64"}}),
        unbuilt("adjust_loyalty", {{"customerId", "i64"}, {"points", "i64"}, {"reason", "String"}}),
        unbuilt("set_loyalty_card", {{"customerId", "i64"}, {"cardNo", "String"}}),
        bind_command<&retail::retail_settings>("retail_settings", {}),
        bind_command<&retail::save_retail_settings>("save_retail_settings", {"settings"}),
        unbuilt("sales_targets", {{"year", "i32"}}),
        unbuilt("save_sales_targets", {{"staffId", "i64"}, {"year", "i32"}, {"targetsPaisa", "i64[]"}}),
        unbuilt("warranty_lookup", {{"q", "String"}}),
        unbuilt("set_warranty_status", {{"id", "i64"}, {"status", "String"}, {"note", "String"}}),
        unbuilt("quick_sale_items", {}),
        unbuilt("resolve_scale", {{"code", "String"}}),
        bind_command<&exchanges::exchange_value>("exchange_value", {"invoiceId", "lines"}),
        bind_command<&exchanges::exchange>("exchange", {"input"}),
        unbuilt("save_job_card", {{"id", "i64?"}, {"input", "JobCardInput"}}),
        unbuilt("set_job_status", {{"id", "i64"}, {"status", "String"}}),
        unbuilt("set_job_estimate", {{"id", "i64"}, {"status", "String"}}),
        unbuilt("cancel_job_card", {{"id", "i64"}, {"reason", "String"}}),
        unbuilt("get_job_card", {{"id", "i64"}}),
        unbuilt("job_board", {{"q", "String"}}),
        unbuilt("job_card_draft", {{"id", "i64"}}),
        bind_command<&jobcards::set_labour_commission>("set_labour_commission", {"bp"}),
        bind_command<&jobcards::labour_commission>("labour_commission", {}),
        unbuilt("record_outcome", {{"scheduleId", "i64"}, {"outcome", "Outcome"}, {"note", "String"}}),
        bind_command<&due::reminder_rules>("reminder_rules", {}),
        bind_command<&due::save_reminder_rule>("save_reminder_rule", {"rule"}),
        unbuilt("export_due", {{"filter", "DueFilter"}, {"headers", "String[]"}, {"path", "String"}}),
        unbuilt("dashboard", {}),
        unbuilt("analytics", {{"filter", "AnalyticsFilter"}}),
        unbuilt("run_report", {{"id", "ReportId"}, {"filter", "ReportFilter"}}),
        unbuilt("report_summary", {{"filter", "ReportFilter"}}),
        unbuilt("export_report", {{"id", "ReportId"}, {"filter", "ReportFilter"}, {"format", "ExportFormat"}, {"labels", "ExportLabels"}, {"path", "String"}}),
        unbuilt("stock_in", {{"input", "PoInput"}, {"pay", "PayNow"}}),
        unbuilt("save_purchase_order", {{"id", "i64?"}, {"input", "PoInput"}, {"ordered", "bool"}}),
        unbuilt("receive_purchase_order", {{"id", "i64"}, {"input", "ReceiveInput"}}),
        unbuilt("cancel_purchase_order", {{"id", "i64"}, {"reason", "String"}}),
        unbuilt("delete_purchase", {{"id", "i64"}, {"reason", "String"}}),
        unbuilt("get_purchase_order", {{"id", "i64"}}),
        unbuilt("list_purchase_orders", {{"filter", "PoFilter"}}),
        unbuilt("pay_supplier", {{"input", "SupplierPaymentInput"}}),
        unbuilt("delete_supplier_payment", {{"id", "i64"}, {"reason", "String"}}),
        unbuilt("supplier_ledger", {{"supplierId", "i64"}}),
        unbuilt("return_to_supplier", {{"input", "SupplierReturnInput"}}),
        bind_command<&sales_records::verify_invoice_code>("verify_invoice_code", {"code"}),
        bind_command<&held_bills::hold_bill>("hold_bill", {"label", "payload"}),
        bind_command<&held_bills::list_held>("list_held", {}),
        bind_command<&held_bills::take_held>("take_held", {"id"}),
        bind_command<&returns::create_return>("create_return", {"input"}),
        bind_command<&returns::list_returns>("list_returns", {"invoiceId"}),
        bind_command<&printing::print_window>(
            "print_window", {},
            "Opens the system print dialog for the main window. The page shows only the print layout\n"
            "under `@media print`."),
        unbuilt("product_labels", {{"variantIds", "i64[]"}, {"copies", "i64"}}),
        bind_command<&printing::invoice_settings>("invoice_settings", {}),
        bind_command<&printing::save_invoice_settings>("save_invoice_settings", {"input"}),
        bind_command<&region::regional_settings>("regional_settings", {}),
        bind_command<&region::save_regional_settings>("save_regional_settings", {"input"}),
    };
}

}  // namespace

const std::vector<CommandEntry>& command_table() {
    static const std::vector<CommandEntry> table = [] {
        auto entries = build_table();
        std::unordered_set<std::string> names;
        for (const auto& e : entries) {
            if (!names.insert(e.name).second) throw std::logic_error("duplicate command " + e.name);
        }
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
