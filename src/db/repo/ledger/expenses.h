// Expenses and other income (revenues) with their categories, and the recurring expenses' copies.
//
// Both tables share their core columns; expenses add a staff member, a recurrence and the parent a
// copy was made from. Categories of both live in expense_categories, kind 'expense' or 'income',
// and are never deleted. Money rows are soft-deleted; no read here returns a deleted one.
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

enum class MoneyKind { expense, revenue };
TDM_DOCS(MoneyKind, "Expenses, or other income (revenue).")
TDM_ENUM(MoneyKind, expense, revenue)

// The category kind of a money kind: "expense" or "income".
const char* category_kind(MoneyKind kind);

enum class Recurring { none, daily, weekly, monthly, quarterly, yearly };
TDM_ENUM(Recurring, none, daily, weekly, monthly, quarterly, yearly)
// A stored recurrence; any text it does not know reads as none.
Recurring parse_recurring(std::string_view text);

struct MoneyCategory {
    std::int64_t id = 0;
    std::string kind;
    std::string name;
    bool isActive = true;
};
TDM_DOCS(MoneyCategory, "An expense or income category.", {"kind", "\"expense\" or \"income\"."})
TDM_RECORD(MoneyCategory, id, kind, name, isActive)

// Active categories first, each group by name without regard to case.
Result<std::vector<MoneyCategory>> list_money_categories(db::Db& db, MoneyKind kind);
// True when another category of the kind has the name, compared without regard to A-Z case.
Result<bool> category_name_taken(db::Db& db, MoneyKind kind, const std::string& name, std::optional<std::int64_t> id);
Result<void> insert_category(db::Db& db, const std::string& uuid, MoneyKind kind, const std::string& name,
                             bool is_active, const std::string& at);
// False when no category of the kind has the id.
Result<bool> update_category(db::Db& db, std::int64_t id, MoneyKind kind, const std::string& name, bool is_active,
                             const std::string& at);
// True for an active category of the kind.
Result<bool> category_is_usable(db::Db& db, std::int64_t id, MoneyKind kind);
// True for an active payment type other than store credit, which can never pay an expense or
// receive a revenue.
Result<bool> payment_type_usable(db::Db& db, std::int64_t payment_type_id);

struct MoneyRow {
    std::int64_t id = 0;
    std::string businessDate;
    std::int64_t categoryId = 0;
    std::string category;
    std::int64_t amountPaisa = 0;
    std::int64_t paymentTypeId = 0;
    std::string paymentType;
    std::string reference;
    std::string description;
    std::optional<std::int64_t> staffId;
    std::optional<std::string> staff;
    Recurring recurring = Recurring::none;
    bool fromRecurring = false;
    std::optional<std::string> createdBy;
};
TDM_DOCS(MoneyRow, "One expense or revenue.", {"staffId", "Expenses: salary or advance to a staff member."},
         {"recurring", "Expenses only."}, {"fromRecurring", "A copy made from a recurring expense."},
         {"createdBy", "The name of the user who recorded it."})
TDM_RECORD(MoneyRow, id, businessDate, categoryId, category, amountPaisa, paymentTypeId, paymentType, reference,
           description, staffId, staff, recurring, fromRecurring, createdBy)

// A live row; none when unknown or deleted.
Result<std::optional<MoneyRow>> load_money_row(db::Db& db, MoneyKind kind, std::int64_t id);

struct MoneyWrite {
    std::string businessDate;
    std::int64_t categoryId = 0;
    std::int64_t amountPaisa = 0;
    std::int64_t paymentTypeId = 0;
    std::string reference;
    std::string description;
    std::optional<std::int64_t> staffId;    // expenses only
    Recurring recurring = Recurring::none;  // expenses only
    std::string at;
    std::int64_t userId = 0;
};
// Answers the new row's id.
Result<std::int64_t> insert_money(db::Db& db, MoneyKind kind, const std::string& uuid, const MoneyWrite& m);
// A copy keeps no recurrence of its own, whatever `m` says.
Result<void> update_money(db::Db& db, MoneyKind kind, std::int64_t id, const MoneyWrite& m);
Result<void> soft_delete_money(db::Db& db, MoneyKind kind, std::int64_t id, const std::string& at, std::int64_t user_id,
                               const std::string& reason);

struct MoneyQuery {
    std::optional<std::string> dateFrom;  // "YYYY-MM-DD"
    std::optional<std::string> dateTo;
    std::optional<std::int64_t> categoryId;
    std::optional<std::string> pattern;  // a LIKE pattern matched against description, reference, category
    std::int64_t limit = 100;
    std::int64_t offset = 0;
};
struct MoneyPage {
    std::vector<MoneyRow> rows;
    std::int64_t total = 0;
    std::int64_t amountPaisa = 0;
};
TDM_DOCS(MoneyPage, "A page of expenses or revenues, newest business date first.",
         {"total", "Rows that match the filter, all pages."}, {"amountPaisa", "Their sum, all pages."})
TDM_RECORD(MoneyPage, rows, total, amountPaisa)

// One page of live rows with the count and the sum over every matching row.
Result<MoneyPage> money_page(db::Db& db, MoneyKind kind, const MoneyQuery& q);

struct RecurringParent {
    std::int64_t id = 0;
    std::string businessDate;
    std::string interval;
};
// Every live expense with a recurrence and no parent.
Result<std::vector<RecurringParent>> recurring_parents(db::Db& db);
// Copies the parent onto `date` unless it has a copy there already (deleted or not); answers 1 or 0.
Result<std::int64_t> insert_recurring_copy(db::Db& db, std::int64_t parent_id, const std::string& uuid,
                                           const std::string& date, const std::string& at);

}  // namespace tdm::repo
