/*
 * Runs two fixed queries over live customers, one answering at most one id for a phone key and the
 * other collecting the ids of the whole list.
 */
#include "db/repo/customers/customer_import_rows.h"

#include <string_view>

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

// Ordering by id before LIMIT 1 makes the lowest id win when several customers share a key, so
// repeated lookups agree.
constexpr std::string_view kOldestCustomerWithPhoneKeySql =
    "SELECT id FROM customers WHERE phone_key = ?1 AND deleted_at IS NULL ORDER BY id LIMIT 1";
constexpr std::string_view kCustomersInNameOrderSql =
    "SELECT id FROM customers WHERE deleted_at IS NULL ORDER BY name COLLATE NOCASE, id";

}  // namespace

Result<std::optional<std::int64_t>> oldest_customer_with_phone_key(db::Db& db, const std::string& phone_key) {
    TDM_REQUIRES_LOCK(db);
    return db.query_int(kOldestCustomerWithPhoneKeySql, phone_key);
}

Result<std::vector<std::int64_t>> customer_ids_in_name_order(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    auto st = TRY(db.prepare(kCustomersInNameOrderSql));
    std::vector<std::int64_t> ids;
    while (TRY(st.step())) {
        db::RowReader r(st);
        ids.push_back(r.integer());
        TRY(r.done("customers"));
    }
    return ids;
}

}  // namespace tdm::repo
