/*
 * Stores parked sales as rows and lists them with their authors' names. A bill is written once by
 * insert_held_bill and removed for good by delete_held_bill; no statement here updates one.
 */
#include "db/repo/invoice/held_bills.h"

#include "core/instant.h"
#include "db/contracts.h"
#include "db/row_reader.h"
#include "util/ulid.h"

namespace tdm::repo {

namespace {

// The left join keeps a bill whose created_by matches no user; its createdByName is then empty.
constexpr std::string_view kListHeld = "SELECT h.id, h.label, h.payload_json, h.created_at, u.name FROM held_bills h "
                                       "LEFT JOIN users u ON u.id = h.created_by ORDER BY h.id";
// ?4 is bound once and fills both created_at and updated_at, so the two start out equal.
constexpr std::string_view kInsertHeld =
    "INSERT INTO held_bills (uuid, label, payload_json, created_at, updated_at, created_by) "
    "VALUES (?1, ?2, ?3, ?4, ?4, ?5)";
constexpr std::string_view kDeleteHeld = "DELETE FROM held_bills WHERE id = ?1";

}  // namespace

Result<std::vector<HeldBill>> list_held_rows(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kListHeld));
    std::vector<HeldBill> out;
    while (TRY(s.step())) {
        db::RowReader r(s);
        HeldBill bill;
        bill.id = r.integer();
        bill.label = r.text();
        bill.payloadJson = r.text();
        bill.createdAt = r.text();
        bill.createdByName = r.opt_text();
        TRY(r.done("held_bills"));
        out.push_back(std::move(bill));
    }
    return out;
}

Result<void> insert_held_bill(db::Db& db, const std::string& label, const std::string& payload, const std::string& at,
                              std::int64_t user_id) {
    TDM_REQUIRES_LOCK(db);
    // The row's uuid is made from the same time text that is stored as its creation time.
    return db.run(kInsertHeld, new_ulid_at(at), label, payload, at, user_id);
}

Result<void> delete_held_bill(db::Db& db, std::int64_t id) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kDeleteHeld, id);
}

}  // namespace tdm::repo
