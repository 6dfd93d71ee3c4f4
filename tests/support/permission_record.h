// The permission record as tests spell it: its fourteen flags in the record's order, each with its
// wire key and its column in user_permissions, and the two discount-limit fields after them. Tests
// that build, compare or clear a whole record take it from here, so a new flag is added once.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "db/repo/access/permissions.h"
#include "util/json.h"

namespace tdm::testing {

struct PermissionFlagName {
    const char* key;     // on the wire
    const char* column;  // in user_permissions
};

inline constexpr std::array<PermissionFlagName, kPermissionFlagCount> kPermissionFlagNames = {{
    {"canAddInventory", "can_add_inventory"},
    {"canEditInvoice", "can_edit_invoice"},
    {"canDeleteInvoice", "can_delete_invoice"},
    {"canDeleteSupplier", "can_delete_supplier"},
    {"canSeeAnalytics", "can_see_analytics"},
    {"canSeeExpenses", "can_see_expenses"},
    {"canSeeReports", "can_see_reports"},
    {"canEditExpense", "can_edit_expense"},
    {"canDeleteExpense", "can_delete_expense"},
    {"canDownloadProducts", "can_download_products"},
    {"canDownloadSales", "can_download_sales"},
    {"canDownloadPurchases", "can_download_purchases"},
    {"showDashboardGraphs", "show_dashboard_graphs"},
    {"showDashboardStats", "show_dashboard_stats"},
}};

// The wire record with every flag `on` and the given discount limit, keys in the record's order.
inline Json permission_record(bool on, const char* max_discount_kind = "none", std::int64_t max_discount_value = 0) {
    Json record = Json::object();
    for (const auto& flag : kPermissionFlagNames) record[flag.key] = on;
    record["maxDiscountKind"] = max_discount_kind;
    record["maxDiscountValue"] = max_discount_value;
    return record;
}

// "can_add_inventory = v, ..., show_dashboard_stats = v": every flag column set to `value`, for an
// UPDATE of user_permissions.
inline std::string every_permission_flag_set_to(int value) {
    std::string assignments;
    for (const auto& flag : kPermissionFlagNames) {
        if (!assignments.empty()) assignments += ", ";
        assignments += std::string(flag.column) + " = " + std::to_string(value);
    }
    return assignments;
}

}  // namespace tdm::testing
