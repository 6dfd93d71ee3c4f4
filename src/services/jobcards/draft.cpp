/*
 * Maps a job card's view onto an invoice draft without touching the database. Parts and labour
 * each have their own line builder, since a part is priced by the shop's price setting while
 * labour is priced by the card. The card's mechanic is used twice: as the fallback on labour lines
 * and as the last candidate for the service men.
 */
#include "services/jobcards/draft.h"

#include <algorithm>

#include "util/invariant_check.h"

namespace tdm::jobcards {

namespace {

constexpr std::size_t kMostServiceMen = 2;
// Quantities count thousandths, so labour is billed as one unit and quantity times price is the
// labour amount itself, whatever the hours.
constexpr std::int64_t kOneUnitMilli = 1000;

invoice::DraftLine part_line(const repo::JobPartView& part, bool editable_prices) {
    invoice::DraftLine line;
    line.kind = invoice::LineKind::product;
    line.variantId = part.variantId;
    line.qtyMilli = part.qtyMilli;
    line.unitPricePaisa = editable_prices ? part.pricePaisa : 0;
    return line;
}

invoice::DraftLine labour_line(const repo::JobLabourView& labour, const repo::JobCardView& card) {
    invoice::DraftLine line;
    line.kind = invoice::LineKind::service;
    line.description = labour.description;
    line.qtyMilli = kOneUnitMilli;
    line.unitPricePaisa = labour.amountPaisa;
    // The card's mechanic earns the labour commission of a line that names nobody.
    line.staffId = labour.mechanicStaffId ? labour.mechanicStaffId : card.mechanicStaffId;
    return line;
}

}  // namespace

// Labour mechanics 7, 4, 7 with card mechanic 9 give 7, 4: the list is full before 9 is reached.
// Labour mechanics 7, 7 with the same card mechanic give 7, 9.
std::vector<std::int64_t> service_men(const repo::JobCardView& card) {
    std::vector<std::int64_t> met;
    for (const auto& labour : card.labour) {
        if (labour.mechanicStaffId) met.push_back(*labour.mechanicStaffId);
    }
    if (card.mechanicStaffId) met.push_back(*card.mechanicStaffId);
    std::vector<std::int64_t> taken;
    for (std::int64_t id : met) {
        if (taken.size() == kMostServiceMen) break;
        if (std::find(taken.begin(), taken.end(), id) == taken.end()) taken.push_back(id);
    }
    return taken;
}

invoice::InvoiceDraft draft_from_job_card(const repo::JobCardView& card, const repo::InvoiceSettings& settings) {
    TDM_ASSERT(card.status != "delivered" && card.status != "cancelled", "a bill drafted from a closed job card");
    const bool editable_prices = settings.priceEditMode == "editable";
    invoice::InvoiceDraft draft;
    draft.layout = PosLayout::service;
    draft.customerId = card.customerId;
    draft.vehicleId = card.vehicleId;
    draft.odometerKm = card.odometerKm;
    for (const auto& part : card.parts) draft.lines.push_back(part_line(part, editable_prices));
    for (const auto& labour : card.labour) draft.lines.push_back(labour_line(labour, card));
    draft.invoiceDiscountKind = invoice::DiscountKind::none;
    draft.payInFull = true;
    draft.serviceMen = service_men(card);
    // A card may name a bay the shop has no station for. With 4 dock stations, bay 4 carries over
    // and bay 5 leaves the draft's station unset.
    if (card.bay && *card.bay <= settings.dockStations) draft.dockStation = card.bay;
    // The counter shows the card number in its heading; the card's own notes stay on the card.
    draft.notes = card.jobNo;
    draft.jobCardId = card.id;
    return draft;
}

}  // namespace tdm::jobcards
