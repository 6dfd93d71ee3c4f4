// The job card store: the card row, its planned parts and labour, the reads that make its view
// and the job board. Part and labour rows belong wholly to their card: a save deletes them and
// writes the new set, so their row ids follow the order they were typed in.
// A card whose deleted_at is set is absent to every function here but the two status reads.
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

// One intake check of the vehicle, kept as the card's checklist text.
struct CheckItem {
    std::string name;
    std::string state;
};
TDM_DOCS(CheckItem, "", {"state", "ok | attention | na"})
TDM_RECORD(CheckItem, name, state)

// A planned part: quantity in milli-units, price per whole unit.
struct JobPart {
    std::int64_t variantId = 0;
    std::int64_t qtyMilli = 0;
    std::int64_t pricePaisa = 0;
    std::string notes;
};
TDM_RECORD(JobPart, variantId, qtyMilli, pricePaisa, notes)

// Planned work; hours are recorded only and price nothing.
struct JobLabour {
    std::string description;
    std::optional<std::int64_t> mechanicStaffId;
    std::int64_t hoursMilli = 0;
    std::int64_t amountPaisa = 0;
};
TDM_RECORD(JobLabour, description, mechanicStaffId, hoursMilli, amountPaisa)

struct JobPartView {
    std::int64_t variantId = 0;
    std::string name;
    std::string code;
    std::string rackLocation;
    std::int64_t qtyMilli = 0;
    std::int64_t pricePaisa = 0;
    std::int64_t totalPaisa = 0;
    std::int64_t stockMilli = 0;  // on hand now over every warehouse and batch; may be negative
    std::string notes;
};
TDM_RECORD(JobPartView, variantId, name, code, rackLocation, qtyMilli, pricePaisa, totalPaisa, stockMilli, notes)

struct JobLabourView {
    std::string description;
    std::optional<std::int64_t> mechanicStaffId;
    std::optional<std::string> mechanic;  // none when the staff row is gone
    std::int64_t hoursMilli = 0;
    std::int64_t amountPaisa = 0;
};
TDM_RECORD(JobLabourView, description, mechanicStaffId, mechanic, hoursMilli, amountPaisa)

// The one read model of a card. partsPaisa and labourPaisa are summed at each load;
// estimatePaisa is the stored figure.
struct JobCardView {
    std::int64_t id = 0;
    std::string jobNo;
    std::string status;
    std::string estimateStatus;
    std::string businessDate;
    std::int64_t customerId = 0;
    std::string customer;
    std::string phone;
    std::int64_t vehicleId = 0;
    std::string regNo;
    std::string vehicle;
    std::optional<std::int64_t> odometerKm;
    std::string fuelLevel;
    std::string complaints;
    std::vector<CheckItem> checklist;
    std::vector<JobPartView> parts;
    std::vector<JobLabourView> labour;
    std::int64_t partsPaisa = 0;
    std::int64_t labourPaisa = 0;
    std::int64_t estimatePaisa = 0;
    std::optional<std::int64_t> mechanicStaffId;
    std::optional<std::string> mechanic;
    std::optional<std::int64_t> bay;
    std::optional<std::string> promisedAt;
    std::optional<std::int64_t> invoiceId;
    std::optional<std::string> invoiceNo;
    std::string notes;
    std::string createdAt;
};
TDM_RECORD(JobCardView, id, jobNo, status, estimateStatus, businessDate, customerId, customer, phone, vehicleId, regNo,
           vehicle, odometerKm, fuelLevel, complaints, checklist, parts, labour, partsPaisa, labourPaisa, estimatePaisa,
           mechanicStaffId, mechanic, bay, promisedAt, invoiceId, invoiceNo, notes, createdAt)

// One card on the job board.
struct JobRow {
    std::int64_t id = 0;
    std::string jobNo;
    std::string status;
    std::string estimateStatus;
    std::string regNo;
    std::string vehicle;
    std::string customer;
    std::optional<std::string> mechanic;
    std::optional<std::int64_t> bay;
    std::optional<std::string> promisedAt;
    std::int64_t estimatePaisa = 0;
    std::string businessDate;
    std::optional<std::string> invoiceNo;
};
TDM_RECORD(JobRow, id, jobNo, status, estimateStatus, regNo, vehicle, customer, mechanic, bay, promisedAt,
           estimatePaisa, businessDate, invoiceNo)

// The columns of a card that a save writes, already checked and trimmed.
struct JobCardHead {
    std::int64_t customerId = 0;
    std::int64_t vehicleId = 0;
    std::optional<std::int64_t> odometerKm;
    std::string fuelLevel;
    std::string complaints;
    std::string checklistJson;
    std::int64_t estimatePaisa = 0;
    std::optional<std::int64_t> mechanicStaffId;
    std::optional<std::int64_t> bay;
    std::optional<std::string> promisedAt;
    std::string notes;
};

// What only a new card gets, fixed for its life.
struct JobCardIdentity {
    std::string uuid;
    std::string jobNo;
    std::int64_t seq = 0;
    std::string businessDate;
};

// The head of the view with its checklist still as stored text; parts, labour and the two sums
// are left empty for the caller.
struct StoredJobCard {
    JobCardView view;
    std::string checklistJson;
};

// True when the vehicle is live and its owner is `customer_id` (a vehicle without owner is no one's).
Result<bool> vehicle_owned_by(db::Db& db, std::int64_t vehicle_id, std::int64_t customer_id);
Result<bool> staff_is_active(db::Db& db, std::int64_t staff_id);
// A variant of a live stocked product; active flags are not consulted.
Result<bool> is_stocked_variant(db::Db& db, std::int64_t variant_id);
// The status of a live card, or none.
Result<std::optional<std::string>> live_job_status(db::Db& db, std::int64_t id);

// Status 'open' and estimate 'none' come from the column defaults; answers the new id.
Result<std::int64_t> insert_job_card(db::Db& db, const JobCardIdentity& identity, const JobCardHead& head,
                                     const std::string& at, std::int64_t user_id);
// An approved estimate whose amount changes goes back to 'pending'.
Result<void> update_job_card(db::Db& db, std::int64_t id, const JobCardHead& head, const std::string& at,
                             std::int64_t user_id);
Result<void> delete_job_lines(db::Db& db, std::int64_t id);
Result<void> insert_job_part(db::Db& db, std::int64_t id, const JobPart& part);
Result<void> insert_job_labour(db::Db& db, std::int64_t id, const JobLabour& labour);

// Whatever the card's status.
Result<void> update_estimate_status(db::Db& db, std::int64_t id, const std::string& status, const std::string& at,
                                    std::int64_t user_id);
// What a status change reads of a card, deleted or not.
struct JobStatusState {
    std::string status;
    std::optional<std::int64_t> invoiceId;
    bool deleted = false;
};
Result<std::optional<JobStatusState>> job_status_state(db::Db& db, std::int64_t id);
// The cards, deleted or not, billed to the invoice.
Result<std::vector<std::int64_t>> job_cards_of_invoice(db::Db& db, std::int64_t invoice_id);

enum class InvoiceLink { keep, set, clear };
struct JobStatusWrite {
    std::string status;
    InvoiceLink link = InvoiceLink::keep;
    std::int64_t invoiceId = 0;            // with InvoiceLink::set
    std::optional<std::string> noteAdded;  // appended to the notes after one space
    std::string at;
    std::optional<std::int64_t> userId;  // none keeps updated_by
};
// Writes the card's status with what goes with it; any card row, whatever its status.
Result<void> write_job_status(db::Db& db, std::int64_t id, const JobStatusWrite& change);

// Statement order of a view: parts, labour, head.
Result<std::vector<JobPartView>> load_job_parts(db::Db& db, std::int64_t id);
Result<std::vector<JobLabourView>> load_job_labour(db::Db& db, std::int64_t id);
// None when the card is missing, deleted, or without its customer or vehicle row.
Result<std::optional<StoredJobCard>> load_job_head(db::Db& db, std::int64_t id);

// The cards still in the workshop plus those opened or changed on `today` or later, narrowed by
// `pattern` (a LIKE contains-pattern on job number or customer name; "%%" for none) or by the
// exact vehicle key; promised ones first, earliest first, then by id.
Result<std::vector<JobRow>> job_board_rows(db::Db& db, const std::string& today, const std::string& pattern,
                                           const std::string& vehicle_key);

}  // namespace tdm::repo
