/*
 * Keeps supplier records: searching and listing them, loading one, checking that a name is free,
 * and adding or changing them. Full records come from one shared SELECT that skips soft-deleted
 * rows, and supplier_from_row turns its columns into a Supplier. Insert and update share one
 * binding helper, which relies on both statements numbering their data parameters alike. The
 * balance is read here but neither statement writes it.
 */
#include "db/repo/purchasing/suppliers.h"

#include "core/instant.h"
#include "core/phone.h"
#include "core/text_checks.h"
#include "db/contracts.h"
#include "db/repo/settings.h"
#include "db/row_reader.h"
#include "util/text.h"
#include "util/ulid.h"

namespace tdm::repo {

namespace {

// Every supplier record is read from this text; callers append conditions.
#define TDM_SUPPLIER_SELECT                                                                                        \
    "SELECT s.id, s.company_name, s.contact_person, s.phone, s.phone2, s.email, s.address, s.city, s.ntn, "        \
    "s.notes, s.is_active, s.balance_paisa, "                                                                      \
    "(SELECT COUNT(*) FROM products p WHERE p.preferred_supplier_id = s.id AND p.deleted_at IS NULL) AS products " \
    "FROM suppliers s WHERE s.deleted_at IS NULL"

// The shared text ends inside its WHERE clause, so whatever is appended has to start with AND or
// ORDER BY.
constexpr const char* kSupplierSelect = TDM_SUPPLIER_SELECT;
constexpr const char* kSupplierByIdSql = TDM_SUPPLIER_SELECT " AND s.id = ?1";
#undef TDM_SUPPLIER_SELECT

constexpr const char* kActiveSuppliersOnly = " AND s.is_active = 1";
// The parenthesis stays open on purpose: list_supplier_rows may add the phone condition before
// closing it. Without the grouping, the OR terms would let deleted or inactive suppliers through.
constexpr const char* kSupplierTextFilter =
    " AND (s.company_name LIKE ?1 ESCAPE '\\' OR s.contact_person LIKE ?1 ESCAPE '\\' OR s.city LIKE ?1 ESCAPE '\\'";
constexpr const char* kSupplierPhoneFilter = " OR s.phone_key LIKE ?2";
constexpr const char* kSupplierOrder = " ORDER BY s.company_name COLLATE NOCASE";

constexpr std::string_view kActiveSupplierNamesSql =
    "SELECT id, company_name FROM suppliers WHERE deleted_at IS NULL AND is_active = 1 "
    "ORDER BY company_name COLLATE NOCASE";

// With no supplier to except, ?2 is NULL and COALESCE turns it into 0; comparing id with NULL
// would reject every row and report each name as free. NOCASE folds ASCII letters only.
constexpr const char* kSupplierNameTakenSql =
    "SELECT EXISTS(SELECT 1 FROM suppliers WHERE company_name = ?1 COLLATE NOCASE AND deleted_at IS NULL "
    "AND id <> COALESCE(?2, 0))";

constexpr const char* kInsertSupplierSql =
    "INSERT INTO suppliers (uuid, company_name, contact_person, phone, phone_key, phone2, email, address, city, ntn, "
    "notes, is_active, created_at, updated_at, created_by, updated_by) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?13, ?14, ?14)";

// Parameters 2 to 12 carry the same fields as in kInsertSupplierSql, and 13 and 14 the time and
// user; only ?1 differs, being the row id here and the uuid there.
constexpr const char* kUpdateSupplierSql =
    "UPDATE suppliers SET company_name = ?2, contact_person = ?3, phone = ?4, phone_key = ?5, phone2 = ?6, "
    "email = ?7, address = ?8, city = ?9, ntn = ?10, notes = ?11, is_active = ?12, updated_at = ?13, "
    "updated_by = ?14 WHERE id = ?1 AND deleted_at IS NULL";

// Reads must stay in the column order of the shared SELECT, so a column added there needs its read
// at the same position here.
Result<Supplier> supplier_from_row(const db::Stmt& row) {
    db::RowReader r(row);
    Supplier s;
    s.id = r.integer();
    s.data.companyName = r.text();
    s.data.contactPerson = r.text();
    s.data.phone = r.text();
    s.data.phone2 = r.text();
    s.data.email = r.text();
    s.data.address = r.text();
    s.data.city = r.text();
    s.data.ntn = r.text();
    s.data.notes = r.text();
    s.data.isActive = r.flag();
    s.balancePaisa = r.integer();
    s.products = r.integer();
    TRY(r.done("suppliers"));
    return s;
}

// Leaves 1, 13 and 14 to the caller. The phone key is passed in because working it out needs the
// database and can fail.
void bind_supplier_data(db::Stmt& stmt, const SupplierData& d, const std::string& phone_key) {
    stmt.bind(2, d.companyName)
        .bind(3, d.contactPerson)
        .bind(4, d.phone)
        .bind(5, phone_key)
        .bind(6, d.phone2)
        .bind(7, d.email)
        .bind(8, d.address)
        .bind(9, d.city)
        .bind(10, d.ntn)
        .bind(11, d.notes)
        .bind(12, d.isActive);
}

}  // namespace

Result<std::vector<Supplier>> list_supplier_rows(db::Db& db, std::string_view q, bool include_inactive) {
    TDM_REQUIRES_LOCK(db);
    std::string sql = kSupplierSelect;
    if (!include_inactive) sql += kActiveSuppliersOnly;
    std::string text = text::trim(q);
    std::string digits = phone::digits_only(text);
    // Short digit runs don't trigger a phone search: "Shop 12" is matched as text only, while
    // "555-1234" also looks for 5551234 within the key. With no digits at all the pattern would be
    // "%%", which matches any key that isn't NULL.
    bool by_phone = digits.size() >= 4;
    if (!text.empty()) {
        sql += kSupplierTextFilter;
        if (by_phone) sql += kSupplierPhoneFilter;
        sql += ")";
    }
    sql += kSupplierOrder;

    auto stmt = TRY(db.prepare(sql));
    // These conditions mirror the ones that built the SQL, since ?1 and ?2 exist only when their
    // filters were appended.
    if (!text.empty()) {
        stmt.bind(1, escape_like(text));
        if (by_phone) stmt.bind(2, "%" + digits + "%");
    }
    std::vector<Supplier> suppliers;
    while (TRY(stmt.step())) suppliers.push_back(TRY(supplier_from_row(stmt)));
    return suppliers;
}

Result<std::vector<SupplierName>> active_supplier_names(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kActiveSupplierNamesSql));
    std::vector<SupplierName> out;
    while (TRY(stmt.step())) {
        db::RowReader r(stmt);
        SupplierName supplier;
        supplier.id = r.integer();
        supplier.companyName = r.text();
        TRY(r.done("suppliers"));
        out.push_back(std::move(supplier));
    }
    return out;
}

Result<Supplier> load_supplier(db::Db& db, std::int64_t supplier_id) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kSupplierByIdSql));
    stmt.bind(1, supplier_id);
    if (!TRY(stmt.step())) return AppError::not_found();
    return supplier_from_row(stmt);
}

Result<bool> supplier_name_taken(db::Db& db, const std::string& company_name, std::optional<std::int64_t> except) {
    TDM_REQUIRES_LOCK(db);
    auto taken = TRY(db.query_int(kSupplierNameTakenSql, company_name, except));
    return taken.value_or(0) != 0;
}

Result<std::int64_t> insert_supplier(db::Db& db, const SupplierData& data, const std::string& now,
                                     std::int64_t user_id) {
    TDM_REQUIRES_LOCK(db);
    // The key is worked out anew on each save, here and in update_supplier, so phone searches keep
    // matching the number stored beside it.
    std::string key = TRY(repo::stored_phone_key(db, data.phone));
    auto stmt = TRY(db.prepare(kInsertSupplierSql));
    stmt.bind(1, new_ulid_at(now));
    bind_supplier_data(stmt, data, key);
    stmt.bind(13, now).bind(14, user_id);
    TRY(stmt.run());
    return db.last_insert_id();
}

Result<void> update_supplier(db::Db& db, std::int64_t supplier_id, const SupplierData& data, const std::string& now,
                             std::int64_t user_id) {
    TDM_REQUIRES_LOCK(db);
    std::string key = TRY(repo::stored_phone_key(db, data.phone));
    auto stmt = TRY(db.prepare(kUpdateSupplierSql));
    stmt.bind(1, supplier_id);
    bind_supplier_data(stmt, data, key);
    stmt.bind(13, now).bind(14, user_id);
    TRY(stmt.run());
    // SQLite counts matched rows even when the values are unchanged, so saving the same data again
    // succeeds; zero means the id is unknown or the supplier is soft-deleted.
    if (db.changes() == 0) return AppError::not_found();
    return {};
}

}  // namespace tdm::repo
