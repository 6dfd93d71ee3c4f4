// Expenses and other income, one kind of row each, told apart by a MoneyKind. A row is saved only
// with an active category of its kind and a live payment type other than store credit, and only
// while both its old and its new business day are open. Rows are soft-deleted, never removed.
// REQUIRES (all): connection locked, inside the caller's write transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/instant.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/repo/ledger/expenses.h"

namespace tdm::ledger {

struct MoneyRequest {
    std::optional<std::string> businessDate;  // none or empty: today
    std::int64_t categoryId = 0;
    std::int64_t amountPaisa = 0;
    std::optional<std::int64_t> paymentTypeId;  // none: cash
    std::string reference;
    std::string description;
    std::optional<std::int64_t> staffId;
    repo::Recurring recurring = repo::Recurring::none;
};

struct SavedMoney {
    std::string businessDate;              // as written
    std::optional<repo::MoneyRow> before;  // the row as it was, for an edit
    repo::MoneyRow after;
};
// Creates (no id) or edits the row of `kind`, the request checked in order: the date (a calendar
// date, not after today), the amount (1 or more, within one entry's bounds), the category, the
// payment type, the staff member (expenses only) or a recurring revenue, the open day, the texts.
// A new recurring expense makes its copies due up to today at once. Writes one "create" audit
// entry, or an "update" one carrying `reason` for an edit.
Result<SavedMoney> save_money_row(db::Db& db, repo::MoneyKind kind, std::optional<std::int64_t> id,
                                  const MoneyRequest& request, const std::string& reason, Instant now,
                                  const std::string& at, std::int64_t user_id);

// Soft-deletes the live row (NotFound otherwise) of an open day with one "delete" audit entry and
// answers it as it was.
Result<repo::MoneyRow> delete_money_row(db::Db& db, repo::MoneyKind kind, std::int64_t id, const std::string& why,
                                        const std::string& at, std::int64_t user_id);

// Creates (no id) or renames and switches a category; names are unique within a kind regardless
// of A-Z case ("errors.categoryTaken"). NotFound for an id of no category of the kind. Writes one
// "save" audit entry.
Result<void> save_money_category(db::Db& db, std::optional<std::int64_t> id, repo::MoneyKind kind,
                                 const std::string& name, bool is_active, const std::string& at, std::int64_t user_id);

}  // namespace tdm::ledger
