// Saving a job card: the checks in their fixed order, the job number of a new card, the head row
// and the latest set of part and labour lines. Saving is record keeping only: no stock, invoice,
// vehicle or customer balance is touched, and the status and invoice link are never changed.
//
// Check order (the first fault is the one reported): vehicle and owner ("errors.vehicleOwner"),
// the card's mechanic ("errors.staffGone"), odometer and bay ("errors.jobCard"), each part
// ("errors.jobCard", then "errors.amountTooLarge" for a price or quantity x price past
// money::kLargestEntryPaisa), each labour line (its mechanic "errors.staffGone", then
// "errors.labourLine", then "errors.amountTooLarge"), checklist states ("errors.jobCard"), the
// estimate ("errors.amountTooLarge", also past money::kLargestEntryPaisa), then for an edit the card itself (NotFound,
// "errors.jobCardClosed"), then text lengths ("errors.tooLong": fuel level, complaints, notes, each part note).
// REQUIRES: connection locked, inside the caller's write transaction, which the caller abandons on any failure
// (the job number taken for a new card then goes back too).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/instant.h"
#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/repo/jobcards/jobcards.h"

namespace tdm::jobcards {

// What the job card dialog sends; the estimate is never typed, it is computed.
struct JobCardInput {
    std::int64_t customerId = 0;
    std::int64_t vehicleId = 0;
    std::optional<std::int64_t> odometerKm;
    std::string fuelLevel;
    std::string complaints;
    std::vector<repo::CheckItem> checklist;
    std::vector<repo::JobPart> parts;
    std::vector<repo::JobLabour> labour;
    std::optional<std::int64_t> mechanicStaffId;
    std::optional<std::int64_t> bay;
    std::optional<std::string> promisedAt;  // kept exactly as sent
    std::string notes;
};
TDM_RECORD(JobCardInput, customerId, vehicleId, odometerKm, fuelLevel, complaints, checklist, parts, labour,
           mechanicStaffId, bay, promisedAt, notes)

// Who saves and when: the instant, its text and the signed-in user.
struct SaveStamp {
    Instant now = 0;
    std::string at;
    std::int64_t userId = 0;
};

// Creates a card (`id` none: status 'open', estimate 'none', number "JC-{YY}{MM}-{SEQ:5}" from
// the shop-wide counter) or rewrites an open, in-progress or ready one, with one "save" audit
// entry; answers its view.
Result<repo::JobCardView> save_job_card(db::Db& db, std::optional<std::int64_t> id, const JobCardInput& input,
                                        const SaveStamp& stamp);

}  // namespace tdm::jobcards
