// A workshop for the job card tests: the sale shop with the job card modules on, one customer
// with a car, and job card inputs built as JSON.
//
//   auto view = save_card(card({{"parts", {part(oil, 1500, 333)}}}));
//   ok("set_job_status", {{"id", view["id"]}, {"status", "ready"}});
#pragma once

#include <optional>
#include <string>

#include "core/plate.h"
#include "services/invoice/invoice_shop.h"

namespace tdm::testing {

class JobCardShop : public InvoiceShop {
protected:
    void SetUp() override {
        InvoiceShop::SetUp();
        for (const char* module : {"vehicles", "services", "job_cards"}) set_module(module, true);
        owner = add_customer("Bilal Ahmed");
        car = add_vehicle(owner, "LEA-1234", "Toyota", "Corolla");
    }

    std::int64_t add_vehicle(std::int64_t customer, const std::string& reg_no, const std::string& make = "",
                             const std::string& model = "") {
        const auto plate = plate::normalize_reg_no(reg_no);
        return sql("INSERT INTO vehicles (uuid, customer_id, reg_no, vehicle_key, make, model, created_at, updated_at) "
                   "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7)",
                   uuid(), customer, plate.reg_no, plate.vehicle_key, make, model, now_text());
    }
    void deactivate_staff(std::int64_t id) { sql("UPDATE staff SET is_active = 0 WHERE id = ?1", id); }
    // Moves the clock anywhere (the stored clock mark is forgotten) and signs a fresh admin in.
    void move_clock_to(const std::string& at) {
        exec("DELETE FROM app_meta WHERE key = 'last_seen_utc'");
        set_clock(at);
        user = sign_in_as(Role::admin);
    }

    // A job card input for the shop's car with every required key; `changes` overrides single keys.
    Json card(const Json& changes = Json::object()) const {
        Json c{{"customerId", owner},    {"vehicleId", car},        {"odometerKm", nullptr},
               {"fuelLevel", ""},        {"complaints", ""},        {"checklist", Json::array()},
               {"parts", Json::array()}, {"labour", Json::array()}, {"mechanicStaffId", nullptr},
               {"bay", nullptr},         {"promisedAt", nullptr},   {"notes", ""}};
        for (const auto& [key, value] : changes.items()) c[key] = value;
        return c;
    }
    static Json part(std::int64_t variant, std::int64_t qty_milli, std::int64_t price_paisa,
                     const std::string& notes = "") {
        return Json{{"variantId", variant}, {"qtyMilli", qty_milli}, {"pricePaisa", price_paisa}, {"notes", notes}};
    }
    static Json labour(const std::string& description, std::int64_t amount_paisa,
                       std::optional<std::int64_t> mechanic = std::nullopt, std::int64_t hours_milli = 0) {
        return Json{{"description", description},
                    {"mechanicStaffId", mechanic ? Json(*mechanic) : Json(nullptr)},
                    {"hoursMilli", hours_milli},
                    {"amountPaisa", amount_paisa}};
    }
    static Json check(const std::string& name, const std::string& state) {
        return Json{{"name", name}, {"state", state}};
    }

    static Json save_args(const Json& input, std::optional<std::int64_t> id) {
        return Json{{"id", id ? Json(*id) : Json(nullptr)}, {"input", input}};
    }
    Json save_card(const Json& input, std::optional<std::int64_t> id = std::nullopt) {
        return ok("save_job_card", save_args(input, id));
    }
    std::string save_card_error(const Json& input, std::optional<std::int64_t> id = std::nullopt) {
        return error_key("save_job_card", save_args(input, id));
    }
    std::int64_t new_card(const Json& changes = Json::object()) {
        return save_card(card(changes))["id"].get<std::int64_t>();
    }
    std::string status_of(std::int64_t id) {
        return text("SELECT status FROM job_cards WHERE id = ?1", id).value_or("(none)");
    }

    std::int64_t owner = 0;
    std::int64_t car = 0;
};

}  // namespace tdm::testing
