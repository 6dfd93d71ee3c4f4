#include "db/repo/stock/stock_serials.h"

#include <string_view>

#include "db/row_reader.h"

namespace tdm::repo {

namespace {

using db::RowReader;

constexpr std::string_view kFind = "SELECT id, status, warehouse_id FROM serials WHERE variant_id = ?1 AND serial_key = ?2";
constexpr std::string_view kInsert =
    "INSERT INTO serials (uuid, variant_id, serial, serial_key, warehouse_id, status, created_at, updated_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, 'in_stock', ?6, ?6)";
constexpr std::string_view kToStock =
    "UPDATE serials SET status = 'in_stock', warehouse_id = ?2, updated_at = ?3 WHERE id = ?1";
constexpr std::string_view kFindStatus = "SELECT id, status FROM serials WHERE variant_id = ?1 AND serial_key = ?2";
constexpr std::string_view kInStockAt =
    "SELECT id FROM serials WHERE variant_id = ?1 AND serial_key = ?2 AND status = 'in_stock' AND warehouse_id = ?3";
constexpr std::string_view kSerialText = "SELECT serial FROM serials WHERE id = ?1";
constexpr std::string_view kToWarehouse = "UPDATE serials SET warehouse_id = ?2, updated_at = ?3 WHERE id = ?1";
constexpr std::string_view kTransferred = "UPDATE serials SET status = 'transferred', updated_at = ?2 WHERE id = ?1";
constexpr std::string_view kWriteOff = "UPDATE serials SET status = 'written_off', updated_at = ?2 WHERE id = ?1";

}  // namespace

Result<std::optional<SerialState>> find_variant_serial(db::Db& db, std::int64_t variant_id, const std::string& serial_key) {
    auto st = TRY(db.prepare(kFind));
    st.bind_all(variant_id, serial_key);
    if (!TRY(st.step())) return std::optional<SerialState>();
    RowReader r(st);
    SerialState serial;
    serial.id = r.integer();
    serial.status = r.text();
    serial.warehouse_id = r.opt_integer();
    TRY(r.done("serials"));
    return std::optional<SerialState>(std::move(serial));
}

Result<std::optional<SerialStatus>> find_variant_serial_status(db::Db& db, std::int64_t variant_id,
                                                                const std::string& serial_key) {
    auto st = TRY(db.prepare(kFindStatus));
    st.bind_all(variant_id, serial_key);
    if (!TRY(st.step())) return std::optional<SerialStatus>();
    RowReader r(st);
    SerialStatus serial;
    serial.id = r.integer();
    serial.status = r.text();
    TRY(r.done("serials"));
    return std::optional<SerialStatus>(std::move(serial));
}

Result<std::optional<std::int64_t>> serial_in_stock_at(db::Db& db, std::int64_t variant_id,
                                                       const std::string& serial_key, std::int64_t warehouse_id) {
    return db.query_int(kInStockAt, variant_id, serial_key, warehouse_id);
}

Result<std::string> load_serial_text(db::Db& db, std::int64_t serial_id) {
    auto text = TRY(db.query_text(kSerialText, serial_id));
    if (!text) return AppError::database("no serials row " + std::to_string(serial_id));
    return *text;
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

Result<void> move_serial_to_warehouse(db::Db& db, std::int64_t serial_id, std::int64_t warehouse_id,
                                      const std::string& at) {
    return db.run(kToWarehouse, serial_id, warehouse_id, at);
}

Result<void> mark_serial_transferred(db::Db& db, std::int64_t serial_id, const std::string& at) {
    return db.run(kTransferred, serial_id, at);
}

Result<void> write_off_serial(db::Db& db, std::int64_t serial_id, const std::string& at) {
    return db.run(kWriteOff, serial_id, at);
}

}  // namespace tdm::repo
