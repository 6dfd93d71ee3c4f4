// The one CSV writer of every export: UTF-8 with a byte-order mark, comma-separated, each record
// ended by a single line feed, a field quoted only when it holds a comma, a double quote, a
// carriage return or a line feed (a quote inside is doubled). A record that would produce no
// bytes at all is written as "" so that it does not read as a blank line.
//
// Callers build their cells with the text forms of export/text_forms.h.
//
// A spreadsheet runs a cell that starts with "=", "+", "-", "@", a tab or a carriage return as a
// formula. Every text cell that does (after any leading apostrophes) is written with one more "'"
// in front, which spreadsheets show as plain text; the importers take exactly that one "'" off
// again, so an export reads back to the same values. A number as the text forms write it
// ("-12.50", "3", "12.34%") is not a text cell and stays as it is.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/report_table.h"
#include "core/result.h"

namespace tdm::exports {

using CsvRecord = std::vector<std::string>;

// `cell` as it is written into a CSV file: with one added leading "'" where a spreadsheet could
// take it for a formula.
std::string formula_safe_cell(std::string_view cell);
// The inverse for a cell read from a CSV file: drops the one "'" formula_safe_cell adds.
std::string formula_safe_cell_removed(std::string_view cell);

// The whole file: the mark, the header record, then the rows. Internal "csv: ..." when a row has
// another number of fields than the header.
Result<std::string> csv_bytes(const CsvRecord& header, const std::vector<CsvRecord>& rows);

// Writes csv_bytes to a temporary file beside `path` and renames it into place, replacing any
// file there; answers the number of rows (the header not counted). A formatting fault touches no
// file; a file that cannot be written is Validation "errors.exportFailed" and leaves nothing new
// behind.
Result<std::int64_t> write_csv_file(const std::filesystem::path& path, const CsvRecord& header,
                                    const std::vector<CsvRecord>& rows);

// A built report as CSV: the labels' headers, one record per report row (cells in the text forms
// of export_cell_text), then the totals record (totalled columns only, the labels' `total` caption
// in its first field). Title and subtitle are not written. Answers the number of report rows.
Result<std::int64_t> write_report_csv(const std::filesystem::path& path, const report_table::Report& report,
                                      const report_table::ExportLabels& labels, std::string_view date_format);

}  // namespace tdm::exports
