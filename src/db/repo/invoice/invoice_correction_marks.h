// The marks a correction leaves on the invoice row itself: how many times it was edited, and its
// deletion (when, by whom, why). A deleted invoice is never removed, only marked.
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <string>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

Result<void> count_invoice_edit(db::Db& db, std::int64_t invoice_id);
// Marks the live invoice deleted; false when it is missing or already deleted.
// REQUIRES: inside the caller's write transaction.
Result<bool> mark_invoice_deleted(db::Db& db, std::int64_t invoice_id, const std::string& now_text,
                                  std::int64_t user_id, const std::string& reason);

}  // namespace tdm::repo
