// The reminder rebuild's reads of the whole shop or of one customer: a query for the whole shop
// whose customer condition, "(?1 IS NULL OR c.id = ?1)" or "(?1 IS NULL OR customer_id = ?1)",
// becomes for one customer a condition an index serves, so that a customer's rebuild (one per
// sale to a customer) reads that customer's rows only, not every invoice line of the shop.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "db/connection.h"
#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {

// `sql` with its condition for any customer replaced by `condition`.
inline std::string for_one_customer(std::string_view sql, std::string_view condition) {
    static constexpr std::string_view kAnyCustomer[] = {"(?1 IS NULL OR c.id = ?1)",
                                                        "(?1 IS NULL OR customer_id = ?1)"};
    std::string text(sql);
    for (auto any : kAnyCustomer) {
        if (const auto at = text.find(any); at != std::string::npos) return text.replace(at, any.size(), condition);
    }
    return text;
}

// Runs `sql` for the whole shop, or for `customer` when given, and reads each row with `read`.
// REQUIRES: connection locked.
template <typename Row, typename Read>
Result<std::vector<Row>> rows_of_shop_or_customer(db::Db& db, const char* sql, std::optional<std::int64_t> customer,
                                                  Read read, std::string_view one_customer = {}) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(customer && !one_customer.empty() ? for_one_customer(sql, one_customer) : sql));
    stmt.bind_all(customer);
    std::vector<Row> rows;
    while (TRY(stmt.step())) rows.push_back(TRY(db::read_whole_row(stmt, read, "reminder sources")));
    return rows;
}

}  // namespace tdm::repo
