#include "export/csv.h"

#include <string_view>

#include "export/staged_file.h"

namespace tdm::exports {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

void append_field(std::string& out, std::string_view field) {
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
    if (out.size() == start) out += "\"\"";
    out += '\n';
}

}  // namespace

Result<std::string> csv_bytes(const CsvRecord& header, const std::vector<CsvRecord>& rows) {
    std::string out(kByteOrderMark);
    append_record(out, header);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].size() != header.size()) {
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

}  // namespace tdm::exports
