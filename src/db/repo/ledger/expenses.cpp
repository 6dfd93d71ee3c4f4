/*
 * Reads and writes expenses, revenues and the categories of both, with one set of functions for
 * the two sides. A MoneyKind picks the table and, through category_kind, the category rows. Both
 * row selects give the same columns, so one reader and one filter serve single rows and pages
 * alike, and deleting only marks a row. Expenses alone can recur: recurring_parents lists those
 * that do, and insert_recurring_copy adds a dated copy of one. Whether a category or payment type
 * may be used is answered by separate functions, which the inserts and updates do not call.
 */
#include "db/repo/ledger/expenses.h"

#include <string_view>
#include <variant>

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

// Inactive categories are listed too, after the active ones.
constexpr std::string_view kCategories = "SELECT id, kind, name, is_active FROM expense_categories WHERE kind = ?1 "
                                         "ORDER BY is_active DESC, name COLLATE NOCASE";
// COALESCE turns a missing id into 0, so a new name is compared with the whole kind, while a
// rename leaves out its own row. Without it the comparison with NULL would never be true and no
// name would count as taken. NOCASE folds ASCII letters only: "Rent" and "rent" clash, but
// accented letters of different case do not.
constexpr std::string_view kNameTaken =
    "SELECT EXISTS(SELECT 1 FROM expense_categories WHERE kind = ?1 AND name = ?2 COLLATE NOCASE "
    "AND id <> COALESCE(?3, 0))";
constexpr std::string_view kInsertCategory = "INSERT INTO expense_categories (uuid, kind, name, is_active, created_at, "
                                             "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?5)";
// The kind is part of the condition, so an id that belongs to the other kind changes nothing.
constexpr std::string_view kUpdateCategory =
    "UPDATE expense_categories SET name = ?2, is_active = ?3, updated_at = ?4 WHERE id = ?1 AND kind = ?5";
constexpr std::string_view kCategoryUsable =
    "SELECT EXISTS(SELECT 1 FROM expense_categories WHERE id = ?1 AND kind = ?2 AND is_active = 1)";
// The store_credit type is refused even while it is active.
constexpr std::string_view kPaymentTypeUsable =
    "SELECT EXISTS(SELECT 1 FROM payment_types WHERE id = ?1 AND is_active = 1 AND code <> 'store_credit')";

// The 14 columns of MoneyRow in field order. The first " FROM" is the one before the table: the
// count query is cut there.
constexpr std::string_view kExpenseSelect =
    "SELECT m.id, m.business_date, m.category_id, ec.name, m.amount_paisa, m.payment_type_id, t.name, m.reference, "
    "m.description, m.staff_id, s.name, m.recurring_interval, m.parent_id IS NOT NULL, u.name "
    "FROM expenses m JOIN expense_categories ec ON ec.id = m.category_id "
    "JOIN payment_types t ON t.id = m.payment_type_id LEFT JOIN users u ON u.id = m.created_by "
    "LEFT JOIN staff s ON s.id = m.staff_id";
// NULL, NULL, 'none' and 0 fill the places of the staff id, staff name, interval and parent flag,
// so read_money_row finds the same columns as for an expense. A column added to one select has to
// be added to the other and to the reader.
constexpr std::string_view kRevenueSelect =
    "SELECT m.id, m.business_date, m.category_id, ec.name, m.amount_paisa, m.payment_type_id, t.name, m.reference, "
    "m.description, NULL, NULL, 'none', 0, u.name "
    "FROM revenues m JOIN expense_categories ec ON ec.id = m.category_id "
    "JOIN payment_types t ON t.id = m.payment_type_id LEFT JOIN users u ON u.id = m.created_by";
// Fits directly behind either row select, since both end after their joins without a WHERE.
constexpr std::string_view kLiveById = " WHERE m.id = ?1 AND m.deleted_at IS NULL";

constexpr std::string_view kInsertExpense =
    "INSERT INTO expenses (uuid, business_date, category_id, amount_paisa, payment_type_id, reference, description, "
    "staff_id, recurring_interval, created_at, updated_at, created_by, updated_by) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?10, ?11, ?11)";
constexpr std::string_view kInsertRevenue =
    "INSERT INTO revenues (uuid, business_date, category_id, amount_paisa, payment_type_id, reference, description, "
    "created_at, updated_at, created_by, updated_by) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?8, ?9, ?9)";
// An expense copied from a recurring one has a parent_id, and its interval is then written as
// 'none' whatever ?9 says, so editing a copy cannot make it recur.
constexpr std::string_view kUpdateExpense =
    "UPDATE expenses SET business_date = ?2, category_id = ?3, amount_paisa = ?4, payment_type_id = ?5, "
    "reference = ?6, description = ?7, staff_id = ?8, "
    "recurring_interval = CASE WHEN parent_id IS NULL THEN ?9 ELSE 'none' END, updated_at = ?10, updated_by = ?11 "
    "WHERE id = ?1";
constexpr std::string_view kUpdateRevenue =
    "UPDATE revenues SET business_date = ?2, category_id = ?3, amount_paisa = ?4, payment_type_id = ?5, "
    "reference = ?6, description = ?7, updated_at = ?8, updated_by = ?9 WHERE id = ?1";
constexpr std::string_view kDeleteExpense =
    "UPDATE expenses SET deleted_at = ?2, deleted_by = ?3, delete_reason = ?4, updated_at = ?2 WHERE id = ?1";
constexpr std::string_view kDeleteRevenue =
    "UPDATE revenues SET deleted_at = ?2, deleted_by = ?3, delete_reason = ?4, updated_at = ?2 WHERE id = ?1";

// Copies are left out by their parent_id, so a copy never gives rise to further copies. Deleting
// the parent takes it off this list, while the copies already made stay.
constexpr std::string_view kRecurringParents =
    "SELECT id, business_date, recurring_interval FROM expenses "
    "WHERE parent_id IS NULL AND recurring_interval <> 'none' AND deleted_at IS NULL";
// The values are taken from the parent as it stands now, so a changed amount shows in later copies
// but not in earlier ones. The copy gets its own uuid and date, the interval 'none' and the
// parent's id and created_by. OR IGNORE skips a row that breaks a uniqueness rule of the table
// instead of failing.
constexpr std::string_view kInsertCopy =
    "INSERT OR IGNORE INTO expenses (uuid, business_date, category_id, amount_paisa, payment_type_id, reference, "
    "description, staff_id, recurring_interval, parent_id, created_at, updated_at, created_by) "
    "SELECT ?2, ?3, category_id, amount_paisa, payment_type_id, reference, description, staff_id, 'none', id, ?4, ?4, "
    "created_by FROM expenses WHERE id = ?1";

std::string_view row_select(MoneyKind kind) { return kind == MoneyKind::expense ? kExpenseSelect : kRevenueSelect; }

// The reads go by position and follow the column order of kExpenseSelect; the flag near the end is
// true when the row has a parent.
Result<MoneyRow> read_money_row(const db::Stmt& s) {
    db::RowReader reader(s);
    MoneyRow r;
    r.id = reader.integer();
    r.businessDate = reader.text();
    r.categoryId = reader.integer();
    r.category = reader.text();
    r.amountPaisa = reader.integer();
    r.paymentTypeId = reader.integer();
    r.paymentType = reader.text();
    r.reference = reader.text();
    r.description = reader.text();
    r.staffId = reader.opt_integer();
    r.staff = reader.opt_text();
    r.recurring = parse_recurring(reader.text());
    r.fromRecurring = reader.flag();
    r.createdBy = reader.opt_text();
    TRY(reader.done("money rows"));
    return r;
}

// The filter as " WHERE ..." with its parameters in order.
struct Where {
    std::string text;
    std::vector<std::variant<std::string, std::int64_t>> params;

    // Stores the value and answers its mark, so text and values cannot drift apart: the first call
    // gives "?1", the second "?2".
    std::string add(std::variant<std::string, std::int64_t> value) {
        params.push_back(std::move(value));
        std::string mark = "?";
        mark += std::to_string(params.size());
        return mark;
    }
};

// With only dateFrom and pattern set, the date becomes ?1 and the pattern ?2, which stands in all
// three LIKE tests, so two values are bound. With no filter given, only the test for live rows
// remains. The pattern's own % and _ signs must be escaped by the caller where they are meant
// literally.
Where money_where(const MoneyQuery& q) {
    Where w;
    w.text = " WHERE m.deleted_at IS NULL";
    if (q.dateFrom) w.text += " AND m.business_date >= " + w.add(*q.dateFrom);
    if (q.dateTo) w.text += " AND m.business_date <= " + w.add(*q.dateTo);
    if (q.categoryId) w.text += " AND m.category_id = " + w.add(*q.categoryId);
    if (q.pattern) {
        auto p = w.add(*q.pattern);
        w.text += " AND (m.description LIKE " + p + " ESCAPE '\\' OR m.reference LIKE " + p +
                  " ESCAPE '\\' OR ec.name LIKE " + p + " ESCAPE '\\')";
    }
    return w;
}

// Each value is bound in its own type, so a category id goes in as an integer and a date as text.
// Numbering from 1 matches the marks handed out by Where::add.
void bind_where(db::Stmt& stmt, const Where& w) {
    int index = 1;
    for (const auto& param : w.params) std::visit([&](const auto& v) { stmt.bind(index++, v); }, param);
}

}  // namespace

// Revenue categories are stored under "income", not "revenue"; the category queries compare with
// exactly this text.
const char* category_kind(MoneyKind kind) { return kind == MoneyKind::expense ? "expense" : "income"; }

// Text that from_text does not accept counts as none and raises no error, so a row with an unknown
// interval can still be read.
Recurring parse_recurring(std::string_view text) {
    Recurring out = Recurring::none;
    return from_text(text, out) ? out : Recurring::none;
}

Result<std::vector<MoneyCategory>> list_money_categories(db::Db& db, MoneyKind kind) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kCategories));
    stmt.bind(1, category_kind(kind));
    std::vector<MoneyCategory> out;
    while (TRY(stmt.step())) {
        db::RowReader r(stmt);
        MoneyCategory category;
        category.id = r.integer();
        category.kind = r.text();
        category.name = r.text();
        category.isActive = r.flag();
        TRY(r.done("expense_categories"));
        out.push_back(std::move(category));
    }
    return out;
}

// Pass no id for a new category and the category's own id for a rename, or its present name would
// count as taken. EXISTS gives 0 or 1, so the fallback to 0 matters only if no value comes back.
Result<bool> category_name_taken(db::Db& db, MoneyKind kind, const std::string& name, std::optional<std::int64_t> id) {
    TDM_REQUIRES_LOCK(db);
    return TRY(db.query_int(kNameTaken, category_kind(kind), name, id)).value_or(0) != 0;
}

// The one time fills both created_at and updated_at.
Result<void> insert_category(db::Db& db, const std::string& uuid, MoneyKind kind, const std::string& name,
                             bool is_active, const std::string& at) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kInsertCategory, uuid, category_kind(kind), name, is_active, at);
}

// False means that no category of this kind has the id. The count is that of the last statement on
// the connection, so it has to be read right after the update.
Result<bool> update_category(db::Db& db, std::int64_t id, MoneyKind kind, const std::string& name, bool is_active,
                             const std::string& at) {
    TDM_REQUIRES_LOCK(db);
    TRY(db.run(kUpdateCategory, id, name, is_active, at, category_kind(kind)));
    return db.changes() > 0;
}

// An unknown id, an inactive category and one of the other kind all answer false, and the caller
// cannot tell them apart.
Result<bool> category_is_usable(db::Db& db, std::int64_t id, MoneyKind kind) {
    TDM_REQUIRES_LOCK(db);
    return TRY(db.query_int(kCategoryUsable, id, category_kind(kind))).value_or(0) != 0;
}

Result<bool> payment_type_usable(db::Db& db, std::int64_t payment_type_id) {
    TDM_REQUIRES_LOCK(db);
    return TRY(db.query_int(kPaymentTypeUsable, payment_type_id)).value_or(0) != 0;
}

// An id that is unknown or soft-deleted gives an empty optional, while a failed query gives an
// error, so the caller has to check for both.
Result<std::optional<MoneyRow>> load_money_row(db::Db& db, MoneyKind kind, std::int64_t id) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(std::string(row_select(kind)) + std::string(kLiveById)));
    stmt.bind(1, id);
    if (!TRY(stmt.step())) return std::optional<MoneyRow>();
    return std::optional<MoneyRow>(TRY(read_money_row(stmt)));
}

// For revenue, staffId and recurring are ignored, as its insert has no such columns. The user is
// stored as both creator and last editor, and the one time as both created_at and updated_at.
Result<std::int64_t> insert_money(db::Db& db, MoneyKind kind, const std::string& uuid, const MoneyWrite& m) {
    TDM_REQUIRES_LOCK(db);
    if (kind == MoneyKind::expense) {
        TRY(db.run(kInsertExpense, uuid, m.businessDate, m.categoryId, m.amountPaisa, m.paymentTypeId, m.reference,
                   m.description, m.staffId, std::string(to_text(m.recurring)), m.at, m.userId));
    } else {
        TRY(db.run(kInsertRevenue, uuid, m.businessDate, m.categoryId, m.amountPaisa, m.paymentTypeId, m.reference,
                   m.description, m.at, m.userId));
    }
    // The id belongs to the last insert on this connection, so it must be read under the same lock
    // and before any other insert.
    return db.last_insert_id();
}

// Success does not prove that a row was changed: an unknown id matches nothing and is no error.
// The creator and the creation time are left as they were.
Result<void> update_money(db::Db& db, MoneyKind kind, std::int64_t id, const MoneyWrite& m) {
    TDM_REQUIRES_LOCK(db);
    if (kind == MoneyKind::expense) {
        return db.run(kUpdateExpense, id, m.businessDate, m.categoryId, m.amountPaisa, m.paymentTypeId, m.reference,
                      m.description, m.staffId, std::string(to_text(m.recurring)), m.at, m.userId);
    }
    return db.run(kUpdateRevenue, id, m.businessDate, m.categoryId, m.amountPaisa, m.paymentTypeId, m.reference,
                  m.description, m.at, m.userId);
}

// The row stays in its table with the time, user and reason; load_money_row, money_page and
// recurring_parents pass over it from then on. As with update_money, an unknown id is no error.
Result<void> soft_delete_money(db::Db& db, MoneyKind kind, std::int64_t id, const std::string& at, std::int64_t user_id,
                               const std::string& reason) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kind == MoneyKind::expense ? kDeleteExpense : kDeleteRevenue, id, at, user_id, reason);
}

// Two queries share one filter: the first counts and sums all matching rows, the second reads a
// single page of them. With 45 matches, a limit of 20 and an offset of 40, total is 45,
// amountPaisa is the sum of all 45, and rows holds the last 5.
Result<MoneyPage> money_page(db::Db& db, MoneyKind kind, const MoneyQuery& q) {
    TDM_REQUIRES_LOCK(db);
    const Where where = money_where(q);
    const std::string select = std::string(row_select(kind));
    // The joins stay in the count query because the pattern may test the category name, which
    // comes from a joined table.
    const std::string from = select.substr(select.find(" FROM")) + where.text;

    MoneyPage page;
    {
        // SUM over no rows is NULL; COALESCE makes an empty result report an amount of 0.
        auto count = TRY(db.prepare("SELECT COUNT(*), COALESCE(SUM(m.amount_paisa), 0)" + from));
        bind_where(count, where);
        if (TRY(count.step())) {
            db::RowReader r(count);
            page.total = r.integer();
            page.amountPaisa = r.integer();
            TRY(r.done("money rows count"));
        }
    }
    // The filter's values take the first numbers, so with two of them the limit is ?3 and the
    // offset ?4.
    const int limit_at = static_cast<int>(where.params.size()) + 1;
    // The id settles the order of entries on the same day; without it a row could turn up on two
    // pages or on none.
    auto rows = TRY(db.prepare(select + where.text + " ORDER BY m.business_date DESC, m.id DESC LIMIT ?" +
                               std::to_string(limit_at) + " OFFSET ?" + std::to_string(limit_at + 1)));
    bind_where(rows, where);
    rows.bind(limit_at, q.limit).bind(limit_at + 1, q.offset);
    while (TRY(rows.step())) page.rows.push_back(TRY(read_money_row(rows)));
    return page;
}

// The interval stays the stored text here and is not passed through parse_recurring, so the caller
// has to interpret it.
Result<std::vector<RecurringParent>> recurring_parents(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kRecurringParents));
    std::vector<RecurringParent> out;
    while (TRY(stmt.step())) {
        db::RowReader r(stmt);
        RecurringParent parent;
        parent.id = r.integer();
        parent.businessDate = r.text();
        parent.interval = r.text();
        TRY(r.done("expenses"));
        out.push_back(std::move(parent));
    }
    return out;
}

// Answers the number of rows added: 1, or 0 when the parent id is unknown or the insert was
// ignored. Whether a second copy for the same date is ignored depends on the unique constraints of
// the table. The parent is not tested here for being live or recurring, so its id should come from
// recurring_parents.
Result<std::int64_t> insert_recurring_copy(db::Db& db, std::int64_t parent_id, const std::string& uuid,
                                           const std::string& date, const std::string& at) {
    TDM_REQUIRES_LOCK(db);
    TRY(db.run(kInsertCopy, parent_id, uuid, date, at));
    return db.changes();
}

}  // namespace tdm::repo
