/*
 * Builds the paged invoice list from constant SQL fragments and bound values, and checks whether a
 * live invoice has a given number, total and date. For the list, the filter becomes one WHERE
 * clause with its values in parameter order. The same clause and joins then serve a count
 * statement and a page statement, so the total and the rows follow the same rules. Both entry
 * points require the connection lock.
 */
#include "db/repo/invoice/sales_records.h"

#include <variant>
#include <vector>

#include "core/page.h"
#include "core/phone.h"
#include "core/plate.h"
#include "core/text_checks.h"
#include "db/contracts.h"
#include "db/row_reader.h"
#include "util/text.h"

namespace tdm::repo {

namespace {

// The column order is what row_from reads. A linked customer's name and phone win over the walk-in
// fields, and a CASE with no matching branch gives NULL, which arrives as an empty optional.
constexpr std::string_view kRowColumns =
    "SELECT i.id, i.invoice_no, i.business_date, i.created_at, "
    "CASE WHEN c.id IS NOT NULL THEN c.name WHEN i.walkin_name <> '' THEN i.walkin_name END, "
    "CASE WHEN c.id IS NOT NULL THEN c.phone WHEN i.walkin_phone <> '' THEN i.walkin_phone END, "
    "v.reg_no, "
    "(SELECT COUNT(*) FROM invoice_items it WHERE it.invoice_id = i.id), "
    "i.total_paisa, i.paid_paisa, i.credit_paisa, "
    "(SELECT COALESCE(SUM(r.total_paisa), 0) FROM returns r WHERE r.invoice_id = i.id AND r.deleted_at IS NULL), "
    "u.name, i.deleted_at IS NOT NULL ";
constexpr std::string_view kCountColumns = "SELECT COUNT(*) ";
// Left joins keep invoices that have no customer, vehicle or creating user. An inner join would
// remove them from both the list and the count.
constexpr std::string_view kFromJoins =
    "FROM invoices i LEFT JOIN customers c ON c.id = i.customer_id LEFT JOIN vehicles v ON v.id = i.vehicle_id "
    "LEFT JOIN users u ON u.id = i.created_by ";

constexpr std::string_view kLiveInvoiceMatches =
    "SELECT EXISTS(SELECT 1 FROM invoices WHERE invoice_no = ?1 AND total_paisa = ?2 AND business_date = ?3 "
    "AND deleted_at IS NULL)";

// The WHERE clause and its values in parameter order; the clause is made only of the constant
// fragments below and parameter numbers, never of the search text itself.
struct Conditions {
    std::string where;
    std::vector<std::variant<std::int64_t, std::string>> values;

    // Stores the value and returns its placeholder. SQLite numbers parameters from 1, so the size
    // after the push is the right number: the first value gets "?1". The returned text may be used
    // several times in the clause while the value is bound once.
    std::string add(std::variant<std::int64_t, std::string> value) {
        values.push_back(std::move(value));
        return "?" + std::to_string(values.size());
    }
};

// Values are numbered in the order they are added. With a customer and a search holding enough
// digits, the dates are ?1 and ?2, the customer ?3, the name pattern ?4, the vehicle key ?5 and
// the phone digits ?6. Without a customer, the search values start at ?3.
Conditions build_conditions(const InvoiceFilter& filter, bool show_deleted) {
    Conditions c;
    std::string from = c.add(filter.dateFrom);
    std::string to = c.add(filter.dateTo);
    c.where = "WHERE i.business_date BETWEEN " + from + " AND " + to;
    if (!show_deleted) c.where += " AND i.deleted_at IS NULL";
    if (filter.customerId) c.where += " AND i.customer_id = " + c.add(*filter.customerId);

    std::string q = text::trim(filter.q);
    if (q.empty()) return c;
    std::string like = c.add(escape_like(q));
    std::string key = c.add(plate::normalize_reg_no(q).vehicle_key);
    std::string digits = phone::digits_only(q);
    std::string phone_match;
    // Short digit runs occur inside many phone numbers, so a search with fewer than four digits
    // adds neither the phone test nor its parameter.
    if (digits.size() >= 4) phone_match = " OR phone_key LIKE " + c.add("%" + digits + "%");
    // The outer parentheses are essential: AND binds tighter than OR, so without them a search
    // match would bypass the date, deleted and customer conditions.
    c.where += " AND (i.invoice_no LIKE " + like + " ESCAPE '\\'" +
               " OR i.customer_id IN (SELECT id FROM customers WHERE name LIKE " + like + " ESCAPE '\\'" + phone_match +
               ")" + " OR i.vehicle_id IN (SELECT id FROM vehicles WHERE vehicle_key = " + key + ")" +
               " OR (i.walkin_name <> '' AND i.walkin_name LIKE " + like + " ESCAPE '\\'))";
    return c;
}

// Position n in the list must be parameter ?n, so values are bound in the order add stored them.
// The visitor picks the integer or text overload of bind.
void bind_conditions(db::Stmt& s, const Conditions& c) {
    int n = 1;
    for (const auto& value : c.values) std::visit([&](const auto& v) { s.bind(n++, v); }, value);
}

Result<InvoiceRow> row_from(const db::Stmt& s) {
    db::RowReader r(s);
    InvoiceRow row;
    row.id = r.integer();
    row.invoiceNo = r.text();
    row.businessDate = r.text();
    row.createdAt = r.text();
    row.customerName = r.opt_text();
    row.customerPhone = r.opt_text();
    row.regNo = r.opt_text();
    row.items = r.integer();
    row.totalPaisa = r.integer();
    row.paidPaisa = r.integer();
    row.creditPaisa = r.integer();
    row.returnedPaisa = r.integer();
    row.createdByName = r.opt_text();
    row.deleted = r.flag();
    TRY(r.done("invoices"));
    return row;
}

}  // namespace

Result<Page<InvoiceRow>> list_invoice_rows(db::Db& db, const InvoiceFilter& filter, bool show_deleted) {
    TDM_REQUIRES_LOCK(db);
    Conditions c = build_conditions(filter, show_deleted);
    auto paging = clamp_paging(filter.limit, filter.offset, 200, 1000);

    Page<InvoiceRow> page;
    {
        // Counts all matches without LIMIT, so page.total can exceed the number of rows returned.
        auto s = TRY(db.prepare(std::string(kCountColumns) + std::string(kFromJoins) + c.where));
        bind_conditions(s, c);
        if (TRY(s.step())) {
            db::RowReader r(s);
            page.total = r.integer();
            TRY(r.done("invoice count"));
        }
    }
    // Limit and offset are written as clamped integers rather than bound, which leaves the
    // parameter numbers in the shared clause untouched. Sorting by seq avoids ordering invoice
    // numbers as text.
    auto s =
        TRY(db.prepare(std::string(kRowColumns) + std::string(kFromJoins) + c.where + " ORDER BY i.seq DESC LIMIT " +
                       std::to_string(paging.limit) + " OFFSET " + std::to_string(paging.offset)));
    // This is a separate statement, so the values bound to the count do not carry over.
    bind_conditions(s, c);
    while (TRY(s.step())) page.rows.push_back(TRY(row_from(s)));
    return page;
}

Result<bool> live_invoice_matches(db::Db& db, const std::string& invoice_no, std::int64_t total_paisa,
                                  const std::string& business_date) {
    TDM_REQUIRES_LOCK(db);
    auto found = TRY(db.query_int(kLiveInvoiceMatches, invoice_no, total_paisa, business_date));
    return found.value_or(0) != 0;
}

}  // namespace tdm::repo
