// The counter's "repeat last visit": the lines of the last bill of a vehicle (or of a customer) to
// sell again.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/invoice_draft.h"
#include "core/result.h"
#include "db/connection.h"

namespace tdm::invoice {

// Each line of the last visit with a variant that is neither a free service nor a buy-back, at
// its sold quantity (in its sale unit) and stored unit price, with no discount, serials, batch,
// staff, tyres, membership or text; empty when there is no visit.
// REQUIRES: connection locked.
Result<std::vector<DraftLine>> repeat_last_visit(db::Db& db, std::optional<std::int64_t> vehicle_id,
                                                 std::optional<std::int64_t> customer_id);

}  // namespace tdm::invoice
