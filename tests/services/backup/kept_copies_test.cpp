// The tables kept beside the rows they sum hold nothing of their own: a restored backup whose kept
// tables were altered is brought in with them made again from its rows (or, for a document whose
// sequence lies about its number, refused), and the same alterations in the shop's own file, made
// while the program was closed, are found and mended by the shop's check. Each time the dashboard,
// the period summary and the item report must read as the unaltered shop's.
#include <gtest/gtest.h>

#include <fstream>

#include "services/reports/report_shop.h"
#include "startup/open_shop.h"

namespace tdm::testing {
namespace {

namespace fs = std::filesystem;

// One alteration of a shop file's kept tables or numbering, and what it must lead to.
struct Alteration {
    const char* name;
    const char* sql;
    const char* table;  // the kept table rebuilt, or nullptr where the file is refused
};

const Alteration kAlterations[] = {
    {"stock figures changed", "UPDATE stock_figures SET low_stock = low_stock + 777, below_zero = below_zero + 777",
     "stock_figures"},
    {"stock value changed", "UPDATE stock_figures SET value_paisa = value_paisa * 10", "stock_figures"},
    {"stock figures missing", "DELETE FROM stock_figures", "stock_figures"},
    {"day sums changed",
     "UPDATE sales_line_days SET line_total_paisa = line_total_paisa * 10, cost_paisa = cost_paisa * 10, "
     "qty_milli = qty_milli * 10",
     "sales_line_days"},
    {"day sum missing", "DELETE FROM sales_line_days WHERE business_date = '2026-10-08'", "sales_line_days"},
    {"day sum added",
     "INSERT INTO sales_line_days (business_date, kind, product_id, variant_id, lines, qty_milli, line_total_paisa, "
     "itemized_paisa, cost_paisa, line_discount_paisa, exact) VALUES ('2026-10-07', 'product', 1, 1, 4, 4000, 99900, "
     "0, "
     "100, 0, 1)",
     "sales_line_days"},
    {"year sums changed", "UPDATE sales_line_years SET line_total_paisa = line_total_paisa + 5000, lines = lines + 1",
     "sales_line_years"},
    {"year sum missing", "DELETE FROM sales_line_years WHERE year = '2025'", "sales_line_years"},
    {"year sum added",
     "INSERT INTO sales_line_years (year, product_id, lines, qty_milli, line_total_paisa, cost_paisa, exact) "
     "VALUES ('2026', 3, 2, 2000, 77700, 100, 1)",
     "sales_line_years"},
    {"product without variants changed", "UPDATE products_without_variants SET product_id = 1",
     "products_without_variants"},
    {"product without variants missing", "DELETE FROM products_without_variants", "products_without_variants"},
    {"product without variants added", "INSERT INTO products_without_variants (product_id) VALUES (2)",
     "products_without_variants"},
    {"last invoice's sequence at the largest integer",
     "UPDATE invoices SET seq = 9223372036854775807 WHERE id = (SELECT MAX(id) FROM invoices)", nullptr},
    {"a sequence past its document's number", "UPDATE invoices SET seq = 7 WHERE id = (SELECT MAX(id) FROM invoices)",
     nullptr},
    {"a credit note's sequence below 1", "UPDATE returns SET seq = 0", nullptr},
    {"invoice counter past the widest sequence",
     "INSERT OR REPLACE INTO app_meta (key, value) VALUES ('seq_invoice', '9223372036854775807')", nullptr},
};

class KeptCopies : public ReportShop {
protected:
    // Four products (one low on stock, one below zero, one without a variant), bills on four days
    // over two years, one of them voided, and a credit note.
    void SetUp() override {
        ReportShop::SetUp();
        const auto oil = stocked("Engine oil", 3000, 5000, 150);
        const auto filter = stocked("Oil filter", -2000, 0, 90);
        product("Gift wrap");
        const auto tyre = stocked("Tyre", 10000, 1000, 4000);
        const auto days = {"2025-12-30", "2026-10-01", "2026-10-08", "2026-10-09"};
        for (const char* day : days) {
            const auto bill = invoice(day, {.total = 250 + 9000});
            line(bill, {.product = oil, .qty = 1000, .unit = 250, .lineTotal = 250, .cost = 150});
            line(bill, {.product = tyre, .qty = 1000, .unit = 9500, .charged = 9000, .lineTotal = 9000, .cost = 4000});
        }
        line(invoice("2026-10-08", {.total = 180}),
             {.product = filter, .qty = 2000, .unit = 90, .lineTotal = 180, .cost = 90});
        const auto voided = invoice("2026-10-02", {.total = 500});
        line(voided, {.product = oil, .qty = 2000, .unit = 250, .lineTotal = 500, .cost = 150});
        exec("UPDATE invoices SET deleted_at = created_at WHERE id = " + std::to_string(voided));
        credit_note(voided - 1, "2026-10-03", 250, 0);
    }

    std::int64_t stocked(const std::string& name, std::int64_t qty, std::int64_t reorder, std::int64_t cost) {
        const auto id = product(name);
        exec("UPDATE products SET reorder_point_milli = " + std::to_string(reorder) +
             " WHERE id = " + std::to_string(id));
        const auto variant =
            insert("INSERT INTO product_variants (uuid, product_id, is_default, cost_paisa, created_at, "
                   "updated_at) VALUES (?1, ?2, 1, ?3, ?4, ?4)",
                   uuid(), id, cost, now_text());
        insert("INSERT INTO stock_levels (variant_id, warehouse_id, qty_milli, updated_at) VALUES (?1, 1, ?2, ?3)",
               variant, qty, now_text());
        return id;
    }

    fs::path data() { return dir.path() / "data"; }

    // What the shopkeeper reads: the dashboard, the period summary and the item report over both years.
    Json answers() {
        const Json filter = {{"dateFrom", "2025-01-01"}, {"dateTo", "2026-10-09"}};
        return {{"dashboard", ok("dashboard")},
                {"summary", ok("report_summary", {{"filter", filter}})},
                {"items", ok("run_report", {{"id", "products"}, {"filter", filter}})}};
    }

    // The program closed, started again through the start-up that applies a staged copy, and signed in.
    void restart() {
        state.reset();
        auto opened = init_app_state(data(), kAppVersion, clock);
        ASSERT_TRUE(opened) << opened.error().display();
        state = std::move(*opened);
        admin = sign_in_as(Role::admin);
    }

    void alter(const fs::path& file, const std::string& sql) {
        auto db = db::Db::open(file);
        ASSERT_TRUE(db);
        ASSERT_TRUE((*db)->exec(sql)) << sql;
    }

    std::int64_t rebuilt_entries() {
        return count("SELECT COUNT(*) FROM audit_log WHERE action = 'kept_copies_rebuilt'");
    }
};

TEST_F(KeptCopies, a_restored_backup_never_brings_its_kept_tables_in_as_they_are) {
    const Json unaltered = answers();
    const fs::path backup = ok("backup_now").get<std::string>();
    // The shop moves on after the backup: the restore must bring back the backup's figures.
    line(invoice("2026-10-09", {.total = 40000}),
         {.product = 4, .qty = 4000, .unit = 10000, .lineTotal = 40000, .cost = 1});
    const Json moved_on = answers();
    ASSERT_NE(moved_on, unaltered);

    for (const Alteration& a : kAlterations) {
        SCOPED_TRACE(a.name);
        const fs::path copy = dir.path() / "altered.db";
        fs::remove(copy);
        fs::copy_file(backup, copy);
        alter(copy, a.sql);
        const Json shop_before = answers();
        if (!a.table) {
            EXPECT_EQ(error_key("restore_preview", {{"path", copy.string()}}), "errors.backupCorrupt");
            EXPECT_EQ(error_key("restore_backup", {{"path", copy.string()}}), "errors.backupCorrupt");
            EXPECT_FALSE(fs::exists(data() / "pending-restore.db"));
            EXPECT_FALSE(fs::exists(data() / "pending-restore.json"));
            restart();
            EXPECT_EQ(answers(), shop_before);
            continue;
        }
        ok("restore_preview", {{"path", copy.string()}});
        ok("restore_backup", {{"path", copy.string()}});
        restart();
        EXPECT_EQ(answers(), unaltered);
        const auto entry = parse_json_strict(
            text("SELECT after_json FROM audit_log WHERE action = 'kept_copies_rebuilt' ORDER BY id DESC LIMIT 1")
                .value_or(""));
        ASSERT_TRUE(entry.value);
        EXPECT_EQ(*entry.value, Json({{"tables", Json::array({a.table})}}));
        EXPECT_EQ(ok("check_integrity")["keptCopies"], Json::array());
        // A sale after the restore moves the rebuilt figures as it moves the rows.
        line(invoice("2026-10-09", {.total = 40000}),
             {.product = 4, .qty = 4000, .unit = 10000, .lineTotal = 40000, .cost = 1});
        EXPECT_EQ(answers(), moved_on);
    }
}

TEST_F(KeptCopies, the_shops_check_finds_what_was_altered_while_it_was_closed_and_mends_it) {
    const Json unaltered = answers();
    for (const Alteration& a : kAlterations) {
        SCOPED_TRACE(a.name);
        state.reset();
        alter(data() / "tdm.db", std::string("BEGIN; ") + a.sql + "; COMMIT");
        restart();
        const auto entries = rebuilt_entries();
        const Json report = ok("check_integrity");
        if (!a.table) {
            EXPECT_EQ(report["databaseOk"], false);
            EXPECT_NE(report["databaseMessage"].get<std::string>().find("sequence"), std::string::npos)
                << report.dump();
            EXPECT_EQ(report["keptCopies"], Json::array());
            // Put back as the shop had it, for the next case.
            state.reset();
            alter(data() / "tdm.db", "UPDATE invoices SET seq = id; UPDATE returns SET seq = id; DELETE FROM app_meta "
                                     "WHERE key = 'seq_invoice'");
            restart();
            EXPECT_EQ(ok("check_integrity")["databaseOk"], true);
            continue;
        }
        EXPECT_EQ(report["databaseOk"], true) << report.dump();
        EXPECT_EQ(report["keptCopies"], Json::array({a.table}));
        EXPECT_EQ(rebuilt_entries(), entries + 1);
        EXPECT_EQ(answers(), unaltered);
        EXPECT_EQ(ok("check_integrity")["keptCopies"], Json::array());
        EXPECT_EQ(rebuilt_entries(), entries + 1);
    }
}

}  // namespace
}  // namespace tdm::testing
