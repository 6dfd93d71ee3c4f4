/*
 * Reads and writes the users table for sign-in, user administration and the font scale, and gives
 * a new user the permission row that goes with the role. The statements stand together at the top;
 * each reader takes its columns in the order of its SELECT and then asks the row reader whether
 * the row was sound. Roles and kinds of sign-in are stored as text and turned back into enums on
 * the way out. Times, failure counts and the end of a lock are decided by the caller and only
 * stored here.
 */
#include "db/repo/access/users.h"

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

// Inactive users are found too: is_active comes back in the row, so a caller can tell an inactive
// user from a missing one.
constexpr std::string_view kAuthRow =
    "SELECT id, name, username, role, auth_kind, secret_hash, is_active, failed_attempts, locked_until "
    "FROM users WHERE id = ?1";
// A comparison is 1 or 0 in SQLite, so DESC puts its matches first: active users before inactive
// ones, and within each group admins, then managers, then the rest, by name without regard to
// ASCII case.
constexpr std::string_view kAdminRows =
    "SELECT id, name, username, role, auth_kind, is_active, created_at, last_login_at, locked_until "
    "FROM users "
    "ORDER BY is_active DESC, role = 'admin' DESC, role = 'manager' DESC, name COLLATE NOCASE";
// One statement serves a first save and a later one: a conflict on user_id turns the insert into
// an update of every other column, so a save replaces the whole set and never merges. ?1 is the
// user, ?2 to ?15 the flags, ?16 and ?17 the discount's kind and value, ?18 the time.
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
// ?7 fills both created_at and updated_at, and ?8 both created_by and updated_by. Columns not
// named here, such as is_active and failed_attempts, start at the table's defaults.
constexpr std::string_view kInsertUser =
    "INSERT INTO users (uuid, name, username, role, auth_kind, secret_hash, created_at, updated_at, created_by, "
    "updated_by) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7, ?8, ?8)";
// Leaves the username, the secret and the lock alone; the secret has its own statement,
// kSetSecret.
constexpr std::string_view kUpdateUser =
    "UPDATE users SET name = ?2, role = ?3, is_active = ?4, updated_at = ?5, updated_by = ?6 WHERE id = ?1";
constexpr std::string_view kCountActiveAdmins = "SELECT COUNT(*) FROM users WHERE role = 'admin' AND is_active = 1";
constexpr std::string_view kIdByUsername = "SELECT id FROM users WHERE username = ?1";
constexpr std::string_view kSaveFontScale = "UPDATE users SET font_scale_pct = ?2 WHERE id = ?1";
// A sign-in that succeeds ends the run of failures: the count, the lock and the time of the last
// sign-in change together.
constexpr std::string_view kClearFailures =
    "UPDATE users SET failed_attempts = 0, locked_until = NULL, last_login_at = ?2 WHERE id = ?1";
// Stores the count it is given instead of adding one, so a caller that counts up from
// user_auth_row must keep the connection's lock from that read to this write, or two failures
// could be stored as one.
constexpr std::string_view kCountFailure =
    "UPDATE users SET failed_attempts = ?2, locked_until = ?3, updated_at = ?4 WHERE id = ?1";
// The kind and the hash change in one statement, so that a hash is never paired with the other
// kind. Failures counted against the old secret, and a lock they led to, end with it.
constexpr std::string_view kSetSecret =
    "UPDATE users SET auth_kind = ?2, secret_hash = ?3, failed_attempts = 0, locked_until = NULL, "
    "updated_at = ?4, updated_by = ?5 WHERE id = ?1";
constexpr std::string_view kCountUsers = "SELECT COUNT(*) FROM users";
constexpr std::string_view kSignInUsers = "SELECT id, name, username, role, auth_kind FROM users WHERE is_active = 1\n"
                                          "ORDER BY role = 'admin' DESC, role = 'manager' DESC, name COLLATE NOCASE";
constexpr std::string_view kFontScale = "SELECT font_scale_pct FROM users WHERE id = ?1";

// The five columns "id, name, username, role, auth_kind", in this order.
UserPublic read_user_public(db::RowReader& r) {
    // Leaves the reader at the sixth column, where user_auth_row goes on with secret_hash. The
    // check of the row, r.done, stays with the caller, who knows when the last column is read.
    UserPublic user;
    user.id = r.integer();
    user.name = r.text();
    user.username = r.text();
    user.role = role_from_text(r.text());
    user.authKind = auth_kind_from_text(r.text());
    return user;
}

}  // namespace

// Any other text reads as cashier, the role with the fewest default flags.
Role role_from_text(std::string_view text) {
    if (text == "admin") return Role::admin;
    if (text == "manager") return Role::manager;
    return Role::cashier;
}

// Any text but "password" reads as pin.
AuthKind auth_kind_from_text(std::string_view text) { return text == "password" ? AuthKind::password : AuthKind::pin; }

Result<UserAuthRow> user_auth_row(db::Db& db, std::int64_t user_id) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kAuthRow));
    stmt.bind_all(user_id);
    if (!TRY(stmt.step())) return AppError::not_found();
    db::RowReader r(stmt);
    UserAuthRow row;
    row.user = read_user_public(r);
    row.secretHash = r.text();
    row.active = r.flag();
    row.failedAttempts = r.integer();
    row.lockedUntil = r.opt_text();
    TRY(r.done("users"));
    return row;
}

Result<std::vector<UserAdminRow>> list_user_admins(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    // The user rows are collected first, and the block ends their statement before the permission
    // queries run on the same connection.
    std::vector<UserAdminRow> rows;
    {
        auto stmt = TRY(db.prepare(kAdminRows));
        while (TRY(stmt.step())) {
            db::RowReader r(stmt);
            UserAdminRow row;
            row.id = r.integer();
            row.name = r.text();
            row.username = r.text();
            row.role = role_from_text(r.text());
            row.authKind = auth_kind_from_text(r.text());
            row.isActive = r.flag();
            row.createdAt = r.text();
            row.lastLoginAt = r.opt_text();
            row.lockedUntil = r.opt_text();
            TRY(r.done("users"));
            rows.push_back(std::move(row));
        }
    }
    // One query per user. A user without a permission row fails the whole list with NotFound,
    // which is why insert_user writes that row at once.
    for (auto& row : rows) row.permissions = TRY(load_permissions(db, row.id));
    return rows;
}

Result<void> save_permissions(db::Db& db, std::int64_t user_id, const Permissions& p, const std::string& at) {
    TDM_REQUIRES_LOCK(db);
    // The arguments are bound by position, so their order must match ?1 to ?18 in
    // kSavePermissions; two flags swapped here would still compile and be stored under each
    // other's names.
    return db.run(kSavePermissions, user_id, p.canAddInventory, p.canEditInvoice, p.canDeleteInvoice,
                  p.canDeleteSupplier, p.canSeeAnalytics, p.canSeeExpenses, p.canSeeReports, p.canEditExpense,
                  p.canDeleteExpense, p.canDownloadProducts, p.canDownloadSales, p.canDownloadPurchases,
                  p.showDashboardGraphs, p.showDashboardStats, std::string(to_text(p.maxDiscountKind)),
                  p.maxDiscountValue, at);
}

// An admin starts with all fourteen flags, a manager with all but canDeleteSupplier and
// canDeleteExpense, a cashier with canEditInvoice and canSeeExpenses alone. The discount fields
// keep their defaults for every role.
Permissions role_default_permissions(Role role) {
    Permissions p;
    switch (role) {
        case Role::admin:
            p.canAddInventory = p.canEditInvoice = p.canDeleteInvoice = p.canDeleteSupplier = p.canSeeAnalytics =
                p.canSeeExpenses = p.canSeeReports = p.canEditExpense = p.canDeleteExpense = p.canDownloadProducts =
                    p.canDownloadSales = p.canDownloadPurchases = p.showDashboardGraphs = p.showDashboardStats = true;
            break;
        case Role::manager:
            p.canAddInventory = p.canEditInvoice = p.canDeleteInvoice = p.canSeeAnalytics = p.canSeeExpenses =
                p.canSeeReports = p.canEditExpense = p.canDownloadProducts = p.canDownloadSales =
                    p.canDownloadPurchases = p.showDashboardGraphs = p.showDashboardStats = true;
            break;
        case Role::cashier: p.canEditInvoice = p.canSeeExpenses = true; break;
    }
    return p;
}

Json permissions_json_value(const Permissions& permissions) { return wire::write(permissions); }

// Makes two writes, the user and then the default permissions. Run it inside a transaction of the
// caller's, so that a failure of the second can take back the first.
Result<std::int64_t> insert_user(db::Db& db, const NewUser& user) {
    TDM_REQUIRES_LOCK(db);
    TRY(db.run(kInsertUser, user.uuid, user.name, user.username, std::string(to_text(user.role)),
               std::string(to_text(user.authKind)), user.secretHash, user.at, user.createdBy));
    // Taken before save_permissions, whose own insert may change the connection's last id.
    const std::int64_t id = db.last_insert_id();
    TRY(save_permissions(db, id, role_default_permissions(user.role), user.at));
    return id;
}

// A new role does not touch the stored permission row: a cashier made manager keeps the cashier's
// flags until save_permissions is called.
Result<void> update_user_row(db::Db& db, std::int64_t user_id, const std::string& name, Role role, bool is_active,
                             const std::string& at, std::int64_t acting_user_id) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kUpdateUser, user_id, name, std::string(to_text(role)), is_active, at, acting_user_id);
}

Result<std::int64_t> count_active_admins(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    return TRY(db.query_int(kCountActiveAdmins)).value_or(0);
}

Result<std::int64_t> count_users(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    return TRY(db.query_int(kCountUsers)).value_or(0);
}

Result<std::vector<UserPublic>> sign_in_users(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kSignInUsers));
    std::vector<UserPublic> users;
    while (TRY(stmt.step())) {
        db::RowReader r(stmt);
        users.push_back(read_user_public(r));
        TRY(r.done("users"));
    }
    return users;
}

Result<std::optional<std::int64_t>> user_id_by_username(db::Db& db, std::string_view username) {
    TDM_REQUIRES_LOCK(db);
    return db.query_int(kIdByUsername, username);
}

Result<void> save_font_scale(db::Db& db, std::int64_t user_id, std::int64_t pct) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kSaveFontScale, user_id, pct);
}

Result<void> replace_user_secret(db::Db& db, std::int64_t user_id, AuthKind kind, const std::string& hash,
                                 const std::string& at, std::int64_t acting_user_id) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kSetSecret, user_id, std::string(to_text(kind)), hash, at, acting_user_id);
}

Result<void> record_sign_in(db::Db& db, std::int64_t user_id, const std::string& at) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kClearFailures, user_id, at);
}

Result<void> record_failed_sign_ins(db::Db& db, std::int64_t user_id, std::int64_t failed_attempts,
                                    const std::optional<std::string>& locked_until, const std::string& at) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kCountFailure, user_id, failed_attempts, locked_until, at);
}

Result<std::int64_t> font_scale_of(db::Db& db, std::int64_t user_id) {
    TDM_REQUIRES_LOCK(db);
    auto pct = TRY(db.query_int(kFontScale, user_id));
    // No answer is an error here, whereas the counts above read it as 0.
    if (!pct) return AppError::database("Query returned no rows");
    return *pct;
}

}  // namespace tdm::repo
