// Units of measure: the code and name rules, uniqueness ignoring ASCII case, the guards on
// switching a unit off and making it whole, and the two lists.
#include <gtest/gtest.h>

#include "lookups/catalog_shop.h"

namespace tdm::testing {
namespace {

// Checks units of measure through save_unit and the two lists: what codes and names may be, which
// changes are refused and what is audited. The helpers nest a unit under input beside its id, then
// expect either success or a message key. The guard tests first add products, pack rows or stock
// that use a unit, then try to switch it off or make it whole. Units such as kg, box and pcs are
// there from the start.
class Units : public CatalogShop {
protected:
    // The defaults make a valid, active, whole unit, so a test spells out only what it is about.
    static Json input(const std::string& code, const std::string& name = "Some unit", bool fractional = false,
                      bool active = true) {
        return Json{{"code", code}, {"name", name}, {"isFractional", fractional}, {"isActive", active}};
    }
    static Json args(std::optional<std::int64_t> id, const Json& in) {
        return Json{{"id", id ? Json(*id) : Json(nullptr)}, {"input", in}};
    }
    Json create(const Json& in) { return ok("save_unit", args(std::nullopt, in)); }
    std::string create_error(const Json& in) { return error_key("save_unit", args(std::nullopt, in)); }
    std::string update_error(std::int64_t id, const Json& in) { return error_key("save_unit", args(id, in)); }
    std::string stored_code(std::int64_t id) {
        auto conn = state->lock_db();
        // Unwrapped without a check, so the id must exist.
        return **conn->query_text("SELECT code FROM units WHERE id = ?1", id);
    }
};

TEST_F(Units, code_rule) {
    // Twelve letters take 24 bytes. The code is accepted, and with one letter more refused, so the
    // limit of 12 counts characters and not bytes.
    const std::string twelve_lam = [] {
        std::string s;
        for (int i = 0; i < 12; ++i) s += "\xD9\x84";  // Arabic letter lam: two bytes, one character
        return s;
    }();
    // Legend: code as typed, expected error key ("" = accepted).
    struct Case {
        // The table allows letters and numbers of any script shown, the dot and the underscore.
        // Accepted codes are stored in the same shop, so they have to differ from each other and
        // from the units already there.
        std::string code;
        std::string error;
    } cases[] = {
        {"abcdefghijkl", ""},
        {"abcdefghijklm", "errors.unitCode"},
        {twelve_lam, ""},
        {twelve_lam + "\xD9\x84", "errors.unitCode"},
        {"m\xC2\xB2", ""},  // m², superscript two is a number (No)
        {"2.5L", ""},
        {"pk_10", ""},
        {"a b", "errors.unitCode"},
        {"a/b", "errors.unitCode"},
        {"a-b", "errors.unitCode"},
        {"50%", "errors.unitCode"},
        {"", "errors.unitCode"},
        {"   ", "errors.unitCode"},
    };
    for (const auto& c : cases) {
        auto reply = run("save_unit", args(std::nullopt, input(c.code)));
        if (c.error.empty()) {
            EXPECT_EQ(reply.outcome, commands::Outcome::ok) << c.code << ": " << reply.body.dump();
        } else {
            EXPECT_EQ(reply.body.value("messageKey", ""), c.error) << c.code;
        }
    }
}

TEST_F(Units, codes_are_trimmed_keep_their_case_and_are_unique_ignoring_ascii_case) {
    create(input("  pcs2 "));
    // COLLATE BINARY makes the match exact: a code stored with its spaces or as PCS2 would not be
    // counted.
    EXPECT_EQ(count("SELECT COUNT(*) FROM units WHERE code = 'pcs2' COLLATE BINARY"), 1);
    EXPECT_EQ(create_error(input("KG")), "errors.unitTaken");
    EXPECT_EQ(create_error(input("Kg")), "errors.unitTaken");

    std::int64_t kg = unit("kg");
    // The same letters were refused for a new unit just above. Here the only match is the row
    // being saved, which does not clash with itself.
    ok("save_unit", args(kg, input("KG", "Kilogram", true)));
    EXPECT_EQ(stored_code(kg), "KG");

    // NOCASE folds ASCII letters only: these two are different codes.
    create(input("\xC3\x84x"));  // Äx
    create(input("\xC3\xA4x"));  // äx
}

TEST_F(Units, name_rule) {
    EXPECT_EQ(create_error(input("u1", "")), "errors.nameRequired");
    EXPECT_EQ(create_error(input("u1", std::string(41, 'n'))), "errors.nameRequired");
    // 44 characters are sent and 40 remain after trimming, so the limit applies to the trimmed
    // name.
    create(input("u1", "  " + std::string(40, 'n') + "  "));
    EXPECT_EQ(count("SELECT length(name) FROM units WHERE code = 'u1'"), 40);
}

TEST_F(Units, refusals_come_in_order) {
    std::int64_t kg = unit("kg");
    sign_in_manager(false);
    // The code and the name are both invalid, yet permission answers first.
    EXPECT_EQ(error_code("save_unit", args(std::nullopt, input("a b", ""))), "forbidden");
    sign_in_manager(true);
    create(input("mgr"));  // the flag is enough

    // Again both are invalid: the code is checked before the name.
    EXPECT_EQ(create_error(input("a b", "")), "errors.unitCode");
    refuse_writes();
    EXPECT_EQ(create_error(input("ok", "")), "errors.nameRequired");
    // The code kg is taken, but the clock answers first. The code and name rules come before the
    // clock, the search for a clash after it.
    EXPECT_EQ(error_code("save_unit", args(std::nullopt, input("kg"))), "clock");
    EXPECT_EQ(error_code("save_unit", args(kg, input("kg", "Kilogram", true, false))), "clock");
}

TEST_F(Units, a_missing_id_is_not_found_unless_its_code_is_taken) {
    EXPECT_EQ(error_code("save_unit", args(9999, input("nothere"))), "not_found");
    EXPECT_EQ(update_error(9999, input("kg")), "errors.unitTaken");
    // An update with an unknown id must not fall back to adding a row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM units WHERE code = 'nothere'"), 0);
}

TEST_F(Units, switching_off_is_refused_while_live_products_use_the_unit) {
    std::int64_t box = unit("box"), carton = unit("carton"), drum = unit("drum"), dozen = unit("dozen");
    std::int64_t tin = unit("tin"), can = unit("can"), pcs = unit("pcs");
    // The base unit pcs is also in use here, which the check after the table relies on.
    add_product({.unit = pcs, .saleUnit = box});
    add_product({.unit = pcs, .purchaseUnit = carton});
    add_product({.unit = drum, .deleted = true});
    // A pack row counts through its product: this one is live and blocks can, while the deleted
    // one below does not block tin.
    auto packed = add_product({.unit = pcs});
    add_pack(packed, can, pcs, 6000);
    auto gone = add_product({.unit = pcs, .deleted = true});
    add_pack(gone, tin, pcs, 4000);

    // Legend: unit, whether switching it off is refused.
    struct Case {
        std::int64_t unit;
        const char* code;
        bool refused;
    } cases[] = {
        {box, "box", true},         // a live product's sale unit
        {can, "can", true},         // a live product's own pack row
        {carton, "carton", false},  // only a purchase unit
        {dozen, "dozen", false},    // only in shop-wide conversions
        {drum, "drum", false},      // only a deleted product's base unit
        {tin, "tin", false},        // only a deleted product's pack row
    };
    for (const auto& c : cases) {
        // Each case sends the unit as inactive and whole, under a new name. No stock is put in, so
        // the guard on part units cannot be what refuses.
        auto reply = run("save_unit", args(c.unit, input(c.code, "Renamed", false, false)));
        if (c.refused) {
            EXPECT_EQ(reply.body.value("messageKey", ""), "errors.unitInUse") << c.code;
        } else {
            EXPECT_EQ(reply.outcome, commands::Outcome::ok) << c.code << ": " << reply.body.dump();
        }
    }
    // The base unit of three live products, the plainest case of a unit in use.
    EXPECT_EQ(update_error(pcs, input("pcs", "Piece", false, false)), "errors.unitInUse");
}

TEST_F(Units, making_a_unit_whole_is_refused_while_part_units_are_in_stock) {
    std::int64_t kg = unit("kg");
    auto oil = add_product({.unit = kg});
    auto variant = add_variant(oil, 100);
    // 2500 thousandths are 2.5 kg, so kg cannot become whole.
    put_stock(variant, 2500);
    EXPECT_EQ(update_error(kg, input("kg", "Kilogram", false)), "errors.unitFractionalInUse");
    // Both guards would refuse: the in-use guard answers first.
    EXPECT_EQ(update_error(kg, input("kg", "Kilogram", false, false)), "errors.unitInUse");

    // Deleting the product lifts the in-use guard only; its stock still counts for the guard on
    // part units.
    exec("UPDATE products SET deleted_at = '2026-10-09T08:00:00.000Z'");
    EXPECT_EQ(update_error(kg, input("kg", "Kilogram", false)), "errors.unitFractionalInUse");
    // Stock below zero is judged the same way: -1.5 kg is not a whole number either.
    exec("UPDATE stock_levels SET qty_milli = -1500");
    EXPECT_EQ(update_error(kg, input("kg", "Kilogram", false)), "errors.unitFractionalInUse");
    // The quantity is now a whole 3 kg. The damaged 0.5 kg does not stop the save, so that column
    // is not part of the check.
    exec("UPDATE stock_levels SET qty_milli = 3000, damaged_milli = 500");
    ok("save_unit", args(kg, input("kg", "Kilogram", false)));
    EXPECT_EQ(count("SELECT is_fractional FROM units WHERE code = 'kg'"), 0);
}

TEST_F(Units, a_unit_created_switched_off_stays_off) {
    auto rows = create(input("crate", "Crate", false, false));
    // Switched-off units are listed after the active ones, so the new unit is the last row.
    EXPECT_FALSE(rows.back()["isActive"].get<bool>());
    EXPECT_EQ(rows.back()["code"], "crate");
}

TEST_F(Units, lists_and_audit) {
    std::int64_t box = unit("box"), pcs = unit("pcs");
    add_product({.unit = pcs});
    add_product({.unit = pcs, .active = false});
    add_product({.unit = pcs, .deleted = true});
    // A sale unit is not counted: this product adds 1 to box, its base unit, and pcs stays at 2.
    add_product({.unit = box, .saleUnit = pcs});

    ok("save_unit", args(box, input("box", "Box", false, true)));
    auto before = last_audit();
    // Has to be an ASSERT, because the entry is dereferenced below.
    ASSERT_TRUE(before);
    EXPECT_EQ(before->action, "update");
    EXPECT_EQ(before->entity, "unit");
    EXPECT_EQ(before->entityId, std::to_string(box));
    // The before part carries the product count as the list does; the after part has only the four
    // fields that were sent.
    EXPECT_EQ((*before->before)["products"], 1);
    EXPECT_EQ(*before->after, Json::parse(R"({"code":"box","isActive":true,"isFractional":false,"name":"Box"})"));

    exec("UPDATE units SET is_active = 0 WHERE code IN ('pair', 'hr')");
    auto all = ok("list_all_units");
    auto ids = column<std::int64_t>(all, "id");
    ASSERT_EQ(all.size(), 38u);
    EXPECT_EQ(all[36]["code"], "pair");
    EXPECT_EQ(all[37]["code"], "hr");
    // The two switched-off units at the end are left out, because id order holds within the active
    // ones.
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end() - 2));
    EXPECT_EQ(all[0]["code"], "pcs");
    EXPECT_EQ(all[0]["products"], 2);  // switched-off products count, deleted ones do not

    auto active = ok("list_units");
    // 38 units less the two switched off.
    EXPECT_EQ(active.size(), 36u);
    auto active_ids = column<std::int64_t>(active, "id");
    EXPECT_TRUE(std::is_sorted(active_ids.begin(), active_ids.end()));
    // The whole object is compared, so this list must not carry isActive or the product count.
    EXPECT_EQ(active[0], Json::parse(R"({"id":1,"code":"pcs","name":"Piece","isFractional":false})"));
    EXPECT_EQ(active[1]["code"], "L");
}

TEST_F(Units, lists_need_a_session) {
    sign_out();
    EXPECT_EQ(error_code("list_units"), "not_authenticated");
    EXPECT_EQ(error_code("list_all_units"), "not_authenticated");
}

}  // namespace
}  // namespace tdm::testing
