/*
 * Turns customer and vehicle forms into rows and rows back into records, builds the ranked
 * customer search as SQL text, and carries out the row moves of a customer merge. Each read pairs
 * a SELECT with a reader that takes the columns by position, so the two must change together.
 * Insert and update share one binder per table, which ties their parameter numbers to each other.
 * A search collects its values in a SearchQuery, then runs a count and a page query built from the
 * same pieces. Nothing here opens a transaction, so a merge step of several statements relies on
 * the caller's.
 */
#include "db/repo/customers/customers.h"

#include <variant>

#include "core/instant.h"
#include "core/page.h"
#include "core/phone.h"
#include "core/plate.h"
#include "core/text_checks.h"
#include "db/contracts.h"
#include "db/repo/settings.h"
#include "db/row_reader.h"
#include "db/search/search_words.h"
#include "util/joined.h"
#include "util/text.h"
#include "util/ulid.h"

namespace tdm::repo {

namespace {

using db::RowReader;

// customer_from_row reads these columns by position; adding one means adding its read at the same
// place there.
constexpr const char* kCustomerSql =
    "SELECT id, kind, name, company_name, phone, phone2, email, address, area, city, cnic, ntn, gst_number, "
    "sales_person_id, discount_kind, max_discount_value, credit_limit_paisa, notes, is_active, balance_paisa, "
    "first_visit_date, last_visit_date, created_at FROM customers WHERE id = ?1 AND deleted_at IS NULL";

// Parameters ?2 to ?20 carry the same columns as in the update below, because bind_customer_data
// fills both. ?21 and ?22 each appear twice, so a new row starts with equal created and updated
// stamps.
constexpr const char* kInsertCustomerSql =
    "INSERT INTO customers (uuid, kind, name, company_name, phone, phone_key, phone2, email, address, area, city, "
    "cnic, ntn, gst_number, sales_person_id, discount_kind, max_discount_value, credit_limit_paisa, notes, "
    "is_active, created_at, updated_at, created_by, updated_by) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?21, "
    "?22, ?22)";

// The deleted_at condition makes an update of a deleted customer match no row, which
// update_customer then reports as not found.
constexpr const char* kUpdateCustomerSql =
    "UPDATE customers SET kind = ?2, name = ?3, company_name = ?4, phone = ?5, phone_key = ?6, phone2 = ?7, "
    "email = ?8, address = ?9, area = ?10, city = ?11, cnic = ?12, ntn = ?13, gst_number = ?14, "
    "sales_person_id = ?15, discount_kind = ?16, max_discount_value = ?17, credit_limit_paisa = ?18, notes = ?19, "
    "is_active = ?20, updated_at = ?21, updated_by = ?22 WHERE id = ?1 AND deleted_at IS NULL";

// The vehicle columns that read_vehicle maps, in this order.
#define TDM_VEHICLE_COLUMNS                                                                                       \
    "v.id, v.customer_id, v.reg_no, v.vehicle_type, v.make, v.model, v.model_year, v.color, v.last_odometer_km, " \
    "v.interval_km, v.notes, v.is_active, v.daily_km, v.next_due_km, v.expected_visit_date, v.last_visit_date"

constexpr const char* kCustomerVehiclesSql =
    "SELECT " TDM_VEHICLE_COLUMNS " FROM vehicles v WHERE v.customer_id = ?1 AND v.deleted_at IS NULL ORDER BY v.id";
constexpr const char* kVehicleByIdSql =
    "SELECT " TDM_VEHICLE_COLUMNS " FROM vehicles v WHERE v.id = ?1 AND v.deleted_at IS NULL";
// The owner's name has to stay behind the vehicle columns, since vehicle_by_key lets read_vehicle
// consume those first and then reads one more text.
constexpr const char* kVehicleByKeySql =
    "SELECT " TDM_VEHICLE_COLUMNS ", c.name AS owner FROM vehicles v JOIN customers c ON c.id = v.customer_id "
    "WHERE v.vehicle_key = ?1 AND v.deleted_at IS NULL";
#undef TDM_VEHICLE_COLUMNS

// As with customers, ?2 to ?14 match the update's numbering for bind_vehicle_data. The daily
// distance and the two visit dates are in neither statement, so saving the form leaves them alone.
constexpr const char* kInsertVehicleSql =
    "INSERT INTO vehicles (uuid, customer_id, reg_no, vehicle_key, vehicle_type, make, model, model_year, color, "
    "last_odometer_km, interval_km, next_due_km, notes, is_active, created_at, updated_at, created_by, updated_by) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?15, ?16, ?16)";

constexpr const char* kUpdateVehicleSql =
    "UPDATE vehicles SET customer_id = ?2, reg_no = ?3, vehicle_key = ?4, vehicle_type = ?5, make = ?6, model = ?7, "
    "model_year = ?8, color = ?9, last_odometer_km = ?10, interval_km = ?11, next_due_km = ?12, notes = ?13, "
    "is_active = ?14, updated_at = ?15, updated_by = ?16 WHERE id = ?1 AND deleted_at IS NULL";

// The vehicle columns, first in the row; the caller reads what follows them and ends the row.
// A vehicle without a customer fails the row like any other missing value.
Vehicle read_vehicle(RowReader& r) {
    Vehicle v;
    v.id = r.integer();
    v.data.customerId = r.integer();
    v.data.regNo = r.text();
    // An unrecognised stored type turns into car here instead of failing the row, so one odd value
    // does not block a whole customer from loading.
    v.data.vehicleType = parse_vehicle_type(r.text());
    v.data.make = r.text();
    v.data.model = r.text();
    v.data.modelYear = r.opt_integer();
    v.data.color = r.text();
    v.data.lastOdometerKm = r.opt_integer();
    v.data.intervalKm = r.opt_integer();
    v.data.notes = r.text();
    v.data.isActive = r.flag();
    v.dailyKm = r.opt_integer();
    v.nextDueKm = r.opt_integer();
    v.expectedVisitDate = r.opt_text();
    v.lastVisitDate = r.opt_text();
    return v;
}

Result<Vehicle> vehicle_from_row(const db::Stmt& row) {
    RowReader r(row);
    Vehicle v = read_vehicle(r);
    TRY(r.done("vehicles"));
    return v;
}

// Fills everything except the vehicles, which live in another table and are appended by
// load_customer_detail.
Result<CustomerDetail> customer_from_row(const db::Stmt& row) {
    RowReader r(row);
    CustomerDetail c;
    c.id = r.integer();
    c.data.kind = parse_customer_kind(r.text());
    c.data.name = r.text();
    c.data.companyName = r.text();
    c.data.phone = r.text();
    c.data.phone2 = r.text();
    c.data.email = r.text();
    c.data.address = r.text();
    c.data.area = r.text();
    c.data.city = r.text();
    c.data.cnic = r.text();
    c.data.ntn = r.text();
    c.data.gstNumber = r.text();
    c.data.salesPersonId = r.opt_integer();
    c.data.discountKind = discount_kind_from_text(r.text());
    c.data.maxDiscountValue = r.integer();
    c.data.creditLimitPaisa = r.opt_integer();
    c.data.notes = r.text();
    c.data.isActive = r.flag();
    c.balancePaisa = r.integer();
    c.firstVisitDate = r.opt_text();
    c.lastVisitDate = r.opt_text();
    c.createdAt = r.text();
    TRY(r.done("customers"));
    return c;
}

// Binds the data columns shared by the customer insert (from ?2) and update (from ?2).
void bind_customer_data(db::Stmt& stmt, const CustomerData& d, const std::string& phone_key) {
    // Parameters 1, 21 and 22 are left to the caller, because ?1 is a new uuid in the insert but
    // the row id in the update. The phone key is passed in ready-made since working it out needs
    // the database and can fail, which this void function could not report.
    stmt.bind(2, to_text(d.kind))
        .bind(3, d.name)
        .bind(4, d.companyName)
        .bind(5, d.phone)
        .bind(6, phone_key)
        .bind(7, d.phone2)
        .bind(8, d.email)
        .bind(9, d.address)
        .bind(10, d.area)
        .bind(11, d.city)
        .bind(12, d.cnic)
        .bind(13, d.ntn)
        .bind(14, d.gstNumber)
        .bind(15, d.salesPersonId)
        .bind(16, to_text(d.discountKind))
        .bind(17, d.maxDiscountValue)
        .bind(18, d.creditLimitPaisa)
        .bind(19, d.notes)
        .bind(20, d.isActive);
}

// The next service falls one interval after the last reading: 42000 km with an interval of 5000
// gives 47000. If either value is missing the result is null, and an update then clears any due
// distance stored earlier.
std::optional<std::int64_t> next_due_km(const VehicleData& d) {
    if (!d.lastOdometerKm || !d.intervalKm) return std::nullopt;
    return *d.lastOdometerKm + *d.intervalKm;
}

// Binds the vehicle columns shared by the insert (from ?2) and update (from ?2).
void bind_vehicle_data(db::Stmt& stmt, const VehicleData& d) {
    // One normalisation supplies both the registration and its key, so the two stored values
    // cannot drift apart.
    auto reg = plate::normalize_reg_no(d.regNo);
    stmt.bind(2, d.customerId)
        .bind(3, reg.reg_no)
        .bind(4, reg.vehicle_key)
        .bind(5, to_text(d.vehicleType))
        .bind(6, d.make)
        .bind(7, d.model)
        .bind(8, d.modelYear)
        .bind(9, d.color)
        .bind(10, d.lastOdometerKm)
        .bind(11, d.intervalKm)
        .bind(12, next_due_km(d))
        .bind(13, d.notes)
        .bind(14, d.isActive);
}

}  // namespace

CustomerKind parse_customer_kind(std::string_view text) {
    // The fallback is named again in the return, so the answer does not depend on what a failed
    // from_text leaves in the variable. parse_vehicle_type follows the same pattern.
    CustomerKind kind = CustomerKind::individual;
    return from_text(text, kind) ? kind : CustomerKind::individual;
}

VehicleType parse_vehicle_type(std::string_view text) {
    VehicleType type = VehicleType::car;
    return from_text(text, type) ? type : VehicleType::car;
}

Result<CustomerDetail> load_customer_detail(db::Db& db, std::int64_t customer_id) {
    TDM_REQUIRES_LOCK(db);
    CustomerDetail detail;
    {
        // The inner block releases the customer statement before the vehicle query is prepared.
        // The assignment replaces the whole detail, so vehicles can only be appended after it.
        auto stmt = TRY(db.prepare(kCustomerSql));
        stmt.bind(1, customer_id);
        if (!TRY(stmt.step())) return AppError::not_found();
        detail = TRY(customer_from_row(stmt));
    }
    auto stmt = TRY(db.prepare(kCustomerVehiclesSql));
    stmt.bind(1, customer_id);
    while (TRY(stmt.step())) detail.vehicles.push_back(TRY(vehicle_from_row(stmt)));
    return detail;
}

Result<std::int64_t> insert_customer(db::Db& db, const CustomerData& data, const std::string& now,
                                     std::int64_t user_id) {
    TDM_REQUIRES_LOCK(db);
    // The key is worked out before the insert is prepared, so a failure here leaves the table
    // untouched.
    std::string key = TRY(repo::stored_phone_key(db, data.phone));
    auto stmt = TRY(db.prepare(kInsertCustomerSql));
    stmt.bind(1, new_ulid_at(now));
    bind_customer_data(stmt, data, key);
    stmt.bind(21, now).bind(22, user_id);
    TRY(stmt.run());
    // This must directly follow the run: another insert on the same connection would change the id
    // answered.
    return db.last_insert_id();
}

Result<void> update_customer(db::Db& db, std::int64_t customer_id, const CustomerData& data, const std::string& now,
                             std::int64_t user_id) {
    TDM_REQUIRES_LOCK(db);
    std::string key = TRY(repo::stored_phone_key(db, data.phone));
    auto stmt = TRY(db.prepare(kUpdateCustomerSql));
    stmt.bind(1, customer_id);
    bind_customer_data(stmt, data, key);
    stmt.bind(21, now).bind(22, user_id);
    TRY(stmt.run());
    // SQLite counts the rows an UPDATE matched, even when the new values equal the old ones.
    // Saving an unchanged form therefore still succeeds, and zero means the id is unknown or the
    // customer is deleted. Read the count before any other write on this connection.
    if (db.changes() == 0) return AppError::not_found();
    return {};
}

Result<std::int64_t> insert_vehicle(db::Db& db, const VehicleData& data, const std::string& now, std::int64_t user_id) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kInsertVehicleSql));
    stmt.bind(1, new_ulid_at(now));
    bind_vehicle_data(stmt, data);
    stmt.bind(15, now).bind(16, user_id);
    TRY(stmt.run());
    return db.last_insert_id();
}

Result<void> update_vehicle(db::Db& db, std::int64_t vehicle_id, const VehicleData& data, const std::string& now,
                            std::int64_t user_id) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kUpdateVehicleSql));
    stmt.bind(1, vehicle_id);
    bind_vehicle_data(stmt, data);
    stmt.bind(15, now).bind(16, user_id);
    TRY(stmt.run());
    if (db.changes() == 0) return AppError::not_found();
    return {};
}

Result<std::optional<VehicleLookup>> vehicle_by_key(db::Db& db, std::string_view reg_text) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kVehicleByKeySql));
    // The typed text goes through the same normalisation as bind_vehicle_data uses for storing,
    // which is what lets an equality test on the key find the vehicle.
    stmt.bind(1, plate::normalize_reg_no(reg_text).vehicle_key);
    if (!TRY(stmt.step())) return std::optional<VehicleLookup>();
    RowReader r(stmt);
    // Braces guarantee left-to-right evaluation, so the vehicle columns are read before the
    // owner's name. With a parenthesised call the order would be unspecified and the columns could
    // be mixed up.
    VehicleLookup found{read_vehicle(r), r.text()};
    TRY(r.done("vehicle by registration"));
    return std::optional<VehicleLookup>(std::move(found));
}

Result<Vehicle> vehicle_by_id(db::Db& db, std::int64_t vehicle_id) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kVehicleByIdSql));
    stmt.bind(1, vehicle_id);
    if (!TRY(stmt.step())) return AppError::not_found();
    return vehicle_from_row(stmt);
}

namespace {

// The base query of every customer list; the vehicles column holds up to three registrations
// joined by "|", NULL when the customer has no live vehicle.
constexpr const char* kCustomerRowSelect =
    "SELECT c.id, c.kind, c.name, c.company_name, c.phone, c.area, c.city, c.balance_paisa, "
    "c.last_visit_date, c.is_active, s.name AS sales_person, "
    "(SELECT group_concat(reg_no, '|') FROM (SELECT v.reg_no FROM vehicles v WHERE v.customer_id = c.id "
    "AND v.deleted_at IS NULL ORDER BY v.id LIMIT 3)) AS vehicles "
    "FROM customers c LEFT JOIN staff s ON s.id = c.sales_person_id";

// Without COALESCE a null ?2 would make the comparison null and drop every row; with it, a null
// compares against id 0 instead. The leading space matters, as this text is appended directly to
// kCustomerRowSelect.
constexpr const char* kCustomersByPhoneKeySql =
    " WHERE c.deleted_at IS NULL AND c.phone_key = ?1 AND c.id <> COALESCE(?2, 0) ORDER BY c.id";

Result<CustomerRow> customer_row_from_row(const db::Stmt& row) {
    RowReader r(row);
    CustomerRow c;
    c.id = r.integer();
    c.kind = parse_customer_kind(r.text());
    c.name = r.text();
    c.companyName = r.text();
    c.phone = r.text();
    c.area = r.text();
    c.city = r.text();
    c.balancePaisa = r.integer();
    c.lastVisitDate = r.opt_text();
    c.isActive = r.flag();
    c.salesPerson = r.opt_text();
    // Splits the joined registrations. For "ABC-1|XYZ-2" the first bar is at 5, so "ABC-1" is
    // taken and start becomes 6; no further bar is found, so the rest, "XYZ-2", is taken and the
    // loop ends. A null column leaves the list empty.
    if (auto joined = r.opt_text()) {
        std::size_t start = 0;
        while (true) {
            std::size_t bar = joined->find('|', start);
            c.vehicles.push_back(joined->substr(start, bar == std::string::npos ? std::string::npos : bar - start));
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
    }
    TRY(r.done("customer list"));
    return c;
}

// Expects a statement that is already bound. A row that fails to read ends the whole list with its
// error, and the rows gathered so far are discarded.
Result<std::vector<CustomerRow>> query_customer_rows(db::Stmt& stmt) {
    std::vector<CustomerRow> rows;
    while (TRY(stmt.step())) rows.push_back(TRY(customer_row_from_row(stmt)));
    return rows;
}

// The statement text of a search, assembled from the constant pieces above and below, and its
// values, numbered in the order they are added.
class SearchQuery {
public:
    // Each add returns the placeholder to splice into the SQL, such as "?3" for the third value.
    // The same placeholder may be used several times in the text while its value is stored once.
    std::string add(std::string value) { return push(std::move(value)); }
    std::string add(std::int64_t value) { return push(value); }
    void bind(db::Stmt& stmt) const {
        // SQLite numbers parameters from 1, hence i + 1. The values are only read, so one query
        // object can be bound to the count statement and later to the page statement.
        for (std::size_t i = 0; i < values_.size(); ++i) {
            std::visit([&](const auto& v) { stmt.bind(static_cast<int>(i + 1), v); }, values_[i]);
        }
    }

private:
    std::string push(std::variant<std::string, std::int64_t> value) {
        values_.push_back(std::move(value));
        return "?" + std::to_string(values_.size());
    }
    std::vector<std::variant<std::string, std::int64_t>> values_;
};

// Phone hits when digits make up at least half of the text's non-space characters (and there
// are four or more): the exact key at rank 0, the raw digits anywhere in either phone at rank 1.
Result<std::string> phone_branch(db::Db& db, SearchQuery& query, const std::string& q,
                                 const std::vector<std::string>& words) {
    std::string digits = phone::digits_only(q);
    std::size_t non_space = 0;
    for (const auto& word : words) non_space += text::char_count(word);
    // Doubling the digit count avoids rounding. "Ali 0300" has 4 digits among 7 characters, and 8
    // is not below 7, so phones are searched; "Block 1234" has 4 among 9, and 8 is below 9, so
    // they are not. Returning before any add keeps unused values out of the query.
    if (digits.size() < 4 || 2 * digits.size() < non_space) return std::string();
    bool pk = TRY(repo::shop_is_pk(db));
    std::string key = query.add(phone::normalize_phone(q, pk).phone_key);
    // The pattern is built from the digits alone, so the typed text can bring no LIKE wildcard
    // into it and no ESCAPE clause is needed.
    std::string pattern = query.add("%" + digits + "%");
    return "SELECT id, 0 AS rank FROM customers WHERE phone_key = " + key +
           " UNION ALL SELECT id, 1 FROM customers WHERE phone_key LIKE " + pattern + " OR phone2 LIKE " + pattern;
}

// Registration hits: the exact key at rank 0, keys beginning with it at rank 1.
std::string vehicle_branch(SearchQuery& query, const std::string& q) {
    std::string key = plate::normalize_reg_no(q).vehicle_key;
    // A key of one character would match far too many registrations as a prefix, so it produces no
    // branch. From two characters on, an exact match also satisfies the prefix test; the caller
    // keeps the better rank.
    if (key.size() < 2) return {};
    std::string exact = query.add(key);
    std::string prefix = query.add(key + "%");
    return "SELECT customer_id, 0 FROM vehicles WHERE deleted_at IS NULL AND vehicle_key = " + exact +
           " UNION ALL SELECT customer_id, 1 FROM vehicles WHERE deleted_at IS NULL AND vehicle_key LIKE " + prefix;
}

// Name hits at rank 2: long words through the trigram table, short words through LIKE; a text
// with no long word is a name prefix, unless it already searched phones. Search words reach the
// full-text syntax only as quoted phrases, so AND, OR, NOT, "col:" and "*" are plain text.
std::string name_branch(SearchQuery& query, const std::string& q, bool phone_applied) {
    if (auto match = fts_match_query(q)) {
        std::string branch =
            "SELECT f.rowid, 2 FROM customers_fts f JOIN customers n ON n.id = f.rowid WHERE customers_fts MATCH " +
            query.add(*match);
        // These patterns narrow the full-text hits: each one must be found in the name or the
        // company name, so all conditions hold together. One bound value serves both comparisons.
        for (auto& pattern : search_words(q)) {
            std::string k = query.add(std::move(pattern));
            branch += " AND (n.name LIKE " + k + " ESCAPE '\\' OR n.company_name LIKE " + k + " ESCAPE '\\')";
        }
        return branch;
    }
    // Returning nothing is possible only when the phone branch exists. Otherwise the prefix search
    // below is always produced, so the hits table of a non-empty search has at least one SELECT.
    if (phone_applied) return {};
    std::string prefix = query.add(strip_like_wildcards(q) + "%");
    return "SELECT id, 2 FROM customers WHERE name LIKE " + prefix + " OR company_name LIKE " + prefix;
}

std::string filter_conditions(SearchQuery& query, const CustomerFilter& f) {
    // The first condition is unconditional, so the caller can put WHERE in front without checking
    // for an empty list. It also removes deleted customers that the search branches may have hit.
    std::vector<std::string> conditions{"c.deleted_at IS NULL"};
    if (!f.includeInactive) conditions.push_back("c.is_active = 1");
    if (f.kind) conditions.push_back("c.kind = " + query.add(std::string(to_text(*f.kind))));
    if (f.salesPersonId) conditions.push_back("c.sales_person_id = " + query.add(*f.salesPersonId));
    if (f.outstanding) conditions.push_back("c.balance_paisa > 0");
    // Both values are needed, otherwise the filter is ignored. With today the 31st and 30 days,
    // the limit is the 1st of the same month, and a customer last seen on that 1st is included.
    // One with no visit is judged by the date part of created_at.
    if (f.dormantDays && f.today) {
        std::string today = query.add(*f.today);
        std::string days = query.add(*f.dormantDays);
        conditions.push_back("COALESCE(c.last_visit_date, substr(c.created_at, 1, 10)) <= date(" + today + ", '-' || " +
                             days + " || ' days')");
    }
    return joined(conditions, " AND ");
}

}  // namespace

Result<Page<CustomerRow>> search_customer_rows(db::Db& db, const CustomerFilter& filter, bool vehicles_on) {
    TDM_REQUIRES_LOCK(db);
    SearchQuery query;
    std::string q = text::trim(filter.q);
    std::string hits_prefix;
    std::string hits_join;
    std::string order = "c.name COLLATE NOCASE";
    // An empty search text skips the hits table altogether, leaving the filtered list in name
    // order.
    if (!q.empty()) {
        auto words = text::split_words(q);
        // Phones come first because name_branch needs to know whether they were searched.
        std::string phones = TRY(phone_branch(db, query, q, words));
        std::string plates = vehicles_on ? vehicle_branch(query, q) : std::string();
        std::string names = name_branch(query, q, !phones.empty());
        hits_prefix = "WITH hits(id, rank) AS (" + joined({phones, plates, names}, " UNION ALL ") + ") ";
        // One customer can be hit by several branches, for example at ranks 0 and 2. Grouping
        // reduces that to a single row with rank 0; otherwise the join would list the customer
        // twice and inflate the total.
        hits_join = " JOIN (SELECT id AS hit_id, MIN(rank) AS hit_rank FROM hits GROUP BY id) h ON h.hit_id = c.id";
        order = "h.hit_rank, " + order;
    }
    std::string where = " WHERE " + filter_conditions(query, filter);

    Page<CustomerRow> page;
    {
        // The count shares its hits, join and conditions with the page query, so the total
        // describes the same set of customers that the pages walk through.
        auto count = TRY(db.prepare(hits_prefix + "SELECT COUNT(*) FROM customers c" + hits_join + where));
        // Binding has to happen before the limit and offset are added: the count's text has no
        // such parameters, and SQLite refuses to bind a number beyond the last one.
        query.bind(count);
        if (!TRY(count.step())) return AppError::database("customer count answered no row");
        RowReader r(count);
        page.total = r.integer();
        TRY(r.done("customer count"));
    }
    // Paging values are bound, not written into the text, so that every page reuses one cached
    // statement.
    auto paging = clamp_paging(filter.limit, filter.offset);
    std::string limit = query.add(paging.limit);
    std::string offset = query.add(paging.offset);
    auto rows = TRY(db.prepare(hits_prefix + kCustomerRowSelect + hits_join + where + " ORDER BY " + order + " LIMIT " +
                               limit + " OFFSET " + offset));
    // This second statement has parameters of its own, so all the values are bound again, now with
    // the two paging values at the end.
    query.bind(rows);
    page.rows = TRY(query_customer_rows(rows));
    return page;
}

Result<std::vector<CustomerRow>> customers_by_phone_key(db::Db& db, const std::string& phone_key,
                                                        std::optional<std::int64_t> except) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(std::string(kCustomerRowSelect) + kCustomersByPhoneKeySql));
    // An empty except is bound as null, which the COALESCE in the condition expects.
    stmt.bind(1, phone_key).bind(2, except);
    return query_customer_rows(stmt);
}

namespace {

// The customer-keyed tables a merge rewrites by their customer_id, in this order. The names are
// spliced into SQL, so they come only from here.
constexpr std::string_view kCustomerKeyedTables[] = {
    "vehicles",  "invoices",           "returns",    "customer_payments", "customer_opening_balances",
    "coupons",   "coupon_redemptions", "warranties", "memberships",       "reminder_schedule",
    "job_cards",
};

constexpr const char* kLoyaltyAccountSql = "SELECT id, points_balance FROM loyalty_accounts WHERE customer_id = ?1";
constexpr const char* kMoveLoyaltyAccountSql =
    "UPDATE loyalty_accounts SET customer_id = ?1, updated_at = ?3 WHERE id = ?2";
constexpr const char* kMoveLoyaltyTransactionsSql =
    "UPDATE loyalty_transactions SET account_id = ?1 WHERE account_id = ?2";
constexpr const char* kAddLoyaltyPointsSql =
    "UPDATE loyalty_accounts SET points_balance = points_balance + ?2, updated_at = ?3 WHERE id = ?1";
constexpr const char* kDeleteLoyaltyAccountSql = "DELETE FROM loyalty_accounts WHERE id = ?1";

constexpr const char* kSetCustomerTotalsSql =
    "UPDATE customers SET balance_paisa = ?2, first_visit_date = ?3, last_visit_date = ?4, updated_at = ?5, "
    "updated_by = ?6 WHERE id = ?1";
// Here ?1 is the kept customer and ?2 the merged one, whose row stays in the table as a deleted
// record pointing to its successor.
constexpr const char* kMarkMergedSql =
    "UPDATE customers SET merged_into_id = ?1, balance_paisa = 0, deleted_at = ?3, deleted_by = ?4, "
    "delete_reason = ?5 WHERE id = ?2";

}  // namespace

Result<void> move_customer_keyed_rows(db::Db& db, std::int64_t keep_id, std::int64_t merged_id) {
    TDM_REQUIRES_LOCK(db);
    // The tables are updated one at a time and the first failure stops the loop with earlier
    // tables already moved, so the caller has to roll back on an error.
    for (std::string_view table : kCustomerKeyedTables) {
        TRY(db.run("UPDATE " + std::string(table) + " SET customer_id = ?1 WHERE customer_id = ?2", keep_id,
                   merged_id));
    }
    return {};
}

Result<std::optional<MergingLoyaltyAccount>> merging_loyalty_account(db::Db& db, std::int64_t customer_id) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kLoyaltyAccountSql));
    stmt.bind(1, customer_id);
    if (!TRY(stmt.step())) return std::optional<MergingLoyaltyAccount>();
    RowReader r(stmt);
    // The braces fix the reading order: id first, then points, as in the SELECT.
    MergingLoyaltyAccount account{r.integer(), r.integer()};
    TRY(r.done("loyalty_accounts"));
    return std::optional<MergingLoyaltyAccount>(account);
}

Result<void> move_loyalty_account(db::Db& db, std::int64_t account_id, std::int64_t customer_id,
                                  const std::string& now) {
    TDM_REQUIRES_LOCK(db);
    // The statement takes the customer as ?1 and the account as ?2, the reverse of this function's
    // parameters. Both are plain integers, so a swap would compile unnoticed.
    return db.run(kMoveLoyaltyAccountSql, customer_id, account_id, now);
}

Result<void> join_loyalty_accounts(db::Db& db, std::int64_t to_account, std::int64_t from_account, std::int64_t points,
                                   const std::string& now) {
    TDM_REQUIRES_LOCK(db);
    // The bookings move first, so none still belongs to the old account when it is deleted. The
    // caller supplies the points and they are added to the stored balance: 120 with 30 added
    // becomes 150. The two accounts must differ, or the last statement would delete the account
    // just credited.
    TRY(db.run(kMoveLoyaltyTransactionsSql, to_account, from_account));
    TRY(db.run(kAddLoyaltyPointsSql, to_account, points, now));
    return db.run(kDeleteLoyaltyAccountSql, from_account);
}

Result<void> set_customer_totals(db::Db& db, std::int64_t customer_id, std::int64_t balance_paisa,
                                 const std::optional<std::string>& first_visit_date,
                                 const std::optional<std::string>& last_visit_date, const std::string& now,
                                 std::int64_t user_id) {
    TDM_REQUIRES_LOCK(db);
    // All three totals are overwritten, so a missing date is stored as null and does not keep the
    // earlier one.
    return db.run(kSetCustomerTotalsSql, customer_id, balance_paisa, first_visit_date, last_visit_date, now, user_id);
}

Result<void> mark_customer_merged(db::Db& db, std::int64_t merged_id, std::int64_t keep_id, const std::string& now,
                                  std::int64_t user_id, const std::string& reason) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kMarkMergedSql, keep_id, merged_id, now, user_id, reason);
}

// The span views a constant array with static lifetime, so callers may hold on to it.
std::span<const std::string_view> customer_keyed_tables() { return kCustomerKeyedTables; }

}  // namespace tdm::repo
