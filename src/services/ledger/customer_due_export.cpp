/*
 * Flattens one due reminder into a row of CSV text, choosing the item and measure cells by which
 * optional fields are set and leaving a cell empty where nothing is stored.
 */
#include "services/ledger/customer_due_export.h"

#include <string>

#include "export/text_forms.h"

namespace tdm::ledger {

namespace {

std::string item_text(const repo::DueRow& row) {
    if (row.vehicle) return *row.vehicle;
    if (row.product) return *row.product;
    return {};
}

// A distance wins over an amount; a row with neither leaves the cell empty.
std::string due_measure_text(const repo::DueRow& row) {
    if (row.dueKm) return std::to_string(*row.dueKm);
    if (row.amountPaisa) return exports::paisa_text(*row.amountPaisa);
    return {};
}

}  // namespace

exports::CsvRecord due_export_record(const repo::DueRow& row, std::string_view date_format) {
    // The cells are positional and must stay as many as kDueExportColumns, so adding or dropping
    // one here means changing that constant too.
    return {row.customer,
            row.phone,
            row.area,
            row.regNo.value_or(""),
            item_text(row),
            exports::regional_date_text(row.dueDate, date_format),
            due_measure_text(row),
            row.lastOutcome.value_or("")};
}

}  // namespace tdm::ledger
