// The shop's three small lookup lists: warehouses, payment types and free services. Rows are
// never deleted, only switched off.
//
// Invariants:
//  1. Exactly one warehouse is the default one; it is always active (update_warehouse keeps it
//     so) and no statement here sets or clears the flag.
//  2. A built-in payment type (is_system) keeps its cash flag and is active after every update;
//     a type's code and position never change after the insert.
//  3. Names are unique as each saving command says; the tables have no index on them.
//
// REQUIRES (all that take a Db): connection locked (statements run in the caller's transaction when
// it has one). Database faults come back as the database error.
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

// Warehouses -------------------------------------------------------------------------------------

struct Warehouse {
    std::int64_t id = 0;
    std::string name;
    bool isDefault = false;
    bool isActive = true;
};
TDM_RECORD(Warehouse, id, name, isDefault, isActive)

// The default warehouse first, then the others by name ignoring ASCII case.
Result<std::vector<Warehouse>> list_warehouses(db::Db& db);
// A warehouse other than `except`, active or not, has the name ignoring ASCII case.
Result<bool> warehouse_name_taken(db::Db& db, std::string_view name, std::optional<std::int64_t> except);
// A new active, not default warehouse; answers its id.
Result<std::int64_t> insert_warehouse(db::Db& db, const std::string& name, const std::string& at);
// NotFound when no row has the id. The default warehouse stays active whatever `is_active` says.
Result<void> update_warehouse(db::Db& db, std::int64_t id, const std::string& name, bool is_active,
                              const std::string& at);

// Payment types ----------------------------------------------------------------------------------

struct PaymentType {
    std::int64_t id = 0;
    std::string code;
    std::string name;
    bool isCash = false;    // counts toward cash in the drawer at day close
    bool isSystem = false;  // built in: cannot be switched off or changed in kind
    bool isActive = true;
};
TDM_RECORD(PaymentType, id, code, name, isCash, isSystem, isActive)

// Every type, built in or not, active or not, by position and then id.
Result<std::vector<PaymentType>> list_payment_types(db::Db& db);
// The code of a new type named `name` (trimmed): its ASCII letters and digits in lower case; when
// that is empty or already a stored code, "custom" followed by the first number from the count of
// stored types plus one that gives a code not stored.
std::string derive_payment_type_code(std::string_view name, const std::vector<PaymentType>& stored);
// A new active, not built-in type placed after every stored one; answers its id.
Result<std::int64_t> insert_payment_type(db::Db& db, const std::string& code, const std::string& name, bool is_cash,
                                         const std::string& at);
// REQUIRES: the row exists (the count of changed rows is not looked at).
Result<void> update_payment_type(db::Db& db, std::int64_t id, const std::string& name, bool is_cash, bool is_active,
                                 const std::string& at);

// Free services ----------------------------------------------------------------------------------

struct FreeService {
    std::int64_t id = 0;
    std::string name;
    std::int64_t sortOrder = 0;
    bool isActive = true;
};
TDM_RECORD(FreeService, id, name, sortOrder, isActive)

// Every free service, active or not, by position and then id.
Result<std::vector<FreeService>> list_free_services(db::Db& db);
// Any stored free service, active or not, has the name ignoring ASCII case.
Result<bool> free_service_name_taken(db::Db& db, std::string_view name);
// A new active free service at `sort_order`; answers its id.
Result<std::int64_t> insert_free_service(db::Db& db, const std::string& name, std::int64_t sort_order,
                                         const std::string& at);
// NotFound when no row has the id.
Result<void> update_free_service(db::Db& db, std::int64_t id, const std::string& name, std::int64_t sort_order,
                                 bool is_active, const std::string& at);

}  // namespace tdm::repo
