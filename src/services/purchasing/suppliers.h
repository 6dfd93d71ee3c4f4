// Saving and deleting suppliers: the unique company name and the settled balance a deletion needs.
// REQUIRES (all): connection locked, inside the caller's write transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/purchasing/suppliers.h"

namespace tdm::purchasing {

struct SupplierSaved {
    std::int64_t id = 0;
    std::optional<repo::SupplierData> before;  // the stored fields an edit replaced; none for a new supplier
};

// Inserts a new supplier or rewrites one from already cleaned fields. "errors.supplierTaken" when
// another supplier has the company name; NotFound for an unknown id. Writes one "create" or
// "update" audit entry.
Result<SupplierSaved> save_supplier(db::Db& db, std::optional<std::int64_t> id, const repo::SupplierData& data,
                                    const std::string& now, std::int64_t user_id);

// Soft-deletes the supplier; answers its fields as they were. "errors.supplierHasBalance" while
// anything is owed either way; NotFound for an unknown id. Writes one "delete" audit entry with
// the reason.
Result<repo::SupplierData> delete_supplier(db::Db& db, std::int64_t id, const std::string& reason,
                                           const std::string& now, std::int64_t user_id);

}  // namespace tdm::purchasing
