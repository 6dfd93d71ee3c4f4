// The import frame: which files are taken at all, how the text becomes rows (line numbers, blank
// records, quoting, header names) and how single cells are read.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "services/csv_io/import_frame.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

using csv_io::ImportRow;

std::string write_file(const TempDir& dir, const std::string& name, const std::string& bytes) {
    auto path = dir.path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

// The failure key of reading the text, or "" when it reads.
std::string read_key(std::string_view bytes) {
    auto rows = csv_io::read_import_text(bytes);
    return rows ? std::string() : rows.error().detail();
}

std::vector<ImportRow> rows_of(std::string_view bytes) {
    auto rows = csv_io::read_import_text(bytes);
    EXPECT_TRUE(rows) << rows.error().display();
    return rows ? *rows : std::vector<ImportRow>{};
}

TEST(ImportFile, is_taken_only_with_a_csv_or_txt_extension_in_any_case) {
    TempDir dir;
    const struct {
        const char* name;
        bool taken;
    } cases[] = {{"Products.CSV", true}, {"list.txt", true}, {"list.Txt", true}, {".csv", true},
                 {"list.xlsx", false},   {"list", false},    {"list.", false},   {"list.csv.bak", false}};
    for (const auto& c : cases) {
        auto rows = csv_io::read_import_file(write_file(dir, c.name, "name\nOil\n"));
        EXPECT_EQ(static_cast<bool>(rows), c.taken) << c.name;
        if (!rows) {
            EXPECT_EQ(rows.error().detail(), "errors.importFile") << c.name;
        }
    }
    auto missing = csv_io::read_import_file((dir.path() / "gone.csv").string());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().detail(), "errors.importFile");
}

TEST(ImportFile, must_be_smaller_than_fifty_mebibytes) {
    TempDir dir;
    // A header and one long cell, padded to the size wanted.
    const auto file_of = [&](std::uintmax_t size) {
        std::string bytes = "name\n";
        bytes.resize(size, 'x');
        return write_file(dir, "big.csv", bytes);
    };
    auto at_limit = csv_io::read_import_file(file_of(csv_io::kLargestImportBytes));
    ASSERT_FALSE(at_limit);
    EXPECT_EQ(at_limit.error().detail(), "errors.importFile");
    auto below = csv_io::read_import_file(file_of(csv_io::kLargestImportBytes - 1));
    ASSERT_TRUE(below) << below.error().display();
    ASSERT_EQ(below->size(), 1u);
    EXPECT_EQ(below->front().cell("name").size(), csv_io::kLargestImportBytes - 1 - 5);
}

TEST(ImportFile, must_be_utf8_and_reads_alike_with_or_without_a_byte_order_mark) {
    EXPECT_EQ(read_key("name\nCaf\xE9\n"), "errors.importEncoding");       // a legacy code page
    EXPECT_EQ(read_key("name\n\xED\xA0\x80\n"), "errors.importEncoding");  // an encoded surrogate
    EXPECT_EQ(read_key("name\n\xC0\xAF\n"), "errors.importEncoding");      // an overlong form
    auto plain = rows_of("name\nCaf\xC3\xA9\n");
    auto marked = rows_of("\xEF\xBB\xBFname\nCaf\xC3\xA9\n");
    ASSERT_EQ(plain.size(), 1u);
    ASSERT_EQ(marked.size(), 1u);
    EXPECT_EQ(plain[0].cells, marked[0].cells);
    EXPECT_EQ(marked[0].cell("name"), "Caf\xC3\xA9");
    // Only one mark is dropped: a second one is part of the header cell, which then is no "name".
    EXPECT_EQ(read_key("\xEF\xBB\xBF\xEF\xBB\xBFname\nOil\n"), "errors.importNoName");
}

TEST(ImportFile, needs_a_header_that_normalises_to_name) {
    for (const char* text : {"item,price\nOil,1\n", "Customer Name\nAli\n", "", "\xEF\xBB\xBF", "\n\r\n\n"}) {
        EXPECT_EQ(read_key(text), "errors.importNoName") << text;
    }
    for (const char* text : {"NAME\nOil\n", " Name ,x\nOil,1\n", "price,name\n"}) {
        EXPECT_EQ(read_key(text), "") << text;
    }
}

TEST(ImportHeader, is_trimmed_lower_cased_and_spaces_become_underscores) {
    const struct {
        const char* cell;
        const char* name;
    } cases[] = {{"Retail Price", "retail_price"},
                 {" NAME ", "name"},
                 {"Reg No", "reg_no"},
                 {"retail  price", "retail__price"},
                 {"retail-price", "retail-price"},
                 {"\tName\xC2\xA0", "name"},
                 {"a\tb", "a\tb"},
                 {"\xC3\x84RGER", "\xC3\xA4rger"}};
    for (const auto& c : cases) EXPECT_EQ(csv_io::normalize_header(c.cell), c.name) << c.cell;
}

TEST(ImportRows, count_records_with_blank_records_using_a_number_and_empty_lines_not) {
    // Line 2: data; an empty line (no number); line 3: commas and spaces only (skipped, numbered);
    // line 4: a quoted cell across two physical lines; CR, LF and CR LF all end records.
    const std::string text = "Name,Retail Price\r\n"
                             " Oil 1L ,1250\r\n"
                             "\r\n"
                             " , ,\n"
                             "\"Filter, \"\"big\"\"\nsecond line\",99\r"
                             "Plug\n";
    auto rows = rows_of(text);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].line, 2u);
    EXPECT_EQ(rows[0].cell("name"), "Oil 1L");
    EXPECT_EQ(rows[0].cell("retail_price"), "1250");
    EXPECT_EQ(rows[1].line, 4u);
    EXPECT_EQ(rows[1].cell("name"), "Filter, \"big\"\nsecond line");
    EXPECT_EQ(rows[2].line, 5u);
    EXPECT_EQ(rows[2].cell("name"), "Plug");
    EXPECT_FALSE(rows[2].has("retail_price"));
}

TEST(ImportRows, pair_cells_with_headers_by_position) {
    auto rows = rows_of("name,Name,price\nfirst,second\nOil,Oil 2,5,extra\n  Oil  ,  \n");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].cell("name"), "second");  // the later of two equal names
    EXPECT_FALSE(rows[0].has("price"));         // a short line lacks the columns after its last cell
    EXPECT_EQ(rows[1].cells.size(), 2u);        // cells beyond the header are ignored
    EXPECT_EQ(rows[2].cell("name"), "");
    EXPECT_TRUE(rows[2].has("name"));
    // A quote inside a bare cell is an ordinary character; a header-only file has no rows.
    EXPECT_EQ(rows_of("name\n5\" pipe\n")[0].cell("name"), "5\" pipe");
    EXPECT_TRUE(rows_of("name,price\n").empty());
}

TEST(ImportCells, read_money_whole_numbers_and_digit_groups) {
    const ImportRow row{2,
                        {{"a", "1,250.50"},
                         {"b", "12.345"},
                         {"c", ""},
                         {"d", "Rs. 1,250/-"},
                         {"e", "1,000"},
                         {"f", "12.0"},
                         {"g", "+5"},
                         {"h", "2,0,1,5"},
                         {"i", "-"},
                         {"j", "1 000"},
                         {"k", "9223372036854775808"},
                         {"l", "-9223372036854775808"},
                         {"m", ","}}};
    const struct {
        const char* column;
        bool money;
        std::optional<std::int64_t> value;
        bool invalid;
    } cases[] = {
        {"a", true, 125050, false},        {"b", true, std::nullopt, true},  {"c", true, std::nullopt, false},
        {"zz", true, std::nullopt, false}, {"d", true, 125000, false},       {"e", false, 1000, false},
        {"f", false, std::nullopt, true},  {"g", false, 5, false},           {"h", false, 2015, false},
        {"i", false, std::nullopt, true},  {"j", false, std::nullopt, true}, {"k", false, std::nullopt, true},
        {"l", false, INT64_MIN, false},    {"m", false, std::nullopt, true}, {"c", false, std::nullopt, false},
    };
    for (const auto& c : cases) {
        auto cell = c.money ? csv_io::money_cell(row, c.column) : csv_io::int_cell(row, c.column);
        EXPECT_EQ(cell.value, c.value) << c.column;
        EXPECT_EQ(cell.invalid, c.invalid) << c.column;
    }
    using V = std::vector<std::int64_t>;
    EXPECT_EQ(csv_io::digit_groups("185/65 R15"), (V{185, 65, 15}));
    EXPECT_EQ(csv_io::digit_groups("205/55R16 91V"), (V{205, 55, 16, 91}));
    EXPECT_EQ(csv_io::digit_groups("no digits"), V{});
    EXPECT_EQ(csv_io::digit_groups("99999999999999999999 R15"), (V{15}));
}

}  // namespace
}  // namespace tdm::testing
