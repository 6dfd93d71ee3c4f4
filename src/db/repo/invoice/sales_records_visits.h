// What the counter shows when a customer (and perhaps a vehicle) is picked: the last invoice,
// the oil put in last, the car-wash memberships still usable and the tyres fitted now.
//
// The last invoice is the live invoice with the highest sequence number of the vehicle when a
// vehicle is given (the customer is then not looked at), else of the customer; with neither
// there is none.
//
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/invoice/invoices.h"

namespace tdm::repo {

Result<std::optional<std::int64_t>> last_invoice_id(db::Db& db, std::optional<std::int64_t> vehicle_id,
                                                    std::optional<std::int64_t> customer_id);
// The product name of the vehicle's last oil, or none.
Result<std::optional<std::string>> last_oil_name(db::Db& db, std::int64_t vehicle_id);
// The customer's active memberships not ended before `business_date`, by id.
Result<std::vector<MembershipRow>> list_usable_memberships(db::Db& db, std::int64_t customer_id,
                                                           const std::string& business_date);
// The vehicle's tyres not removed, FL FR RL RR F R, then the spare.
Result<std::vector<FittedTyre>> list_fitted_tyres(db::Db& db, std::int64_t vehicle_id);

}  // namespace tdm::repo
