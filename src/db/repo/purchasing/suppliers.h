// The suppliers store: the companies the shop buys from, as the screens send and receive them.
//
// Invariants:
//  1. phone_key is always the key of the stored phone under the shop's country rule; the writers
//     recompute it, callers never pass it.
//  2. The writers never touch a supplier's balance_paisa (purchasing keeps it) nor any delete
//     column.
//  3. Deleted rows are invisible to every read here.
//
// REQUIRES (all): connection locked. The writers check nothing themselves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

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

}  // namespace tdm::repo
