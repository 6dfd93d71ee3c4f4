// The source rows from which the reminder schedule is rebuilt (services/ledger/reminders.h): the
// vehicles due a service or a tyre rotation, the product lines due again, the customers gone quiet
// and those who owe. Each list is of the whole shop, or of one customer when one is given.
//
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

struct ServiceSource {
    std::int64_t vehicleId;
    std::int64_t customerId;
    std::string lastVisitDate;
    std::optional<std::string> expectedVisitDate;
    std::optional<std::int64_t> nextDueKm;
};
struct RotationSource {
    std::int64_t vehicleId;
    std::int64_t customerId;
    std::optional<std::int64_t> dailyKm;
    std::int64_t invoiceId;
    std::string businessDate;
    std::int64_t odometerKm;
};
struct ProductSource {
    std::int64_t invoiceItemId;
    std::int64_t customerId;
    std::optional<std::int64_t> vehicleId;
    std::int64_t productId;
    std::string businessDate;
    std::optional<std::string> reminderDueDate;
    std::optional<std::int64_t> reminderDueKm;
    std::optional<std::int64_t> odometerKm;
    std::optional<std::int64_t> dailyKm;
};
struct DormantSource {
    std::int64_t customerId;
    std::string lastVisitDate;
};
struct CreditSource {
    std::int64_t customerId;
    std::int64_t balancePaisa;
};

Result<std::vector<ServiceSource>> service_sources(db::Db& db, std::optional<std::int64_t> customer);
Result<std::vector<RotationSource>> rotation_sources(db::Db& db, std::optional<std::int64_t> customer);
Result<std::vector<ProductSource>> product_sources(db::Db& db, std::optional<std::int64_t> customer);
Result<std::vector<DormantSource>> dormant_sources(db::Db& db, std::optional<std::int64_t> customer);
Result<std::vector<CreditSource>> credit_sources(db::Db& db, std::optional<std::int64_t> customer);

}  // namespace tdm::repo
