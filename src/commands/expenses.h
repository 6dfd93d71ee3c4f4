// Expenses and other income: money_categories, save_money_category, list_money, save_money,
// delete_money. One set of commands serves both, told apart by a MoneyKind.
//
// Rows are soft-deleted, never removed. A row may be saved only with an active category of its
// kind and a live payment type other than store credit, and only while both its old and its new
// business day are open. Listing expenses first makes the recurring copies due today.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/command.h"
#include "commands/guard.h"
#include "core/record.h"
#include "core/result.h"
#include "db/repo/ledger/expenses.h"
#include "services/app_state.h"

namespace tdm::commands::expenses_commands {

struct MoneyInput {
    std::optional<std::string> businessDate;
    std::int64_t categoryId = 0;
    std::int64_t amountPaisa = 0;
    std::optional<std::int64_t> paymentTypeId;
    std::string reference;
    std::string description;
    std::optional<std::int64_t> staffId;
    repo::Recurring recurring = repo::Recurring::none;
};
TDM_DOCS(MoneyInput, "An expense or a revenue as typed.", {"businessDate", "`None` = today."},
         {"amountPaisa", "1 or more."}, {"paymentTypeId", "`None` = cash."}, {"reference", "At most 60 characters."},
         {"description", "At most 300 characters."}, {"staffId", "Expenses: salary or advance to a staff member."},
         {"recurring", "Expenses only."})
TDM_RECORD(MoneyInput, businessDate, categoryId, amountPaisa, paymentTypeId, reference, description, staffId, recurring)

struct MoneyFilter {
    std::optional<std::string> dateFrom;
    std::optional<std::string> dateTo;
    std::optional<std::int64_t> categoryId;
    std::string q;
    std::optional<std::int64_t> limit;
    std::optional<std::int64_t> offset;
};
TDM_DOCS(MoneyFilter, "Which expenses or revenues to list.",
         {"dateFrom", "First business date included; null or empty: no lower bound."},
         {"dateTo", "Last business date included; null or empty: no upper bound."},
         {"q", "Searched in the description, the reference and the category name."},
         {"limit", "Page size: 100 when absent, else 1 to 500."})
TDM_RECORD(MoneyFilter, dateFrom, dateTo, categoryId, q, limit, offset)

Result<std::vector<repo::MoneyCategory>> money_categories(AppState& state, repo::MoneyKind kind);
// Creates (no id) or renames and switches a category; names are unique within a kind regardless
// of A-Z case. Answers the kind's list.
Result<std::vector<repo::MoneyCategory>> save_money_category(AppState& state, const Caller& caller,
                                                             std::optional<std::int64_t> id, repo::MoneyKind kind,
                                                             std::string name, bool isActive);
Result<repo::MoneyPage> list_money(AppState& state, const Caller& caller, repo::MoneyKind kind, MoneyFilter filter);
// Creates (no id; the reason is ignored) or edits (needs canEditExpense and a reason). A new
// recurring expense makes its copies due up to today at once.
Result<repo::MoneyRow> save_money(AppState& state, const Caller& caller, repo::MoneyKind kind,
                                  std::optional<std::int64_t> id, MoneyInput input, std::string reason);
Result<wire::Unit> delete_money(AppState& state, const Caller& caller, repo::MoneyKind kind, std::int64_t id,
                                std::string reason);

// The family's entries of the command table.
std::vector<CommandEntry> bindings();

}  // namespace tdm::commands::expenses_commands
