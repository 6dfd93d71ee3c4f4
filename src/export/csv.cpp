/*
 * Turns records into CSV text and files. write_report_csv formats a report's cells into records
 * and passes them to write_csv_file, which has csv_bytes build the whole text in memory before
 * StagedFile writes anything. Each field goes through append_field, which guards against formulas
 * first and quotes second.
 */
#include "export/csv.h"

#include <algorithm>
#include <string_view>

#include "export/staged_file.h"
#include "export/text_forms.h"

namespace tdm::exports {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool is_formula_start(char c) { return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r'; }

// "-12.50", "3", "12.34%": the text forms of amounts, quantities and percentages.
bool is_plain_number(std::string_view cell) {
    // The whole cell has to match: "-5" and "3.0%" pass, while "+5", ".5", "5." and "1-2" do not.
    // This is what spares negative amounts the apostrophe their minus sign would otherwise bring.
    std::size_t i = 0;
    if (i < cell.size() && cell[i] == '-') ++i;
    const std::size_t digits_from = i;
    while (i < cell.size() && cell[i] >= '0' && cell[i] <= '9') ++i;
    // A lone "-" has no digits, so it counts as text and gets the apostrophe.
    if (i == digits_from) return false;
    if (i < cell.size() && cell[i] == '.') {
        const std::size_t decimals_from = ++i;
        while (i < cell.size() && cell[i] >= '0' && cell[i] <= '9') ++i;
        if (i == decimals_from) return false;
    }
    if (i < cell.size() && cell[i] == '%') ++i;
    return i == cell.size();
}

// After any apostrophes, a character a spreadsheet would start a formula with.
bool reads_as_formula(std::string_view cell) {
    const std::size_t first = cell.find_first_not_of('\'');
    return first != std::string_view::npos && is_formula_start(cell[first]);
}

void append_field(std::string& out, std::string_view cell) {
    // Guarded before quoting, so that the apostrophe lands inside the quotes: =A1,B1 is written as
    // "'=A1,B1".
    const std::string safe = formula_safe_cell(cell);
    const std::string_view field = safe;
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void append_record(std::string& out, const CsvRecord& record) {
    const std::size_t start = out.size();
    for (std::size_t i = 0; i < record.size(); ++i) {
        if (i > 0) out += ',';
        append_field(out, record[i]);
    }
    // Nothing was appended when the record has no fields or a single empty one; two empty fields
    // already give a comma.
    if (out.size() == start) out += "\"\"";
    out += '\n';
}

}  // namespace

std::string formula_safe_cell(std::string_view cell) {
    // Cells that already carry an apostrophe get another: '=1 becomes ''=1. Otherwise reading back
    // could not tell it from a guarded =1.
    if (!reads_as_formula(cell) || is_plain_number(cell)) return std::string(cell);
    return "'" + std::string(cell);
}

std::string formula_safe_cell_removed(std::string_view cell) {
    // An apostrophe before ordinary text, as in 'abc, was never added by formula_safe_cell and
    // stays.
    if (cell.empty() || cell.front() != '\'' || !reads_as_formula(cell)) return std::string(cell);
    return std::string(cell.substr(1));
}

Result<std::string> csv_bytes(const CsvRecord& header, const std::vector<CsvRecord>& rows) {
    std::string out(kByteOrderMark);
    append_record(out, header);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].size() != header.size()) {
            // Rows are numbered from 1 in the message, the header not counted.
            return AppError::internal("csv: row " + std::to_string(i + 1) + " has " + std::to_string(rows[i].size()) +
                                      " fields, the header " + std::to_string(header.size()));
        }
        append_record(out, rows[i]);
    }
    return out;
}

Result<std::int64_t> write_csv_file(const std::filesystem::path& path, const CsvRecord& header,
                                    const std::vector<CsvRecord>& rows) {
    const std::string bytes = TRY(csv_bytes(header, rows));
    auto staged = TRY(StagedFile::write(path, bytes));
    TRY(staged.put_in_place());
    return static_cast<std::int64_t>(rows.size());
}

Result<std::int64_t> write_report_csv(const std::filesystem::path& path, const report_table::Report& report,
                                      const report_table::ExportLabels& labels, std::string_view date_format) {
    const auto& columns = report.columns;
    std::vector<CsvRecord> records;
    records.reserve(report.rows.size() + 1);
    for (const auto& row : report.rows) {
        CsvRecord record;
        // Cells beyond the last column have no kind to format them by and are left out. A short
        // row stays short, and csv_bytes refuses it if its length differs from the header's.
        for (std::size_t i = 0; i < std::min(columns.size(), row.size()); ++i) {
            record.push_back(export_cell_text(row[i], columns[i].kind, date_format));
        }
        records.push_back(std::move(record));
    }
    CsvRecord totals;
    for (std::size_t i = 0; i < std::min(columns.size(), report.totals.size()); ++i) {
        totals.push_back(columns[i].total ? export_cell_text(report.totals[i], columns[i].kind, date_format) : "");
    }
    // Replaces whatever the first column held, even a total; front() needs the check for an empty
    // record.
    if (!totals.empty()) totals.front() = labels.total;
    records.push_back(std::move(totals));
    TRY(write_csv_file(path, labels.headers, records));
    // The count from write_csv_file would include the totals record, so the report's own count is
    // answered.
    return static_cast<std::int64_t>(report.rows.size());
}

}  // namespace tdm::exports
