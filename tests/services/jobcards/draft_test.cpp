// A job card as a counter sale: which values the draft takes from the card, the price modes, the
// mechanics as service men and the bay as the dock station.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "services/jobcards/draft.h"

namespace tdm::jobcards {
namespace {

using Ids = std::vector<std::int64_t>;

// Builds job cards in memory and checks the counter-sale draft made from them, without a database.
// card_with makes a bare card whose labour lines differ only in their mechanic; full_card makes
// one with parts, labour, a vehicle and a bay. The tests pass a card to service_men, or to
// draft_from_job_card together with the shop's invoice settings, and compare the result with the
// card's values. The card supplies lines, people and the bay, while the settings decide whether
// its part prices and its bay are used.
repo::JobCardView card_with(const std::vector<std::optional<std::int64_t>>& labour_mechanics,
                            std::optional<std::int64_t> card_mechanic) {
    repo::JobCardView card;
    card.mechanicStaffId = card_mechanic;
    for (auto mechanic : labour_mechanics) card.labour.push_back({"Work", mechanic, std::nullopt, 0, 1000});
    return card;
}

// Labour lines are read in order, then the card's own mechanic; empty entries and repeats are
// skipped and the list stops at two. With labour 5, 3, 5 and card mechanic 9 the result is 5, 3:
// the second 5 is a repeat and 9 finds no room.
TEST(JobCardDraft, service_men_are_the_first_two_distinct_mechanics) {
    // Legend: labour line mechanics in order, the card's mechanic, expected service men.
    struct Case {
        std::vector<std::optional<std::int64_t>> labour;
        std::optional<std::int64_t> card;
        Ids expected;
    } cases[] = {
        {{3, 3, 5, 8}, 3, {3, 5}},
        {{}, 4, {4}},
        {{5}, 5, {5}},
        {{}, std::nullopt, {}},
        {{std::nullopt, 7, std::nullopt}, std::nullopt, {7}},
        {{5, 3, 5}, 9, {5, 3}},
        {{std::nullopt}, 2, {2}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(service_men(card_with(c.labour, c.card)), c.expected) << ::testing::PrintToString(c.expected);
    }
}

repo::JobCardView full_card() {
    repo::JobCardView card;
    card.id = 41;
    card.jobNo = "JC-2610-00007";
    card.status = "ready";
    card.customerId = 12;
    card.vehicleId = 34;
    card.odometerKm = 81'500;
    card.notes = "Customer waits in the lounge";
    card.complaints = "Noise at the front";
    card.mechanicStaffId = 7;
    card.bay = 4;
    card.parts = {{501, "Oil filter", "OF-1", "A1", 1500, 2500, 3750, 9000, "genuine"},
                  {502, "Oil 4L", "OIL4", "B2", 1000, 250'000, 250'000, 0, ""}};
    // Wash names no mechanic, which lets the test see the card's mechanic 7 filled in. The 1500 on
    // the first line is not its quantity: that line is drafted as 1000 at the last value, 150'000.
    card.labour = {{"Oil change", 5, std::nullopt, 1500, 150'000}, {"Wash", std::nullopt, std::nullopt, 0, 30'000}};
    return card;
}

TEST(JobCardDraft, parts_then_labour_on_a_paid_in_full_service_bill) {
    repo::InvoiceSettings settings;
    settings.dockStations = 6;
    const auto draft = draft_from_job_card(full_card(), settings);

    EXPECT_EQ(draft.layout, PosLayout::service);
    EXPECT_EQ(draft.customerId, 12);
    EXPECT_EQ(draft.vehicleId, 34);
    EXPECT_EQ(draft.odometerKm, 81'500);
    EXPECT_EQ(draft.intervalKm, std::nullopt);
    EXPECT_TRUE(draft.walkinName.empty() && draft.walkinPhone.empty() && draft.gstInvoiceNo.empty());
    EXPECT_FALSE(draft.gstInvoice);
    EXPECT_TRUE(draft.payInFull);
    EXPECT_TRUE(draft.payments.empty());
    EXPECT_EQ(draft.invoiceDiscountKind, invoice::DiscountKind::none);
    // 5 comes from the first labour line; the second names nobody, so 7 follows from the card.
    EXPECT_EQ(draft.serviceMen, (Ids{5, 7}));
    EXPECT_EQ(draft.dockStation, 4);
    // The bill's note is the job number; the card's own notes and complaints are not copied into
    // it.
    EXPECT_EQ(draft.notes, "JC-2610-00007");
    EXPECT_EQ(draft.jobCardId, 41);
    EXPECT_EQ(draft.salesPersonId, std::nullopt);
    EXPECT_TRUE(draft.couponCode.empty());

    ASSERT_EQ(draft.lines.size(), 4u);
    const auto& filter = draft.lines[0];
    EXPECT_EQ(filter.kind, invoice::LineKind::product);
    EXPECT_EQ(filter.variantId, 501);
    EXPECT_EQ(filter.qtyMilli, 1500);
    EXPECT_EQ(filter.unitPricePaisa, 0);  // catalogue mode: the catalogue price is charged
    EXPECT_EQ(filter.description, std::nullopt);
    EXPECT_EQ(filter.staffId, std::nullopt);
    EXPECT_EQ(draft.lines[1].variantId, 502);

    const auto& change = draft.lines[2];
    EXPECT_EQ(change.kind, invoice::LineKind::service);
    EXPECT_EQ(change.variantId, std::nullopt);
    EXPECT_EQ(change.description, "Oil change");
    EXPECT_EQ(change.qtyMilli, 1000);
    EXPECT_EQ(change.unitPricePaisa, 150'000);
    EXPECT_EQ(change.staffId, 5);
    // A line naming nobody carries the card's mechanic, who then earns its commission.
    EXPECT_EQ(draft.lines[3].staffId, 7);
    EXPECT_EQ(draft.lines[3].unitPricePaisa, 30'000);
}

TEST(JobCardDraft, price_mode_decides_only_the_part_prices) {
    // Legend: price edit mode, expected part price, expected labour price.
    struct Case {
        const char* mode;
        std::int64_t part;
        std::int64_t labour;
    } cases[] = {{"editable", 2500, 150'000}, {"catalog", 0, 150'000}, {"Editable", 0, 150'000}, {"", 0, 150'000}};
    // The mode must match editable exactly. Capitalised or empty text acts like catalogue mode,
    // where the part price is sent as 0 and the card's 2500 is dropped. Labour lines name no
    // product to take a price from, so they keep 150'000 in every mode.
    for (const auto& c : cases) {
        repo::InvoiceSettings settings;
        settings.priceEditMode = c.mode;
        const auto draft = draft_from_job_card(full_card(), settings);
        EXPECT_EQ(draft.lines[0].unitPricePaisa, c.part) << c.mode;
        EXPECT_EQ(draft.lines[2].unitPricePaisa, c.labour) << c.mode;
    }
}

TEST(JobCardDraft, bay_becomes_the_dock_station_only_when_the_shop_has_it) {
    // Legend: the card's bay, the shop's dock stations, expected dock station.
    struct Case {
        std::optional<std::int64_t> bay;
        std::int64_t docks;
        std::optional<std::int64_t> expected;
    } cases[] = {{4, 6, 4}, {6, 6, 6}, {7, 6, std::nullopt}, {3, 0, std::nullopt}, {std::nullopt, 6, std::nullopt}};
    // The dock count itself is still a valid bay: 6 of 6 is kept and 7 of 6 is left out. With 0
    // docks, bay 3 is left out too.
    for (const auto& c : cases) {
        auto card = full_card();
        card.bay = c.bay;
        repo::InvoiceSettings settings;
        settings.dockStations = c.docks;
        EXPECT_EQ(draft_from_job_card(card, settings).dockStation, c.expected)
            << c.bay.value_or(-1) << " of " << c.docks;
    }
}

TEST(JobCardDraft, an_empty_card_without_reading_gives_an_empty_bill) {
    repo::JobCardView card;
    card.id = 3;
    card.jobNo = "JC-2610-00003";
    const auto draft = draft_from_job_card(card, repo::InvoiceSettings{});
    EXPECT_TRUE(draft.lines.empty());
    EXPECT_TRUE(draft.serviceMen.empty());
    // A missing reading stays missing instead of turning into 0.
    EXPECT_EQ(draft.odometerKm, std::nullopt);
    EXPECT_EQ(draft.dockStation, std::nullopt);
    EXPECT_EQ(draft.notes, "JC-2610-00003");
}

}  // namespace
}  // namespace tdm::jobcards
