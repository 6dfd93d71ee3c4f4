// The parties store: suppliers (the companies the shop buys from) and staff (the people who
// appear on its documents), as the screens send and receive them.
//
// Invariants:
//  1. phone_key is always the key of the stored phone under the shop's country rule; the writers
//     recompute it, callers never pass it.
//  2. The writers never touch a supplier's balance_paisa (purchasing keeps it) nor any delete
//     column; staff are never deleted, only switched off.
//  3. Deleted rows are invisible to every read here.
//
// REQUIRES (all): the caller holds the connection lock; writers run inside its write transaction
// and check nothing themselves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"
#include "core/result.h"
#include "core/record.h"

namespace tdm::repo {

enum class StaffRole { sales_person, service_man, mechanic, washer, other };
TDM_ENUM(StaffRole, sales_person, service_man, mechanic, washer, other)

struct StaffData {
    std::string name;
    StaffRole role = StaffRole::service_man;
    std::string phone;
    std::string cnic;
    std::optional<std::int64_t> userId;  // the app user this person signs in as, if any
    std::optional<std::string> joiningDate;
    bool isActive = true;
};
TDM_RECORD(StaffData, name, role, phone, cnic, userId, joiningDate, isActive)

struct StaffMember {
    std::int64_t id = 0;
    StaffData data;
    std::optional<std::string> userName;
};
TDM_RECORD(StaffMember, id, data, userName)

struct SupplierData {
    std::string companyName;
    std::string contactPerson;
    std::string phone;
    std::string phone2;
    std::string email;
    std::string address;
    std::string city;
    std::string ntn;
    std::string notes;
    bool isActive = true;
};
TDM_RECORD(SupplierData, companyName, contactPerson, phone, phone2, email, address, city, ntn, notes, isActive)

struct Supplier {
    std::int64_t id = 0;
    SupplierData data;
    std::int64_t balancePaisa = 0;  // what the shop owes this supplier
    std::int64_t products = 0;      // live products that name it as preferred supplier
};
TDM_RECORD(Supplier, id, data, balancePaisa, products)

// Stored texts read leniently: an unknown role is service_man.
StaffRole parse_staff_role(std::string_view text);

// Live suppliers by company name (ASCII case ignored). A non-blank `q` keeps those whose company
// name, contact person or city contains it, or, with four or more digits in it, whose phone key
// contains those digits.
Result<std::vector<Supplier>> list_supplier_rows(db::Db& db, std::string_view q, bool include_inactive);
// A supplier as a choice in a list.
struct SupplierName {
    std::int64_t id = 0;
    std::string companyName;
};
// Live, active suppliers by company name (ASCII case ignored).
Result<std::vector<SupplierName>> active_supplier_names(db::Db& db);
// NotFound when no live supplier has the id.
Result<Supplier> load_supplier(db::Db& db, std::int64_t supplier_id);
// Whether another live supplier (active or not) has this company name, ASCII case ignored.
Result<bool> supplier_name_taken(db::Db& db, const std::string& company_name, std::optional<std::int64_t> except);
Result<std::int64_t> insert_supplier(db::Db& db, const SupplierData& data, const std::string& now,
                                     std::int64_t user_id);
// NotFound when no live row changed.
Result<void> update_supplier(db::Db& db, std::int64_t supplier_id, const SupplierData& data, const std::string& now,
                             std::int64_t user_id);

// Live staff, active ones first, each group by name (ASCII case ignored).
Result<std::vector<StaffMember>> list_staff_rows(db::Db& db, bool include_inactive);
// NotFound when no live staff row has the id.
Result<StaffMember> load_staff_member(db::Db& db, std::int64_t staff_id);
// Whether the id names a live, active staff member (any role).
Result<bool> is_active_staff(db::Db& db, std::int64_t staff_id);
Result<std::int64_t> insert_staff(db::Db& db, const StaffData& data, const std::string& now, std::int64_t user_id);
// NotFound when no live row changed.
Result<void> update_staff(db::Db& db, std::int64_t staff_id, const StaffData& data, const std::string& now,
                          std::int64_t user_id);

}  // namespace tdm::repo
