// Every command runs its access guard before its body: each table entry carries the guard the
// expected table below names, and a walk over the whole table with well-formed arguments finds
// each guarded command refusing a caller without a session, and the narrower ones refusing a plain
// cashier.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "commands/command_table.h"
#include "core/type_registry.h"
#include "support/argument_maker.h"
#include "support/permission_record.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

using commands::GuardKind;
using commands::kAdmin;
using commands::kManager;
using commands::kPublic;
using commands::kSession;
using commands::needs;
using ::tdm::access::Permission;

// What each command must demand, written out here rather than read from the table under test.
const std::map<std::string, commands::Guard> kExpected = {
    // Asks require_session only to learn whether a session is live; never refuses.
    {"app_status", kPublic},
    {"dismiss_restore_notice", kPublic},
    {"confirm_clock", kPublic},
    {"industry_catalog", kPublic},
    {"complete_setup", kPublic},
    {"login", kPublic},
    {"logout", kPublic},
    {"ping_activity", kSession},
    {"recover_admin", kPublic},
    {"change_my_secret", kSession},
    {"set_font_scale", kSession},
    {"list_users", kAdmin},
    {"create_user", kAdmin},
    {"update_user", kAdmin},
    {"reset_user_secret", kAdmin},
    {"business_profile", kAdmin},
    {"set_module", kAdmin},
    {"preview_industry_change", kAdmin},
    {"apply_industry_change", kAdmin},
    {"shop_profile", kSession},
    {"save_shop_profile", kAdmin},
    {"about", kSession},
    {"check_integrity", kAdmin},
    {"list_backups", kAdmin},
    {"save_backup_settings", kAdmin},
    {"backup_now", kSession},
    {"backup_to_folder", kSession},
    {"restore_preview", kAdmin},
    {"restore_backup", kAdmin},
    {"export_support_bundle", kSession},
    {"list_categories", kSession},
    {"save_category", needs(Permission::canAddInventory)},
    {"delete_category", needs(Permission::canAddInventory)},
    {"list_brands", kSession},
    {"save_brand", needs(Permission::canAddInventory)},
    {"delete_brand", needs(Permission::canAddInventory)},
    {"list_units", kSession},
    {"list_all_units", kSession},
    {"save_unit", needs(Permission::canAddInventory)},
    {"list_unit_conversions", kSession},
    {"save_unit_conversion", needs(Permission::canAddInventory)},
    {"delete_unit_conversion", needs(Permission::canAddInventory)},
    {"product_units", kSession},
    {"convert_units", kSession},
    {"search_products", kSession},
    {"get_product", kSession},
    {"product_lookups", kSession},
    {"save_product", needs(Permission::canAddInventory)},
    {"delete_product", needs(Permission::canAddInventory)},
    {"search_customers", kSession},
    {"get_customer", kSession},
    {"customers_with_phone", kSession},
    {"save_customer", kSession},
    {"delete_customer", kManager},
    {"find_vehicle", kSession},
    {"save_vehicle", kSession},
    {"delete_vehicle", kManager},
    {"merge_customers", kAdmin},
    {"list_suppliers", kSession},
    {"save_supplier", needs(Permission::canAddInventory)},
    {"delete_supplier", needs(Permission::canDeleteSupplier)},
    {"list_staff", kSession},
    {"save_staff", kAdmin},
    {"list_warehouses", kSession},
    {"save_warehouse", kAdmin},
    {"list_payment_types", kSession},
    {"save_payment_type", kAdmin},
    {"list_free_services", kSession},
    {"save_free_service", kAdmin},
    {"export_products", needs(Permission::canDownloadProducts)},
    {"preview_product_import", needs(Permission::canAddInventory)},
    {"import_products", needs(Permission::canAddInventory)},
    {"export_customers", kManager},
    {"preview_customer_import", kManager},
    {"import_customers", kManager},
    {"pos_context", kSession},
    {"visit_summary", kSession},
    {"preview_invoice", kSession},
    {"save_invoice", kSession},
    {"edit_invoice", needs(Permission::canEditInvoice)},
    {"delete_invoice", needs(Permission::canDeleteInvoice)},
    {"get_invoice", kSession},
    {"list_invoices", kSession},
    {"repeat_last", kSession},
    {"invoice_draft", needs(Permission::canEditInvoice)},
    {"stock_list", kSession},
    {"adjust_stock", needs(Permission::canAddInventory)},
    {"open_pack", needs(Permission::canAddInventory)},
    {"stock_log", kSession},
    {"list_batches", kSession},
    {"serial_lookup", kSession},
    {"variant_lots", kSession},
    {"reorder_list", needs(Permission::canAddInventory)},
    {"export_reorder", needs(Permission::canAddInventory)},
    {"stock_check", kAdmin},
    {"recount_stock", kAdmin},
    {"transfer_stock", needs(Permission::canAddInventory)},
    {"export_branch_transfer", needs(Permission::canAddInventory)},
    {"preview_branch_transfer", needs(Permission::canAddInventory)},
    {"import_branch_transfer", needs(Permission::canAddInventory)},
    {"list_transfers", needs(Permission::canAddInventory)},
    {"receive_payment", kSession},
    {"refund_advance", kManager},
    {"adjust_balance", kManager},
    {"add_opening_balance", kManager},
    {"delete_account_entry", kManager},
    {"customer_account", kSession},
    {"payment_receipt", kSession},
    {"receivables", kSession},
    {"recovery", kSession},
    {"promises", kSession},
    {"cash_day", kSession},
    {"add_cash_entry", kSession},
    {"void_cash_entry", kManager},
    {"close_day", kSession},
    {"reopen_day", kAdmin},
    {"start_shift", kSession},
    {"end_shift", kSession},
    {"add_tip", kSession},
    {"list_tips", kSession},
    {"pay_tips", kManager},
    {"money_categories", needs(Permission::canSeeExpenses)},
    {"save_money_category", needs(Permission::canSeeExpenses)},
    {"list_money", needs(Permission::canSeeExpenses)},
    // A new entry; an edit of an existing entry needs canEditExpense instead, which the command decides.
    {"save_money", needs(Permission::canSeeExpenses)},
    {"delete_money", needs(Permission::canDeleteExpense)},
    {"list_reports", needs(Permission::canSeeReports)},
    {"due_list", kSession},
    {"list_coupons", kSession},
    {"save_coupon", kAdmin},
    {"delete_coupon", kAdmin},
    {"loyalty_account", kSession},
    {"adjust_loyalty", kAdmin},
    {"set_loyalty_card", kSession},
    {"retail_settings", kSession},
    {"save_retail_settings", kAdmin},
    {"sales_targets", kSession},
    {"save_sales_targets", kAdmin},
    {"warranty_lookup", kSession},
    {"set_warranty_status", kSession},
    {"quick_sale_items", kSession},
    {"resolve_scale", kSession},
    {"exchange_value", needs(Permission::canEditInvoice)},
    {"exchange", needs(Permission::canEditInvoice)},
    {"save_job_card", kSession},
    {"set_job_status", kSession},
    {"set_job_estimate", kSession},
    {"cancel_job_card", kSession},
    {"get_job_card", kSession},
    {"job_board", kSession},
    {"job_card_draft", kSession},
    {"set_labour_commission", kAdmin},
    {"labour_commission", kSession},
    {"record_outcome", kSession},
    {"reminder_rules", kSession},
    {"save_reminder_rule", kAdmin},
    {"export_due", kSession},
    {"dashboard", kSession},
    {"analytics", needs(Permission::canSeeAnalytics)},
    {"run_report", needs(Permission::canSeeReports)},
    {"report_rows", needs(Permission::canSeeReports)},
    {"report_summary", needs(Permission::canSeeReports)},
    {"export_report", needs(Permission::canSeeReports)},
    {"stock_in", needs(Permission::canAddInventory)},
    {"save_purchase_order", needs(Permission::canAddInventory)},
    {"receive_purchase_order", needs(Permission::canAddInventory)},
    {"cancel_purchase_order", needs(Permission::canAddInventory)},
    {"delete_purchase", needs(Permission::canAddInventory)},
    {"get_purchase_order", needs(Permission::canAddInventory)},
    {"list_purchase_orders", needs(Permission::canAddInventory)},
    {"pay_supplier", needs(Permission::canAddInventory)},
    {"delete_supplier_payment", needs(Permission::canAddInventory)},
    {"supplier_ledger", needs(Permission::canAddInventory)},
    {"return_to_supplier", needs(Permission::canAddInventory)},
    {"verify_invoice_code", kSession},
    {"hold_bill", kSession},
    {"list_held", kSession},
    {"take_held", kSession},
    {"create_return", needs(Permission::canEditInvoice)},
    {"list_returns", kSession},
    {"print_window", kPublic},
    {"product_labels", kSession},
    {"invoice_settings", kSession},
    {"save_invoice_settings", kAdmin},
    {"regional_settings", kPublic},
    {"save_regional_settings", kAdmin},
};

class CommandGuards : public ShopFixture {
protected:
    // Any text argument is a path inside the test's own folder, so that a command that forgot its
    // guard writes nothing anywhere else.
    std::string text_arg() const { return (dir.path() / "walk").string(); }

    // Runs every command of the given guard kinds; answers "name: body" for each whose error code
    // is not `expected_code`.
    std::vector<std::string> walk(const std::set<GuardKind>& kinds, const std::string& expected_code) {
        std::vector<std::string> wrong;
        for (const auto& entry : commands::command_table()) {
            auto guard = kExpected.find(entry.name);
            if (guard == kExpected.end() || !kinds.count(guard->second.kind)) continue;
            ArgumentMaker maker(entry, text_arg());
            const Json args = maker.arguments(entry);
            auto reply = run(entry.name, args);
            bool as_expected = reply.outcome == commands::Outcome::error && reply.body["code"] == expected_code;
            if (!as_expected) wrong.push_back(entry.name + ": " + reply.body.dump());
        }
        return wrong;
    }
};

TEST_F(CommandGuards, every_entry_carries_its_expected_guard) {
    std::set<std::string> commands;
    for (const auto& entry : commands::command_table()) {
        commands.insert(entry.name);
        auto expected = kExpected.find(entry.name);
        ASSERT_NE(expected, kExpected.end()) << entry.name << " is missing from the expected table";
        EXPECT_EQ(entry.guard.kind, expected->second.kind) << entry.name;
        if (expected->second.kind == GuardKind::permission) {
            EXPECT_EQ(entry.guard.flag, expected->second.flag) << entry.name;
        }
    }
    for (const auto& [name, guard] : kExpected) EXPECT_TRUE(commands.count(name)) << name << " is not a command";
}

TEST_F(CommandGuards, every_guarded_command_refuses_a_caller_without_a_session) {
    auto wrong =
        walk({GuardKind::session, GuardKind::admin, GuardKind::manager, GuardKind::permission}, "not_authenticated");
    EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
}

TEST_F(CommandGuards, narrower_guards_refuse_a_cashier_without_flags) {
    auto id = sign_in_as(Role::cashier);
    exec("UPDATE user_permissions SET " + every_permission_flag_set_to(0) + " WHERE user_id = " + std::to_string(id));
    auto wrong = walk({GuardKind::admin, GuardKind::manager, GuardKind::permission}, "forbidden");
    EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
}

TEST_F(CommandGuards, admin_commands_refuse_a_manager) {
    sign_in_as(Role::manager);
    auto wrong = walk({GuardKind::admin}, "forbidden");
    EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
}

}  // namespace
}  // namespace tdm::testing
