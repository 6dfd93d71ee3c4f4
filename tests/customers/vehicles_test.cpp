// Vehicle commands: the order of the checks, the registration key unique across customers,
// moving a vehicle, deleting it and finding it by a typed registration.
#include <gtest/gtest.h>

#include "customers/customer_shop.h"

namespace tdm::testing {
namespace {

// Runs the vehicle commands against a shop with the vehicles module on and one stored customer,
// whose id every test starts from. The tests send JSON and judge the answer or the error it
// brings, then often query vehicles and audit_log directly to see what was really stored. A
// successful save or delete answers with a customer and that customer's vehicle list, so many
// checks read the list straight from the command's own answer. Order matters within a test: row
// counts and list positions depend on the saves made before them.
class Vehicles : public CustomerShop {
protected:
    void SetUp() override {
        CustomerShop::SetUp();
        set_module("vehicles", true);
        owner = add_customer("Ali Raza");
    }
    // The changes are laid over an otherwise valid vehicle, so only they can cause the refusal.
    // The default null id asks for a new vehicle rather than an edit.
    std::string refusal(const Json& changes, Json id = nullptr) {
        return error_key("save_vehicle", {{"id", id}, {"input", vehicle(owner, "LEA-1234", changes)}});
    }
    std::int64_t owner = 0;
};

// Most rows break one rule just past its limit, such as 5'000'001 where 5'000'000 is accepted by
// the next test. The two "beats" rows break two rules at once and so fix the order: odometer -1
// with year 1900 must report the mileage.
TEST_F(Vehicles, input_checks_come_in_their_fixed_order) {
    // Legend: case | changes to a valid vehicle | expected key
    const std::tuple<const char*, Json, const char*> cases[] = {
        {"blank registration", {{"regNo", "  "}}, "errors.regRequired"},
        {"registration of 21", {{"regNo", std::string(21, 'A')}}, "errors.regRequired"},
        {"one-character key", {{"regNo", "A"}}, "errors.regRequired"},
        {"separators only", {{"regNo", "--"}}, "errors.regRequired"},
        {"negative odometer", {{"lastOdometerKm", -1}}, "errors.mileage"},
        {"odometer too high", {{"lastOdometerKm", 5'000'001}}, "errors.mileage"},
        {"zero interval", {{"intervalKm", 0}}, "errors.mileage"},
        {"interval too long", {{"intervalKm", 100'001}}, "errors.mileage"},
        {"model year 1949", {{"modelYear", 1949}}, "errors.modelYear"},
        {"model year 2101", {{"modelYear", 2101}}, "errors.modelYear"},
        {"mileage beats model year", {{"lastOdometerKm", -1}, {"modelYear", 1900}}, "errors.mileage"},
        {"model year beats make", {{"modelYear", 1900}, {"make", std::string(41, 'm')}}, "errors.modelYear"},
        {"make of 41", {{"make", std::string(41, 'm')}}, "errors.tooLong"},
        {"model of 41", {{"model", std::string(41, 'm')}}, "errors.tooLong"},
        {"color of 31", {{"color", std::string(31, 'c')}}, "errors.tooLong"},
        {"notes of 501", {{"notes", std::string(501, 'n')}}, "errors.tooLong"},
    };
    for (const auto& [name, changes, key] : cases) EXPECT_EQ(refusal(changes), key) << name;
    // With the module off, a blank registration still gets its own error while a valid vehicle
    // gets module_off, so the input checks come before the module check.
    set_module("vehicles", false);
    EXPECT_EQ(refusal({{"regNo", ""}}), "errors.regRequired");
    EXPECT_EQ(error_code("save_vehicle", {{"id", nullptr}, {"input", vehicle(owner, "LEA-1234")}}), "module_off");
    EXPECT_EQ(count("SELECT COUNT(*) FROM vehicles"), 0);
}

TEST_F(Vehicles, bounds_that_pass_and_the_stored_forms) {
    auto saved =
        ok("save_vehicle",
           {{"id", nullptr},
            {"input",
             vehicle(owner, " lea-1234 ",
                     {{"make", "  Honda "}, {"lastOdometerKm", 5'000'000}, {"intervalKm", 1}, {"modelYear", 1950}})}});
    ASSERT_EQ(saved["vehicles"].size(), 1u);
    const auto& v = saved["vehicles"][0];
    // The typed " lea-1234 " is trimmed and upper-cased for display; the separate key also drops
    // the hyphen, giving LEA1234.
    EXPECT_EQ(v["data"]["regNo"], "LEA-1234");
    EXPECT_EQ(v["data"]["make"], "Honda");
    // 5'000'000 + 1: the next reading may pass the highest odometer value that input accepts.
    EXPECT_EQ(v["nextDueKm"], 5'000'001);
    EXPECT_EQ(text("SELECT vehicle_key FROM vehicles"), "LEA1234");
    // Only one vehicle has been saved so far, so the query can match only its audit row. The row
    // must hold the cleaned values, not the typed ones.
    auto after = parse_json_strict(*text("SELECT after_json FROM audit_log WHERE entity = 'vehicle'")).value;
    EXPECT_EQ((*after)["regNo"], "LEA-1234");
    EXPECT_EQ((*after)["make"], "Honda");
    EXPECT_TRUE((*after)["color"] == "");

    auto bare = add_vehicle(owner, "A1");
    auto listed = ok("get_customer", {{"id", owner}})["vehicles"];
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[1]["id"], bare);
    for (const char* key : {"dailyKm", "nextDueKm", "expectedVisitDate", "lastVisitDate"}) {
        // contains is asked first because indexing a non-const Json object by a missing key
        // inserts a null, which would let an omitted field pass.
        EXPECT_TRUE(listed[1].contains(key) && listed[1][key].is_null()) << key;
    }
    for (const char* key : {"modelYear", "lastOdometerKm", "intervalKm"}) {
        EXPECT_TRUE(listed[1]["data"].contains(key) && listed[1]["data"][key].is_null()) << key;
    }
    EXPECT_EQ(ok("save_vehicle",
                 {{"id", nullptr},
                  {"input",
                   vehicle(owner, "ZZ-1",
                           {{"intervalKm", 100'000}, {"modelYear", 2100}, {"lastOdometerKm", 0}})}})["vehicles"]
                  .size(),
              3u);
}

TEST_F(Vehicles, a_registration_key_belongs_to_one_live_vehicle_across_customers) {
    auto other = add_customer("Bilal");
    auto first = add_vehicle(owner, "LEA-1234");
    EXPECT_EQ(error_key("save_vehicle", {{"id", nullptr}, {"input", vehicle(other, "lea 1234")}}),
              "errors.vehicleTaken");
    auto second = add_vehicle(other, "LEB-1");
    // Editing meets the same rule as creating: LEB-1 cannot take a key that another vehicle holds.
    EXPECT_EQ(error_key("save_vehicle", {{"id", second}, {"input", vehicle(other, "LEA1234")}}), "errors.vehicleTaken");
    // A vehicle finds itself.
    EXPECT_EQ(ok("save_vehicle",
                 {{"id", first},
                  {"input", vehicle(owner, "L.E.A 1234", {{"color", "red"}})}})["vehicles"][0]["data"]["regNo"],
              "L-E-A-1234");
    // Deleting frees the key, so the other customer can register the same plate as a new vehicle
    // next to LEB-1, which makes two.
    ok("delete_vehicle", {{"id", first}, {"reason", "sold on"}});
    auto reborn = ok("save_vehicle", {{"id", nullptr}, {"input", vehicle(other, "lea 1234")}});
    EXPECT_EQ(reborn["vehicles"].size(), 2u);
}

TEST_F(Vehicles, the_owner_must_be_live_and_may_change) {
    // An inactive customer still counts as live and may own vehicles; only a deleted one is
    // refused.
    auto inactive = add_customer("Sleeping", {{"isActive", false}});
    EXPECT_GT(add_vehicle(inactive, "ISL-1"), 0);
    auto gone = add_customer("Gone");
    ok("delete_customer", {{"id", gone}, {"reason", "duplicate"}});
    EXPECT_EQ(error_code("save_vehicle", {{"id", nullptr}, {"input", vehicle(gone, "GON-1")}}), "not_found");
    EXPECT_EQ(count("SELECT COUNT(*) FROM vehicles WHERE reg_no = 'GON-1'"), 0);

    auto car = add_vehicle(owner, "MOV-1");
    auto moved = ok("save_vehicle", {{"id", car}, {"input", vehicle(inactive, "MOV-1")}});
    // The answer describes the new owner, who now has ISL-1 and MOV-1, while the old owner's list
    // is empty.
    EXPECT_EQ(moved["id"], inactive);
    EXPECT_EQ(moved["vehicles"].size(), 2u);
    EXPECT_EQ(ok("get_customer", {{"id", owner}})["vehicles"], Json::array());
    // The audit row's before image must name the old owner, since the vehicle row now holds only
    // the new one.
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE entity = 'vehicle' AND action = 'update' "
                    "AND before_json LIKE '%\"customerId\":" +
                    std::to_string(owner) + "%'"),
              1);
}

TEST_F(Vehicles, editing_recomputes_the_next_service_reading) {
    auto car = ok("save_vehicle",
                  {{"id", nullptr}, {"input", vehicle(owner, "NXT-1", {{"lastOdometerKm", 40'000}})}})["vehicles"][0];
    // The next reading needs both the odometer and the interval; 40'000 alone gives null.
    EXPECT_TRUE(car["nextDueKm"].is_null());
    auto both =
        ok("save_vehicle",
           {{"id", car["id"]}, {"input", vehicle(owner, "NXT-1", {{"lastOdometerKm", 40'000}, {"intervalKm", 5000}})}});
    EXPECT_EQ(both["vehicles"][0]["nextDueKm"], 45'000);
    // This save leaves the interval out, which clears it, so the earlier 45'000 must not linger.
    auto cleared =
        ok("save_vehicle", {{"id", car["id"]}, {"input", vehicle(owner, "NXT-1", {{"lastOdometerKm", 40'000}})}});
    EXPECT_TRUE(cleared["vehicles"][0]["nextDueKm"].is_null());
}

TEST_F(Vehicles, deleting_needs_a_manager_and_a_reason_and_happens_once) {
    auto car = add_vehicle(owner, "DEL-1");
    // "ok" is refused as a reason although it is not blank, while "sold" is accepted below.
    EXPECT_EQ(error_key("delete_vehicle", {{"id", car}, {"reason", "ok"}}), "errors.reasonRequired");
    sign_in_as(Role::cashier);
    EXPECT_EQ(error_key("delete_vehicle", {{"id", car}, {"reason", "sold"}}), "errors.forbidden");
    sign_in_as(Role::manager);
    auto answer = ok("delete_vehicle", {{"id", car}, {"reason", " sold "}});
    EXPECT_EQ(answer["id"], owner);
    EXPECT_EQ(answer["vehicles"], Json::array());
    EXPECT_EQ(text("SELECT delete_reason FROM vehicles WHERE id = ?1", car), "sold");
    // The deleted row stays in the table with its trimmed reason, yet a second delete or an edit
    // no longer finds it.
    EXPECT_EQ(error_code("delete_vehicle", {{"id", car}, {"reason", "sold"}}), "not_found");
    EXPECT_EQ(error_code("save_vehicle", {{"id", car}, {"input", vehicle(owner, "DEL-1")}}), "not_found");
}

TEST_F(Vehicles, deleting_a_vehicle_of_a_deleted_owner_changes_nothing) {
    auto car = add_vehicle(owner, "ORP-1");
    ok("delete_customer", {{"id", owner}, {"reason", "duplicate"}});
    EXPECT_EQ(error_code("delete_vehicle", {{"id", car}, {"reason", "sold"}}), "not_found");
    // Deleting the customer leaves the vehicle row undeleted, so the refused command must neither
    // mark it nor write an audit row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM vehicles WHERE deleted_at IS NULL"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE entity = 'vehicle' AND action = 'delete'"), 0);
}

TEST_F(Vehicles, find_vehicle_matches_any_spelling_of_a_live_plate) {
    auto car = add_vehicle(owner, "LEA-1234");
    // The flag is set directly in the table to show that an inactive vehicle is still found.
    insert("UPDATE vehicles SET is_active = 0 WHERE id = ?1", car);
    auto found = ok("find_vehicle", {{"regNo", "lea1234"}});
    EXPECT_EQ(found["ownerName"], "Ali Raza");
    EXPECT_EQ(found["vehicle"]["id"], car);
    EXPECT_EQ(found["vehicle"]["data"]["customerId"], owner);
    // The whole key must match: one extra digit finds nothing, and that is a null answer, not an
    // error.
    EXPECT_TRUE(ok("find_vehicle", {{"regNo", "LEA-12345"}}).is_null());
    set_module("vehicles", false);
    EXPECT_EQ(error_code("find_vehicle", {{"regNo", "lea1234"}}), "module_off");
}

TEST_F(Vehicles, an_unknown_vehicle_type_is_refused_before_the_command_runs) {
    // This bad input is judged by the reply's outcome instead of an error key.
    auto reply = run("save_vehicle", {{"id", nullptr}, {"input", vehicle(owner, "TYP-1", {{"vehicleType", "tank"}})}});
    EXPECT_EQ(reply.outcome, commands::Outcome::refused);
    EXPECT_EQ(count("SELECT COUNT(*) FROM vehicles"), 0);
}

}  // namespace
}  // namespace tdm::testing
