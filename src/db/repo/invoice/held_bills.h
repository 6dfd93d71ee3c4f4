// Held bills: unfinished sales parked at the counter and taken back later. The payload is the
// counter's own state as JSON text; it is stored and returned byte for byte, never read here.
//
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

struct HeldBill {
    std::int64_t id = 0;
    std::string label;
    std::string payloadJson;
    std::string createdAt;
    std::optional<std::string> createdByName;
};
TDM_RECORD(HeldBill, id, label, payloadJson, createdAt, createdByName)

// Every held bill in id order (oldest first), with the name of the user who parked it.
Result<std::vector<HeldBill>> list_held_rows(db::Db& db);
Result<void> insert_held_bill(db::Db& db, const std::string& label, const std::string& payload, const std::string& at,
                              std::int64_t user_id);
Result<void> delete_held_bill(db::Db& db, std::int64_t id);

}  // namespace tdm::repo
