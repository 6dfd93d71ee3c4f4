// The customer store: customers and their vehicles as the screens send and receive them, the
// row writers, the vehicle lookups and the ranked customer search.
//
// Invariants:
//  1. phone_key is always the key of the stored phone under the shop's country rule; the writers
//     recompute it, callers never pass it.
//  2. vehicle_key is always the key of the stored reg_no; at most one live vehicle holds a key
//     (the unique partial index backs the check of the vehicle commands).
//  3. The writers never touch balance_paisa, the visit dates or merged_into_id.
//  4. A deleted customer or vehicle is invisible to every read here.
//
// REQUIRES (all): connection locked. The writers check nothing: customers come through
// customers::check_customer_data (services/customers/customer_checks.h), vehicles through the
// vehicle commands' checks.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/page.h"
#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/repo/access/permissions.h"

namespace tdm::repo {

enum class CustomerKind { individual, company, walkin };
TDM_ENUM(CustomerKind, individual, company, walkin)

enum class VehicleType { bike, car, suv, van, pickup, truck, rickshaw, other };
TDM_ENUM(VehicleType, bike, car, suv, van, pickup, truck, rickshaw, other)

// A customer as the edit form holds it; also the before and after of customer audit entries.
struct CustomerData {
    CustomerKind kind = CustomerKind::individual;
    std::string name;
    std::string companyName;
    std::string phone;
    std::string phone2;
    std::string email;
    std::string address;
    std::string area;
    std::string city;
    std::string cnic;
    std::string ntn;
    std::string gstNumber;
    std::optional<std::int64_t> salesPersonId;
    DiscountLimitKind discountKind = DiscountLimitKind::none;
    std::int64_t maxDiscountValue = 0;  // paisa for "amount", basis points for "percent"
    std::optional<std::int64_t> creditLimitPaisa;
    std::string notes;
    bool isActive = true;
};
TDM_RECORD(CustomerData, kind, name, companyName, phone, phone2, email, address, area, city, cnic, ntn, gstNumber,
           salesPersonId, discountKind, maxDiscountValue, creditLimitPaisa, notes, isActive)

// A vehicle as the edit form holds it: regNo as typed on input, canonical when read back.
struct VehicleData {
    std::int64_t customerId = 0;
    std::string regNo;
    VehicleType vehicleType = VehicleType::car;
    std::string make;
    std::string model;
    std::optional<std::int64_t> modelYear;
    std::string color;
    std::optional<std::int64_t> lastOdometerKm;
    std::optional<std::int64_t> intervalKm;
    std::string notes;
    bool isActive = true;
};
TDM_RECORD(VehicleData, customerId, regNo, vehicleType, make, model, modelYear, color, lastOdometerKm, intervalKm,
           notes, isActive)

struct Vehicle {
    std::int64_t id = 0;
    VehicleData data;
    std::optional<std::int64_t> dailyKm;
    std::optional<std::int64_t> nextDueKm;
    std::optional<std::string> expectedVisitDate;
    std::optional<std::string> lastVisitDate;
};
TDM_RECORD(Vehicle, id, data, dailyKm, nextDueKm, expectedVisitDate, lastVisitDate)

// One live customer whole, with its live vehicles in id order.
struct CustomerDetail {
    std::int64_t id = 0;
    CustomerData data;
    std::int64_t balancePaisa = 0;
    std::optional<std::string> firstVisitDate;
    std::optional<std::string> lastVisitDate;
    std::vector<Vehicle> vehicles;
    std::string createdAt;
};
TDM_RECORD(CustomerDetail, id, data, balancePaisa, firstVisitDate, lastVisitDate, vehicles, createdAt)

// A live vehicle found by its registration, with its owner's name.
struct VehicleLookup {
    Vehicle vehicle;
    std::string ownerName;
};
TDM_RECORD(VehicleLookup, vehicle, ownerName)

// One line of a customer list.
struct CustomerRow {
    std::int64_t id = 0;
    CustomerKind kind = CustomerKind::individual;
    std::string name;
    std::string companyName;
    std::string phone;
    std::string area;
    std::string city;
    std::int64_t balancePaisa = 0;
    std::optional<std::string> lastVisitDate;
    std::vector<std::string> vehicles;  // up to three registration numbers
    std::optional<std::string> salesPerson;
    bool isActive = true;
};
TDM_RECORD(CustomerRow, id, kind, name, companyName, phone, area, city, balancePaisa, lastVisitDate, vehicles,
           salesPerson, isActive)

struct CustomerFilter {
    std::string q;
    std::optional<CustomerKind> kind;
    std::optional<std::int64_t> salesPersonId;
    bool outstanding = false;                 // only customers who owe money
    std::optional<std::int64_t> dormantDays;  // only customers not seen for this many days before `today`
    std::optional<std::string> today;
    bool includeInactive = false;
    std::optional<std::int64_t> limit;
    std::optional<std::int64_t> offset;
};
TDM_DOCS(CustomerFilter, "", {"outstanding", "Only customers who owe money."},
         {"dormantDays", "Only customers not seen for this many days (as of `today`)."})
TDM_RECORD(CustomerFilter, q, kind, salesPersonId, outstanding, dormantDays, today, includeInactive, limit, offset)

// Stored texts read leniently: an unknown kind is individual, an unknown type is car.
CustomerKind parse_customer_kind(std::string_view text);
VehicleType parse_vehicle_type(std::string_view text);

// NotFound when no live customer has the id.
Result<CustomerDetail> load_customer_detail(db::Db& db, std::int64_t customer_id);
Result<std::int64_t> insert_customer(db::Db& db, const CustomerData& data, const std::string& now,
                                     std::int64_t user_id);
// NotFound when no live row changed.
Result<void> update_customer(db::Db& db, std::int64_t customer_id, const CustomerData& data, const std::string& now,
                             std::int64_t user_id);

// Both derive reg_no, vehicle_key and next_due_km from the data.
Result<std::int64_t> insert_vehicle(db::Db& db, const VehicleData& data, const std::string& now, std::int64_t user_id);
// NotFound when no live row changed. May move the vehicle to another customer.
Result<void> update_vehicle(db::Db& db, std::int64_t vehicle_id, const VehicleData& data, const std::string& now,
                            std::int64_t user_id);
// The live vehicle whose key is the registration key of `reg_text`, with its owner's name.
Result<std::optional<VehicleLookup>> vehicle_by_key(db::Db& db, std::string_view reg_text);
// NotFound when no live vehicle has the id.
Result<Vehicle> vehicle_by_id(db::Db& db, std::int64_t vehicle_id);

// The tables whose customer_id a merge moves to the kept customer (loyalty accounts have their
// own rule).
std::span<const std::string_view> customer_keyed_tables();

// The row moves of a merge (services/customers/customer_removal.h holds its rules), each inside
// the caller's transaction.
// Every row of the customer-keyed tables of `merged_id` moves to `keep_id`, whatever its state.
Result<void> move_customer_keyed_rows(db::Db& db, std::int64_t keep_id, std::int64_t merged_id);
struct MergingLoyaltyAccount {
    std::int64_t id = 0;
    std::int64_t points = 0;  // the cached points_balance
};
// The customer's loyalty account with its cached points, or none.
Result<std::optional<MergingLoyaltyAccount>> merging_loyalty_account(db::Db& db, std::int64_t customer_id);
// Gives the account (its card number and bookings with it) to another customer.
Result<void> move_loyalty_account(db::Db& db, std::int64_t account_id, std::int64_t customer_id,
                                  const std::string& now);
// Moves every booking of `from_account` to `to_account`, adds `points` to the latter's cached
// balance and removes `from_account` (its card number with it).
Result<void> join_loyalty_accounts(db::Db& db, std::int64_t to_account, std::int64_t from_account, std::int64_t points,
                                   const std::string& now);
// Stores the kept customer's cached balance and visit dates.
Result<void> set_customer_totals(db::Db& db, std::int64_t customer_id, std::int64_t balance_paisa,
                                 const std::optional<std::string>& first_visit_date,
                                 const std::optional<std::string>& last_visit_date, const std::string& now,
                                 std::int64_t user_id);
// Marks the merged customer deleted, with merged_into_id set and balance 0.
Result<void> mark_customer_merged(db::Db& db, std::int64_t merged_id, std::int64_t keep_id, const std::string& now,
                                  std::int64_t user_id, const std::string& reason);

// The ranked customer search: phone, registration (when `vehicles_on`) and name hits, best
// rank first, one page with the count of all matches.
Result<Page<CustomerRow>> search_customer_rows(db::Db& db, const CustomerFilter& filter, bool vehicles_on);
// Live customers, active or not, whose phone key is `phone_key`, leaving out `except`; by id.
Result<std::vector<CustomerRow>> customers_by_phone_key(db::Db& db, const std::string& phone_key,
                                                        std::optional<std::int64_t> except);

}  // namespace tdm::repo
