/*
 * Turns the dialog's input into a head row with its lines, in two phases. The checks and the
 * estimate come first and write nothing; then the card is created or rewritten, its lines are
 * inserted, and the stored card is read back for the audit entry and the answer. Text lengths are
 * checked in the second phase, when a job number may be taken or rows written, so a failure there
 * depends on the caller rolling the transaction back.
 */
#include "services/jobcards/save.h"

#include <array>
#include <string_view>

#include "core/entry_bounds.h"
#include "core/text_checks.h"
#include "db/contracts.h"
#include "services/audit.h"
#include "services/business_day.h"
#include "services/jobcards/checklist.h"
#include "services/jobcards/estimate.h"
#include "services/jobcards/status.h"
#include "services/jobcards/view.h"
#include "services/numbering.h"
#include "util/text.h"
#include "util/ulid.h"

namespace tdm::jobcards {

namespace {

constexpr std::int64_t kMostOdometerKm = 5'000'000;
constexpr std::int64_t kFirstBay = 1;
constexpr std::int64_t kLastBay = 50;
constexpr std::array<std::string_view, 3> kCheckStates = {"ok", "attention", "na"};

AppError job_card_fault() { return AppError::validation("errors.jobCard"); }

// An absent value passes, since odometer and bay are optional. Both ends are included: bays 1 and
// 50 pass, 0 and 51 do not.
bool within(const std::optional<std::int64_t>& value, std::int64_t lowest, std::int64_t highest) {
    return !value || (*value >= lowest && *value <= highest);
}

// No staff id passes: neither a card nor a labour line has to name a mechanic.
Result<void> require_active_staff(db::Db& db, const std::optional<std::int64_t>& staff_id) {
    if (staff_id && !TRY(repo::staff_is_active(db, *staff_id))) return AppError::validation("errors.staffGone");
    return ok();
}

// A NUL would cut the promised time short wherever it is shown, so it is refused like a bad bay.
Result<void> check_head_numbers(const JobCardInput& input) {
    if (!within(input.odometerKm, 0, kMostOdometerKm) || !within(input.bay, kFirstBay, kLastBay) ||
        (input.promisedAt && contains_nul(*input.promisedAt))) {
        return job_card_fault();
    }
    return ok();
}

Result<void> check_parts(db::Db& db, const std::vector<repo::JobPart>& parts) {
    for (const auto& part : parts) {
        // A quantity has to be above zero, while a price of 0 is accepted.
        if (!TRY(repo::is_stocked_variant(db, part.variantId)) || part.qtyMilli <= 0 || part.pricePaisa < 0) {
            return job_card_fault();
        }
        TRY(money::require_entry_amount(part.pricePaisa));
        // The line's worth is bounded as well as its price, because a price within the limit can
        // pass it once multiplied. A quantity of 2500 at 399 paisa is 997.5, checked as 998.
        TRY(money::require_entry_amount(TRY(part_line_total(part.qtyMilli, part.pricePaisa))));
    }
    return ok();
}

// The description's limit counts the text as sent, before trimming; the trimmed text is stored.
Result<std::vector<repo::JobLabour>> checked_labour(db::Db& db, const std::vector<repo::JobLabour>& lines) {
    std::vector<repo::JobLabour> out;
    out.reserve(lines.size());
    for (const auto& line : lines) {
        TRY(require_active_staff(db, line.mechanicStaffId));
        repo::JobLabour clean = line;
        clean.description = text::trim(line.description);
        // Emptiness is judged on the trimmed text, so a description of spaces alone is refused.
        // Zero amounts and zero hours pass.
        if (clean.description.empty() || text::char_count(line.description) > text_limits::kJobLabourDescription ||
            contains_nul(line.description) || line.amountPaisa < 0 || line.hoursMilli < 0) {
            return AppError::validation("errors.labourLine");
        }
        TRY(money::require_entry_amount(line.amountPaisa));
        out.push_back(std::move(clean));
    }
    return out;
}

bool known_state(const std::string& state) {
    for (auto known : kCheckStates) {
        if (state == known) return true;
    }
    return false;
}

Result<void> check_checklist(const std::vector<repo::CheckItem>& items) {
    for (const auto& item : items) {
        if (!known_state(item.state) || contains_nul(item.name)) return job_card_fault();
    }
    return ok();
}

// Fills the texts of a head the caller has already begun. Both writers call it themselves, so that
// on an edit a missing or closed card is reported ahead of a text that is too long.
Result<void> take_texts(const JobCardInput& input, repo::JobCardHead& head) {
    head.fuelLevel = TRY(require_max_len(input.fuelLevel, text_limits::kJobFuelLevel));
    head.complaints = TRY(require_max_len(input.complaints, text_limits::kJobComplaints));
    head.notes = TRY(require_max_len(input.notes, text_limits::kJobNotes));
    return ok();
}

Result<std::int64_t> rewrite_card(db::Db& db, std::int64_t id, const JobCardInput& input, repo::JobCardHead& head,
                                  const SaveStamp& stamp) {
    const auto status = TRY(repo::live_job_status(db, id));
    if (!status) return AppError::not_found();
    if (is_closed(*status)) return AppError::validation("errors.jobCardClosed");
    TRY(take_texts(input, head));
    TRY(repo::update_job_card(db, id, head, stamp.at, stamp.userId));
    // The old lines go before write_lines inserts the full new set; without this, an edit would
    // leave the earlier parts and labour beside the new ones.
    TRY(repo::delete_job_lines(db, id));
    return id;
}

Result<std::int64_t> create_card(db::Db& db, const JobCardInput& input, repo::JobCardHead& head,
                                 const SaveStamp& stamp) {
    repo::JobCardIdentity identity;
    identity.businessDate = TRY(business_date(db, stamp.now));
    // The sequence is taken before the texts are checked, so a note that is too long fails with
    // the counter already moved on; rolling back returns the number.
    identity.seq = TRY(numbering::next_sequence(db, numbering::Document::job_card));
    identity.jobNo = numbering::format_document_number(numbering::numbering_of(numbering::Document::job_card).pattern,
                                                       "", identity.businessDate, identity.seq);
    identity.uuid = new_ulid(stamp.now);
    TRY(take_texts(input, head));
    return repo::insert_job_card(db, identity, head, stamp.at, stamp.userId);
}

// Each part's note is checked just before its row is inserted, so a long note on the third part is
// found with two parts already written. Labour arrives already trimmed and checked by
// checked_labour.
Result<void> write_lines(db::Db& db, std::int64_t card, const std::vector<repo::JobPart>& parts,
                         const std::vector<repo::JobLabour>& labour) {
    for (const auto& part : parts) {
        repo::JobPart clean = part;
        clean.notes = TRY(require_max_len(part.notes, text_limits::kJobPartNote));
        TRY(repo::insert_job_part(db, card, clean));
    }
    for (const auto& line : labour) TRY(repo::insert_job_labour(db, card, line));
    return ok();
}

}  // namespace

Result<repo::JobCardView> save_job_card(db::Db& db, std::optional<std::int64_t> id, const JobCardInput& input,
                                        const SaveStamp& stamp) {
    TDM_REQUIRES_WRITE_TX(db);
    if (!TRY(repo::vehicle_owned_by(db, input.vehicleId, input.customerId))) {
        return AppError::validation("errors.vehicleOwner");
    }
    TRY(require_active_staff(db, input.mechanicStaffId));
    TRY(check_head_numbers(input));
    TRY(check_parts(db, input.parts));
    // From here on the trimmed copies are used for both the estimate and the rows, not
    // input.labour.
    const auto labour = TRY(checked_labour(db, input.labour));
    TRY(check_checklist(input.checklist));

    repo::JobCardHead head;
    head.customerId = input.customerId;
    head.vehicleId = input.vehicleId;
    head.odometerKm = input.odometerKm;
    head.checklistJson = checklist_text(input.checklist);
    // Computed from the same parts and labour that write_lines stores. A part worth 998 paisa and
    // labour of 50000 give 50998.
    head.estimatePaisa = TRY(job_estimate(input.parts, labour));
    // Lines that each keep within the limit can still add up past it, so the sum is checked on its
    // own.
    TRY(money::require_entry_amount(head.estimatePaisa));
    head.mechanicStaffId = input.mechanicStaffId;
    head.bay = input.bay;
    head.promisedAt = input.promisedAt;

    std::int64_t card = 0;
    if (id) {
        card = TRY(rewrite_card(db, *id, input, head, stamp));
    } else {
        card = TRY(create_card(db, input, head, stamp));
    }
    TRY(write_lines(db, card, input.parts, labour));
    // Read only after the lines are in, so the answer and the audit entry hold what the
    // transaction now stores, including a new card's job number.
    auto view = TRY(load_job_card(db, card));
    TRY(audit::write_audit(db, stamp.at, stamp.userId,
                           {"save", "job_card", view.id, std::nullopt,
                            Json{{"estimatePaisa", view.estimatePaisa}, {"jobNo", view.jobNo}}, std::nullopt}));
    return view;
}

}  // namespace tdm::jobcards
