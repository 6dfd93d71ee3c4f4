// The report commands: who sees which reports, cost hiding on screen and in the summary, and the
// export's rights, header check and files (CSV bytes; the workbook opened again and its sheet read).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "services/modules.h"
#include "services/reports/report_shop.h"

namespace tdm::testing {
namespace {

// Runs the report commands as an admin and as cashiers with different rights, over a few invoices
// written straight into the shop. On-screen answers are compared with a report built directly by
// the service, and partial reads with the whole report. Exports are written to a temporary
// directory and read back, as raw bytes for CSV and part by part for the workbook. The signed-in
// user is shared state: after `cashier` has run, later commands in that test act with that
// cashier's rights.
class ReportCommands : public ReportShop {
protected:
    // A cashier with canSeeReports, and the flags given, signed in.
    std::int64_t cashier(const std::string& extra_flags = "") {
        // `extra_flags` is pasted into the SET list as SQL, so it must begin with a comma, as in
        // ", can_download_sales = 1". Tests call this again to go on as a cashier without the
        // flags given earlier.
        auto id = sign_in_as(Role::cashier);
        exec("UPDATE user_permissions SET can_see_reports = 1" + extra_flags +
             " WHERE user_id = " + std::to_string(id));
        return id;
    }
    // The default period is March 2026, which is where `sell` puts its invoice.
    static Json filter(const std::string& from = "2026-03-01", const std::string& to = "2026-03-31") {
        return {{"dateFrom", from}, {"dateTo", to}};
    }
    std::vector<std::string> listed() {
        std::vector<std::string> ids;
        for (const auto& info : ok("list_reports")) ids.push_back(info["id"].get<std::string>());
        return ids;
    }
    void all_modules(bool on) {
        for (auto module : modules::all_modules()) set_module(to_text(module), on);
    }
    // The caller supplies the texts, and `headers` needs one entry for each column the signed-in
    // user may see, or the export is refused.
    Json export_args(const std::string& id, const std::string& format, std::vector<std::string> headers,
                     const std::string& path) {
        return {{"id", id},
                {"filter", filter()},
                {"format", format},
                {"labels",
                 {{"title", "Sales by item"},
                  {"subtitle", "01-03-2026 to 31-03-2026"},
                  {"headers", headers},
                  {"total", "Total"}}},
                {"path", path}};
    }
    static std::string file_text(const std::filesystem::path& path) {
        // Binary mode keeps the byte order mark and the line ends exactly as written.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // One part of a workbook, read back with unzip.
    static std::string workbook_part(const std::filesystem::path& path, const std::string& part) {
        // Needs the unzip program; `-p` sends the part to standard output. If that fails the
        // result is empty, which the workbook test checks before it looks at any content.
        std::string command = "unzip -p '" + path.string() + "' " + part;
        std::string out;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[4096];
            while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
            pclose(pipe);
        }
        return out;
    }
    // Two lines that add up to the invoice total, 1234 + 766 = 2000. One name has a comma and the
    // other has quotes, so the CSV test must escape both. Cost is per unit: 1.5 x 500 = 750 for
    // the oil, and 0 for the other product.
    void sell() {
        auto inv = invoice("2026-03-09", {.total = 2000, .tax = 0});
        line(inv, {.product = product("Oil, 4L", "O4"), .qty = 1500, .lineTotal = 1234, .cost = 500});
        line(inv, {.product = product("Say \"hi\""), .qty = 1000, .lineTotal = 766, .cost = 0});
    }
};

TEST_F(ReportCommands, report_list_follows_modules_and_the_purchase_price_right) {
    all_modules(true);
    auto everything = listed();
    // Stops the test here if the count is off, since the checks below index into the list.
    ASSERT_EQ(everything.size(), 32u);
    EXPECT_EQ(everything.front(), "sales");
    EXPECT_EQ(everything[19], "profit_loss");
    EXPECT_EQ(everything.back(), "variants");
    auto first = ok("list_reports")[12];
    EXPECT_EQ(first, (Json{{"id", "liabilities"}, {"group", "purchasing"}, {"undated", true}}));

    all_modules(false);
    // Twelve of the 32 reports depend on a module; the other 20 are listed even with every module
    // off.
    EXPECT_EQ(listed().size(), 20u);

    all_modules(true);
    cashier();
    auto seen = listed();
    // All modules are on again, so the three missing reports are withheld because of the cashier's
    // rights alone.
    EXPECT_EQ(seen.size(), 29u);
    for (const char* id : {"profit_loss", "stock_value", "wash_packages"}) {
        EXPECT_EQ(std::count(seen.begin(), seen.end(), id), 0) << id;
        // Leaving a report out of the list is not enough: running it by its id must be refused
        // too.
        EXPECT_EQ(error_code("run_report", {{"id", id}, {"filter", filter()}}), "forbidden") << id;
    }

    // Signs in without going through `cashier`, so can_see_reports is never set.
    sign_in_as(Role::cashier);  // no canSeeReports
    EXPECT_EQ(error_code("list_reports"), "forbidden");
    EXPECT_EQ(error_code("report_summary", {{"filter", filter()}}), "forbidden");
}

TEST_F(ReportCommands, cashier_without_the_right_gets_no_cost_on_screen_or_in_the_summary) {
    sell();
    cashier();
    auto daily = ok("run_report", {{"id", "daily"}, {"filter", filter()}});
    EXPECT_TRUE(daily["costHidden"].get<bool>());
    EXPECT_EQ(daily["columns"].size(), 7u);
    EXPECT_EQ(daily["totals"][0], (Json{{"text", "1"}, {"value", nullptr}}));

    auto summary = ok("report_summary", {{"filter", filter()}});
    EXPECT_EQ(summary["salesPaisa"], 2000);
    // The true cost is 750, but hidden figures come back as 0 rather than being left out. Profit
    // is zeroed as well, since sales less profit would give the cost away.
    EXPECT_EQ(summary["cogsPaisa"], 0);
    EXPECT_EQ(summary["grossProfitPaisa"], 0);
    EXPECT_EQ(summary["netProfitPaisa"], 0);
    // 30 February has the right shape but is no real date, so it is a format error; the next
    // filter has real dates in the wrong order, which is a range error.
    EXPECT_EQ(error_key("report_summary", {{"filter", filter("2026-02-30", "2026-03-01")}}), "errors.dateFormat");
    EXPECT_EQ(error_key("report_summary", {{"filter", filter("2026-03-02", "2026-03-01")}}), "errors.dateRange");

    // The can_add_inventory flag is what lets a cashier see purchase prices, so the same two
    // commands now show cost.
    cashier(", can_add_inventory = 1");
    EXPECT_EQ(ok("report_summary", {{"filter", filter()}})["cogsPaisa"], 750);  // round(1.5 x 500)
    EXPECT_FALSE(ok("run_report", {{"id", "daily"}, {"filter", filter()}})["costHidden"].get<bool>());
}

// Awkward rows: quotes, commas, a newline, text past ASCII, a walk-in without a name, a line
// without a product, a negative bill and a bill on each edge of the period.
TEST_F(ReportCommands, report_answers_as_built_and_first_rows_are_its_prefix_with_the_same_totals) {
    sell();
    const auto named = customer("Zainab \"Z\" Khan, Jr.\nLine two", "0300");
    // Falls on the first day of the period. The figures agree with each other: 2000 paid + 2500 on
    // credit = 4500, and the two lines below make 4000 + 500.
    auto bill =
        invoice("2026-03-01", {.total = 4500, .tax = 300, .paid = 2000, .credit = 2500, .lineDiscount = 50}, named);
    line(bill,
         {.product = product("\u0686\u0627\u0626\u06D2 \u2615", "CH"), .qty = 2000, .lineTotal = 4000, .cost = 900});
    line(bill, {.kind = "service", .lineTotal = 500, .description = "Labour \\ \"fit\""});
    // Falls on the last day of the period, so the end date must be included.
    invoice("2026-03-31", {.total = -700}, std::nullopt, "Walk\tin");
    invoice("2026-03-15", {.total = 1}, std::nullopt, "");

    const auto args = [&](const std::string& id) { return Json{{"id", id}, {"filter", filter()}}; };
    // The admin has to come first, because nothing in the loop signs the admin back in after the
    // cashier.
    for (auto role : {Role::admin, Role::cashier}) {
        if (role == Role::cashier) cashier();
        for (const char* id : {"sales", "products", "daily", "customers", "tax", "discounts"}) {
            SCOPED_TRACE(id);
            const auto answered = ok("run_report", args(id));
            auto id_value = report_table::ReportId::sales;
            // Turns the text id into the enum value. The check matters because a failed read could
            // leave the starting value, `sales`, and the wrong report would then be built for
            // comparison.
            ASSERT_TRUE(wire::read(Json(id), id_value).empty());
            // The last argument shows or hides cost and matches the role, so both sides hold the
            // same columns.
            const auto built = build(id_value, period("2026-03-01", "2026-03-31"), role == Role::admin);
            // Compared as text, so the order of keys and the form of numbers must match too, not
            // only the values.
            EXPECT_EQ(answered.dump(), wire::write(built).dump());

            const auto rows = answered["rows"].size();
            // Covers a negative count, none, a few, exactly all, and more than there are.
            for (std::int64_t first : std::vector<std::int64_t>{-1, 0, 1, 2, static_cast<std::int64_t>(rows),
                                                                static_cast<std::int64_t>(rows) + 7}) {
                auto with_first = args(id);
                with_first["firstRows"] = first;
                auto cut = ok("run_report", with_first);
                // The expected count is held between 0 and the number of rows: -1 gives 0 and rows
                // + 7 gives rows. The lower limit is applied while the value is still signed,
                // because -1 cast to an unsigned size would become huge.
                const auto kept =
                    std::min<std::size_t>(static_cast<std::size_t>(std::max<std::int64_t>(first, 0)), rows);
                ASSERT_EQ(cut["rows"].size(), kept) << first;
                for (std::size_t n = 0; n < kept; ++n) EXPECT_EQ(cut["rows"][n], answered["rows"][n]) << first;
                // Puts the full rows back, so one comparison covers everything except the rows.
                cut["rows"] = answered["rows"];
                EXPECT_EQ(cut, answered) << first;  // the totals and everything else as the whole report's
            }
            auto unset = args(id);
            // An explicit null must mean the same as leaving firstRows out.
            unset["firstRows"] = nullptr;
            EXPECT_EQ(ok("run_report", unset).dump(), answered.dump());
        }
    }
}

TEST_F(ReportCommands, the_whole_report_after_its_first_rows_holds_what_was_written_between) {
    invoice("2026-03-02", {.total = 1000});
    const Json first = {{"id", "sales"}, {"filter", filter()}, {"firstRows", 1}};
    const Json whole = {{"id", "sales"}, {"filter", filter()}};
    // Asks for the first row before the second invoice exists; the whole report that follows must
    // not be answered from this earlier state.
    ok("run_report", first);
    invoice("2026-03-03", {.total = 2000});
    EXPECT_EQ(ok("run_report", whole)["rows"].size(), 2u);

    ok("run_report", first);
    // Only the invoice of 3 March falls in the narrower period. Asking for the full period right
    // after must give 2 again, not this answer's 1.
    EXPECT_EQ(ok("run_report", {{"id", "sales"}, {"filter", filter("2026-03-03", "2026-03-31")}})["rows"].size(), 1u);
    EXPECT_EQ(ok("run_report", whole)["rows"].size(), 2u);
}

// A report read in stretches joins up to the whole answer's rows, each stretch with its totals and
// row count; a write between stretches starts a new build, read afresh.
TEST_F(ReportCommands, report_rows_join_up_to_the_whole_report_and_a_write_starts_a_new_build) {
    sell();
    // Single-digit days only, since the date text puts a fixed 0 before the day. With the invoice
    // from `sell` the sales report has ten rows.
    for (int day = 1; day <= 9; ++day) invoice("2026-03-0" + std::to_string(day), {.total = 100 * day});
    for (const char* id : {"sales", "products", "daily"}) {
        SCOPED_TRACE(id);
        const auto whole = ok("run_report", {{"id", id}, {"filter", filter()}});
        const auto size = static_cast<std::int64_t>(whole["rows"].size());
        // With fewer than two rows a step of 1 would need only one call, and nothing would be
        // joined.
        ASSERT_GE(size, 2);
        const auto rows = [&](std::int64_t from, std::int64_t count) {
            return ok("report_rows", {{"id", id}, {"filter", filter()}, {"from", from}, {"count", count}});
        };
        // At step 3 the ten sales rows are read from 0, 3, 6 and 9, the last call returning one
        // row; 1000 takes them all in one call.
        for (std::int64_t step : {1, 2, 3, 1000}) {
            Json joined = Json::array();
            std::int64_t build = -1;
            for (std::int64_t from = 0; from < size; from += step) {
                const auto part = rows(from, step);
                EXPECT_EQ(part["rowCount"], size);
                EXPECT_EQ(part["totals"], whole["totals"]);
                // The first stretch sets the build number that all later stretches of this pass
                // must repeat; -1 means none has been read yet.
                if (build == -1) build = part["build"].get<std::int64_t>();
                EXPECT_EQ(part["build"], build) << "the kept report was built again";
                for (const auto& row : part["rows"]) joined.push_back(row);
            }
            EXPECT_EQ(joined, whole["rows"]) << step;
        }
        // Past the end, a count below 1, a start below 0.
        EXPECT_TRUE(rows(size, 5)["rows"].empty());
        EXPECT_TRUE(rows(size + 9, 5)["rows"].empty());
        EXPECT_TRUE(rows(0, 0)["rows"].empty());
        EXPECT_TRUE(rows(0, -3)["rows"].empty());
        // A negative start counts as 0, so the one row asked for is the first row.
        EXPECT_EQ(rows(-4, 1)["rows"][0], whole["rows"][0]);
        // Starts on the last row, so only one of the five asked for is left.
        EXPECT_EQ(rows(size - 1, 5)["rows"].size(), 1u);
    }

    const Json first = {{"id", "sales"}, {"filter", filter()}, {"from", 0}, {"count", 1}};
    const auto before = ok("report_rows", first);
    // The same request is sent before and after this write. A new build number tells a reader that
    // stretches from before and after do not belong together.
    invoice("2026-03-10", {.total = 5000});
    const auto after = ok("report_rows", first);
    EXPECT_NE(after["build"], before["build"]);
    EXPECT_EQ(after["rowCount"].get<std::int64_t>(), before["rowCount"].get<std::int64_t>() + 1);
    EXPECT_NE(after["totals"], before["totals"]);
    // Another choice between stretches is built and kept on its own, never answered from the other.
    const auto narrow =
        ok("report_rows",
           {{"id", "sales"}, {"filter", filter("2026-03-10", "2026-03-10")}, {"from", 0}, {"count", 100}});
    // Only the invoice just added falls on 10 March; the wide request after it must still report
    // its own row count.
    EXPECT_EQ(narrow["rowCount"], 1);
    EXPECT_EQ(ok("report_rows", first)["rowCount"], after["rowCount"]);
}

TEST_F(ReportCommands, export_needs_the_download_right_of_the_report_group_and_matching_headers) {
    sell();
    const auto path = dir.path() / "out.csv";
    // The download right is given per report group: liabilities belongs to purchasing, so the
    // sales right does not cover it.
    cashier(", can_download_sales = 1");
    EXPECT_EQ(error_code("export_report", export_args("liabilities", "csv", {"a", "b", "c"}, path.string())),
              "forbidden");
    // With the module off and no download right both checks would refuse; "forbidden" shows that
    // the right is checked first.
    set_module("serials", false);
    cashier();  // no download right: refused before the module is looked at
    EXPECT_EQ(error_code("export_report", export_args("serials", "csv", {"a"}, path.string())), "forbidden");

    cashier(", can_download_sales = 1");  // no purchase-price right: products has 3 columns
    // Puts a file in place first, so the refused export can be shown to leave it alone. Six
    // headers would suit a user who sees cost, but this cashier has three columns.
    std::ofstream(path) << "keep";
    EXPECT_EQ(error_key("export_report", export_args("products", "csv", {"a", "b", "c", "d", "e", "f"}, path.string())),
              "errors.exportFailed");
    EXPECT_EQ(file_text(path), "keep");
    // The answer is the number of data rows written; headers and totals are not counted.
    EXPECT_EQ(ok("export_report", export_args("products", "csv", {"Item", "Qty", "Sales"}, path.string())), 2);
    EXPECT_EQ(error_key("export_report", export_args("products", "csv", {"Item", "Qty", "Sales"},
                                                     (dir.path() / "no/such.csv").string())),
              "errors.exportFailed");
}

TEST_F(ReportCommands, csv_export_writes_the_report_as_the_screen_shows_it) {
    sell();
    // Has no product lines, so the items report is unaffected, but the sales report must show it
    // as -123.45.
    invoice("2026-03-10", {.total = -12345});
    const auto path = dir.path() / "sales.csv";
    ok("export_report",
       export_args("products", "csv", {"Item", "Qty", "Sales", "Cost", "Profit", "Margin"}, path.string()));
    // The file opens with the UTF-8 byte order mark. A field with a comma or quotes is quoted, and
    // its inner quotes are doubled. For the oil, 12.34 - 7.50 = 4.84, and 4.84 / 12.34 = 39.22%.
    // The margin column has no total, so the last line ends in a comma.
    EXPECT_EQ(file_text(path), "\xEF\xBB\xBF"
                               "Item,Qty,Sales,Cost,Profit,Margin\n"
                               "\"Oil, 4L (O4)\",1.5,12.34,7.50,4.84,39.22%\n"
                               "\"Say \"\"hi\"\"\",1,7.66,0,7.66,100.00%\n"
                               "Total,2.5,20,7.50,12.50,\n");

    // Dates in the export follow the shop's setting, so 2026-03-09 must come out as 09/03/2026.
    exec("UPDATE shop_settings SET date_format = 'DD/MM/YYYY' WHERE id = 1");
    ok("export_report",
       export_args("sales", "csv", {"Date", "No", "Customer", "Items", "Disc", "Tax", "Total", "Paid", "Credit", "By"},
                   path.string()));
    auto csv = file_text(path);
    // The leading newline ties the match to the start of a row, and the text stops before the last
    // column, whose value is not checked.
    EXPECT_NE(csv.find("\n09/03/2026,INV-1,,2,0,0,20,0,0,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\n10/03/2026,INV-2,,0,0,0,-123.45,0,0,"), std::string::npos) << csv;
    // The negative bill is part of the total: 20 - 123.45 = -103.45.
    EXPECT_NE(csv.find("\nTotal,,,2,0,0,-103.45,0,0,\n"), std::string::npos) << csv;
}

TEST_F(ReportCommands, workbook_export_holds_styled_numbers_frozen_headers_and_totals) {
    sell();
    const auto path = dir.path() / "items.xlsx";
    EXPECT_EQ(ok("export_report",
                 export_args("products", "xlsx", {"Item", "Qty", "Sales", "Cost", "Profit", "Margin"}, path.string())),
              2);
    // A workbook is a zip of XML parts. Cell texts sit in a shared table and the sheet only refers
    // to them, so words are looked for in `strings` and cell addresses and numbers in `sheet`.
    const auto sheet = workbook_part(path, "xl/worksheets/sheet1.xml");
    const auto strings = workbook_part(path, "xl/sharedStrings.xml");
    const auto styles = workbook_part(path, "xl/styles.xml");
    const auto book = workbook_part(path, "xl/workbook.xml");
    ASSERT_FALSE(sheet.empty()) << "the workbook could not be opened again";

    EXPECT_NE(book.find("name=\"Report\""), std::string::npos);
    for (const char* text : {"Sales by item", "01-03-2026 to 31-03-2026", "Item", "Margin", "Oil, 4L (O4)", "Total"}) {
        EXPECT_NE(strings.find(text), std::string::npos) << text;
    }
    // Rows 1-2 title and date line, row 4 headers, rows 5-6 data, row 7 totals; frozen below row 4.
    for (const char* cell : {"r=\"A1\"", "r=\"A2\"", "r=\"F4\"", "r=\"A5\"", "r=\"A6\"", "r=\"A7\""}) {
        EXPECT_NE(sheet.find(cell), std::string::npos) << cell;
    }
    // Row 3 stays empty between the title lines and the headers.
    EXPECT_EQ(sheet.find("r=\"A3\""), std::string::npos);
    EXPECT_NE(sheet.find("<c r=\"B5\" s=\""), std::string::npos);  // quantity with its style
    // Values are stored as numbers, with their look left to the cell style: the margin is the
    // fraction 0.3922, shown as a percentage.
    EXPECT_NE(sheet.find("<v>1.5</v>"), std::string::npos);
    EXPECT_NE(sheet.find("<v>12.34</v>"), std::string::npos);
    EXPECT_NE(sheet.find("<v>0.3922</v>"), std::string::npos);
    EXPECT_NE(sheet.find("<v>20</v>"), std::string::npos);    // sales total
    EXPECT_EQ(sheet.find("<c r=\"F7\""), std::string::npos);  // margin is not totalled
    // Four rows are frozen, and row 5 is the first one that scrolls.
    EXPECT_NE(sheet.find("ySplit=\"4\""), std::string::npos);
    EXPECT_NE(sheet.find("topLeftCell=\"A5\""), std::string::npos);
    // The file stores a width with cell padding added. For digits 7 pixels wide, a width of 24
    // gives (24 x 7 + 5) / 7, cut down to a multiple of 1/256, which is 24.7109375; 14 becomes
    // 14.7109375 in the same way.
    EXPECT_NE(sheet.find("<col min=\"1\" max=\"1\" width=\"24.7109375\""), std::string::npos);
    EXPECT_NE(sheet.find("<col min=\"2\" max=\"2\" width=\"14.7109375\""), std::string::npos);
    // The report has six columns, so no width may be set for a seventh.
    EXPECT_EQ(sheet.find("max=\"7\""), std::string::npos);
    // The formats used for money, quantities of up to three decimals, and percentages.
    for (const char* format : {"#,##0.00", "#,##0.###", "0.00%"}) {
        EXPECT_NE(styles.find(format), std::string::npos) << format;
    }
    EXPECT_NE(styles.find("E8EAF6"), std::string::npos);
}

}  // namespace
}  // namespace tdm::testing
