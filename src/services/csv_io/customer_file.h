// The customer CSV file: its 18 columns (12 of the customer, 6 of one vehicle), written by the
// customer export and read back by the customer import, and the export's records.
#pragma once

#include <vector>

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/customers/customers.h"
#include "export/csv.h"

namespace tdm::csv_io {

// name, company, phone, phone2, email, address, area, city, cnic, ntn, kind, credit_limit,
// reg_no, vehicle_type, make, model, model_year, odometer_km.
const exports::CsvRecord& customer_columns();

// One record per live vehicle in id order, each with the customer's 12 cells first; one record
// with six empty vehicle cells for a customer without a vehicle.
std::vector<exports::CsvRecord> customer_records(const repo::CustomerDetail& customer);

// Every live customer (inactive and walk-in ones too) by name ignoring ASCII case, ties by id.
// REQUIRES: connection locked for the whole call, so the records describe one state.
Result<std::vector<exports::CsvRecord>> customer_export_records(db::Db& db);

}  // namespace tdm::csv_io
