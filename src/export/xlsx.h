// A built report as an XLSX workbook: one worksheet "Report" with the title, the date line, a
// blank row, styled headers (frozen with the rows above them), one row per report row with
// amounts, quantities and percentages as real numbers under number formats, and a totals row.
// Dates are written as text in the shop's date format, as in the CSV form.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "core/report_table.h"
#include "core/result.h"

namespace tdm::exports {

// Builds the whole workbook before anything reaches `path`, then puts it in place in one step.
// Answers the number of report rows. A file that cannot be written is Validation
// "errors.exportFailed"; a fault of the workbook writer is Internal "xlsx: ...".
Result<std::int64_t> write_report_xlsx(const std::filesystem::path& path, const report_table::Report& report,
                                       const report_table::ExportLabels& labels, std::string_view date_format);

}  // namespace tdm::exports
