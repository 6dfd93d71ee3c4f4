// Customers: search_customers, get_customer, customers_with_phone, save_customer,
// delete_customer, merge_customers.
//
// Reads lock the connection without a transaction; writers check their input before they lock,
// then run in one write transaction with one audit entry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/command.h"
#include "commands/guard.h"
#include "core/page.h"
#include "core/record.h"
#include "core/result.h"
#include "core/wire.h"
#include "db/repo/customers/customers.h"
#include "services/app_state.h"

namespace tdm::commands::customers_commands {

// Which duplicates to fold into which customer.
struct MergeInput {
    std::int64_t keepId = 0;             // the customer that stays
    std::vector<std::int64_t> mergeIds;  // duplicates merged into it
    std::string reason;
};
TDM_DOCS(MergeInput, "", {"keepId", "The customer that stays."}, {"mergeIds", "Duplicates merged into it."})
TDM_RECORD(MergeInput, keepId, mergeIds, reason)

Result<Page<repo::CustomerRow>> search_customers(AppState& state, const Caller& caller, repo::CustomerFilter filter);
Result<repo::CustomerDetail> get_customer(AppState& state, std::int64_t id);
Result<std::vector<repo::CustomerRow>> customers_with_phone(AppState& state, std::string phone,
                                                            std::optional<std::int64_t> except);
Result<repo::CustomerDetail> save_customer(AppState& state, const Caller& caller, std::optional<std::int64_t> id,
                                           repo::CustomerData input);
Result<wire::Unit> delete_customer(AppState& state, const Caller& caller, std::int64_t id, std::string reason);
Result<repo::CustomerDetail> merge_customers(AppState& state, const Caller& caller, MergeInput input);

// The family's entries of the command table.
std::vector<CommandEntry> bindings();

}  // namespace tdm::commands::customers_commands
