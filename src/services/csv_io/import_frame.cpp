#include "services/csv_io/import_frame.h"

#include <unicode/utf8.h>

#include <filesystem>
#include <limits>
#include <system_error>

#include "core/money.h"
#include "export/csv.h"
#include "util/chosen_file.h"
#include "util/invariant_check.h"
#include "util/text.h"

namespace tdm::csv_io {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool has_import_extension(const std::filesystem::path& path) {
    // The part after the last "." of the file name, so that ".csv" and "list." are judged by it.
    const std::string name = path.filename().string();
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string_view ext = std::string_view(name).substr(dot + 1);
    return text::equal_ignoring_ascii_case(ext, "csv") || text::equal_ignoring_ascii_case(ext, "txt");
}

bool is_utf8(std::string_view bytes) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const auto length = static_cast<std::int64_t>(bytes.size());
    std::int64_t i = 0;
    while (i < length) {
        // Plain ASCII runs are by far the most common; skip them without the decoder.
        if (data[i] < 0x80) {
            ++i;
            continue;
        }
        UChar32 c = 0;
        U8_NEXT(data, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

// The comma dialect: quotes enclose a field (a doubled quote inside stands for one), a record ends
// at CR, LF or CR LF, a line with no characters at all yields no record, and nothing is trimmed.
class CsvReader {
public:
    explicit CsvReader(std::string_view text) : text_(text) {}

    // The next record, or false at the end of the text.
    bool next(std::vector<std::string>& fields) {
        fields.clear();
        skip_empty_lines();
        if (pos_ >= text_.size()) return false;
        std::string field;
        while (true) {
            if (pos_ < text_.size() && text_[pos_] == '"') {
                read_quoted(field);
            }
            // Whatever is not a delimiter or line end is part of the field, quotes included.
            while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '\r' && text_[pos_] != '\n') {
                field.push_back(text_[pos_++]);
            }
            fields.push_back(std::move(field));
            field.clear();
            if (pos_ >= text_.size()) return true;
            const char c = text_[pos_++];
            if (c == ',') continue;
            if (c == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
            return true;
        }
    }

private:
    void skip_empty_lines() {
        while (pos_ < text_.size() && (text_[pos_] == '\r' || text_[pos_] == '\n')) ++pos_;
    }

    // REQUIRES: text_[pos_] is the opening quote. An unclosed quote runs to the end of the text.
    void read_quoted(std::string& field) {
        TDM_ASSERT(text_[pos_] == '"', "a quoted field read from no quote");
        ++pos_;
        while (pos_ < text_.size()) {
            const auto close = text_.find('"', pos_);
            if (close == std::string_view::npos) {
                field.append(text_.substr(pos_));
                pos_ = text_.size();
                return;
            }
            field.append(text_.substr(pos_, close - pos_));
            pos_ = close + 1;
            if (pos_ < text_.size() && text_[pos_] == '"') {
                field.push_back('"');
                ++pos_;
            } else {
                return;
            }
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

bool all_blank(const std::vector<std::string>& fields) {
    for (const auto& f : fields) {
        if (!text::trim(f).empty()) return false;
    }
    return true;
}

NumberCell invalid_cell() { return NumberCell{std::nullopt, true}; }

// "[+-]digits" within the signed 64-bit range; nothing else.
std::optional<std::int64_t> read_whole_number(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    // Accumulated as a negative number so that the lowest value fits too.
    std::int64_t value = 0;
    constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        const int digit = c - '0';
        if (value < (kLowest + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative) return value;
    if (value == kLowest) return std::nullopt;
    return -value;
}

}  // namespace

const std::string& ImportRow::cell(std::string_view column) const {
    static const std::string kEmpty;
    auto it = cells.find(std::string(column));
    return it == cells.end() ? kEmpty : it->second;
}

std::string normalize_header(std::string_view cell) {
    std::string name = text::to_lower(text::trim(cell));
    for (char& c : name) {
        if (c == ' ') c = '_';
    }
    return name;
}

Result<void> visit_import_file(const std::string& path_text, const ImportRowVisitor& visit) {
    const std::filesystem::path path(path_text);
    if (!has_import_extension(path)) return AppError::validation("errors.importFile");
    const auto file = files::read_chosen_file(path, kLargestImportBytes);
    switch (file.refusal) {
        case files::ChosenFileRefusal::none: return visit_import_text(file.bytes, visit);
        case files::ChosenFileRefusal::read_failed: return AppError::validation("errors.importEncoding");
        case files::ChosenFileRefusal::unusable:
        case files::ChosenFileRefusal::too_large: break;
    }
    return AppError::validation("errors.importFile");
}

Result<void> visit_import_text(std::string_view bytes, const ImportRowVisitor& visit) {
    if (!is_utf8(bytes)) return AppError::validation("errors.importEncoding");
    if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());

    CsvReader reader(bytes);
    std::vector<std::string> fields;
    std::vector<std::string> header;
    if (reader.next(fields)) {
        for (const auto& f : fields) header.push_back(normalize_header(f));
    }
    bool has_name = false;
    for (const auto& h : header) has_name = has_name || h == "name";
    if (!has_name) return AppError::validation("errors.importNoName");

    ImportRow row;
    for (std::uint64_t line = 2; reader.next(fields); ++line) {
        if (all_blank(fields)) continue;
        row.line = line;
        row.cells.clear();
        const std::size_t paired = std::min(fields.size(), header.size());
        // A later column of the same name overwrites an earlier one. The "'" our exports put
        // before a formula-like text goes, so an export imports back to the same values.
        for (std::size_t i = 0; i < paired; ++i) {
            row.cells[header[i]] = exports::formula_safe_cell_removed(text::trim(fields[i]));
        }
        TRY(visit(row));
    }
    return {};
}

namespace {

Result<std::vector<ImportRow>> collected(const std::function<Result<void>(const ImportRowVisitor&)>& read) {
    std::vector<ImportRow> rows;
    TRY(read([&](const ImportRow& row) -> Result<void> {
        rows.push_back(row);
        return {};
    }));
    return rows;
}

}  // namespace

Result<std::vector<ImportRow>> read_import_file(const std::string& path) {
    return collected([&](const ImportRowVisitor& visit) { return visit_import_file(path, visit); });
}

Result<std::vector<ImportRow>> read_import_text(std::string_view bytes) {
    return collected([&](const ImportRowVisitor& visit) { return visit_import_text(bytes, visit); });
}

NumberCell money_cell(const ImportRow& row, std::string_view column) {
    const std::string& text = row.cell(column);
    if (text.empty()) return {};
    auto paisa = money::parse_paisa(text);
    if (!paisa) return invalid_cell();
    return NumberCell{paisa, false};
}

NumberCell int_cell(const ImportRow& row, std::string_view column) {
    const std::string& text = row.cell(column);
    if (text.empty()) return {};
    std::string digits;
    for (char c : text) {
        if (c != ',') digits.push_back(c);
    }
    auto value = read_whole_number(digits);
    if (!value) return invalid_cell();
    return NumberCell{value, false};
}

std::vector<std::int64_t> digit_groups(std::string_view text) {
    std::vector<std::int64_t> groups;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] < '0' || text[i] > '9') {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        if (auto value = read_whole_number(text.substr(i, end - i))) groups.push_back(*value);
        i = end;
    }
    return groups;
}

void push_issue(std::vector<ImportIssue>& issues, std::uint64_t line, std::string_view column,
                std::string_view message_key) {
    issues.push_back(ImportIssue{static_cast<std::int64_t>(line), std::string(column), std::string(message_key)});
}

}  // namespace tdm::csv_io
