// Batch rows as stock operations use them: the levels a variant holds in batches of one warehouse
// in the order goods leave them, finding or adding a batch by its number and expiry, and one
// batch's numbers and dates for a transfer file. A batch row is never deleted.
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

struct BatchLevel {
    std::int64_t batch_id = 0;
    std::int64_t qty_milli = 0;  // always above zero
};
// The variant's batch levels above zero in the warehouse, earliest expiry first, undated ones
// last, then by batch id. With a cutoff ("YYYY-MM-DD") batches expiring before it are left out;
// undated ones never are.
Result<std::vector<BatchLevel>> batch_levels_by_expiry(db::Db& db, std::int64_t variant_id, std::int64_t warehouse_id,
                                                       const std::optional<std::string>& expiry_cutoff);

// The oldest batch of the variant with the number and the expiry (none matches none only).
Result<std::optional<std::int64_t>> find_batch(db::Db& db, std::int64_t variant_id, const std::string& batch_no,
                                               const std::optional<std::string>& expiry_date);

struct NewBatch {
    std::string uuid;
    std::int64_t variant_id = 0;
    std::string batch_no;
    std::optional<std::string> mfg_date;
    std::optional<std::string> expiry_date;
    std::int64_t cost_paisa = 0;
};
// Inserts the batch, created and updated at `at`; answers its id.
Result<std::int64_t> insert_batch(db::Db& db, const NewBatch& batch, const std::string& at);

struct BatchNumbers {
    std::string batch_no;
    std::optional<std::string> mfg_date;
    std::optional<std::string> expiry_date;
};
// A missing batch is a database fault (callers name batches their stock is in).
Result<BatchNumbers> load_batch_numbers(db::Db& db, std::int64_t batch_id);

}  // namespace tdm::repo
