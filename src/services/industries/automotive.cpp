// The six built-in profiles of the automotive group.
#include "services/industries/documents.h"

namespace tdm::industries {

namespace {

// In TOML a key after a table header belongs to that table, so the plain keys, free_services
// included, must stay above [reminders]. Each [[categories]] or [[services]] header appends one
// entry, and entries are added to a shop in the order written here. Prices are multiplied by 100
// for a Pakistani shop, so the engine flush at 800 is stored as 80000 paisa; elsewhere the factor
// is 0 and the service starts at 0.
constexpr std::string_view kOilChange = R"toml(# Oil change / lube shop. Prices are whole Pakistani rupees, used with the Pakistan preset only
# (other countries start services at 0 for the owner to price).
id = "oil_change"
version = 1
group = "automotive"
icon = "droplet"
layout = "service"
start_screen = "pos"
page_size = "a5"
default_unit = "pcs"
default_vehicle_type = "car"
modules = ["vehicles", "service_due", "services", "loose_units", "commission", "credit"]
product_fields = ["code", "barcode", "brand", "name_2", "oil_grade", "unit", "reminder", "commission", "reorder", "supplier"]
customer_fields = ["phone", "vehicles", "company", "cnic", "address", "sales_person", "credit_limit"]
dashboard = ["sales_today", "invoices_today", "cash_in_hand", "credit_outstanding", "due_reminders", "low_stock", "best_sellers", "sales_graph"]
print_blocks = ["vehicle", "mileage", "service_men", "dock_station", "free_services"]
free_services = ["Tyre pressure check", "Brake oil level check", "Coolant level check", "Battery water check", "Washer fluid top-up"]

[reminders]
default_interval_km = 5000
service_interval_days = 90
dormant_days = 60

[[categories]]
name = "Engine Oil"
color = "#B45309"

[[categories]]
name = "Gear Oil"
color = "#92400E"

[[categories]]
name = "Oil Filter"
color = "#1F2A66"

[[categories]]
name = "Air Filter"
color = "#2563EB"

[[categories]]
name = "AC Filter"
color = "#0891B2"

[[categories]]
name = "Fuel Filter"
color = "#7C3AED"

[[categories]]
name = "Brake Oil"
color = "#B91C1C"

[[categories]]
name = "Coolant"
color = "#059669"

[[categories]]
name = "Grease and Additives"
color = "#4B5563"

[[services]]
name = "Engine flush"
price = 800

[[services]]
name = "Greasing"
price = 300

[[services]]
name = "Radiator flush"
price = 1000

[[services]]
name = "Air filter cleaning"
price = 150
)toml";

// The toml delimiter on the raw string is needed here: names such as "Wheel balancing (per wheel)"
// contain a closing bracket followed by a quote, which would end a plain raw string early. This is
// the only profile in the group with rotation_km, so its rotation_due rule can be switched on, at
// 10000 km, while the service_due module is on. It gives no service_interval_days, so the
// service_due rule is written without a number of days. Used Tyres is the group's only category
// that sets allow_purchase.
constexpr std::string_view kTyreShop = R"toml(id = "tyre_shop"
version = 1
group = "automotive"
icon = "circle-dot"
layout = "service"
start_screen = "pos"
page_size = "a5"
default_unit = "pcs"
default_vehicle_type = "car"
modules = ["vehicles", "service_due", "services", "tyre_specs"]
product_fields = ["code", "barcode", "brand", "tyre_size", "unit", "reorder", "supplier"]
customer_fields = ["phone", "vehicles", "company", "address"]
dashboard = ["sales_today", "invoices_today", "cash_in_hand", "credit_outstanding", "due_reminders", "low_stock", "best_sellers", "sales_graph"]
print_blocks = ["vehicle", "mileage", "service_men", "tyres_fitted"]
free_services = ["Tyre pressure check", "Valve check"]

[reminders]
default_interval_km = 10000
rotation_km = 10000
dormant_days = 120

[[categories]]
name = "Car Tyres"
color = "#1F2A66"

[[categories]]
name = "SUV and Jeep Tyres"
color = "#334155"

[[categories]]
name = "Bike Tyres"
color = "#0F766E"

[[categories]]
name = "Truck Tyres"
color = "#57534E"

[[categories]]
name = "Tubes and Valves"
color = "#6D28D9"

[[categories]]
name = "Rims and Alloys"
color = "#B45309"

[[categories]]
name = "Used Tyres"
color = "#78716C"
allow_purchase = true

[[services]]
name = "Wheel alignment"
price = 1200

[[services]]
name = "Wheel balancing (per wheel)"
price = 300

[[services]]
name = "Tyre fitting (per tyre)"
price = 200

[[services]]
name = "Tyre rotation"
price = 500

[[services]]
name = "Puncture repair"
price = 300

[[services]]
name = "Nitrogen fill"
price = 200

[[services]]
name = "Rim straightening"
price = 1500
)toml";

// The only profile in the group that opens on job_cards instead of pos, so the start screen, the
// job_cards module and the job_cards_open figure belong together and should change together. The
// empty free_services list is valid: the loop that adds them runs zero times and reports 0.
// Categories and services are matched by name when defaults are applied, so renaming one here
// makes a later run add a second entry to a shop that still holds the old name.
constexpr std::string_view kAutoWorkshop = R"toml(id = "auto_workshop"
version = 1
group = "automotive"
icon = "wrench"
layout = "service"
start_screen = "job_cards"
page_size = "a4"
default_unit = "pcs"
default_vehicle_type = "car"
modules = ["vehicles", "service_due", "services", "job_cards", "part_numbers"]
product_fields = ["code", "barcode", "brand", "part_numbers", "compatibility", "rack_location", "unit", "reorder", "supplier"]
customer_fields = ["phone", "vehicles", "company", "cnic", "address", "credit_limit"]
dashboard = ["sales_today", "invoices_today", "job_cards_open", "cash_in_hand", "credit_outstanding", "due_reminders", "low_stock", "sales_graph"]
print_blocks = ["vehicle", "mileage", "service_men", "part_numbers"]
free_services = []

[reminders]
default_interval_km = 5000
service_interval_days = 120
dormant_days = 90

[[categories]]
name = "Engine Parts"
color = "#1F2A66"

[[categories]]
name = "Brake Parts"
color = "#B91C1C"

[[categories]]
name = "Suspension and Steering"
color = "#334155"

[[categories]]
name = "Electrical"
color = "#CA8A04"

[[categories]]
name = "Filters"
color = "#2563EB"

[[categories]]
name = "Oils and Lubricants"
color = "#B45309"

[[categories]]
name = "Body Parts"
color = "#57534E"

[[categories]]
name = "AC Parts"
color = "#0891B2"

[[services]]
name = "General inspection"
price = 1000

[[services]]
name = "Engine tuning"
price = 3000

[[services]]
name = "Brake service"
price = 1500

[[services]]
name = "AC service"
price = 3500

[[services]]
name = "Computer scanning"
price = 1500

[[services]]
name = "Suspension check"
price = 1000
)toml";

// Wash Packages is also the category name that add_packages looks up. Because the listed
// categories are inserted first, packages land in this one; renaming it here would create a second
// category for them. A package's own price is the one for the default vehicle type, so Exterior
// wash starts at 500 rupees, and each listed type also gets its own price. Some packages have no
// bike price: with bike as the default type, Interior cleaning would take its first key in order,
// car, at 800.
constexpr std::string_view kCarWash = R"toml(id = "car_wash"
version = 1
group = "automotive"
icon = "sparkles"
layout = "service"
start_screen = "pos"
page_size = "thermal80"
default_unit = "pcs"
default_vehicle_type = "car"
modules = ["vehicles", "services", "wash_packages", "loyalty"]
product_fields = ["code", "barcode", "brand", "unit", "reorder", "supplier"]
customer_fields = ["phone", "vehicles", "loyalty_card"]
dashboard = ["sales_today", "invoices_today", "cash_in_hand", "memberships", "low_stock", "best_sellers", "sales_graph"]
print_blocks = ["vehicle", "service_men", "membership", "loyalty"]
free_services = ["Tyre shine", "Air freshener"]

[reminders]
dormant_days = 30

[[categories]]
name = "Wash Packages"
color = "#1F2A66"

[[categories]]
name = "Detailing"
color = "#7C3AED"

[[categories]]
name = "Car Care Products"
color = "#0F766E"

[[categories]]
name = "Wash Supplies"
color = "#57534E"

[[services]]
name = "Wax"
price = 1500

[[services]]
name = "Polish"
price = 2500

[[services]]
name = "Seat washing"
price = 3000

[[packages]]
name = "Exterior wash"
prices = { bike = 200, car = 500, suv = 700, van = 800 }

[[packages]]
name = "Interior cleaning"
prices = { car = 800, suv = 1000, van = 1200 }

[[packages]]
name = "Full wash"
prices = { bike = 300, car = 1200, suv = 1500, van = 1800 }

[[packages]]
name = "Engine wash"
prices = { car = 800, suv = 1000, van = 1000 }

[[packages]]
name = "Full detailing"
prices = { car = 6000, suv = 8000, van = 9000 }
)toml";

// The only profile in the group with the retail layout, and it lists no vehicles module. Turning
// vehicles on moves the shop to the service layout whatever is written here, since counter_layout
// tests modules before the profile. There are no [[services]] or [[packages]] entries, so even
// with those modules on, applying the defaults skips both steps and creates no category for them.
// Of the reminder figures only dormant_days is given, so customers count as dormant by the 90 days
// set here, not by the fallback of 60.
constexpr std::string_view kSpareParts = R"toml(id = "spare_parts"
version = 1
group = "automotive"
icon = "cog"
layout = "retail"
start_screen = "pos"
page_size = "a5"
default_unit = "pcs"
default_vehicle_type = "car"
modules = ["part_numbers", "purchase_orders", "credit"]
product_fields = ["code", "barcode", "brand", "part_numbers", "compatibility", "rack_location", "unit", "reorder", "supplier"]
customer_fields = ["phone", "company", "address", "ntn", "credit_limit"]
dashboard = ["sales_today", "invoices_today", "cash_in_hand", "credit_outstanding", "low_stock", "best_sellers", "sales_graph"]
print_blocks = ["part_numbers"]
free_services = []

[reminders]
dormant_days = 90

[[categories]]
name = "Engine"
color = "#1F2A66"

[[categories]]
name = "Brakes"
color = "#B91C1C"

[[categories]]
name = "Suspension and Steering"
color = "#334155"

[[categories]]
name = "Electrical and Lights"
color = "#CA8A04"

[[categories]]
name = "Filters"
color = "#2563EB"

[[categories]]
name = "Bearings and Seals"
color = "#57534E"

[[categories]]
name = "Belts and Hoses"
color = "#0F766E"

[[categories]]
name = "Body Parts"
color = "#7C3AED"

[[categories]]
name = "Lubricants"
color = "#B45309"
)toml";

// The only profile in the group whose default vehicle type is bike, and the one with the shortest
// service interval, 45 days. Some names also occur in other profiles with other prices: Puncture
// repair is 150 here and 300 in the tyre shop. Applying this profile to a shop that already has
// that product leaves the old price in place, because a product found by name is skipped, not
// updated.
constexpr std::string_view kBikeShop = R"toml(id = "bike_shop"
version = 1
group = "automotive"
icon = "bike"
layout = "service"
start_screen = "pos"
page_size = "a6"
default_unit = "pcs"
default_vehicle_type = "bike"
modules = ["vehicles", "service_due", "services", "part_numbers"]
product_fields = ["code", "barcode", "brand", "part_numbers", "compatibility", "oil_grade", "unit", "reorder", "supplier"]
customer_fields = ["phone", "vehicles", "address"]
dashboard = ["sales_today", "invoices_today", "cash_in_hand", "credit_outstanding", "due_reminders", "low_stock", "best_sellers", "sales_graph"]
print_blocks = ["vehicle", "mileage", "service_men"]
free_services = ["Chain tightening", "Tyre pressure check"]

[reminders]
default_interval_km = 1500
service_interval_days = 45
dormant_days = 60

[[categories]]
name = "Bike Engine Oil"
color = "#B45309"

[[categories]]
name = "Spare Parts"
color = "#1F2A66"

[[categories]]
name = "Tyres and Tubes"
color = "#334155"

[[categories]]
name = "Chains and Sprockets"
color = "#57534E"

[[categories]]
name = "Brakes and Cables"
color = "#B91C1C"

[[categories]]
name = "Electrical"
color = "#CA8A04"

[[categories]]
name = "Accessories"
color = "#0F766E"

[[services]]
name = "Tuning"
price = 500

[[services]]
name = "Full service"
price = 1500

[[services]]
name = "Brake adjustment"
price = 200

[[services]]
name = "Chain cleaning and lube"
price = 150

[[services]]
name = "Puncture repair"
price = 150
)toml";

}  // namespace

// The constants above are private to this file, so a new profile is reachable only once it is
// listed here. The first value of each pair repeats the id written inside its text, and the two
// must be kept equal by hand. The texts are string literals that live as long as the program, so a
// view of one stays valid after this function returns.
std::vector<IndustryDocument> automotive_documents() {
    return {
        {"oil_change", kOilChange},   {"tyre_shop", kTyreShop}, {"auto_workshop", kAutoWorkshop},
        {"car_wash", kCarWash},       {"spare_parts", kSpareParts}, {"bike_shop", kBikeShop},
    };
}

}  // namespace tdm::industries
