// What the product and customer imports share: reading the chosen CSV file (extension, size,
// UTF-8, byte-order mark, the comma dialect, the header row), turning each data record in turn
// into a map from normalised column name to trimmed cell text, the readers of money, whole-number and
// digit-group cells, and the per-line problem and result records.
//
// Nothing here touches the database. A file that cannot be taken at all fails the whole call with
// a validation key; problems of single lines are the imports' issues.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.h"
#include "core/result.h"

namespace tdm::csv_io {

// The file must be smaller than this (50 MiB): its bytes are read whole into memory, its records
// one at a time.
inline constexpr std::uintmax_t kLargestImportBytes = 52'428'800;

// One data record: `line` counts records, the header being 1; blank records use a number too.
// A column the record has no cell for is absent from `cells`; an empty cell is present.
struct ImportRow {
    std::uint64_t line = 0;
    std::map<std::string, std::string> cells;

    bool has(std::string_view column) const { return cells.find(std::string(column)) != cells.end(); }
    // The trimmed cell, or "" when the record lacks the column.
    const std::string& cell(std::string_view column) const;
};

struct ImportIssue {
    std::int64_t line = 0;
    std::string column;
    std::string messageKey;
};
TDM_DOCS(ImportIssue, "One problem of an import file.", {"line", "Line in the file (the header is line 1)."},
         {"column", "The normalised name of the column the problem is reported against."},
         {"messageKey", "An errors.* key naming the problem."})
TDM_RECORD(ImportIssue, line, column, messageKey)

struct ImportPreview {
    std::int64_t rows = 0;
    std::int64_t created = 0;
    std::int64_t updated = 0;
    std::int64_t vehicles = 0;
    std::vector<ImportIssue> issues;
};
TDM_DOCS(ImportPreview, "What an import would do (preview) or did (import), and the problems found, in file order.",
         {"vehicles", "Vehicles planned or added; customer imports only."})
TDM_RECORD(ImportPreview, rows, created, updated, vehicles, issues)

// Validation "errors.importFile" (extension other than csv or txt, missing or unreadable file,
// 50 MiB or more), "errors.importEncoding" (not UTF-8, read error) or "errors.importNoName" (no
// header normalises to "name", an empty file included).
// Each data record of the file handed to `visit` in file order, made only when its turn comes, so
// that the memory of the rows is one record's, not the file's; the first failure of `visit` ends
// the reading with it. A file that cannot be taken fails before any record is visited.
using ImportRowVisitor = std::function<Result<void>(const ImportRow&)>;
Result<void> visit_import_file(const std::string& path, const ImportRowVisitor& visit);
// The same over file text already read (the checks from the encoding on).
Result<void> visit_import_text(std::string_view bytes, const ImportRowVisitor& visit);
// Every record at once, for small texts.
Result<std::vector<ImportRow>> read_import_file(const std::string& path);
Result<std::vector<ImportRow>> read_import_text(std::string_view bytes);

// Trimmed, lower-cased (full Unicode case mapping), each U+0020 made "_": 'Retail Price' ->
// "retail_price".
std::string normalize_header(std::string_view cell);

// A cell that may be left out: no value, a value, or text that does not read.
struct NumberCell {
    std::optional<std::int64_t> value;
    bool invalid = false;
};
// Absent or empty: no value. Otherwise parse_paisa's amount, or invalid.
NumberCell money_cell(const ImportRow& row, std::string_view column);
// Absent or empty: no value. Otherwise, commas removed, "[+-]digits" within 64 bits, or invalid.
NumberCell int_cell(const ImportRow& row, std::string_view column);
// Every run of ASCII digits that fits in 64 bits, in order: '185/65 R15' -> 185, 65, 15.
std::vector<std::int64_t> digit_groups(std::string_view text);

void push_issue(std::vector<ImportIssue>& issues, std::uint64_t line, std::string_view column,
                std::string_view message_key);

}  // namespace tdm::csv_io
