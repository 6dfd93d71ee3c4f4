/*
 * Lays a report out as a workbook and delivers it as one finished file. write_report_xlsx creates
 * a Book, fills its single sheet through write_sheet and write_cell, has Book::save turn it into
 * bytes by way of a temporary file, and passes those bytes to StagedFile. The sheet and the
 * formats belong to the workbook, so they may be used only until save closes it. The first library
 * error ends the export before the chosen path is touched.
 */
#include "export/xlsx.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "export/staged_file.h"
#include "export/text_forms.h"

namespace tdm::exports {

namespace fs = std::filesystem;

namespace {

using report_table::Cell;
using report_table::ColKind;

// Rows count from 0: the title is in row 0, the subtitle in row 1, row 2 stays blank and the
// report's rows start at 4.
constexpr lxw_row_t kHeaderRow = 3;
constexpr double kFirstColumnWidth = 24;
constexpr double kColumnWidth = 14;

// The workbook owns these formats and frees them with itself; nothing here releases them.
struct Styles {
    lxw_format* title;
    lxw_format* header;
    lxw_format* money;
    lxw_format* quantity;
    lxw_format* percent;
    lxw_format* total_caption;
    lxw_format* money_total;
};

Styles make_styles(lxw_workbook* book) {
    Styles s{};
    s.title = workbook_add_format(book);
    format_set_bold(s.title);
    format_set_font_size(s.title, 14);
    s.header = workbook_add_format(book);
    format_set_bold(s.header);
    format_set_pattern(s.header, LXW_PATTERN_SOLID);
    format_set_bg_color(s.header, 0xE8EAF6);
    format_set_bottom(s.header, LXW_BORDER_THIN);
    s.money = workbook_add_format(book);
    format_set_num_format(s.money, "#,##0.00");
    s.quantity = workbook_add_format(book);
    format_set_num_format(s.quantity, "#,##0.###");
    // A percent format shows the stored number times 100, so the cell must hold a fraction: 0.1234
    // appears as 12.34%.
    s.percent = workbook_add_format(book);
    format_set_num_format(s.percent, "0.00%");
    s.total_caption = workbook_add_format(book);
    format_set_bold(s.total_caption);
    s.money_total = workbook_add_format(book);
    format_set_bold(s.money_total);
    format_set_top(s.money_total, LXW_BORDER_THIN);
    format_set_num_format(s.money_total, "#,##0.00");
    return s;
}

Result<void> checked(lxw_error error) {
    if (error != LXW_NO_ERROR) return AppError::internal(std::string("xlsx: ") + lxw_strerror(error));
    return ok();
}

// The workbook being written: its in-memory book and the private file it is saved to before the
// bytes go to the chosen path. Frees the book and removes the file on every way out.
class Book {
public:
    // file_ is declared before book_ and so is initialised first, which this use of its path
    // relies on.
    Book() : file_(private_file()), book_(workbook_new(file_.c_str())) {}
    ~Book() {
        // Null after save, because workbook_close has already freed the book; set only when the
        // export ended earlier.
        if (book_) lxw_workbook_free(book_);
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        fs::remove(file_, ignored);
    }
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;

    lxw_workbook* get() const { return book_; }

    // Saves the book and reads the file's bytes back.
    Result<std::string> save() {
        // workbook_close frees the book even when it reports an error, so the pointer is cleared
        // before TRY can return; otherwise the destructor would free it a second time. For the
        // same reason save can be called only once.
        lxw_error error = workbook_close(book_);
        book_ = nullptr;
        TRY(checked(error));
        std::ifstream in(file_, std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // The iterators read the stream's buffer directly and leave its state flags alone, so this
        // catches a file that could not be opened.
        if (!in.good() && !in.eof()) return AppError::internal("xlsx: cannot read the saved workbook back");
        return bytes;
    }

private:
    static fs::path private_file() {
        std::random_device random;
        return fs::temp_directory_path() /
               ("tdm-report-" + std::to_string(random()) + std::to_string(random()) + ".xlsx");
    }

    fs::path file_;
    lxw_workbook* book_;
};

// Borrows everything it holds: the styles and the date format text must outlive it.
struct Sheet {
    lxw_worksheet* sheet;
    const Styles& styles;
    std::string_view date_format;
};

Result<void> write_number(const Sheet& s, lxw_row_t row, lxw_col_t col, double number, lxw_format* format) {
    return checked(worksheet_write_number(s.sheet, row, col, number, format));
}

// Scales the stored integer to the unit its number format expects: money 12340 becomes 123.4,
// quantity 1500 becomes 1.5 and percent 1234 becomes 0.1234. A value takes precedence over text,
// and `totals` changes the format of money cells alone.
Result<void> write_cell(const Sheet& s, lxw_row_t row, lxw_col_t col, const Cell& cell, ColKind kind, bool totals) {
    if (cell.value) {
        const double v = static_cast<double>(*cell.value);
        switch (kind) {
            case ColKind::money:
                return write_number(s, row, col, v / 100, totals ? s.styles.money_total : s.styles.money);
            case ColKind::qty: return write_number(s, row, col, v / 1000, s.styles.quantity);
            case ColKind::percent: return write_number(s, row, col, v / 10000, s.styles.percent);
            default: return write_number(s, row, col, v, nullptr);
        }
    }
    // A cell with neither value nor text is left unwritten, which is not an error.
    if (!cell.text) return ok();
    const std::string text = kind == ColKind::date ? regional_date_text(*cell.text, s.date_format) : *cell.text;
    // Written as a string cell, so text that begins with "=" stays text and does not become a
    // formula.
    return checked(worksheet_write_string(s.sheet, row, col, text.c_str(), nullptr));
}

Result<void> write_sheet(const Sheet& s, const report_table::Report& report, const report_table::ExportLabels& labels) {
    TRY(checked(worksheet_write_string(s.sheet, 0, 0, labels.title.c_str(), s.styles.title)));
    TRY(checked(worksheet_write_string(s.sheet, 1, 0, labels.subtitle.c_str(), nullptr)));
    for (std::size_t i = 0; i < labels.headers.size(); ++i) {
        const auto col = static_cast<lxw_col_t>(i);
        TRY(checked(worksheet_write_string(s.sheet, kHeaderRow, col, labels.headers[i].c_str(), s.styles.header)));
        TRY(checked(worksheet_set_column(s.sheet, col, col, i == 0 ? kFirstColumnWidth : kColumnWidth, nullptr)));
    }
    const auto& columns = report.columns;
    lxw_row_t row = kHeaderRow + 1;
    for (const auto& cells : report.rows) {
        // Stops at the shorter of the two, so a short row leaves its last cells blank and cells
        // beyond the known columns are dropped.
        for (std::size_t j = 0; j < std::min(columns.size(), cells.size()); ++j) {
            TRY(write_cell(s, row, static_cast<lxw_col_t>(j), cells[j], columns[j].kind, false));
        }
        ++row;
    }
    // `row` now stands just below the last report row: with three rows, in 4 to 6, the totals go
    // in row 7. An empty report has them right under the headers.
    TRY(checked(worksheet_write_string(s.sheet, row, 0, labels.total.c_str(), s.styles.total_caption)));
    // Totals cell 0 holds the row count; the caption takes its place.
    for (std::size_t j = 1; j < std::min(columns.size(), report.totals.size()); ++j) {
        if (columns[j].total)
            TRY(write_cell(s, row, static_cast<lxw_col_t>(j), report.totals[j], columns[j].kind, true));
    }
    // Takes the first row that scrolls, so rows 0 to 3 stay in view; column 0 means no column is
    // frozen.
    worksheet_freeze_panes(s.sheet, kHeaderRow + 1, 0);
    return ok();
}

}  // namespace

Result<std::int64_t> write_report_xlsx(const fs::path& path, const report_table::Report& report,
                                       const report_table::ExportLabels& labels, std::string_view date_format) {
    Book book;
    if (!book.get()) return AppError::internal("xlsx: cannot create the workbook");
    lxw_worksheet* sheet = workbook_add_worksheet(book.get(), "Report");
    if (!sheet) return AppError::internal("xlsx: cannot add the worksheet");
    const Styles styles = make_styles(book.get());
    TRY(write_sheet(Sheet{sheet, styles, date_format}, report, labels));
    // The sheet and styles are gone after this call; from here on only the bytes matter.
    const std::string bytes = TRY(book.save());
    auto staged = TRY(StagedFile::write(path, bytes));
    TRY(staged.put_in_place());
    // Counts the report's own rows, without the header and totals rows.
    return static_cast<std::int64_t>(report.rows.size());
}

}  // namespace tdm::exports
