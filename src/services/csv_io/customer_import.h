// The customer import: one routine judges a customer file line by line against the stored
// customers and vehicles (the preview and the import both run it), and one writes a plan without
// issues: the customers, their new vehicles and one audit entry for the whole file.
//
// The phone key (at least 7 digits) is the only thing that names an existing customer; lines of
// the file with the same key join the customer of the first such line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/customers/customers.h"
#include "services/csv_io/import_frame.h"

namespace tdm::csv_io {

struct PlannedCustomer {
    std::optional<std::int64_t> existingId;
    repo::CustomerData data;                  // checked
    std::vector<repo::VehicleData> vehicles;  // customerId filled in when written
};

struct CustomerImportPlan {
    std::vector<PlannedCustomer> customers;  // in the order each first occurs
    std::vector<ImportIssue> issues;
};

// REQUIRES: connection locked. `vehicles_on`: the module "vehicles" is on (else no vehicle cell is
// read). Fails with the frame's errors or a database error.
Result<CustomerImportPlan> parse_customer_file(db::Db& db, const std::string& path, bool vehicles_on);

ImportPreview customer_preview(const CustomerImportPlan& plan);

// Writes every planned customer in order with its vehicles, and the audit entry "import" (after:
// created, file, updated, vehicles).
// REQUIRES: connection locked, inside the caller's write transaction; `plan` has no issue.
Result<ImportPreview> write_customer_plan(db::Db& db, const CustomerImportPlan& plan, const std::string& path,
                                          const std::string& at, std::int64_t user_id);

// The import as the page asks for it: the file read again (vehicle cells only while the module
// "vehicles" is on) and, when no line has an issue, written ("errors.importHasErrors" otherwise,
// with nothing written).
// REQUIRES: connection locked, inside the caller's write transaction.
Result<ImportPreview> import_customer_file(db::Db& db, const std::string& path, const std::string& at,
                                           std::int64_t user_id);

}  // namespace tdm::csv_io
