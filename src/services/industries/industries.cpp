/*
 * Turns the embedded TOML documents into checked IndustryProfile records and looks them up by id.
 * Each document passes through three stages: the TOML parser, the read_ functions, which use
 * TableReader to check keys and types, and check_profile, which checks the values against fixed
 * keyword sets and the listed modules. The first fault stops the work and travels back as text,
 * prefixed with the document's key. industry_profiles() runs this once per process and keeps the
 * result, so one bad document makes the whole list unavailable. find_industry hands out pointers
 * into that kept list.
 */
#include "services/industries/industries.h"

#include <toml++/toml.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <stdexcept>

#include "services/industries/documents.h"
#include "services/modules.h"

namespace tdm::industries {

namespace {

// Reads one TOML table into a record by key: unknown keys, missing required keys and values of
// the wrong type are refused; the first fault is kept as the error text.
class TableReader {
public:
    // `where` is appended straight after a key's name in messages, so it starts with a space, as
    // in " in [[services]]", and is empty for the top level of a document.
    TableReader(const toml::table& table, std::vector<std::string_view> keys, std::string where)
        : table_(table), keys_(std::move(keys)), where_(std::move(where)) {}

    // Refuses the first key that the record does not declare.
    bool known_keys(std::string& error) const {
        // toml++ keeps a table's keys sorted, so with several unknown keys the one reported is
        // first by name, not first in the document.
        for (const auto& [key, node] : table_) {
            if (std::find(keys_.begin(), keys_.end(), key.str()) != keys_.end()) continue;
            std::string expected;
            // Builds the list with separators: for the keys name and price, a stray `cost` gives
            // "unknown field `cost` in [[services]], expected one of `name`, `price`".
            for (auto k : keys_) expected += (expected.empty() ? "`" : ", `") + std::string(k) + "`";
            error = "unknown field `" + std::string(key.str()) + "`" + where_ + ", expected one of " + expected;
            return false;
        }
        return true;
    }

    // On failure `out` keeps its value and `error` holds the reason; on success `error` is left
    // alone. The other readers share this contract, which is what lets callers chain them with &&.
    bool text(std::string_view key, std::string& out, std::string& error) const {
        const toml::node* node = required(key, error);
        return node && as_text(key, *node, out, error);
    }
    // An absent key is a success that leaves `out` as it was; a key that is present with the wrong
    // type still fails.
    bool optional_text(std::string_view key, std::optional<std::string>& out, std::string& error) const {
        const toml::node* node = table_.get(key);
        if (!node) return true;
        std::string value;
        if (!as_text(key, *node, value, error)) return false;
        out = std::move(value);
        return true;
    }
    bool integer(std::string_view key, std::int64_t& out, std::string& error) const {
        const toml::node* node = required(key, error);
        return node && as_integer(key, *node, out, error);
    }
    bool optional_integer(std::string_view key, std::optional<std::int64_t>& out, std::string& error) const {
        const toml::node* node = table_.get(key);
        if (!node) return true;
        std::int64_t value = 0;
        if (!as_integer(key, *node, value, error)) return false;
        out = value;
        return true;
    }
    // When the key is absent the record's own initial value stands, so the default is set where
    // the field is declared.
    bool optional_flag(std::string_view key, bool& out, std::string& error) const {
        const toml::node* node = table_.get(key);
        if (!node) return true;
        if (!node->is_boolean()) return wrong_type(key, "a boolean", error);
        out = node->as_boolean()->get();
        return true;
    }
    // Appends to `out`, so it expects an empty list; if an element is not a string, the ones
    // before it have already been added.
    bool text_list(std::string_view key, std::vector<std::string>& out, bool is_required, std::string& error) const {
        const toml::node* node = table_.get(key);
        if (!node) {
            if (is_required) return missing(key, error);
            return true;
        }
        if (!node->is_array()) return wrong_type(key, "a sequence", error);
        for (const toml::node& element : *node->as_array()) {
            std::string value;
            if (!as_text(key, element, value, error)) return false;
            out.push_back(std::move(value));
        }
        return true;
    }
    // A table or an array of tables, for the sub-records.
    const toml::table* sub_table(std::string_view key, std::string& error) const {
        // Null means either absent or of the wrong type, as as_table() also gives null for another
        // type. Callers tell the two apart by whether `error` is empty.
        const toml::node* node = table_.get(key);
        if (node && !node->is_table()) wrong_type(key, "a table", error);
        return node ? node->as_table() : nullptr;
    }
    const toml::array* table_array(std::string_view key, std::string& error) const {
        const toml::node* node = table_.get(key);
        if (!node) return nullptr;
        // toml++ does not count an empty array as an array of tables, so `categories = []` is let
        // through separately. What is returned therefore holds nothing but tables, and
        // read_table_list relies on that.
        if (!node->is_array_of_tables() && !(node->is_array() && node->as_array()->empty())) {
            wrong_type(key, "a sequence of tables", error);
            return nullptr;
        }
        return node->as_array();
    }
    // from_text decides which words are valid; `expected` is only message text and has to be kept
    // in step with the enum by hand.
    template <typename Enum>
    bool enumeration(std::string_view key, Enum& out, const char* expected, std::string& error) const {
        std::string value;
        if (!text(key, value, error)) return false;
        if (from_text(value, out)) return true;
        error =
            "unknown variant `" + value + "` for key `" + std::string(key) + "`" + where_ + ", expected " + expected;
        return false;
    }

private:
    const toml::node* required(std::string_view key, std::string& error) const {
        const toml::node* node = table_.get(key);
        if (!node) missing(key, error);
        return node;
    }
    // Returns false so that a caller can record the fault and fail in one return statement;
    // wrong_type does the same.
    bool missing(std::string_view key, std::string& error) const {
        error = "missing field `" + std::string(key) + "`" + where_;
        return false;
    }
    bool wrong_type(std::string_view key, const char* expected, std::string& error) const {
        error = "invalid type for key `" + std::string(key) + "`" + where_ + ", expected " + expected;
        return false;
    }
    bool as_text(std::string_view key, const toml::node& node, std::string& out, std::string& error) const {
        if (!node.is_string()) return wrong_type(key, "a string", error);
        out = node.as_string()->get();
        return true;
    }
    bool as_integer(std::string_view key, const toml::node& node, std::int64_t& out, std::string& error) const {
        // No conversion is made: a price written as 500.0 is a float in TOML and is refused.
        if (!node.is_integer()) return wrong_type(key, "i64", error);
        out = node.as_integer()->get();
        return true;
    }

    // A reference, not a copy: the parsed table must outlive the reader.
    const toml::table& table_;
    std::vector<std::string_view> keys_;
    std::string where_;
};

bool read_reminders(const toml::table& t, ReminderDefaults& out, std::string& error) {
    TableReader r(t, {"default_interval_km", "service_interval_days", "rotation_km", "dormant_days"},
                  " in [reminders]");
    // The && chain stops at the first failing read, so a later key cannot overwrite the error.
    // With each key optional, an empty [reminders] table passes.
    return r.known_keys(error) && r.optional_integer("default_interval_km", out.default_interval_km, error) &&
           r.optional_integer("service_interval_days", out.service_interval_days, error) &&
           r.optional_integer("rotation_km", out.rotation_km, error) &&
           r.optional_integer("dormant_days", out.dormant_days, error);
}

bool read_category(const toml::table& t, CategoryDefault& out, std::string& error) {
    TableReader r(t, {"name", "color", "allow_purchase"}, " in [[categories]]");
    return r.known_keys(error) && r.text("name", out.name, error) && r.text("color", out.color, error) &&
           r.optional_flag("allow_purchase", out.allow_purchase, error);
}

bool read_service(const toml::table& t, ServiceDefault& out, std::string& error) {
    TableReader r(t, {"name", "price"}, " in [[services]]");
    return r.known_keys(error) && r.text("name", out.name, error) && r.integer("price", out.price, error);
}

bool read_package(const toml::table& t, PackageDefault& out, std::string& error) {
    TableReader r(t, {"name", "prices"}, " in [[packages]]");
    if (!r.known_keys(error) || !r.text("name", out.name, error)) return false;
    const toml::table* prices = r.sub_table("prices", error);
    // Tests the text because sub_table's null is ambiguous. This works only if `error` was empty
    // on entry, which holds since reading stops at the first fault.
    if (!error.empty()) return false;
    if (!prices) {
        error = "missing field `prices` in [[packages]]";
        return false;
    }
    // Vehicle names are free-form keys at this stage, so TableReader's key list cannot cover them;
    // check_profile compares them with kVehicleTypes later.
    for (const auto& [vehicle, node] : *prices) {
        if (!node.is_integer()) {
            error = "invalid type for key `" + std::string(vehicle.str()) + "` in prices, expected i64";
            return false;
        }
        out.prices[std::string(vehicle.str())] = node.as_integer()->get();
    }
    return true;
}

// Reads an array of tables into records with one of the functions above. An absent key is a
// success with no records, and records read before a faulty one remain in `out`.
template <typename Record>
bool read_table_list(const TableReader& r, std::string_view key, std::vector<Record>& out,
                     bool (*read_one)(const toml::table&, Record&, std::string&), std::string& error) {
    const toml::array* list = r.table_array(key, error);
    if (!error.empty()) return false;
    if (!list) return true;
    for (const toml::node& node : *list) {
        Record record;
        // The dereference is sound because table_array returns only arrays whose elements are
        // tables.
        if (!read_one(*node.as_table(), record, error)) return false;
        out.push_back(std::move(record));
    }
    return true;
}

// Checks shape only, meaning keys, presence and types; whether the words are known is left to
// check_profile. Scalars and lists are read before the sub-tables, so a document with faults in
// both reports the former.
bool read_profile(const toml::table& t, IndustryProfile& p, std::string& error) {
    TableReader r(t,
                  {"id", "version", "group", "icon", "layout", "start_screen", "page_size", "default_unit",
                   "default_vehicle_type", "modules", "product_fields", "customer_fields", "dashboard", "print_blocks",
                   "free_services", "reminders", "categories", "services", "packages"},
                  "");
    if (!r.known_keys(error)) return false;
    bool read = r.text("id", p.id, error) && r.integer("version", p.version, error) &&
                r.text("group", p.group, error) && r.text("icon", p.icon, error) &&
                r.enumeration("layout", p.layout, "`service` or `retail`", error) &&
                r.enumeration("start_screen", p.start_screen, "`pos` or `job_cards`", error) &&
                r.text("page_size", p.page_size, error) && r.text("default_unit", p.default_unit, error) &&
                r.optional_text("default_vehicle_type", p.default_vehicle_type, error) &&
                r.text_list("modules", p.modules, true, error) &&
                r.text_list("product_fields", p.product_fields, true, error) &&
                r.text_list("customer_fields", p.customer_fields, true, error) &&
                r.text_list("dashboard", p.dashboard, true, error) &&
                r.text_list("print_blocks", p.print_blocks, true, error) &&
                r.text_list("free_services", p.free_services, false, error);
    if (!read) return false;
    const toml::table* reminders = r.sub_table("reminders", error);
    if (!error.empty()) return false;
    if (reminders && !read_reminders(*reminders, p.reminders, error)) return false;
    return read_table_list(r, "categories", p.categories, &read_category, error) &&
           read_table_list(r, "services", p.services, &read_service, error) &&
           read_table_list(r, "packages", p.packages, &read_package, error);
}

using Keywords = std::set<std::string_view>;

// The words a profile may use in its lists. A new word in a document must be added to the matching
// set too, or loading fails for all the profiles. The sets hold views, so their entries must be
// string literals or otherwise outlive them.
const Keywords kProductFields = {"code",      "barcode",      "brand",         "name_2",        "oil_grade",
                                 "unit",      "reminder",     "commission",    "reorder",       "supplier",
                                 "tyre_size", "part_numbers", "compatibility", "rack_location", "variants",
                                 "expiry",    "serial",       "warranty",      "image"};
const Keywords kCustomerFields = {"phone",   "vehicles", "company",      "cnic",         "ntn",
                                  "address", "email",    "sales_person", "credit_limit", "loyalty_card"};
const Keywords kDashboard = {"sales_today",    "invoices_today",  "cash_in_hand",   "credit_outstanding",
                             "due_reminders",  "low_stock",       "best_sellers",   "sales_graph",
                             "products_graph", "customers_graph", "job_cards_open", "near_expiry",
                             "memberships"};
const Keywords kPrintBlocks = {"vehicle",       "mileage",      "service_men",  "dock_station",
                               "free_services", "tyres_fitted", "part_numbers", "serials",
                               "sizes",         "warranty",     "loyalty",      "membership"};
const Keywords kPageSizes = {"a4", "a5", "a6", "thermal80"};
// Serves both default_vehicle_type and the vehicle keys of package prices.
const Keywords kVehicleTypes = {"bike", "car", "suv", "van", "pickup", "truck", "rickshaw", "other"};

// For example, the key "shop", the label "page size" and the entry "a3" give "shop: unknown page
// size 'a3'".
std::string unknown(std::string_view key, std::string_view label, std::string_view entry) {
    return std::string(key) + ": unknown " + std::string(label) + " '" + std::string(entry) + "'";
}

// The first entry outside the set, as a failure message; empty when all pass.
std::string check_list(std::string_view key, const std::vector<std::string>& entries, const Keywords& accepted,
                       std::string_view label) {
    for (const auto& entry : entries) {
        if (!accepted.count(entry)) return unknown(key, label, entry);
    }
    return {};
}

// Returns the first fault as text, or an empty string when the profile passes. It expects a
// profile that read_profile filled successfully.
std::string check_profile(std::string_view key, const IndustryProfile& p) {
    // The id is what find_industry matches and what set-up stores, so it may not drift from the
    // document's key.
    if (p.id != key) return std::string(key) + ": id is '" + p.id + "'";
    // Collected while the ids are checked, for the module rules at the end.
    modules::ModuleSet listed;
    for (const auto& id : p.modules) {
        auto m = modules::module_from_id(id);
        if (!m) return unknown(key, "module", id);
        listed.insert(*m);
    }
    // All four lists are checked while the braces are evaluated; the loop then picks the first
    // fault in this order.
    for (auto fault : {check_list(key, p.product_fields, kProductFields, "product field"),
                       check_list(key, p.customer_fields, kCustomerFields, "customer field"),
                       check_list(key, p.dashboard, kDashboard, "dashboard widget"),
                       check_list(key, p.print_blocks, kPrintBlocks, "print block")}) {
        if (!fault.empty()) return fault;
    }
    if (!kPageSizes.count(p.page_size)) return unknown(key, "page size", p.page_size);
    if (p.default_vehicle_type && !kVehicleTypes.count(*p.default_vehicle_type)) {
        return unknown(key, "vehicle type", *p.default_vehicle_type);
    }
    for (const auto& package : p.packages) {
        for (const auto& [vehicle, price] : package.prices) {
            if (!kVehicleTypes.count(vehicle)) return unknown(key, "vehicle type", vehicle);
        }
    }
    // Looks at the modules the profile itself lists, without adding requirements, so a profile
    // with services has to name the services module explicitly.
    if ((!p.services.empty() || !p.free_services.empty()) && !listed.count(Module::services)) {
        return std::string(key) + ": services and free services need the services module";
    }
    if (!p.packages.empty() && !listed.count(Module::wash_packages)) {
        return std::string(key) + ": packages need the wash_packages module";
    }
    return {};
}

}  // namespace

const std::vector<IndustryDocument>& industry_documents() {
    // Built on the first call and kept; the initialisation of a local static is thread-safe. The
    // order here becomes the order of industry_profiles().
    static const std::vector<IndustryDocument> kDocuments = [] {
        auto documents = automotive_documents();
        auto retail = retail_documents();
        documents.insert(documents.end(), retail.begin(), retail.end());
        return documents;
    }();
    return kDocuments;
}

// Either `profile` is set and the failure text is empty, or the reverse; load_industry_profiles
// relies on this.
ProfileCheck validate_industry_profile(const IndustryDocument& document) {
    std::string key(document.key);
    toml::table table;
    // toml++ reports syntax errors by throwing; they are turned into the same kind of text as the
    // other faults, with the position added.
    try {
        table = toml::parse(document.text);
    } catch (const toml::parse_error& e) {
        auto where = e.source().begin;
        return {std::nullopt, key + ": " + std::string(e.description()) + " at line " + std::to_string(where.line) +
                                  ", column " + std::to_string(where.column)};
    }
    IndustryProfile profile;
    std::string error;
    // The read functions copy their strings out of the table, so the profile stays valid once
    // `table` is gone.
    if (!read_profile(table, profile, error)) return {std::nullopt, key + ": " + error};
    if (auto fault = check_profile(document.key, profile); !fault.empty()) return {std::nullopt, fault};
    return {std::move(profile), {}};
}

ProfileLoad load_industry_profiles() {
    ProfileLoad load;
    for (const auto& document : industry_documents()) {
        auto checked = validate_industry_profile(document);
        // A failure returns an empty list even if earlier documents passed, so callers never get a
        // partial set.
        if (!checked.profile) return {{}, checked.failure};
        load.profiles.push_back(std::move(*checked.profile));
    }
    return load;
}

const std::vector<IndustryProfile>& industry_profiles() {
    static std::once_flag built;
    static std::vector<IndustryProfile> profiles;
    // A throw leaves the flag unset, so a later request loads again.
    std::call_once(built, [] {
        // Loaded into a local and moved only after the check, so a failed attempt leaves
        // `profiles` empty.
        auto load = load_industry_profiles();
        if (!load.failure.empty()) throw std::logic_error("industry profiles are valid: " + load.failure);
        profiles = std::move(load.profiles);
    });
    // Nothing changes the vector after this point, so pointers and references into it remain valid
    // without a lock.
    return profiles;
}

// Compares the id exactly, including case. An unknown id is an ordinary validation error, whereas
// an invalid embedded document surfaces as the exception from industry_profiles().
Result<const IndustryProfile*> find_industry(std::string_view id) {
    for (const auto& profile : industry_profiles()) {
        // `profile` must stay a reference, because the address returned is that of the element in
        // the kept list.
        if (profile.id == id) return &profile;
    }
    return AppError::validation("errors.unknownIndustry");
}

}  // namespace tdm::industries
