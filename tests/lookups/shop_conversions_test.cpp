// Shop-wide unit conversions: one row per pair of units in either direction, factors within
// range, products' own rows out of reach, and the list order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "lookups/catalog_shop.h"

namespace tdm::testing {
namespace {

// Exercises the shop-wide rows of unit_conversions, those without a product, through the save,
// delete and list commands. The helpers that read the table filter on a null product_id, so a
// product's own pack rows never enter their results. Tests compare the replies with the table and
// the audit entries, and rely on units and conversions that a new shop already holds. Factors are
// in thousandths: kg to g is 1000000, that is 1000 g to the kg.
class ShopConversions : public CatalogShop {
protected:
    // The pair and the factor go in a nested input object, while the id stays beside it; null asks
    // for a new row.
    static Json args(std::optional<std::int64_t> id, std::int64_t from, std::int64_t to, std::int64_t factor) {
        return Json{{"id", id ? Json(*id) : Json(nullptr)},
                    {"input", {{"fromUnitId", from}, {"toUnitId", to}, {"factorMilli", factor}}}};
    }
    std::int64_t row_id(const std::string& from, const std::string& to) {
        // Both unit ids are resolved before the connection is taken, which is then needed for one
        // query only.
        std::int64_t from_id = unit(from), to_id = unit(to);
        auto conn = state->lock_db();
        // The match is on one direction: a row stored as kg to g is not found when asked for as g
        // to kg.
        auto id = conn->query_int("SELECT id FROM unit_conversions WHERE product_id IS NULL AND from_unit_id = ?1 AND "
                                  "to_unit_id = ?2",
                                  from_id, to_id);
        // Two layers are unwrapped, the query's result and the value in it. If either is empty the
        // answer is -1, so a test can check that a pair is absent.
        return id && *id ? **id : -1;
    }
    std::int64_t shop_rows() { return count("SELECT COUNT(*) FROM unit_conversions WHERE product_id IS NULL"); }
};

TEST_F(ShopConversions, a_pair_is_stored_once_in_either_direction) {
    std::int64_t kg = unit("kg"), g = unit("g");
    // The shop already holds kg to g, so the reversed pair is refused, as is the same pair with
    // its own factor on the next line.
    EXPECT_EQ(error_key("save_unit_conversion", args(std::nullopt, g, kg, 1)), "errors.conversionTaken");
    EXPECT_EQ(error_key("save_unit_conversion", args(std::nullopt, kg, g, 1000000)), "errors.conversionTaken");

    // The stored row may be turned round: it does not clash with itself.
    std::int64_t id = row_id("kg", "g");
    // One g is 0.001 kg, hence factor 1. The checks below find the same id under the new direction
    // and nothing under the old one, so the row was changed and no second one added.
    ok("save_unit_conversion", args(id, g, kg, 1));
    EXPECT_EQ(row_id("g", "kg"), id);
    EXPECT_EQ(row_id("kg", "g"), -1);

    // A pair held only by a product's own row is free.
    auto bolts = add_product({.unit = unit("pcs")});
    // This product has 50 pieces to the box, while the shop-wide row saved below says 10. The two
    // can stand side by side.
    add_pack(bolts, unit("box"), unit("pcs"), 50000);
    auto before = shop_rows();
    ok("save_unit_conversion", args(std::nullopt, unit("box"), unit("pcs"), 10000));
    EXPECT_EQ(shop_rows(), before + 1);
}

TEST_F(ShopConversions, factors_and_units_that_are_refused) {
    std::int64_t box = unit("box"), carton = unit("carton"), bag = unit("bag");
    // Written straight to the table, so the rules for saving a unit play no part here.
    exec("UPDATE units SET is_active = 0 WHERE code = 'bag'");
    // Legend: from, to, factor, expected error key ("" = saved).
    struct Case {
        // Factors from 1 to 1'000'000'000'000 are accepted, both ends included; 0 and one above
        // the top are refused.
        std::int64_t from, to, factor;
        std::string error;
    } cases[] = {
        {box, carton, 0, "errors.conversion"},
        {box, carton, -5, "errors.conversion"},
        {box, carton, 1'000'000'000'001, "errors.conversion"},
        {box, box, 2000, "errors.conversion"},
        {box, 9999, 2000, "errors.conversion"},
        {9999, box, 2000, "errors.conversion"},
        {box, carton, 1'000'000'000'000, ""},
        {bag, box, 1, ""},  // a switched-off unit may take part
    };
    // The cases share one shop. A refused try must store nothing, or the later save of box to
    // carton would be a taken pair.
    for (const auto& c : cases) {
        auto reply = run("save_unit_conversion", args(std::nullopt, c.from, c.to, c.factor));
        if (c.error.empty()) {
            EXPECT_EQ(reply.outcome, commands::Outcome::ok) << c.factor << ": " << reply.body.dump();
        } else {
            EXPECT_EQ(reply.body.value("messageKey", ""), c.error) << c.from << " " << c.to << " " << c.factor;
        }
    }
}

TEST_F(ShopConversions, refusals_come_in_order) {
    std::int64_t box = unit("box"), carton = unit("carton"), kg = unit("kg"), g = unit("g");
    sign_in_manager(false);
    // The pair and the factor are invalid too, so this shows that permission is checked before the
    // input.
    EXPECT_EQ(error_code("save_unit_conversion", args(std::nullopt, box, box, 0)), "forbidden");
    EXPECT_EQ(error_code("delete_unit_conversion", {{"id", 1}, {"reason", "x"}}), "forbidden");
    sign_in_manager(true);

    refuse_writes();
    // A unit paired with itself is refused from the input alone, before the clock. The unknown
    // unit 9999 on the next line gets the clock error first, so units are looked up later.
    EXPECT_EQ(error_key("save_unit_conversion", args(std::nullopt, box, box, 2000)), "errors.conversion");
    EXPECT_EQ(error_code("save_unit_conversion", args(std::nullopt, box, 9999, 2000)), "clock");
    // Trimmed, the reason has two characters and is too short. With a long enough reason the clock
    // answers next, before the missing id is noticed.
    EXPECT_EQ(error_key("delete_unit_conversion", {{"id", 1}, {"reason", " ab "}}), "errors.reasonRequired");
    EXPECT_EQ(error_code("delete_unit_conversion", {{"id", 9999}, {"reason", "wrong"}}), "clock");

    // Ends the state set by refuse_writes, so the saves below get as far as their own checks.
    set_clock("2026-10-09T12:00:00.000Z");
    sign_in(Role::admin);
    // An update of a missing id whose pair is stored: the pair is checked first.
    EXPECT_EQ(error_key("save_unit_conversion", args(9999, g, kg, 1)), "errors.conversionTaken");
    EXPECT_EQ(error_code("save_unit_conversion", args(9999, box, carton, 2000)), "not_found");
}

TEST_F(ShopConversions, a_products_own_row_cannot_be_saved_or_deleted_here) {
    auto bolts = add_product({.unit = unit("pcs")});
    auto own = add_pack(bolts, unit("box"), unit("pcs"), 50000);
    auto audits = audit_count();
    // The pair is free among the shop-wide rows, so no clash hides the answer: the id exists but
    // belongs to a product, and counts as missing.
    EXPECT_EQ(error_code("save_unit_conversion", args(own, unit("box"), unit("pcs"), 1000)), "not_found");
    EXPECT_EQ(error_code("delete_unit_conversion", {{"id", own}, {"reason", "not mine"}}), "not_found");
    // The factor is still 50000, which shows that the save did not change the row and the delete
    // did not remove it.
    EXPECT_EQ(count("SELECT factor_milli FROM unit_conversions WHERE id = " + std::to_string(own)), 50000);
    EXPECT_EQ(audit_count(), audits);
}

TEST_F(ShopConversions, saving_and_deleting_are_audited_and_answer_the_list) {
    std::int64_t box = unit("box"), carton = unit("carton");
    auto rows = ok("save_unit_conversion", args(std::nullopt, carton, box, 12000));
    // The reply is the whole list in code order, so the new row is looked up by its code and not
    // taken from the end.
    auto created = std::find_if(rows.begin(), rows.end(), [](const Json& r) { return r["fromCode"] == "carton"; });
    // Has to be an ASSERT, because the iterator is dereferenced next.
    ASSERT_NE(created, rows.end());
    std::int64_t id = (*created)["id"];
    EXPECT_EQ(*created, Json({{"id", id},
                              {"fromUnitId", carton},
                              {"fromCode", "carton"},
                              {"toUnitId", box},
                              {"toCode", "box"},
                              {"factorMilli", 12000}}));
    auto entry = *last_audit();
    EXPECT_EQ(entry.action, "create");
    EXPECT_EQ(entry.entity, "unit_conversion");
    EXPECT_EQ(entry.before, std::nullopt);
    // The literal ids 9 and 8 are those of carton and box in a new shop.
    EXPECT_EQ(*entry.after, Json::parse(R"({"factorMilli":12000,"fromUnitId":9,"toUnitId":8})"));

    ok("save_unit_conversion", args(id, carton, box, 24000));
    entry = *last_audit();
    EXPECT_EQ(entry.action, "update");
    // The before part holds the old row with its unit codes, as the list shows it, and the old
    // factor 12000.
    EXPECT_EQ((*entry.before)["factorMilli"], 12000);
    EXPECT_EQ((*entry.before)["fromCode"], "carton");

    auto after = ok("delete_unit_conversion", {{"id", id}, {"reason", "  wrong size  "}});
    // The update in between added no row, so the list from the create is still the right size to
    // compare with.
    EXPECT_EQ(after.size(), rows.size() - 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM unit_conversions WHERE id = " + std::to_string(id)), 0);
    entry = *last_audit();
    EXPECT_EQ(entry.action, "delete");
    // The reason is stored trimmed.
    EXPECT_EQ(entry.reason, "wrong size");
    EXPECT_EQ((*entry.before)["factorMilli"], 24000);
    EXPECT_EQ(entry.after, std::nullopt);
    EXPECT_EQ(error_code("delete_unit_conversion", {{"id", id}, {"reason", "again"}}), "not_found");
}

TEST_F(ShopConversions, listed_by_from_code_then_to_code_ignoring_case) {
    ok("save_unit_conversion", args(std::nullopt, unit("box"), unit("pcs"), 10000));
    ok("save_unit_conversion", args(std::nullopt, unit("bag"), unit("kg"), 50000));
    auto rows = ok("list_unit_conversions");
    // The shop starts with 24 rows and the two saves above make 26.
    ASSERT_EQ(rows.size(), 26u);
    auto lower = [](std::string s) {
        // The cast matters: std::tolower is undefined for negative values, which a plain char may
        // hold.
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    for (std::size_t i = 1; i < rows.size(); ++i) {
        auto key = [&](const Json& r) {
            // Comparing raw bytes would put a capital such as L before bag; lowering both codes
            // gives the order the list is meant to have.
            return std::make_pair(lower(r["fromCode"].get<std::string>()), lower(r["toCode"].get<std::string>()));
        };
        auto prev = key(rows[i - 1]);
        auto cur = key(rows[i]);
        // Strictly less, so this also fails if the same pair of codes is listed twice.
        EXPECT_LT(prev, cur) << i;
    }
    EXPECT_EQ(rows[0]["fromCode"], "bag");
    EXPECT_EQ(rows[1]["fromCode"], "box");
    EXPECT_EQ(rows[2]["fromCode"], "cm");
    sign_out();
    EXPECT_EQ(error_code("list_unit_conversions"), "not_authenticated");
}

}  // namespace
}  // namespace tdm::testing
