#include "db/repo/access/users.h"

#include "core/text_limits.h"
#include "util/text.h"

namespace tdm::repo {

namespace {

constexpr std::string_view kAuthRow =
    "SELECT id, name, username, role, auth_kind, secret_hash, is_active, failed_attempts, locked_until "
    "FROM users WHERE id = ?1";
constexpr std::string_view kAdminRows =
    "SELECT id, name, username, role, auth_kind, is_active, created_at, last_login_at, locked_until "
    "FROM users "
    "ORDER BY is_active DESC, role = 'admin' DESC, role = 'manager' DESC, name COLLATE NOCASE";
constexpr std::string_view kSavePermissions =
    "INSERT INTO user_permissions (user_id, can_add_inventory, can_edit_invoice, can_delete_invoice, "
    "can_delete_supplier, can_see_analytics, can_see_expenses, can_see_reports, can_edit_expense, "
    "can_delete_expense, can_download_products, can_download_sales, can_download_purchases, "
    "show_dashboard_graphs, show_dashboard_stats, max_discount_kind, max_discount_value, updated_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18) "
    "ON CONFLICT(user_id) DO UPDATE SET can_add_inventory = excluded.can_add_inventory, "
    "can_edit_invoice = excluded.can_edit_invoice, can_delete_invoice = excluded.can_delete_invoice, "
    "can_delete_supplier = excluded.can_delete_supplier, can_see_analytics = excluded.can_see_analytics, "
    "can_see_expenses = excluded.can_see_expenses, can_see_reports = excluded.can_see_reports, "
    "can_edit_expense = excluded.can_edit_expense, can_delete_expense = excluded.can_delete_expense, "
    "can_download_products = excluded.can_download_products, can_download_sales = excluded.can_download_sales, "
    "can_download_purchases = excluded.can_download_purchases, "
    "show_dashboard_graphs = excluded.show_dashboard_graphs, show_dashboard_stats = excluded.show_dashboard_stats, "
    "max_discount_kind = excluded.max_discount_kind, max_discount_value = excluded.max_discount_value, "
    "updated_at = excluded.updated_at";
constexpr std::string_view kInsertUser =
    "INSERT INTO users (uuid, name, username, role, auth_kind, secret_hash, created_at, updated_at, created_by, "
    "updated_by) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7, ?8, ?8)";
constexpr std::string_view kUpdateUser =
    "UPDATE users SET name = ?2, role = ?3, is_active = ?4, updated_at = ?5, updated_by = ?6 WHERE id = ?1";
constexpr std::string_view kCountActiveAdmins = "SELECT COUNT(*) FROM users WHERE role = 'admin' AND is_active = 1";
constexpr std::string_view kIdByUsername = "SELECT id FROM users WHERE username = ?1";
constexpr std::string_view kSaveFontScale = "UPDATE users SET font_scale_pct = ?2 WHERE id = ?1";

bool is_username_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
}

}  // namespace

Role role_from_text(std::string_view text) {
    if (text == "admin") return Role::admin;
    if (text == "manager") return Role::manager;
    return Role::cashier;
}

AuthKind auth_kind_from_text(std::string_view text) { return text == "password" ? AuthKind::password : AuthKind::pin; }

UserPublic user_public_from_row(const db::Stmt& row, int first) {
    return UserPublic{row.get_int(first), row.get_text(first + 1), row.get_text(first + 2),
                      role_from_text(row.get_text(first + 3)), auth_kind_from_text(row.get_text(first + 4))};
}

Result<UserAuthRow> user_auth_row(db::Db& db, std::int64_t user_id) {
    auto stmt = TRY(db.prepare(kAuthRow));
    stmt.bind_all(user_id);
    if (!TRY(stmt.step())) return AppError::not_found();
    return UserAuthRow{user_public_from_row(stmt), stmt.get_text(5), stmt.get_bool(6), stmt.get_int(7),
                       stmt.get_opt_text(8)};
}

Result<std::vector<UserAdminRow>> load_user_admin_rows(db::Db& db) {
    std::vector<UserAdminRow> rows;
    {
        auto stmt = TRY(db.prepare(kAdminRows));
        while (TRY(stmt.step())) {
            UserAdminRow row;
            row.id = stmt.get_int(0);
            row.name = stmt.get_text(1);
            row.username = stmt.get_text(2);
            row.role = role_from_text(stmt.get_text(3));
            row.authKind = auth_kind_from_text(stmt.get_text(4));
            row.isActive = stmt.get_bool(5);
            row.createdAt = stmt.get_text(6);
            row.lastLoginAt = stmt.get_opt_text(7);
            row.lockedUntil = stmt.get_opt_text(8);
            rows.push_back(std::move(row));
        }
    }
    for (auto& row : rows) row.permissions = TRY(load_permissions(db, row.id));
    return rows;
}

Result<void> save_permissions(db::Db& db, std::int64_t user_id, const Permissions& p, const std::string& at) {
    return db.run(kSavePermissions, user_id, p.canAddInventory, p.canEditInvoice, p.canDeleteInvoice,
                  p.canDeleteSupplier, p.canSeeAnalytics, p.canSeeExpenses, p.canSeeReports, p.canEditExpense,
                  p.canDeleteExpense, p.canDownloadProducts, p.canDownloadSales, p.canDownloadPurchases,
                  p.showDashboardGraphs, p.showDashboardStats, std::string(to_text(p.maxDiscountKind)),
                  p.maxDiscountValue, at);
}

Permissions role_default_permissions(Role role) {
    Permissions p;
    switch (role) {
        case Role::admin:
            p.canAddInventory = p.canEditInvoice = p.canDeleteInvoice = p.canDeleteSupplier = p.canSeeAnalytics =
                p.canSeeExpenses = p.canSeeReports = p.canEditExpense = p.canDeleteExpense = p.canDownloadProducts =
                    p.canDownloadSales = p.canDownloadPurchases = p.showDashboardGraphs = p.showDashboardStats =
                        true;
            break;
        case Role::manager:
            p.canAddInventory = p.canEditInvoice = p.canDeleteInvoice = p.canSeeAnalytics = p.canSeeExpenses =
                p.canSeeReports = p.canEditExpense = p.canDownloadProducts = p.canDownloadSales =
                    p.canDownloadPurchases = p.showDashboardGraphs = p.showDashboardStats = true;
            break;
        case Role::cashier:
            p.canEditInvoice = p.canSeeExpenses = true;
            break;
    }
    return p;
}

Json permissions_json_value(const Permissions& permissions) { return wire::write(permissions); }

Result<std::int64_t> insert_user(db::Db& db, const NewUser& user) {
    TRY(db.run(kInsertUser, user.uuid, user.name, user.username, std::string(to_text(user.role)),
               std::string(to_text(user.authKind)), user.secretHash, user.at, user.createdBy));
    const std::int64_t id = db.last_insert_id();
    TRY(save_permissions(db, id, role_default_permissions(user.role), user.at));
    return id;
}

Result<void> update_user_row(db::Db& db, std::int64_t user_id, const std::string& name, Role role, bool is_active,
                             const std::string& at, std::int64_t acting_user_id) {
    return db.run(kUpdateUser, user_id, name, std::string(to_text(role)), is_active, at, acting_user_id);
}

Result<std::int64_t> count_active_admins(db::Db& db) { return TRY(db.query_int(kCountActiveAdmins)).value_or(0); }

std::string normalize_username(std::string_view text) { return text::to_lower(text::trim(text)); }

Result<void> validate_username(std::string_view normalized) {
    bool ok = normalized.size() >= 3 && normalized.size() <= text_limits::kUsername;
    for (char c : normalized) ok = ok && is_username_char(c);
    if (!ok) return AppError::validation("errors.usernameFormat");
    return tdm::ok();
}

Result<std::optional<std::int64_t>> user_id_by_username(db::Db& db, std::string_view username) {
    return db.query_int(kIdByUsername, username);
}

Result<void> save_font_scale(db::Db& db, std::int64_t user_id, std::int64_t pct) {
    return db.run(kSaveFontScale, user_id, pct);
}

}  // namespace tdm::repo
