/*
 * Turns stored customers into the records of the customer CSV file. customer_export_records walks
 * the customer ids in name order, loads each customer and appends what customer_records makes of
 * it. The cells carry no names of their own, so their order in customer_records has to match
 * customer_columns, which the import reads by header name.
 */
#include "services/csv_io/customer_file.h"

#include <string>

#include "db/contracts.h"
#include "db/repo/customers/customer_import_rows.h"
#include "export/text_forms.h"

namespace tdm::csv_io {

namespace {

std::string number_or_empty(const std::optional<std::int64_t>& n) { return n ? std::to_string(*n) : std::string(); }

}  // namespace

const exports::CsvRecord& customer_columns() {
    static const exports::CsvRecord kColumns{"name",   "company",      "phone", "phone2", "email",      "address",
                                             "area",   "city",         "cnic",  "ntn",    "kind",       "credit_limit",
                                             "reg_no", "vehicle_type", "make",  "model",  "model_year", "odometer_km"};
    return kColumns;
}

std::vector<exports::CsvRecord> customer_records(const repo::CustomerDetail& customer) {
    const repo::CustomerData& c = customer.data;
    // An unset credit limit becomes an empty cell, while a limit of zero is written as an amount,
    // so the two stay apart in the file.
    const exports::CsvRecord own{c.name,
                                 c.companyName,
                                 c.phone,
                                 c.phone2,
                                 c.email,
                                 c.address,
                                 c.area,
                                 c.city,
                                 c.cnic,
                                 c.ntn,
                                 std::string(to_text(c.kind)),
                                 c.creditLimitPaisa ? exports::paisa_text(*c.creditLimitPaisa) : std::string()};
    std::vector<exports::CsvRecord> records;
    // A customer with three vehicles gives three records that repeat the same 12 cells; the import
    // joins such lines again by the phone key.
    for (const auto& vehicle : customer.vehicles) {
        const repo::VehicleData& v = vehicle.data;
        exports::CsvRecord record = own;
        record.insert(record.end(), {v.regNo, std::string(to_text(v.vehicleType)), v.make, v.model,
                                     number_or_empty(v.modelYear), number_or_empty(v.lastOdometerKm)});
        records.push_back(std::move(record));
    }
    if (records.empty()) {
        exports::CsvRecord record = own;
        // Pads the 12 customer cells with six empty ones, so that this record is as wide as the 18
        // columns.
        record.resize(customer_columns().size());
        records.push_back(std::move(record));
    }
    return records;
}

Result<std::vector<exports::CsvRecord>> customer_export_records(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    // The ids and the details come from separate queries; the lock held across them keeps a listed
    // customer from changing before it is loaded.
    const auto ids = TRY(repo::customer_ids_in_name_order(db));
    std::vector<exports::CsvRecord> records;
    for (std::int64_t id : ids) {
        auto customer = TRY(repo::load_customer_detail(db, id));
        for (auto& record : customer_records(customer)) records.push_back(std::move(record));
    }
    return records;
}

}  // namespace tdm::csv_io
