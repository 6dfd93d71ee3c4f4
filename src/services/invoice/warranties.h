// Warranties after the sale: finding them by serial, invoice number or phone with the days they
// have left, and moving one to another status.
// REQUIRES (all that take a Db): connection locked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/instant.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/repo/invoice/warranties.h"

namespace tdm::invoice {

// The warranties whose serial, invoice number or customer's phone is exactly `query` (by their
// keys), each with its whole days left counted from the business date of `now`; a query of fewer
// than 3 bytes after trimming finds nothing without searching.
Result<std::vector<repo::WarrantyRow>> lookup_warranties(db::Db& db, const std::string& query, Instant now);

// A status change that passed its checks: the status and the note as they are stored.
struct WarrantyStatusChange {
    std::string status;
    std::string note;
};
// "errors.warranty" unless the status is "active", "claimed" or "void" and the note is within its
// length with no NUL; the note comes back trimmed.
Result<WarrantyStatusChange> checked_warranty_status(const std::string& status, const std::string& note);
// Sets the status from any status and appends the note, with one "warranty" audit entry; NotFound
// when no warranty has that id.
Result<void> set_warranty_status(db::Db& db, std::int64_t id, const WarrantyStatusChange& change,
                                 const std::string& now_text, std::int64_t user_id);

}  // namespace tdm::invoice
