#include "db/repo/stock/stock_serials.h"

#include <string_view>

namespace tdm::repo {

namespace {

constexpr std::string_view kFind = "SELECT id, status, warehouse_id FROM serials WHERE variant_id = ?1 AND serial_key = ?2";
constexpr std::string_view kInsert =
    "INSERT INTO serials (uuid, variant_id, serial, serial_key, warehouse_id, status, created_at, updated_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, 'in_stock', ?6, ?6)";
constexpr std::string_view kToStock =
    "UPDATE serials SET status = 'in_stock', warehouse_id = ?2, updated_at = ?3 WHERE id = ?1";
constexpr std::string_view kWriteOff = "UPDATE serials SET status = 'written_off', updated_at = ?2 WHERE id = ?1";

}  // namespace

Result<std::optional<SerialState>> find_variant_serial(db::Db& db, std::int64_t variant_id, const std::string& serial_key) {
    auto st = TRY(db.prepare(kFind));
    st.bind_all(variant_id, serial_key);
    if (!TRY(st.step())) return std::optional<SerialState>();
    return std::optional<SerialState>(SerialState{st.get_int(0), st.get_text(1), st.get_opt_int(2)});
}

Result<std::int64_t> insert_serial_in_stock(db::Db& db, const std::string& uuid, std::int64_t variant_id,
                                            const std::string& serial, const std::string& serial_key,
                                            std::int64_t warehouse_id, const std::string& at) {
    TRY(db.run(kInsert, uuid, variant_id, serial, serial_key, warehouse_id, at));
    return db.last_insert_id();
}

Result<void> return_serial_to_stock(db::Db& db, std::int64_t serial_id, std::int64_t warehouse_id,
                                    const std::string& at) {
    return db.run(kToStock, serial_id, warehouse_id, at);
}

Result<void> write_off_serial(db::Db& db, std::int64_t serial_id, const std::string& at) {
    return db.run(kWriteOff, serial_id, at);
}

}  // namespace tdm::repo
