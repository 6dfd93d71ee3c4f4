// The serial rows a stock adjustment reads and moves. A serial is found by its key (ASCII letters
// and digits, upper-cased), unique per variant; rows are never deleted.
// REQUIRES (all): connection locked; the writers run inside the caller's write transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

struct SerialState {
    std::int64_t id = 0;
    std::string status;  // "in_stock", "sold", "returned", "written_off" or "transferred"
    std::optional<std::int64_t> warehouse_id;
};

Result<std::optional<SerialState>> find_variant_serial(db::Db& db, std::int64_t variant_id, const std::string& serial_key);

// A new serial in stock at the warehouse; answers its id.
Result<std::int64_t> insert_serial_in_stock(db::Db& db, const std::string& uuid, std::int64_t variant_id,
                                            const std::string& serial, const std::string& serial_key,
                                            std::int64_t warehouse_id, const std::string& at);

// Puts an existing serial back in stock at the warehouse.
Result<void> return_serial_to_stock(db::Db& db, std::int64_t serial_id, std::int64_t warehouse_id,
                                    const std::string& at);

// Marks the serial written off; its warehouse stays as it was.
Result<void> write_off_serial(db::Db& db, std::int64_t serial_id, const std::string& at);

}  // namespace tdm::repo
