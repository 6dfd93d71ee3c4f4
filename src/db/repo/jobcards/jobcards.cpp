/*
 * Stores job cards with their planned parts and labour, and reads them back as a card view or as
 * board rows. A save writes the head through insert_job_card or update_job_card, and a changed
 * card has its lines removed by delete_job_lines before the new ones are inserted one by one.
 * Status changes take a separate path: job_status_state reads the present state and
 * write_job_status writes the new one. No function here opens a transaction, so a caller that
 * needs several of these steps to hold together has to provide it.
 */
#include "db/repo/jobcards/jobcards.h"

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

constexpr const char* kVehicleOwner = "SELECT customer_id FROM vehicles WHERE id = ?1 AND deleted_at IS NULL";
constexpr const char* kStaffActive = "SELECT EXISTS(SELECT 1 FROM staff WHERE id = ?1 AND is_active = 1)";
// Products of another kind, such as services, fail this test even when the variant exists.
constexpr const char* kStockedVariant =
    "SELECT EXISTS(SELECT 1 FROM product_variants v JOIN products p ON p.id = v.product_id "
    "WHERE v.id = ?1 AND p.kind = 'stock' AND p.deleted_at IS NULL)";
constexpr const char* kLiveStatus = "SELECT status FROM job_cards WHERE id = ?1 AND deleted_at IS NULL";

// ?16 fills both time columns and ?17 both user columns, so a new card starts with equal created
// and updated values.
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

// Deletion is returned as a column instead of being filtered, so the caller can tell a deleted
// card from a missing one.
constexpr const char* kStatusState = "SELECT status, invoice_id, deleted_at IS NOT NULL FROM job_cards WHERE id = ?1";
constexpr const char* kCardsOfInvoice = "SELECT id FROM job_cards WHERE invoice_id = ?1 ORDER BY id";
// TRIM drops the joining space when the notes were empty.
constexpr const char* kWriteStatus =
    "UPDATE job_cards SET status = ?2, invoice_id = CASE ?3 WHEN 1 THEN ?4 WHEN 2 THEN NULL ELSE invoice_id END, "
    "notes = CASE WHEN ?5 IS NULL THEN notes ELSE TRIM(notes || ' ' || ?5) END, updated_at = ?6, "
    "updated_by = CASE WHEN ?7 IS NULL THEN updated_by ELSE ?7 END WHERE id = ?1";
constexpr const char* kUpdateEstimate =
    "UPDATE job_cards SET estimate_status = ?2, updated_at = ?3, updated_by = ?4 WHERE id = ?1 AND deleted_at IS NULL";

// Stock is summed in a subquery because joining stock_levels would repeat the part once for each
// warehouse or batch row. Levels of 2000 and 500 give 2500, and a variant with no level rows gives
// 0.
constexpr const char* kLoadParts =
    "SELECT i.variant_id, p.name, p.code, p.rack_location, i.qty_milli, i.price_paisa, "
    "COALESCE((SELECT SUM(qty_milli) FROM stock_levels s WHERE s.variant_id = i.variant_id), 0), i.notes "
    "FROM job_card_items i JOIN product_variants v ON v.id = i.variant_id JOIN products p ON p.id = v.product_id "
    "WHERE i.job_card_id = ?1 ORDER BY i.id";
// The LEFT JOIN keeps labour that has no mechanic set.
constexpr const char* kLoadLabour =
    "SELECT l.description, l.mechanic_staff_id, s.name, l.hours_milli, l.amount_paisa "
    "FROM job_card_labour l LEFT JOIN staff s ON s.id = l.mechanic_staff_id WHERE l.job_card_id = ?1 ORDER BY l.id";
// Joining text with NULL gives NULL in SQL, hence the COALESCE on make and model. TRIM then drops
// the space left by a missing half: no make and model 'A' gives 'A'. The staff and invoice joins
// are LEFT because a card may have neither.
constexpr const char* kLoadHead =
    "SELECT j.id, j.job_no, j.status, j.estimate_status, j.business_date, j.customer_id, c.name, c.phone, "
    "j.vehicle_id, v.reg_no, TRIM(COALESCE(v.make, '') || ' ' || COALESCE(v.model, '')), j.odometer_km, "
    "j.fuel_level, j.complaints, j.checklist_json, j.estimate_paisa, j.mechanic_staff_id, s.name, j.bay, "
    "j.promised_at, j.invoice_id, i.invoice_no, j.notes, j.created_at "
    "FROM job_cards j JOIN customers c ON c.id = j.customer_id JOIN vehicles v ON v.id = j.vehicle_id "
    "LEFT JOIN staff s ON s.id = j.mechanic_staff_id LEFT JOIN invoices i ON i.id = j.invoice_id "
    "WHERE j.id = ?1 AND j.deleted_at IS NULL";

// A finished or cancelled card stays on the board only through its dates; the first 10 characters
// of updated_at are its date part. A search narrows this set and does not reach older closed
// cards. With ?2 as '%%' the vehicle key is not consulted. The backslash is the LIKE escape, so a
// literal % or _ in the pattern has to arrive escaped. IS NULL sorts as 0 before 1, which puts
// cards without a promised time last.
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

// For statements of the SELECT EXISTS form, which answer 1 or 0; no value at all also counts as
// false.
Result<bool> exists(db::Db& db, const char* sql, std::int64_t id) {
    return TRY(db.query_int(sql, id)).value_or(0) != 0;
}

// The head row of kLoadHead, checklist included.
Result<StoredJobCard> head_of(const db::Stmt& s) {
    db::RowReader r(s);
    StoredJobCard stored;
    // A reference into the result, so filling v fills the view that is returned.
    JobCardView& v = stored.view;
    v.id = r.integer();
    v.jobNo = r.text();
    v.status = r.text();
    v.estimateStatus = r.text();
    v.businessDate = r.text();
    v.customerId = r.integer();
    v.customer = r.text();
    v.phone = r.text();
    v.vehicleId = r.integer();
    v.regNo = r.text();
    v.vehicle = r.text();
    v.odometerKm = r.opt_integer();
    v.fuelLevel = r.text();
    v.complaints = r.text();
    // Kept outside the view because the view holds parsed check items. The read has to stay
    // between complaints and estimate, where kLoadHead selects the column.
    stored.checklistJson = r.text();
    v.estimatePaisa = r.integer();
    v.mechanicStaffId = r.opt_integer();
    v.mechanic = r.opt_text();
    v.bay = r.opt_integer();
    v.promisedAt = r.opt_text();
    v.invoiceId = r.opt_integer();
    v.invoiceNo = r.opt_text();
    v.notes = r.text();
    v.createdAt = r.text();
    TRY(r.done("job_cards"));
    return stored;
}

// Reads the 13 columns of kBoard in their SELECT order. Several neighbours are text, so two
// swapped columns could land in the wrong fields without a type error.
Result<JobRow> board_row(const db::Stmt& s) {
    db::RowReader reader(s);
    JobRow r;
    r.id = reader.integer();
    r.jobNo = reader.text();
    r.status = reader.text();
    r.estimateStatus = reader.text();
    r.regNo = reader.text();
    r.vehicle = reader.text();
    r.customer = reader.text();
    r.mechanic = reader.opt_text();
    r.bay = reader.opt_integer();
    r.promisedAt = reader.opt_text();
    r.estimatePaisa = reader.integer();
    r.businessDate = reader.text();
    r.invoiceNo = reader.opt_text();
    TRY(reader.done("job_cards"));
    return r;
}

}  // namespace

Result<bool> vehicle_owned_by(db::Db& db, std::int64_t vehicle_id, std::int64_t customer_id) {
    TDM_REQUIRES_LOCK(db);
    const auto owner = TRY(db.query_int(kVehicleOwner, vehicle_id));
    // The empty test comes first, so a missing or deleted vehicle answers false and the optional
    // is not read.
    return owner && *owner == customer_id;
}

Result<bool> staff_is_active(db::Db& db, std::int64_t staff_id) {
    TDM_REQUIRES_LOCK(db);
    return exists(db, kStaffActive, staff_id);
}

Result<bool> is_stocked_variant(db::Db& db, std::int64_t variant_id) {
    TDM_REQUIRES_LOCK(db);
    return exists(db, kStockedVariant, variant_id);
}

Result<std::optional<std::string>> live_job_status(db::Db& db, std::int64_t id) {
    TDM_REQUIRES_LOCK(db);
    return db.query_text(kLiveStatus, id);
}

// The argument order follows ?1 to ?17 of kInsertCard. The new id is read straight after the
// insert, since another insert on the same connection would replace it.
Result<std::int64_t> insert_job_card(db::Db& db, const JobCardIdentity& identity, const JobCardHead& head,
                                     const std::string& at, std::int64_t user_id) {
    TDM_REQUIRES_LOCK(db);
    TRY(db.run(kInsertCard, identity.uuid, identity.jobNo, identity.seq, head.customerId, head.vehicleId,
               identity.businessDate, head.odometerKm, head.fuelLevel, head.complaints, head.checklistJson,
               head.estimatePaisa, head.mechanicStaffId, head.bay, head.promisedAt, head.notes, at, user_id));
    return db.last_insert_id();
}

// Matches on id alone and does not report whether a row changed; live_job_status is the read that
// tells a live card. An estimate approved at 50000 stays approved when saved again at 50000 and
// turns 'pending' at 60000. Other estimate statuses stay as they are whatever the amount.
Result<void> update_job_card(db::Db& db, std::int64_t id, const JobCardHead& head, const std::string& at,
                             std::int64_t user_id) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kUpdateCard, id, head.customerId, head.vehicleId, head.odometerKm, head.fuelLevel, head.complaints,
                  head.checklistJson, head.estimatePaisa, head.mechanicStaffId, head.bay, head.promisedAt, head.notes,
                  at, user_id);
}

// Two separate deletes: when the labour delete fails, the parts are already removed unless the
// caller's transaction rolls back. A card with no lines is not an error.
Result<void> delete_job_lines(db::Db& db, std::int64_t id) {
    TDM_REQUIRES_LOCK(db);
    TRY(db.run(kDeleteParts, id));
    return db.run(kDeleteLabour, id);
}

// Writes one line per call. Since load_job_parts sorts by row id, the order of the calls becomes
// the order shown.
Result<void> insert_job_part(db::Db& db, std::int64_t id, const JobPart& part) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kInsertPart, id, part.variantId, part.qtyMilli, part.pricePaisa, part.notes);
}

Result<void> insert_job_labour(db::Db& db, std::int64_t id, const JobLabour& labour) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kInsertLabour, id, labour.description, labour.mechanicStaffId, labour.hoursMilli, labour.amountPaisa);
}

Result<std::optional<JobStatusState>> job_status_state(db::Db& db, std::int64_t id) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kStatusState));
    s.bind_all(id);
    // No row means that no card has this id; a deleted card still gives a state, with its deleted
    // flag set.
    if (!TRY(s.step())) return std::optional<JobStatusState>();
    db::RowReader r(s);
    JobStatusState state;
    state.status = r.text();
    state.invoiceId = r.opt_integer();
    state.deleted = r.integer() != 0;
    TRY(r.done("job_cards"));
    return std::optional<JobStatusState>(std::move(state));
}

Result<std::vector<std::int64_t>> job_cards_of_invoice(db::Db& db, std::int64_t invoice_id) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kCardsOfInvoice));
    s.bind_all(invoice_id);
    return db::integer_column(s, "job cards of invoice");
}

// The CASE expressions in kWriteStatus choose between old and new values, so one statement serves
// every kind of change. Without a note the notes stay untouched; 'a' with the note 'b' becomes 'a
// b'. Nothing here checks whether the change of status is allowed.
Result<void> write_job_status(db::Db& db, std::int64_t id, const JobStatusWrite& change) {
    TDM_REQUIRES_LOCK(db);
    // These codes must agree with the CASE in kWriteStatus: 1 stores the invoice id, 2 clears the
    // link and 0 keeps it. The invoice id is bound in all three cases but used only with 1.
    const std::int64_t link = change.link == InvoiceLink::set ? 1 : change.link == InvoiceLink::clear ? 2 : 0;
    return db.run(kWriteStatus, id, change.status, link, change.invoiceId, change.noteAdded, change.at, change.userId);
}

// A missing or deleted card matches no row and still gives success, as the number of rows changed
// is not reported.
Result<void> update_estimate_status(db::Db& db, std::int64_t id, const std::string& status, const std::string& at,
                                    std::int64_t user_id) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kUpdateEstimate, id, status, at, user_id);
}

// totalPaisa is not selected and stays 0, so the caller has to work it out from quantity and
// price.
Result<std::vector<JobPartView>> load_job_parts(db::Db& db, std::int64_t id) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kLoadParts));
    s.bind_all(id);
    std::vector<JobPartView> parts;
    while (TRY(s.step())) {
        db::RowReader r(s);
        JobPartView p;
        p.variantId = r.integer();
        p.name = r.text();
        p.code = r.text();
        p.rackLocation = r.text();
        p.qtyMilli = r.integer();
        p.pricePaisa = r.integer();
        p.stockMilli = r.integer();
        p.notes = r.text();
        TRY(r.done("job_card_items"));
        parts.push_back(std::move(p));
    }
    return parts;
}

// An empty list means the card has no labour or does not exist; this read does not tell the two
// apart.
Result<std::vector<JobLabourView>> load_job_labour(db::Db& db, std::int64_t id) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kLoadLabour));
    s.bind_all(id);
    std::vector<JobLabourView> labour;
    while (TRY(s.step())) {
        db::RowReader r(s);
        JobLabourView line;
        line.description = r.text();
        line.mechanicStaffId = r.opt_integer();
        line.mechanic = r.opt_text();
        line.hoursMilli = r.integer();
        line.amountPaisa = r.integer();
        TRY(r.done("job_card_labour"));
        labour.push_back(std::move(line));
    }
    return labour;
}

Result<std::optional<StoredJobCard>> load_job_head(db::Db& db, std::int64_t id) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kLoadHead));
    s.bind_all(id);
    // One step is enough, because the id matches at most one card and the joins add no further
    // rows.
    if (!TRY(s.step())) return std::optional<StoredJobCard>{};
    return std::optional<StoredJobCard>{TRY(head_of(s))};
}

// The arguments bind to ?1, ?2 and ?3 of kBoard. The pattern is used as given, so the caller adds
// the surrounding % signs and passes '%%' rather than an empty text for an unfiltered board.
Result<std::vector<JobRow>> job_board_rows(db::Db& db, const std::string& today, const std::string& pattern,
                                           const std::string& vehicle_key) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kBoard));
    s.bind_all(today, pattern, vehicle_key);
    std::vector<JobRow> rows;
    while (TRY(s.step())) rows.push_back(TRY(board_row(s)));
    return rows;
}

}  // namespace tdm::repo
