/*
 * Runs the SQL behind the warehouse, payment type and free service lists. The statements are
 * constants at the top; the functions bind their values by position and pass a database error up
 * through TRY. The list functions read columns in select order, so a statement and its reader have
 * to change together. The rules for the default warehouse and for built-in payment types sit
 * inside the UPDATE statements and hold whatever the caller passes. Inserts and updates do not
 * check names themselves, so the caller asks the name queries first, under the same lock.
 */
#include "db/repo/catalog/lookups.h"

#include <algorithm>

#include "core/instant.h"
#include "db/contracts.h"
#include "db/row_reader.h"
#include "util/text.h"
#include "util/ulid.h"

namespace tdm::repo {

namespace {

constexpr std::string_view kWarehouseRows =
    "SELECT id, name, is_default, is_active FROM warehouses ORDER BY is_default DESC, name COLLATE NOCASE, id";
// With no exception given, COALESCE turns the test into id <> 0, which holds for the ids SQLite
// hands out from 1 upward. A bare NULL would make the comparison NULL, and no name would ever
// count as taken.
constexpr std::string_view kWarehouseNameTaken =
    "SELECT EXISTS(SELECT 1 FROM warehouses WHERE name = ?1 COLLATE NOCASE AND id <> COALESCE(?2, 0))";
constexpr std::string_view kInsertWarehouse =
    "INSERT INTO warehouses (uuid, name, created_at, updated_at) VALUES (?1, ?2, ?3, ?3)";
// The CASE looks at the stored is_default, so a request to switch off the default warehouse still
// succeeds and changes its name and time, but leaves it active.
constexpr std::string_view kUpdateWarehouse =
    "UPDATE warehouses SET name = ?2, is_active = CASE WHEN is_default = 1 THEN 1 ELSE ?3 END, updated_at = ?4 "
    "WHERE id = ?1";

constexpr std::string_view kPaymentTypes =
    "SELECT id, code, name, is_cash, is_system, is_active FROM payment_types ORDER BY sort_order, id";
// Switched-off types count too. Positions 1, 2 and 5 give 6, so gaps are not refilled; an empty
// table gives 0 + 1 = 1.
constexpr std::string_view kNextPaymentSort = "SELECT COALESCE(MAX(sort_order), 0) + 1 FROM payment_types";
constexpr std::string_view kInsertPaymentType =
    "INSERT INTO payment_types (uuid, code, name, is_cash, sort_order, created_at, updated_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6)";
// For a built-in type only the name and updated_at can change: one stored with is_cash 1 and saved
// with both flags false still ends up as cash and active.
constexpr std::string_view kUpdatePaymentType =
    "UPDATE payment_types SET name = ?2, is_cash = CASE WHEN is_system = 1 THEN is_cash ELSE ?3 END, "
    "is_active = CASE WHEN is_system = 1 THEN 1 ELSE ?4 END, updated_at = ?5 WHERE id = ?1";

constexpr std::string_view kFreeServiceRows =
    "SELECT id, name, sort_order, is_active FROM free_services ORDER BY sort_order, id";
constexpr std::string_view kFreeServiceNameTaken =
    "SELECT EXISTS(SELECT 1 FROM free_services WHERE name = ?1 COLLATE NOCASE)";
constexpr std::string_view kInsertFreeService =
    "INSERT INTO free_services (uuid, name, sort_order, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?4)";
constexpr std::string_view kUpdateFreeService =
    "UPDATE free_services SET name = ?2, sort_order = ?3, is_active = ?4, updated_at = ?5 WHERE id = ?1";

// Call this straight after the UPDATE, since the count belongs to the latest statement. SQLite
// counts a matched row even when its values stay the same, so saving an unedited record is not
// NotFound.
Result<void> require_changed(db::Db& db) {
    if (db.changes() == 0) return AppError::not_found();
    return {};
}

// Plain ranges keep the answer independent of the locale and turn away the bytes of non-ASCII
// UTF-8 letters.
bool is_ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

// Warehouses -------------------------------------------------------------------------------------

Result<std::vector<Warehouse>> list_warehouses(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kWarehouseRows));
    std::vector<Warehouse> out;
    while (TRY(s.step())) {
        db::RowReader r(s);
        // Elements in braces are evaluated left to right, which is what keeps these reads in
        // column order; ordinary function arguments give no such promise.
        out.push_back({r.integer(), r.text(), r.flag(), r.flag()});
        TRY(r.done("warehouses"));
    }
    return out;
}

Result<bool> warehouse_name_taken(db::Db& db, std::string_view name, std::optional<std::int64_t> except) {
    TDM_REQUIRES_LOCK(db);
    auto v = TRY(db.query_int(kWarehouseNameTaken, name, except));
    return v.value_or(0) != 0;
}

Result<std::int64_t> insert_warehouse(db::Db& db, const std::string& name, const std::string& at) {
    TDM_REQUIRES_LOCK(db);
    TRY(db.run(kInsertWarehouse, new_ulid_at(at), name, at));
    // The id belongs to the connection's latest insert, so no other insert may come between the
    // two lines.
    return db.last_insert_id();
}

Result<void> update_warehouse(db::Db& db, std::int64_t id, const std::string& name, bool is_active,
                              const std::string& at) {
    TDM_REQUIRES_LOCK(db);
    TRY(db.run(kUpdateWarehouse, id, name, is_active, at));
    return require_changed(db);
}

// Payment types ----------------------------------------------------------------------------------

Result<std::vector<PaymentType>> list_payment_types(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kPaymentTypes));
    std::vector<PaymentType> out;
    while (TRY(s.step())) {
        db::RowReader r(s);
        out.push_back({r.integer(), r.text(), r.text(), r.flag(), r.flag(), r.flag()});
        TRY(r.done("payment_types"));
    }
    return out;
}

std::string derive_payment_type_code(std::string_view name, const std::vector<PaymentType>& stored) {
    auto taken = [&](const std::string& code) {
        // The comparison is exact. `stored` should hold switched-off types as well, because their
        // codes are still in use.
        return std::any_of(stored.begin(), stored.end(), [&](const PaymentType& t) { return t.code == code; });
    };
    std::string code;
    for (char c : name) {
        // "Card #2" becomes "card2"; a name written wholly in another script leaves the code
        // empty.
        if (is_ascii_alnum(c)) code.push_back(text::ascii_lower(c));
    }
    if (!code.empty() && !taken(code)) return code;
    // Counting up from the number of stored types keeps the usual answer while never handing out
    // a code that the unique index would refuse.
    for (std::size_t n = stored.size() + 1;; ++n) {
        // This ends within stored.size() + 1 tries, as the stored types cannot hold that many
        // different codes. With 5 stored types the first try is custom6, then custom7 if that is
        // taken.
        std::string custom = "custom" + std::to_string(n);
        if (!taken(custom)) return custom;
    }
}

Result<std::int64_t> insert_payment_type(db::Db& db, const std::string& code, const std::string& name, bool is_cash,
                                         const std::string& at) {
    TDM_REQUIRES_LOCK(db);
    // The position is read in one statement and used in the next; the held lock keeps another
    // insert on this connection from taking the same number.
    auto sort = TRY(db.query_int(kNextPaymentSort));
    TRY(db.run(kInsertPaymentType, new_ulid_at(at), code, name, is_cash, sort.value_or(1), at));
    return db.last_insert_id();
}

Result<void> update_payment_type(db::Db& db, std::int64_t id, const std::string& name, bool is_cash, bool is_active,
                                 const std::string& at) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kUpdatePaymentType, id, name, is_cash, is_active, at);
}

// Free services ----------------------------------------------------------------------------------

Result<std::vector<FreeService>> list_free_services(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kFreeServiceRows));
    std::vector<FreeService> out;
    while (TRY(s.step())) {
        db::RowReader r(s);
        out.push_back({r.integer(), r.text(), r.integer(), r.flag()});
        TRY(r.done("free_services"));
    }
    return out;
}

// No id can be left out here, so a stored service's own name also answers true.
Result<bool> free_service_name_taken(db::Db& db, std::string_view name) {
    TDM_REQUIRES_LOCK(db);
    auto v = TRY(db.query_int(kFreeServiceNameTaken, name));
    return v.value_or(0) != 0;
}

// The position comes from the caller and is not checked for duplicates; services that share one
// are listed by id.
Result<std::int64_t> insert_free_service(db::Db& db, const std::string& name, std::int64_t sort_order,
                                         const std::string& at) {
    TDM_REQUIRES_LOCK(db);
    TRY(db.run(kInsertFreeService, new_ulid_at(at), name, sort_order, at));
    return db.last_insert_id();
}

Result<void> update_free_service(db::Db& db, std::int64_t id, const std::string& name, std::int64_t sort_order,
                                 bool is_active, const std::string& at) {
    TDM_REQUIRES_LOCK(db);
    TRY(db.run(kUpdateFreeService, id, name, sort_order, is_active, at));
    return require_changed(db);
}

}  // namespace tdm::repo
