#include "db/repo/jobcards/jobcards.h"

namespace tdm::repo {

namespace {

constexpr const char* kVehicleOwner = "SELECT customer_id FROM vehicles WHERE id = ?1 AND deleted_at IS NULL";
constexpr const char* kStaffActive = "SELECT EXISTS(SELECT 1 FROM staff WHERE id = ?1 AND is_active = 1)";
constexpr const char* kStockedVariant =
    "SELECT EXISTS(SELECT 1 FROM product_variants v JOIN products p ON p.id = v.product_id "
    "WHERE v.id = ?1 AND p.kind = 'stock' AND p.deleted_at IS NULL)";
constexpr const char* kLiveStatus = "SELECT status FROM job_cards WHERE id = ?1 AND deleted_at IS NULL";

constexpr const char* kInsertCard =
    "INSERT INTO job_cards (uuid, job_no, seq, customer_id, vehicle_id, business_date, odometer_km, fuel_level, "
    "complaints, checklist_json, estimate_paisa, mechanic_staff_id, bay, promised_at, notes, created_at, updated_at, "
    "created_by, updated_by) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?16, "
    "?17, ?17)";
// Every SET expression reads the old row, so the CASE compares with the estimate before this save.
constexpr const char* kUpdateCard =
    "UPDATE job_cards SET customer_id = ?2, vehicle_id = ?3, odometer_km = ?4, fuel_level = ?5, complaints = ?6, "
    "checklist_json = ?7, estimate_paisa = ?8, mechanic_staff_id = ?9, bay = ?10, promised_at = ?11, notes = ?12, "
    "updated_at = ?13, updated_by = ?14, "
    "estimate_status = CASE WHEN estimate_status = 'approved' AND estimate_paisa <> ?8 THEN 'pending' "
    "ELSE estimate_status END WHERE id = ?1";
constexpr const char* kDeleteParts = "DELETE FROM job_card_items WHERE job_card_id = ?1";
constexpr const char* kDeleteLabour = "DELETE FROM job_card_labour WHERE job_card_id = ?1";
constexpr const char* kInsertPart =
    "INSERT INTO job_card_items (job_card_id, variant_id, qty_milli, price_paisa, notes) VALUES (?1, ?2, ?3, ?4, ?5)";
constexpr const char* kInsertLabour =
    "INSERT INTO job_card_labour (job_card_id, description, mechanic_staff_id, hours_milli, amount_paisa) "
    "VALUES (?1, ?2, ?3, ?4, ?5)";

constexpr const char* kUpdateStatus =
    "UPDATE job_cards SET status = ?2, updated_at = ?3, updated_by = ?4 "
    "WHERE id = ?1 AND deleted_at IS NULL AND status NOT IN ('delivered', 'cancelled')";
constexpr const char* kUpdateEstimate =
    "UPDATE job_cards SET estimate_status = ?2, updated_at = ?3, updated_by = ?4 WHERE id = ?1 AND deleted_at IS NULL";
// TRIM drops the joining space when the notes were empty.
constexpr const char* kCancel =
    "UPDATE job_cards SET status = 'cancelled', notes = TRIM(notes || ' ' || ?2), updated_at = ?3, updated_by = ?4 "
    "WHERE id = ?1";

constexpr const char* kLoadParts =
    "SELECT i.variant_id, p.name, p.code, p.rack_location, i.qty_milli, i.price_paisa, "
    "COALESCE((SELECT SUM(qty_milli) FROM stock_levels s WHERE s.variant_id = i.variant_id), 0), i.notes "
    "FROM job_card_items i JOIN product_variants v ON v.id = i.variant_id JOIN products p ON p.id = v.product_id "
    "WHERE i.job_card_id = ?1 ORDER BY i.id";
constexpr const char* kLoadLabour =
    "SELECT l.description, l.mechanic_staff_id, s.name, l.hours_milli, l.amount_paisa "
    "FROM job_card_labour l LEFT JOIN staff s ON s.id = l.mechanic_staff_id WHERE l.job_card_id = ?1 ORDER BY l.id";
constexpr const char* kLoadHead =
    "SELECT j.id, j.job_no, j.status, j.estimate_status, j.business_date, j.customer_id, c.name, c.phone, "
    "j.vehicle_id, v.reg_no, TRIM(COALESCE(v.make, '') || ' ' || COALESCE(v.model, '')), j.odometer_km, "
    "j.fuel_level, j.complaints, j.checklist_json, j.estimate_paisa, j.mechanic_staff_id, s.name, j.bay, "
    "j.promised_at, j.invoice_id, i.invoice_no, j.notes, j.created_at "
    "FROM job_cards j JOIN customers c ON c.id = j.customer_id JOIN vehicles v ON v.id = j.vehicle_id "
    "LEFT JOIN staff s ON s.id = j.mechanic_staff_id LEFT JOIN invoices i ON i.id = j.invoice_id "
    "WHERE j.id = ?1 AND j.deleted_at IS NULL";

constexpr const char* kBoard =
    "SELECT j.id, j.job_no, j.status, j.estimate_status, v.reg_no, "
    "TRIM(COALESCE(v.make, '') || ' ' || COALESCE(v.model, '')), cu.name, s.name, j.bay, "
    "j.promised_at, j.estimate_paisa, j.business_date, i.invoice_no "
    "FROM job_cards j JOIN vehicles v ON v.id = j.vehicle_id JOIN customers cu ON cu.id = j.customer_id "
    "LEFT JOIN staff s ON s.id = j.mechanic_staff_id LEFT JOIN invoices i ON i.id = j.invoice_id "
    "WHERE j.deleted_at IS NULL AND (j.status IN ('open', 'in_progress', 'ready') "
    "OR substr(j.updated_at, 1, 10) >= ?1 OR j.business_date = ?1) "
    "AND (?2 = '%%' OR j.job_no LIKE ?2 ESCAPE '\\' OR cu.name LIKE ?2 ESCAPE '\\' OR v.vehicle_key = ?3) "
    "ORDER BY j.promised_at IS NULL, j.promised_at, j.id";

Result<bool> exists(db::Db& db, const char* sql, std::int64_t id) {
    return TRY(db.query_int(sql, id)).value_or(0) != 0;
}

JobCardView head_of(const db::Stmt& s) {
    JobCardView v;
    v.id = s.get_int(0);
    v.jobNo = s.get_text(1);
    v.status = s.get_text(2);
    v.estimateStatus = s.get_text(3);
    v.businessDate = s.get_text(4);
    v.customerId = s.get_int(5);
    v.customer = s.get_text(6);
    v.phone = s.get_text(7);
    v.vehicleId = s.get_int(8);
    v.regNo = s.get_text(9);
    v.vehicle = s.get_text(10);
    v.odometerKm = s.get_opt_int(11);
    v.fuelLevel = s.get_text(12);
    v.complaints = s.get_text(13);
    v.estimatePaisa = s.get_int(15);
    v.mechanicStaffId = s.get_opt_int(16);
    v.mechanic = s.get_opt_text(17);
    v.bay = s.get_opt_int(18);
    v.promisedAt = s.get_opt_text(19);
    v.invoiceId = s.get_opt_int(20);
    v.invoiceNo = s.get_opt_text(21);
    v.notes = s.get_text(22);
    v.createdAt = s.get_text(23);
    return v;
}

JobRow board_row(const db::Stmt& s) {
    JobRow r;
    r.id = s.get_int(0);
    r.jobNo = s.get_text(1);
    r.status = s.get_text(2);
    r.estimateStatus = s.get_text(3);
    r.regNo = s.get_text(4);
    r.vehicle = s.get_text(5);
    r.customer = s.get_text(6);
    r.mechanic = s.get_opt_text(7);
    r.bay = s.get_opt_int(8);
    r.promisedAt = s.get_opt_text(9);
    r.estimatePaisa = s.get_int(10);
    r.businessDate = s.get_text(11);
    r.invoiceNo = s.get_opt_text(12);
    return r;
}

}  // namespace

Result<bool> vehicle_owned_by(db::Db& db, std::int64_t vehicle_id, std::int64_t customer_id) {
    const auto owner = TRY(db.query_int(kVehicleOwner, vehicle_id));
    return owner && *owner == customer_id;
}

Result<bool> staff_is_active(db::Db& db, std::int64_t staff_id) { return exists(db, kStaffActive, staff_id); }

Result<bool> is_stocked_variant(db::Db& db, std::int64_t variant_id) {
    return exists(db, kStockedVariant, variant_id);
}

Result<std::optional<std::string>> live_job_status(db::Db& db, std::int64_t id) { return db.query_text(kLiveStatus, id); }

Result<std::int64_t> insert_job_card(db::Db& db, const JobCardIdentity& identity, const JobCardHead& head,
                                     const std::string& at, std::int64_t user_id) {
    TRY(db.run(kInsertCard, identity.uuid, identity.jobNo, identity.seq, head.customerId, head.vehicleId,
               identity.businessDate, head.odometerKm, head.fuelLevel, head.complaints, head.checklistJson,
               head.estimatePaisa, head.mechanicStaffId, head.bay, head.promisedAt, head.notes, at, user_id));
    return db.last_insert_id();
}

Result<void> update_job_card(db::Db& db, std::int64_t id, const JobCardHead& head, const std::string& at,
                             std::int64_t user_id) {
    return db.run(kUpdateCard, id, head.customerId, head.vehicleId, head.odometerKm, head.fuelLevel, head.complaints,
                  head.checklistJson, head.estimatePaisa, head.mechanicStaffId, head.bay, head.promisedAt, head.notes,
                  at, user_id);
}

Result<void> delete_job_lines(db::Db& db, std::int64_t id) {
    TRY(db.run(kDeleteParts, id));
    return db.run(kDeleteLabour, id);
}

Result<void> insert_job_part(db::Db& db, std::int64_t id, const JobPart& part) {
    return db.run(kInsertPart, id, part.variantId, part.qtyMilli, part.pricePaisa, part.notes);
}

Result<void> insert_job_labour(db::Db& db, std::int64_t id, const JobLabour& labour) {
    return db.run(kInsertLabour, id, labour.description, labour.mechanicStaffId, labour.hoursMilli,
                  labour.amountPaisa);
}

Result<bool> update_job_status(db::Db& db, std::int64_t id, const std::string& status, const std::string& at,
                               std::int64_t user_id) {
    TRY(db.run(kUpdateStatus, id, status, at, user_id));
    return db.changes() > 0;
}

Result<void> update_estimate_status(db::Db& db, std::int64_t id, const std::string& status, const std::string& at,
                                    std::int64_t user_id) {
    return db.run(kUpdateEstimate, id, status, at, user_id);
}

Result<void> mark_job_cancelled(db::Db& db, std::int64_t id, const std::string& reason, const std::string& at,
                                std::int64_t user_id) {
    return db.run(kCancel, id, reason, at, user_id);
}

Result<std::vector<JobPartView>> load_job_parts(db::Db& db, std::int64_t id) {
    auto s = TRY(db.prepare(kLoadParts));
    s.bind_all(id);
    std::vector<JobPartView> parts;
    while (TRY(s.step())) {
        JobPartView p;
        p.variantId = s.get_int(0);
        p.name = s.get_text(1);
        p.code = s.get_text(2);
        p.rackLocation = s.get_text(3);
        p.qtyMilli = s.get_int(4);
        p.pricePaisa = s.get_int(5);
        p.stockMilli = s.get_int(6);
        p.notes = s.get_text(7);
        parts.push_back(std::move(p));
    }
    return parts;
}

Result<std::vector<JobLabourView>> load_job_labour(db::Db& db, std::int64_t id) {
    auto s = TRY(db.prepare(kLoadLabour));
    s.bind_all(id);
    std::vector<JobLabourView> labour;
    while (TRY(s.step())) {
        labour.push_back(
            JobLabourView{s.get_text(0), s.get_opt_int(1), s.get_opt_text(2), s.get_int(3), s.get_int(4)});
    }
    return labour;
}

Result<std::optional<StoredJobCard>> load_job_head(db::Db& db, std::int64_t id) {
    auto s = TRY(db.prepare(kLoadHead));
    s.bind_all(id);
    if (!TRY(s.step())) return std::optional<StoredJobCard>{};
    return std::optional<StoredJobCard>{StoredJobCard{head_of(s), s.get_text(14)}};
}

Result<std::vector<JobRow>> job_board_rows(db::Db& db, const std::string& today, const std::string& pattern,
                                           const std::string& vehicle_key) {
    auto s = TRY(db.prepare(kBoard));
    s.bind_all(today, pattern, vehicle_key);
    std::vector<JobRow> rows;
    while (TRY(s.step())) rows.push_back(board_row(s));
    return rows;
}

}  // namespace tdm::repo
