/*
 * Turns a customer file into a plan and writes that plan. visit_import_file hands each data line
 * to one CustomerFileReader, which adds to the planned customers and vehicles or notes an issue
 * and goes on, so a single pass gathers the issues of the whole file. The reader's by_phone_ and
 * plates_ carry what earlier lines held, which lets a later line join a customer or be refused for
 * a repeated plate. import_customer_file parses and writes within the caller's write transaction
 * and stops before the first write when there is an issue.
 */
#include "services/csv_io/customer_import.h"

#include <map>
#include <set>
#include <string_view>

#include "core/money.h"
#include "core/phone.h"
#include "core/plate.h"
#include "core/text_checks.h"
#include "db/contracts.h"
#include "db/repo/customers/customer_import_rows.h"
#include "db/repo/settings.h"
#include "services/audit.h"
#include "services/customers/customer_checks.h"
#include "services/modules.h"
#include "util/text.h"

namespace tdm::csv_io {

namespace {

// Shorter keys are never matched, neither against stored customers nor between lines.
constexpr std::size_t kShortestPhoneKey = 7;

// The vehicle form's limits, so that the import stores no vehicle the form would refuse.
constexpr std::int64_t kLargestOdometerKm = 5'000'000;
constexpr std::int64_t kEarliestModelYear = 1950;
constexpr std::int64_t kLatestModelYear = 2100;

// The customer cells a line sets when it has the column, even to the empty text.
const std::pair<std::string_view, std::string repo::CustomerData::*> kTextColumns[] = {
    {"company", &repo::CustomerData::companyName},
    {"phone", &repo::CustomerData::phone},
    {"phone2", &repo::CustomerData::phone2},
    {"email", &repo::CustomerData::email},
    {"address", &repo::CustomerData::address},
    {"area", &repo::CustomerData::area},
    {"city", &repo::CustomerData::city},
    {"cnic", &repo::CustomerData::cnic},
    {"ntn", &repo::CustomerData::ntn},
};

// An empty or absent cell counts as an individual; nothing means an unknown word, which refuses
// the line.
std::optional<repo::CustomerKind> kind_word(const std::string& cell) {
    const std::string word = text::to_lower(cell);
    if (word.empty() || word == "person" || word == "individual") return repo::CustomerKind::individual;
    if (word == "company" || word == "business") return repo::CustomerKind::company;
    return std::nullopt;
}

// A missing value is never outside, so an empty year or odometer cell passes. Both ends belong to
// the range: 1950 and 2100 are accepted as model years.
bool outside(const std::optional<std::int64_t>& value, std::int64_t low, std::int64_t high) {
    return value && (*value < low || *value > high);
}

// The column and key of the first vehicle-form limit the line breaks, or nothing.
std::optional<std::pair<std::string_view, std::string_view>> vehicle_form_refusal(const ImportRow& row,
                                                                                  const NumberCell& year,
                                                                                  const NumberCell& odometer) {
    if (!require_text(row.cell("reg_no"), text_limits::kVehicleRegNo, "errors.regRequired")) {
        return std::pair{"reg_no", "errors.regRequired"};
    }
    if (outside(odometer.value, 0, kLargestOdometerKm)) return std::pair{"odometer_km", "errors.mileage"};
    if (outside(year.value, kEarliestModelYear, kLatestModelYear)) return std::pair{"model_year", "errors.modelYear"};
    if (!require_max_len(row.cell("make"), text_limits::kVehicleMake)) return std::pair{"make", "errors.tooLong"};
    if (!require_max_len(row.cell("model"), text_limits::kVehicleModel)) return std::pair{"model", "errors.tooLong"};
    return std::nullopt;
}

// Holds the state of one pass over one file, so each parse needs a fresh reader. by_phone_ keeps
// positions in plan.customers rather than pointers, because the vector may move its elements as it
// grows.
class CustomerFileReader {
public:
    CustomerFileReader(db::Db& db, bool pk, bool vehicles_on) : db_(db), pk_(pk), vehicles_on_(vehicles_on) {}

    Result<void> read(const ImportRow& row, CustomerImportPlan& plan) {
        // Noting an issue returns success, so the visit goes on to the next line. Only a real
        // failure, such as a database error, ends the reading.
        const auto issue = [&](std::string_view column, std::string_view key) -> Result<void> {
            push_issue(plan.issues, row.line, column, key);
            return {};
        };
        const auto kind = kind_word(row.cell("kind"));
        if (!kind) return issue("kind", "errors.importKind");
        std::optional<std::int64_t> credit_limit;
        if (const std::string& cell = row.cell("credit_limit"); !cell.empty()) {
            credit_limit = money::parse_paisa(cell);
            if (!credit_limit) return issue("credit_limit", "errors.importMoney");
        }

        const std::string key = phone::normalize_phone(row.cell("phone"), pk_).phone_key;
        // Two lines that share a key of 6 characters stay two new customers; from 7 on, the second
        // joins the first.
        const bool keyed = key.size() >= kShortestPhoneKey;
        std::size_t at = 0;
        if (auto earlier = keyed ? by_phone_.find(key) : by_phone_.end(); earlier != by_phone_.end()) {
            // A line that joins an earlier one brings only its vehicle: its kind and credit limit
            // are still judged above, but its customer cells are not used.
            at = earlier->second;
        } else {
            PlannedCustomer planned;
            if (keyed) planned.existingId = TRY(repo::oldest_customer_with_phone_key(db_, key));
            // The stored data is loaded first and the line's cells are laid over it, so a column
            // the file lacks keeps its stored value on an update.
            if (planned.existingId) planned.data = TRY(repo::load_customer_detail(db_, *planned.existingId)).data;
            repo::CustomerData& d = planned.data;
            d.name = row.cell("name");
            d.kind = *kind;
            for (const auto& [column, field] : kTextColumns) {
                if (row.has(column)) d.*field = row.cell(column);
            }
            // An empty credit limit cell leaves the stored limit as it is; it does not clear it.
            if (credit_limit) d.creditLimitPaisa = credit_limit;
            auto checked = customers::check_customer_data(d, pk_);
            if (!checked) {
                // Only a validation refusal belongs to the line. Other kinds of error end the
                // whole parse instead of being listed as an issue.
                if (checked.error().kind() != ErrorKind::Validation) return std::move(checked).error();
                return issue("name", checked.error().detail());
            }
            d = std::move(*checked);
            // The position is taken before the push, so it is the index of the new element. The
            // key is remembered only for a customer that passed the checks; after a refused line,
            // the next line with that key is judged afresh.
            at = plan.customers.size();
            plan.customers.push_back(std::move(planned));
            if (keyed) by_phone_[key] = at;
        }
        // Without a plate there is no vehicle, even if the make or model cell is filled.
        if (!vehicles_on_ || row.cell("reg_no").empty()) return {};
        return read_vehicle(row, plan.customers[at], issue);
    }

private:
    template <typename Issue>
    Result<void> read_vehicle(const ImportRow& row, PlannedCustomer& owner, const Issue& issue) {
        const auto reg = plate::normalize_reg_no(row.cell("reg_no"));
        // The plate is remembered as soon as it is seen, so a second line with it is refused even
        // when the first line fails a later check. A key of fewer than two characters gets the
        // same message.
        if (reg.vehicle_key.size() < 2 || !plates_.insert(reg.vehicle_key).second) {
            return issue("reg_no", "errors.importDuplicatePlate");
        }
        const auto year = int_cell(row, "model_year");
        const auto odometer = int_cell(row, "odometer_km");
        if (year.invalid || odometer.invalid) return issue("odometer_km", "errors.importNumber");
        if (auto refusal = vehicle_form_refusal(row, year, odometer)) return issue(refusal->first, refusal->second);

        if (auto stored = TRY(repo::vehicle_by_key(db_, reg.reg_no))) {
            // A vehicle the updated customer already owns stays as stored.
            if (owner.existingId && stored->vehicle.data.customerId == *owner.existingId) return {};
            return issue("reg_no", "errors.vehicleTaken");
        }
        repo::VehicleData v;
        v.regNo = reg.reg_no;
        v.vehicleType = repo::parse_vehicle_type(text::to_lower(row.cell("vehicle_type")));
        v.make = text::trim(row.cell("make"));
        v.model = text::trim(row.cell("model"));
        v.modelYear = year.value;
        v.lastOdometerKm = odometer.value;
        owner.vehicles.push_back(std::move(v));
        return {};
    }

    db::Db& db_;
    bool pk_;
    bool vehicles_on_;
    std::map<std::string, std::size_t> by_phone_;
    std::set<std::string> plates_;
};

}  // namespace

Result<CustomerImportPlan> parse_customer_file(db::Db& db, const std::string& path, bool vehicles_on) {
    TDM_REQUIRES_LOCK(db);
    CustomerFileReader reader(db, TRY(repo::shop_is_pk(db)), vehicles_on);
    CustomerImportPlan plan;
    // One reader serves all lines, since joins and repeated plates are found through what it
    // remembers.
    TRY(visit_import_file(path, [&](const ImportRow& row) { return reader.read(row, plan); }));
    return plan;
}

ImportPreview customer_preview(const CustomerImportPlan& plan) {
    ImportPreview preview;
    for (const auto& c : plan.customers) {
        ++(c.existingId ? preview.updated : preview.created);
        preview.vehicles += static_cast<std::int64_t>(c.vehicles.size());
    }
    // Counts planned customers plus issues, not lines of the file: one customer spread over three
    // good lines adds 1.
    preview.rows = static_cast<std::int64_t>(plan.customers.size() + plan.issues.size());
    preview.issues = plan.issues;
    return preview;
}

Result<ImportPreview> write_customer_plan(db::Db& db, const CustomerImportPlan& plan, const std::string& path,
                                          const std::string& at, std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    ImportPreview done;
    for (const auto& planned : plan.customers) {
        std::int64_t id = 0;
        if (planned.existingId) {
            id = *planned.existingId;
            TRY(repo::update_customer(db, id, planned.data, at, user_id));
            ++done.updated;
        } else {
            id = TRY(repo::insert_customer(db, planned.data, at, user_id));
            ++done.created;
        }
        // Each vehicle is copied because the plan is const and the owner's id is known only now,
        // for a new customer after its insert.
        for (repo::VehicleData v : planned.vehicles) {
            v.customerId = id;
            TRY(repo::insert_vehicle(db, v, at, user_id));
            ++done.vehicles;
        }
    }
    done.rows = done.created + done.updated;
    Json after{{"created", done.created}, {"file", path}, {"updated", done.updated}, {"vehicles", done.vehicles}};
    TRY(audit::append_audit(db, audit::AuditRecord{at, user_id, "import", "customer", std::string("0"), std::nullopt,
                                                   std::move(after), std::nullopt}));
    return done;
}

Result<ImportPreview> import_customer_file(db::Db& db, const std::string& path, const std::string& at,
                                           std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    const bool vehicles_on = TRY(modules::is_module_on(db, Module::vehicles));
    // Judged again inside the write transaction, so the plan rests on the customers and vehicles
    // as they are now and not as an earlier preview saw them.
    auto plan = TRY(parse_customer_file(db, path, vehicles_on));
    if (!plan.issues.empty()) return AppError::validation("errors.importHasErrors");
    return write_customer_plan(db, plan, path, at, user_id);
}

}  // namespace tdm::csv_io
