// The built-in industry profiles: how one kind of shop starts out (counter layout, start screen,
// page size, modules, field sets, dashboard widgets, print blocks and starting data). Twelve TOML
// documents are compiled into the program; they are read and checked once per process, at the
// first use, and then shared read-only. Used by the setup, the industry change, the business
// profile view, the industry catalogue and the status record.
//
// Invariants:
//  1. The profile list holds twelve checked profiles in the order of industry_documents().
//  2. Once built, the list never changes; readers take no lock.
//  3. A document that fails reading or a check never yields a list: the request that asked fails
//     with the internal fault "industry profiles are valid: <message>", and the next request
//     tries again.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/pos_layout.h"
#include "core/record.h"
#include "core/result.h"

namespace tdm::industries {

using ::tdm::PosLayout;

// The main screen the shop works from.
enum class StartScreen { pos, job_cards };
TDM_ENUM(StartScreen, pos, job_cards)

struct ReminderDefaults {
    std::optional<std::int64_t> default_interval_km;
    std::optional<std::int64_t> service_interval_days;
    std::optional<std::int64_t> rotation_km;
    std::optional<std::int64_t> dormant_days;
};

struct CategoryDefault {
    std::string name;
    std::string color;
    bool allow_purchase = false;
};

// Prices are whole rupees.
struct ServiceDefault {
    std::string name;
    std::int64_t price = 0;
};

// Price per vehicle type in whole rupees, in ascending byte order of the vehicle type.
struct PackageDefault {
    std::string name;
    std::map<std::string, std::int64_t> prices;
};

struct IndustryProfile {
    std::string id;
    std::int64_t version = 0;
    std::string group;
    std::string icon;
    PosLayout layout = PosLayout::retail;
    StartScreen start_screen = StartScreen::pos;
    std::string page_size;
    std::string default_unit;
    std::optional<std::string> default_vehicle_type;
    std::vector<std::string> modules;
    std::vector<std::string> product_fields;
    std::vector<std::string> customer_fields;
    std::vector<std::string> dashboard;
    std::vector<std::string> print_blocks;
    std::vector<std::string> free_services;
    ReminderDefaults reminders;
    std::vector<CategoryDefault> categories;
    std::vector<ServiceDefault> services;
    std::vector<PackageDefault> packages;
};

// One built-in document: its key (the id it must declare) and its TOML text.
struct IndustryDocument {
    std::string_view key;
    std::string_view text;
};
const std::vector<IndustryDocument>& industry_documents();

// The checked profile, or the failure message ("<key>: ...") of the first fault found.
struct ProfileCheck {
    std::optional<IndustryProfile> profile;
    std::string failure;
};
ProfileCheck validate_industry_profile(const IndustryDocument& document);

struct ProfileLoad {
    std::vector<IndustryProfile> profiles;
    std::string failure;  // empty when all twelve passed
};
ProfileLoad load_industry_profiles();

// The shared list, built on first use (see invariant 3).
const std::vector<IndustryProfile>& industry_profiles();
// The profile whose id equals the text byte for byte, or Validation "errors.unknownIndustry".
Result<const IndustryProfile*> find_industry(std::string_view id);

}  // namespace tdm::industries
