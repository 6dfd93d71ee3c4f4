// The CSV import reader on raw file bytes.
#include <string_view>

#include "fuzz/fuzz_checks.h"
#include "fuzz/fuzz_entries.h"
#include "services/csv_io/import_frame.h"

namespace tdm::fuzz {

void csv_import(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto rows = csv_io::read_import_text(bytes);
    if (!rows) {
        require_refusal(rows.error(), "read_import_text");
        return;
    }
    // Data records follow the header (line 1) in file order, and every column name is normalised.
    std::uint64_t previous = 1;
    for (const auto& row : *rows) {
        require(row.line > previous, "record lines increase after the header");
        previous = row.line;
        for (const auto& [column, cell] : row.cells) {
            require(csv_io::normalize_header(column) == column, "column names are normalised");
            (void)csv_io::money_cell(row, column);
            (void)csv_io::int_cell(row, column);
            (void)csv_io::digit_groups(cell);
        }
    }
}

}  // namespace tdm::fuzz
