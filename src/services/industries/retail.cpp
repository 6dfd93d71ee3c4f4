// The six built-in profiles of the retail group.
#include "services/industries/documents.h"

namespace tdm::industries {

namespace {

// The plain keys must stay above [reminders], because in TOML a key written after a table header
// belongs to that table. Related entries are spread over several lists: expiry appears as the
// module batches_expiry, the product field expiry and the widget near_expiry, and loyalty as a
// module, a customer field and a print block. When the content changes, version should rise too: a
// shop stores the version it took, and the business profile view sets it beside the one written
// here.
constexpr std::string_view kGeneralStore = R"toml(id = "general_store"
version = 1
group = "retail"
icon = "shopping-basket"
layout = "retail"
start_screen = "pos"
page_size = "thermal80"
default_unit = "pcs"
modules = ["quick_sale", "loose_units", "batches_expiry", "loyalty"]
product_fields = ["code", "barcode", "brand", "name_2", "unit", "expiry", "reorder", "supplier"]
customer_fields = ["phone", "address", "loyalty_card", "credit_limit"]
dashboard = ["sales_today", "invoices_today", "cash_in_hand", "near_expiry", "low_stock", "best_sellers", "sales_graph"]
print_blocks = ["loyalty"]
free_services = []

[reminders]
dormant_days = 30

[[categories]]
name = "Grocery"
color = "#1F2A66"

[[categories]]
name = "Rice, Flour and Pulses"
color = "#B45309"

[[categories]]
name = "Spices"
color = "#B91C1C"

[[categories]]
name = "Cooking Oil and Ghee"
color = "#CA8A04"

[[categories]]
name = "Beverages"
color = "#2563EB"

[[categories]]
name = "Dairy"
color = "#0891B2"

[[categories]]
name = "Snacks and Biscuits"
color = "#7C3AED"

[[categories]]
name = "Personal Care"
color = "#DB2777"

[[categories]]
name = "Household and Cleaning"
color = "#0F766E"

[[categories]]
name = "Baby Care"
color = "#059669"
)toml";

// Has the general store's four modules plus variants, exchanges and warehouses. The variants
// module is matched by the product field variants and the print block sizes. Grocery, Beverages,
// Personal Care and Baby Care carry the same names and colours as in the general store, so a
// change to one of them here may need the same change there.
constexpr std::string_view kDepartmentalStore = R"toml(id = "departmental_store"
version = 1
group = "retail"
icon = "store"
layout = "retail"
start_screen = "pos"
page_size = "thermal80"
default_unit = "pcs"
modules = ["quick_sale", "variants", "loose_units", "batches_expiry", "loyalty", "exchanges", "warehouses"]
product_fields = ["code", "barcode", "brand", "name_2", "unit", "variants", "expiry", "reorder", "supplier"]
customer_fields = ["phone", "address", "loyalty_card", "credit_limit"]
dashboard = ["sales_today", "invoices_today", "cash_in_hand", "near_expiry", "low_stock", "best_sellers", "sales_graph", "customers_graph"]
print_blocks = ["loyalty", "sizes"]
free_services = []

[reminders]
dormant_days = 30

[[categories]]
name = "Grocery"
color = "#1F2A66"

[[categories]]
name = "Fresh and Dairy"
color = "#0891B2"

[[categories]]
name = "Beverages"
color = "#2563EB"

[[categories]]
name = "Personal Care"
color = "#DB2777"

[[categories]]
name = "Household"
color = "#0F766E"

[[categories]]
name = "Baby Care"
color = "#059669"

[[categories]]
name = "Stationery"
color = "#7C3AED"

[[categories]]
name = "Toys"
color = "#CA8A04"

[[categories]]
name = "Kitchenware"
color = "#57534E"

[[categories]]
name = "Garments"
color = "#B45309"
)toml";

// Has neither batches_expiry nor loose_units, and so no expiry field and no near_expiry widget.
// The lists are read into vectors, which keep their order: here sizes stands before loyalty among
// the print blocks, the other way round from the departmental store. Its dormant_days of 60 is
// twice the value of the two grocery profiles.
constexpr std::string_view kClothing = R"toml(id = "clothing"
version = 1
group = "retail"
icon = "shirt"
layout = "retail"
start_screen = "pos"
page_size = "thermal80"
default_unit = "pcs"
modules = ["quick_sale", "variants", "exchanges", "loyalty"]
product_fields = ["code", "barcode", "brand", "variants", "unit", "reorder", "supplier", "image"]
customer_fields = ["phone", "loyalty_card"]
dashboard = ["sales_today", "invoices_today", "cash_in_hand", "low_stock", "best_sellers", "sales_graph", "customers_graph"]
print_blocks = ["sizes", "loyalty"]
free_services = []

[reminders]
dormant_days = 60

[[categories]]
name = "Men"
color = "#1F2A66"

[[categories]]
name = "Women"
color = "#DB2777"

[[categories]]
name = "Kids"
color = "#059669"

[[categories]]
name = "Unstitched Fabric"
color = "#B45309"

[[categories]]
name = "Footwear"
color = "#57534E"

[[categories]]
name = "Accessories"
color = "#7C3AED"
)toml";

// The serials module goes with the product field serial and the print block serials, and warranty
// is both a field and a block. Used Phones is the one category in the retail group that sets
// allow_purchase; CategoryDefault starts it as false for the others. The key applies to the
// [[categories]] entry it is written under, so a category inserted between that header and the key
// would take the setting over.
constexpr std::string_view kMobileElectronics = R"toml(id = "mobile_electronics"
version = 1
group = "retail"
icon = "smartphone"
layout = "retail"
start_screen = "pos"
page_size = "thermal80"
default_unit = "pcs"
modules = ["serials", "quick_sale", "exchanges"]
product_fields = ["code", "barcode", "brand", "serial", "warranty", "unit", "reorder", "supplier", "image"]
customer_fields = ["phone", "cnic", "address"]
dashboard = ["sales_today", "invoices_today", "cash_in_hand", "low_stock", "best_sellers", "sales_graph"]
print_blocks = ["serials", "warranty"]
free_services = []

[reminders]
dormant_days = 90

[[categories]]
name = "Mobile Phones"
color = "#1F2A66"

[[categories]]
name = "Tablets"
color = "#334155"

[[categories]]
name = "Chargers and Cables"
color = "#CA8A04"

[[categories]]
name = "Audio"
color = "#7C3AED"

[[categories]]
name = "Covers and Protectors"
color = "#0F766E"

[[categories]]
name = "Used Phones"
color = "#78716C"
allow_purchase = true
)toml";

// The one retail profile with page_size a5 and without quick_sale. The credit module comes with
// the credit_outstanding widget, but the customer field credit_limit does not depend on it: the
// general store lists that field without the module. A comma inside a quoted name does not split
// it, so "Nuts, Bolts and Fasteners" is a single category.
constexpr std::string_view kHardware = R"toml(id = "hardware"
version = 1
group = "retail"
icon = "hammer"
layout = "retail"
start_screen = "pos"
page_size = "a5"
default_unit = "pcs"
modules = ["loose_units", "part_numbers", "credit", "purchase_orders"]
product_fields = ["code", "barcode", "brand", "part_numbers", "rack_location", "unit", "reorder", "supplier"]
customer_fields = ["phone", "company", "address", "ntn", "credit_limit"]
dashboard = ["sales_today", "invoices_today", "cash_in_hand", "credit_outstanding", "low_stock", "best_sellers", "sales_graph"]
print_blocks = ["part_numbers"]
free_services = []

[reminders]
dormant_days = 90

[[categories]]
name = "Paint"
color = "#DB2777"

[[categories]]
name = "Sanitary"
color = "#0891B2"

[[categories]]
name = "Electrical"
color = "#CA8A04"

[[categories]]
name = "Pipes and Fittings"
color = "#334155"

[[categories]]
name = "Tools"
color = "#1F2A66"

[[categories]]
name = "Nuts, Bolts and Fasteners"
color = "#57534E"

[[categories]]
name = "Cement and Building Material"
color = "#78716C"

[[categories]]
name = "Wood and Boards"
color = "#B45309"
)toml";

// The smallest retail profile, with one module and one category. Lists without entries are still
// written out as [], as free_services is in each retail profile.
constexpr std::string_view kOtherRetail = R"toml(id = "other_retail"
version = 1
group = "retail"
icon = "shopping-bag"
layout = "retail"
start_screen = "pos"
page_size = "thermal80"
default_unit = "pcs"
modules = ["quick_sale"]
product_fields = ["code", "barcode", "brand", "unit", "reorder", "supplier"]
customer_fields = ["phone", "address"]
dashboard = ["sales_today", "invoices_today", "cash_in_hand", "low_stock", "best_sellers", "sales_graph"]
print_blocks = []
free_services = []

[reminders]
dormant_days = 60

[[categories]]
name = "General"
color = "#1F2A66"
)toml";

}  // namespace

// Each key must equal the id declared inside its document, or the check of the profiles fails and
// no list is built. The views point at string literals, which live as long as the program, so the
// returned list can be kept without copying the texts. The profile list follows the order of the
// documents, so reordering entries is a visible change.
std::vector<IndustryDocument> retail_documents() {
    return {
        {"general_store", kGeneralStore}, {"departmental_store", kDepartmentalStore},
        {"clothing", kClothing},          {"mobile_electronics", kMobileElectronics},
        {"hardware", kHardware},          {"other_retail", kOtherRetail},
    };
}

}  // namespace tdm::industries
