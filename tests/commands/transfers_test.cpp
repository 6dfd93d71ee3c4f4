// Transfers between warehouses and branches through the command road: the rows written per
// portion, batches earliest expiry first, serial units, the branch file written only with a
// committed export, and the import booked once, matched by code, SKU then barcode, at an
// averaged cost.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <limits>
#include <thread>

#include "services/stock/branch_transfer_file.h"
#include "services/stock/stock.h"
#include "support/folder_files.h"
#include "support/shop_fixture.h"

// The products below name only the fields that matter to each test.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tdm::testing {
namespace {

namespace fs = std::filesystem;

// Runs transfer_stock, the branch export and the branch import from end to end and checks what
// they leave in the database and on disk. Goods enter through stock_in as purchases, so that log
// rows with the source 'transfer' come from the commands alone. Internal moves are built by line
// and internal, exports by line and export_args, and incoming files by file_line and write_file,
// which adds the checksum. Refusal tests pair an error key with expect_nothing_booked, which
// counts over the whole database and so works only before a transfer has succeeded.
struct ProductSpec {
    std::string code;
    std::string barcode;
    std::string sku;
    std::int64_t cost = 0;
    bool batches = false;
    bool serialized = false;
    const char* kind = "stock";
    bool deleted = false;
};

class Transfers : public ShopFixture {
protected:
    std::int64_t main_wh = 0;
    std::int64_t store_wh = 0;
    // Inactive on purpose: it is refused as source, as destination and as the place of an import.
    std::int64_t closed_wh = 0;
    std::int64_t admin = 0;

    void SetUp() override {
        ShopFixture::SetUp();
        admin = sign_in_as(Role::admin);
        main_wh = number("SELECT id FROM warehouses WHERE is_default = 1");
        store_wh = insert("INSERT INTO warehouses (uuid, name, is_active, created_at, updated_at) "
                          "VALUES ('w-store', 'Store', 1, 'x', 'x')");
        closed_wh = insert("INSERT INTO warehouses (uuid, name, is_active, created_at, updated_at) "
                           "VALUES ('w-closed', 'Closed', 0, 'x', 'x')");
        // Gives the default warehouse a known name, which the answers are compared with.
        exec("UPDATE warehouses SET name = 'Main' WHERE is_default = 1");
        exec("UPDATE shop_settings SET shop_name = 'Sender Shop' WHERE id = 1");
        // Internal transfers answer module_off without it; branch exports do not need it.
        set_module("warehouses", true);
    }

    // A product with its default variant; answers the variant id.
    std::int64_t add_product(const std::string& name, const ProductSpec& spec = {}) {
        // A deleted product keeps its row and only gets a deleted_at, so the matching has to pass
        // over it.
        auto product = insert("INSERT INTO products (uuid, kind, name, code, has_batches, is_serialized, deleted_at, "
                              "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 'x', 'x')",
                              uuid(), spec.kind, name, spec.code, spec.batches, spec.serialized,
                              spec.deleted ? std::optional<std::string>("x") : std::nullopt);
        return add_variant(product, spec, true);
    }
    // Without is_default this adds a further variant to an existing product, as the matching test
    // does to let two variants share one barcode.
    std::int64_t add_variant(std::int64_t product, const ProductSpec& spec, bool is_default = false) {
        return insert("INSERT INTO product_variants (uuid, product_id, is_default, sku, barcode, cost_paisa, "
                      "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'x', 'x')",
                      uuid(), product, is_default, spec.sku, spec.barcode, spec.cost);
    }
    // The fixed cost of 77 is a marker: an import that lands in an existing batch must leave it as
    // it is.
    std::int64_t add_batch(std::int64_t variant, const std::string& no, std::optional<std::string> expiry,
                           std::optional<std::string> mfg = std::nullopt) {
        return insert("INSERT INTO batches (uuid, variant_id, batch_no, mfg_date, expiry_date, cost_paisa, created_at, "
                      "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, 77, 'x', 'x')",
                      uuid(), variant, no, mfg, expiry);
    }
    // Stores the serial's text as its key too. Where the text holds blanks or punctuation, the
    // tests overwrite the key afterwards. The row alone books no stock.
    std::int64_t add_serial(std::int64_t variant, const std::string& serial, const std::string& status = "in_stock") {
        return insert("INSERT INTO serials (uuid, variant_id, serial, serial_key, warehouse_id, status, created_at, "
                      "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'x', 'x')",
                      uuid(), variant, serial, serial, main_wh, status);
    }
    // Books stock in through the engine, so levels and log agree.
    void stock_in(std::int64_t variant, std::int64_t qty, std::optional<std::int64_t> batch = std::nullopt,
                  std::optional<std::int64_t> serial = std::nullopt, std::optional<std::int64_t> warehouse = {}) {
        // The warehouse falls back on the main one. The source is a purchase, which keeps this row
        // out of the count in expect_nothing_booked.
        stock::StockMovement m;
        m.variant_id = variant;
        m.warehouse_id = warehouse.value_or(main_wh);
        m.batch_id = batch;
        m.serial_id = serial;
        m.kind = stock::MovementKind::purchase;
        m.qty_milli = qty;
        m.source_type = stock::SourceType::purchase;
        m.user_id = admin;
        m.at = now_text();
        m.business_date = "2026-10-09";
        auto conn = state->lock_db();
        auto tx = db::WriteTx::begin(*conn);
        ASSERT_TRUE(tx);
        auto r = stock::apply_stock_movement(*conn, m, true);
        ASSERT_TRUE(r) << r.error().display();
        ASSERT_TRUE(tx->commit());
    }
    // SUM with COALESCE answers 0 where no row exists, so an empty warehouse can be checked as
    // well. Without a batch it covers only the stock that has none.
    std::int64_t level(std::int64_t variant, std::int64_t warehouse, std::optional<std::int64_t> batch = {}) {
        return number("SELECT COALESCE(SUM(qty_milli), 0) FROM stock_levels WHERE variant_id = ?1 AND warehouse_id = "
                      "?2 AND COALESCE(batch_id, 0) = COALESCE(?3, 0)",
                      variant, warehouse, batch);
    }
    // Reads the newest row for the action; '(none)' makes a missing row show up as a plain
    // mismatch instead of an empty optional.
    std::string audit_after(const std::string& action) {
        return text("SELECT after_json FROM audit_log WHERE action = ?1 ORDER BY id DESC LIMIT 1", action)
            .value_or("(none)");
    }
    // What every failed transfer must leave behind: nothing.
    void expect_nothing_booked() {
        EXPECT_EQ(count("SELECT COUNT(*) FROM stock_transfers"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM stock_transfer_items"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM inventory_log WHERE source_type = 'transfer'"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM audit_log WHERE entity = 'stock'"), 0);
        // The number counter must not exist yet: a refused transfer may not use up a number, and
        // the next one that succeeds still starts at 00001.
        EXPECT_FALSE(text("SELECT value FROM app_meta WHERE key = 'seq_transfer'").has_value());
    }

    // Quantities are thousandths: 1000 is one unit, and one serial stands for 1000.
    static Json line(std::int64_t variant, std::int64_t qty, Json serials = Json::array()) {
        return Json{{"variantId", variant}, {"qtyMilli", qty}, {"serials", std::move(serials)}};
    }
    // Names no source, which then is the main warehouse. A null destination means Store, so a test
    // for a missing one writes its arguments out by hand.
    Json internal(Json lines, Json to = nullptr) {
        return Json{
            {"input", {{"toWarehouseId", to.is_null() ? Json(store_wh) : to}, {"lines", lines}, {"notes", ""}}}};
    }
    std::string path(const std::string& name) { return (dir.path() / name).string(); }
    // The blanks around the notes are there to be trimmed: the file is expected to hold 'thanks'.
    Json export_args(Json lines, const std::string& file, const std::string& branch = "Branch 2") {
        return Json{{"branch", branch}, {"input", {{"lines", lines}, {"notes", " thanks "}}}, {"path", path(file)}};
    }
    // Writes a branch file as the sender's program would, checksum included.
    std::string write_file(std::vector<stock::FileLine> lines,
                           const std::string& file_id = "01JFILE00000000000000000001",
                           const std::string& name = "in.json") {
        // The sender's number and date differ from those this shop gives its own transfer, so an
        // import that took them over would show.
        stock::TransferFile f;
        f.format = "tdm-transfer/1";
        f.fileId = file_id;
        f.fromShop = "Far Shop";
        f.toBranch = "Here";
        f.transferNo = "TR-2610-00042";
        f.businessDate = "2026-10-01";
        f.lines = std::move(lines);
        f.notes = " from far ";
        // Comes last, as the checksum is taken over the fields filled in above. A file changed
        // after this step is answered with errors.transferChecksum.
        f.checksum = stock::transfer_checksum(f);
        // The unnamed stream closes at the end of the statement, so the file is complete before
        // its path is returned.
        std::ofstream(dir.path() / name, std::ios::binary) << stock::printed_text(f);
        return path(name);
    }
    // A line without batch, dates or serials; tests set those fields on the copy they get.
    static stock::FileLine file_line(std::string code, std::string barcode, std::int64_t qty, std::int64_t cost = 100) {
        return stock::FileLine{std::move(code), std::move(barcode), "Sent name", qty, cost, "", {}, {}, {}};
    }
};

TEST_F(Transfers, internal_transfer_writes_one_row_per_portion_expiry_first) {
    auto oil = add_product("Oil", {.code = "OIL", .cost = 450, .batches = true});
    // The batches are made and booked in the order later, none, expired, so neither id order nor
    // booking order gives the result below.
    auto later = add_batch(oil, "L", "2026-11-01");
    auto none = add_batch(oil, "N", std::nullopt);
    auto expired = add_batch(oil, "E", "2026-05-01");
    stock_in(oil, 3000, later);
    stock_in(oil, 4000, none);
    stock_in(oil, 1000, expired);

    // 1000 expired, 3000 of the later batch and 1000 of the 4000 without expiry make up the 5000.
    auto row = ok("transfer_stock", internal(Json::array({line(oil, 5000)})));
    // The id is copied from the answer, as the test does not foretell it. items counts the three
    // portions, while the audit row below counts the one line that was asked for.
    EXPECT_EQ(row, (Json{{"id", row["id"]},
                         {"transferNo", "TR-2610-00001"},
                         {"kind", "internal"},
                         {"fromWarehouse", "Main"},
                         {"toWarehouse", "Store"},
                         {"branchName", ""},
                         {"businessDate", "2026-10-09"},
                         {"items", 3},
                         {"qtyMilli", 5000},
                         {"notes", ""}}));
    // The expired batch first, then by expiry date, the batch without expiry last.
    EXPECT_EQ(*text(
                  "SELECT group_concat(batch_id || ':' || qty_milli || ':' || unit_cost_paisa || ':' || serials_json, "
                  "' ') FROM (SELECT * FROM stock_transfer_items ORDER BY id)"),
              std::to_string(expired) + ":1000:450:[] " + std::to_string(later) + ":3000:450:[] " +
                  std::to_string(none) + ":1000:450:[]");
    EXPECT_EQ(level(oil, main_wh, none), 3000);
    EXPECT_EQ(level(oil, store_wh, later), 3000);
    EXPECT_EQ(level(oil, store_wh, expired), 1000);
    // Three portions, each with a row out of Main and a row into Store.
    EXPECT_EQ(count("SELECT COUNT(*) FROM inventory_log WHERE source_type = 'transfer' AND reason = ''"), 6);
    EXPECT_EQ(count("SELECT COUNT(*) FROM batches"), 3);  // a batch moves, it is not copied
    // Goods that stay within the shop leave the average cost alone.
    EXPECT_EQ(number("SELECT cost_paisa FROM product_variants WHERE id = ?1", oil), 450);
    EXPECT_EQ(audit_after("transfer"),
              R"({"from":)" + std::to_string(main_wh) + R"(,"lines":1,"to":)" + std::to_string(store_wh) + "}");
}

TEST_F(Transfers, internal_transfer_refusals_leave_nothing) {
    auto oil = add_product("Oil");
    stock_in(oil, 2000);
    const Json one = Json::array({line(oil, 1000)});
    // In 'more than held' the first line alone would fit the 2000 in stock, but 1000 + 2000 does
    // not, so nothing of the first line may remain. The row with 500 asks for half of a unit that
    // is not divided.
    struct Case {
        const char* what;
        Json args;
        const char* key;
    } cases[] = {
        {"inactive source",
         {{"input", {{"fromWarehouseId", closed_wh}, {"toWarehouseId", store_wh}, {"lines", one}, {"notes", ""}}}},
         "errors.warehouse"},
        {"inactive destination", internal(one, closed_wh), "errors.warehouse"},
        {"no destination", {{"input", {{"lines", one}, {"notes", ""}}}}, "errors.sameWarehouse"},
        {"same warehouse", internal(one, main_wh), "errors.sameWarehouse"},
        {"no lines", internal(Json::array()), "errors.noLines"},
        {"notes too long",
         {{"input", {{"toWarehouseId", store_wh}, {"lines", one}, {"notes", std::string(301, 'n')}}}},
         "errors.tooLong"},
        {"more than held", internal(Json::array({line(oil, 1000), line(oil, 2000)})), "errors.outOfStock"},
        {"a fraction of a whole unit", internal(Json::array({line(oil, 500)})), "errors.quantity"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_key("transfer_stock", c.args), c.key) << c.what;
        // Checked after every case, so a leftover is blamed on the case that made it.
        expect_nothing_booked();
    }
    EXPECT_EQ(level(oil, main_wh), 2000);

    // The arguments are sound here, so only the switched-off module can refuse them.
    set_module("warehouses", false);
    EXPECT_EQ(error_code("transfer_stock", internal(one)), "module_off");
    set_module("warehouses", true);
    // Three blanks around 300 letters make 303 characters, yet the limit of 300 is met: the length
    // is judged after trimming.
    auto row =
        ok("transfer_stock",
           {{"input", {{"toWarehouseId", store_wh}, {"lines", one}, {"notes", "  " + std::string(300, 'n') + " "}}}});
    EXPECT_EQ(row["notes"], std::string(300, 'n'));
}

TEST_F(Transfers, serial_units_follow_the_goods) {
    set_module("serials", true);
    auto phone = add_product("Phone", {.code = "PH", .serialized = true});
    auto s1 = add_serial(phone, "S1");
    auto s2 = add_serial(phone, "S2");
    // One unit per serial, booked under that serial's id.
    stock_in(phone, 1000, {}, s1);
    stock_in(phone, 1000, {}, s2);

    // Three units need three serials, and two are named.
    EXPECT_EQ(error_key("transfer_stock", internal(Json::array({line(phone, 3000, {"S1", "S2"})}))),
              "errors.serialsCount");
    // Each serial becomes a portion of its own, so one line gives two items.
    auto row = ok("transfer_stock", internal(Json::array({line(phone, 2000, {"S1", "S2"})})));
    EXPECT_EQ(row["items"], 2);
    // An internal transfer keeps the ids of the serial rows; an export keeps their text instead.
    EXPECT_EQ(*text("SELECT group_concat(serials_json, ' ') FROM (SELECT * FROM stock_transfer_items ORDER BY id)"),
              "[" + std::to_string(s1) + "] [" + std::to_string(s2) + "]");
    // The rows move with the goods: the warehouse changes and the status stays in_stock.
    EXPECT_EQ(count("SELECT COUNT(*) FROM serials WHERE warehouse_id = " + std::to_string(store_wh) +
                    " AND status = 'in_stock'"),
              2);
    EXPECT_EQ(level(phone, store_wh), 2000);
}

TEST_F(Transfers, the_list_shows_the_newest_200_of_every_kind) {
    // Inserted directly with one and the same date and time, so only the order of insertion tells
    // which is newest. Odd numbers are internal, even ones branch_in.
    for (int i = 1; i <= 201; ++i) {
        insert("INSERT INTO stock_transfers (uuid, transfer_no, kind, business_date, created_at, updated_at) "
               "VALUES (?1, ?2, ?3, '2026-10-09', 'x', 'x')",
               uuid(), "T" + std::to_string(i), i % 2 ? "internal" : "branch_in");
    }
    auto rows = ok("list_transfers");
    // T201 down to T2; T1 is the one that falls off the end.
    ASSERT_EQ(rows.size(), 200u);
    EXPECT_EQ(rows[0]["transferNo"], "T201");
    EXPECT_EQ(rows[1]["kind"], "branch_in");
    // Neither warehouses nor items were written for these rows, and they are listed all the same,
    // with null and 0.
    EXPECT_EQ(rows[0]["fromWarehouse"], nullptr);
    EXPECT_EQ(rows[0]["items"], 0);
    EXPECT_EQ(rows[199]["transferNo"], "T2");
}

TEST_F(Transfers, export_books_the_goods_out_and_writes_a_readable_file) {
    auto oil = add_product("Oil", {.code = "OIL", .barcode = "111", .cost = 250, .batches = true});
    // This batch's making date is the one the merged file line carries, not that of its twin.
    auto a = add_batch(oil, "A", "2026-11-01", "2026-01-01");
    auto a_again = add_batch(oil, "A", "2026-11-01", "2026-02-02");  // same number and expiry: one file line
    stock_in(oil, 2000, a);
    stock_in(oil, 1000, a_again);
    // 6000 of oil in total: 3000 in two batches and 3000 without one.
    stock_in(oil, 3000);
    // A barcode alone is enough for an export; with neither code nor barcode the answer would be
    // errors.transferNeedsCode.
    auto coded_by_barcode = add_product("Filter", {.barcode = "222", .cost = 90});
    stock_in(coded_by_barcode, 5000);

    // The first oil line takes 2000 + 1000 from the two batches and 1000 from the stock without
    // one; the second finds only stock without a batch. The blanks around the branch name are to
    // be trimmed.
    auto row = ok("export_branch_transfer",
                  export_args(Json::array({line(oil, 4000), line(oil, 1000), line(coded_by_barcode, 2000)}), "out.json",
                              "  Branch 2  "));
    EXPECT_EQ(row["kind"], "branch_out");
    EXPECT_EQ(row["toWarehouse"], nullptr);
    EXPECT_EQ(row["branchName"], "Branch 2");
    EXPECT_EQ(row["items"], 5);  // A, A again, no batch (1000), no batch (1000), filter
    EXPECT_EQ(row["qtyMilli"], 7000);
    // The 3000 without a batch, less the 1000 that each oil line took from it.
    EXPECT_EQ(level(oil, main_wh), 1000);

    auto file = stock::read_transfer_file(path("out.json"));
    ASSERT_TRUE(file) << file.error().display();
    EXPECT_EQ(file->fromShop, "Sender Shop");
    EXPECT_EQ(file->toBranch, "Branch 2");
    EXPECT_EQ(file->transferNo, row["transferNo"]);
    EXPECT_EQ(file->notes, "thanks");
    // The id in the file is also kept with the transfer. An import knows by it that a file has
    // been booked before.
    EXPECT_EQ(*text("SELECT file_id FROM stock_transfers"), file->fileId);
    // Five portions but three lines: portions of one product with the same batch number and expiry
    // share a line.
    ASSERT_EQ(file->lines.size(), 3u);
    EXPECT_EQ(wire::write(file->lines[0]), (Json{{"code", "OIL"},
                                                 {"barcode", "111"},
                                                 {"name", "Oil"},
                                                 {"qtyMilli", 3000},
                                                 {"unitCostPaisa", 250},
                                                 {"batchNo", "A"},
                                                 {"mfgDate", "2026-01-01"},
                                                 {"expiryDate", "2026-11-01"},
                                                 {"serials", Json::array()}}));
    EXPECT_EQ(file->lines[1].batchNo, "");
    EXPECT_EQ(file->lines[1].qtyMilli, 2000);  // two input lines without batch merge
    EXPECT_EQ(file->lines[1].expiryDate, std::nullopt);
    EXPECT_EQ(file->lines[2].code, "");
    EXPECT_EQ(file->lines[2].barcode, "222");
    EXPECT_EQ(audit_after("transfer_out"), R"({"branch":"Branch 2","fileId":")" + file->fileId + R"(","lines":3})");
    // One row out per portion, with the trimmed branch name as its reason.
    EXPECT_EQ(count("SELECT COUNT(*) FROM inventory_log WHERE reason = 'Branch 2' AND kind = 'transfer_out'"), 5);
    // Nothing but the file itself in the folder: the temporary copy was renamed into place.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
    // directory_iterator promises no order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"data", "out.json"}));
}

TEST_F(Transfers, exported_serials_are_sent_and_listed_in_one_line) {
    set_module("serials", true);
    auto phone = add_product("Phone", {.code = "PH"});
    exec("UPDATE products SET is_serialized = 1");
    std::vector<std::int64_t> ids;
    // The first serial holds a comma and a blank, so a list joined or split at commas would break
    // it apart.
    for (const char* s : {"SN, 1", "SN-2", "SN3"}) {
        ids.push_back(add_serial(phone, s));
        stock_in(phone, 1000, {}, ids.back());
    }
    // add_serial copied the text into the key; here the key gets the form that an import also
    // gives, with blanks and punctuation left out.
    exec("UPDATE serials SET serial_key = 'SN1' WHERE serial = 'SN, 1'");
    exec("UPDATE serials SET serial_key = 'SN2' WHERE serial = 'SN-2'");
    ok("export_branch_transfer", export_args(Json::array({line(phone, 3000, {"SN, 1", "SN-2", "SN3"})}), "p.json"));
    auto file = stock::read_transfer_file(path("p.json"));
    ASSERT_TRUE(file);
    // Three portions of one product without a batch fold back into one line, with the serials in
    // the order asked for.
    ASSERT_EQ(file->lines.size(), 1u);
    EXPECT_EQ(file->lines[0].qtyMilli, 3000);
    EXPECT_EQ(file->lines[0].serials, (std::vector<std::string>{"SN, 1", "SN-2", "SN3"}));
    EXPECT_EQ(*text("SELECT group_concat(serials_json, ' ') FROM (SELECT * FROM stock_transfer_items ORDER BY id)"),
              R"(["SN, 1"] ["SN-2"] ["SN3"])");
    // Sent units stay on record in the warehouse they left, but are no longer in stock.
    EXPECT_EQ(count("SELECT COUNT(*) FROM serials WHERE status = 'transferred' AND warehouse_id = " +
                    std::to_string(main_wh)),
              3);
}

TEST_F(Transfers, a_failed_export_leaves_no_file_and_books_nothing) {
    auto oil = add_product("Oil", {.code = "OIL"});
    auto nameless = add_product("Nameless");
    stock_in(oil, 1000);
    stock_in(nameless, 1000);
    // The target of one refused export below, which must leave its contents alone.
    std::ofstream(dir.path() / "old.json") << "older file";
    // Two rows put a sound line before the faulty one, and nothing of the sound line may stay. The
    // last two fail on the file and not on the goods: one names a folder that does not exist, the
    // other a path that is itself a folder.
    struct Case {
        const char* what;
        Json args;
        const char* key;
    } cases[] = {
        {"blank branch", export_args(Json::array({line(oil, 1000)}), "new.json", "   "), "errors.branchName"},
        {"branch of 81", export_args(Json::array({line(oil, 1000)}), "new.json", std::string(81, 'b')),
         "errors.branchName"},
        {"no lines", export_args(Json::array(), "new.json"), "errors.noLines"},
        {"unknown variant", export_args(Json::array({line(oil, 1000), line(987654, 1000)}), "new.json"),
         "errors.productGone"},
        {"no code, no barcode", export_args(Json::array({line(oil, 1000), line(nameless, 1000)}), "new.json"),
         "errors.transferNeedsCode"},
        {"more than held", export_args(Json::array({line(oil, 2000)}), "old.json"), "errors.outOfStock"},
        {"missing folder", export_args(Json::array({line(oil, 1000)}), "nowhere/new.json"), "errors.exportFailed"},
        {"a folder as the file", export_args(Json::array({line(oil, 1000)}), "data"), "errors.exportFailed"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_key("export_branch_transfer", c.args), c.key) << c.what;
        expect_nothing_booked();
    }
    // Neither new.json nor a temporary copy may be left behind.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"data", "old.json"}));
    std::ifstream old(dir.path() / "old.json");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "older file");

    set_module("warehouses", false);  // branch exports do not need the module
    // 80 letters are accepted and 81 are not, counted without the blanks around them. This time
    // the older file is replaced.
    auto row = ok("export_branch_transfer",
                  export_args(Json::array({line(oil, 1000)}), "old.json", " " + std::string(80, 'b') + " "));
    EXPECT_EQ(row["branchName"], std::string(80, 'b'));
    EXPECT_TRUE(stock::read_transfer_file(path("old.json")));
}

// The file must be whole under its final name when the transfer commits; a commit that fails
// afterwards takes the file away again, so goods and file always go together.
TEST_F(Transfers, the_file_is_in_place_before_the_commit_and_goes_when_the_commit_fails) {
    auto oil = add_product("Oil", {.code = "OIL"});
    stock_in(oil, 2000);
    // refuse is read at commit time, so the test can let the second export through with the hook
    // still in place.
    struct Watch {
        std::filesystem::path file;
        bool refuse = false;
        std::vector<bool> whole_at_commit;
    } watch{path("out.json"), true, {}};
    // Only the raw handle is kept; what lock_db returned ends with this statement, so the command
    // can take the connection itself.
    sqlite3* handle = state->lock_db()->handle();
    // SQLite calls the hook as a transaction is about to commit, and a nonzero answer turns the
    // commit into a rollback. It is set after stock_in, whose own commit would otherwise be
    // refused as well.
    sqlite3_commit_hook(
        handle,
        [](void* data) {
            auto* w = static_cast<Watch*>(data);
            // Reads the file and leaves the connection alone, as a commit hook must not change the
            // connection that called it.
            w->whole_at_commit.push_back(stock::read_transfer_file(w->file).ok());
            return w->refuse ? 1 : 0;
        },
        &watch);

    // Which error comes back is not compared; what counts is the state it leaves.
    error_code("export_branch_transfer", export_args(Json::array({line(oil, 1000)}), "out.json"));
    // One entry that is true: the commit was tried once, with the file already whole.
    EXPECT_EQ(watch.whole_at_commit, std::vector<bool>{true});
    EXPECT_FALSE(std::filesystem::exists(watch.file));
    expect_nothing_booked();

    watch.refuse = false;
    ok("export_branch_transfer", export_args(Json::array({line(oil, 1000)}), "out.json"));
    // The connection outlives watch, so the hook has to go before the local it points to.
    sqlite3_commit_hook(handle, nullptr, nullptr);
    EXPECT_EQ(watch.whole_at_commit, (std::vector<bool>{true, true}));
    EXPECT_TRUE(stock::read_transfer_file(watch.file));
    // Only the second export took goods: 2000 − 1000.
    EXPECT_EQ(level(oil, main_wh), 1000);
}

TEST_F(Transfers, a_file_is_imported_once_only) {
    auto oil = add_product("Oil", {.code = "OIL"});
    auto file = write_file({file_line("OIL", "", 2000)});
    auto first = ok("preview_branch_transfer", {{"path", file}});
    EXPECT_EQ(first["alreadyImported"], false);
    EXPECT_EQ(first["missing"], 0);
    EXPECT_EQ(first["transferNo"], "TR-2610-00042");
    EXPECT_EQ(first["lines"][0]["variantId"], oil);
    EXPECT_EQ(first["lines"][0]["localName"], "Oil");
    // Asking again gives the same answer, so a preview does not mark the file as imported.
    EXPECT_EQ(ok("preview_branch_transfer", {{"path", file}}), first);

    // With null for the warehouse the goods go to the main one.
    auto row = ok("import_branch_transfer", {{"path", file}, {"warehouseId", nullptr}});
    EXPECT_EQ(row["kind"], "branch_in");
    EXPECT_EQ(row["fromWarehouse"], nullptr);
    EXPECT_EQ(row["toWarehouse"], "Main");
    EXPECT_EQ(row["branchName"], "Far Shop");
    EXPECT_EQ(row["transferNo"], "TR-2610-00001");  // this shop's own number and date
    EXPECT_EQ(row["businessDate"], "2026-10-09");
    EXPECT_EQ(row["notes"], "from far");
    EXPECT_EQ(level(oil, main_wh), 2000);
    EXPECT_EQ(audit_after("transfer_in"),
              R"({"fileId":"01JFILE00000000000000000001","fromShop":"Far Shop","lines":1})");

    // A booked file can still be looked at; it is the second import that is refused.
    EXPECT_EQ(ok("preview_branch_transfer", {{"path", file}})["alreadyImported"], true);
    EXPECT_EQ(error_key("import_branch_transfer", {{"path", file}}), "errors.transferImported");
    // Still 2000 and not 4000: the refused import added nothing.
    EXPECT_EQ(level(oil, main_wh), 2000);
}

// Only a regular file is read, after following links, and only below the cap: a FIFO is refused
// without waiting for its writer (here one stands ready with a sound file, which a read would
// take), a device without a read (a link to /dev/zero or /dev/urandom would never end), and a sound
// file padded past the cap without reading it whole. A link to a sound file reads as the file.
TEST_F(Transfers, only_a_regular_file_below_the_cap_is_read) {
    add_product("Oil", {.code = "OIL"});
    const std::string sound = write_file({file_line("OIL", "", 2000)});
    const std::string sound_text = read_file(sound);
    const fs::path pipe = dir.path() / "pipe.json";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Blocks in its open until a reader comes, then hands the sound file over; SIGPIPE is blocked
    // on this thread, so a reader gone early only fails its write.
    std::thread writer([&] {
        sigset_t pipe_signal;
        sigemptyset(&pipe_signal);
        // The mask is set inside the thread, so the test's own thread keeps its handling of
        // SIGPIPE.
        sigaddset(&pipe_signal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
        const int fd = ::open(pipe.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) return;
        [[maybe_unused]] const auto written = ::write(fd, sound_text.data(), sound_text.size());
        ::close(fd);
    });
    fs::create_symlink("/dev/zero", dir.path() / "zero.json");
    fs::create_symlink("/dev/urandom", dir.path() / "random.json");
    {
        // JSON allows blanks after its end, so the padded text is still sound and its size alone
        // is the reason to refuse it. The loop adds blocks of 1 MiB until the blanks by themselves
        // reach the cap, and the text in front puts the file past it. The braces close the stream
        // before the file is read.
        std::ofstream padded(dir.path() / "padded.json", std::ios::binary);
        padded << sound_text;
        const std::string spaces(1 << 20, ' ');
        for (std::uintmax_t n = 0; n < stock::kLargestTransferBytes; n += spaces.size()) padded << spaces;
    }
    fs::create_symlink(sound, dir.path() / "link.json");

    EXPECT_EQ(error_key("preview_branch_transfer", {{"path", path("pipe.json")}}), "errors.transferFile");
    for (const char* name : {"zero.json", "random.json", "padded.json"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(error_key("preview_branch_transfer", {{"path", path(name)}}), "errors.transferFile");
        // The import must refuse the file on its own, whether or not a preview was asked for.
        EXPECT_EQ(error_key("import_branch_transfer", {{"path", path(name)}, {"warehouseId", nullptr}}),
                  "errors.transferFile");
    }
    EXPECT_EQ(ok("preview_branch_transfer", {{"path", path("link.json")}})["transferNo"], "TR-2610-00042");
    // The writer still waits in its open: a reader of our own lets it finish.
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // Joined while the reader is still open: without one the writer could wait in its open and the
    // join would not return. O_NONBLOCK above lets the reader's open return even if no writer is
    // there.
    writer.join();
    if (reader >= 0) ::close(reader);
    EXPECT_EQ(count("SELECT COUNT(*) FROM stock_transfers"), 0);
}

TEST_F(Transfers, a_shop_can_import_the_file_it_exported) {
    auto oil = add_product("Oil", {.code = "OIL", .cost = 300});
    stock_in(oil, 5000);
    ok("export_branch_transfer", export_args(Json::array({line(oil, 2000)}), "round.json"));
    // The export stored the same file id on its own row. That does not count as an import, so the
    // id alone does not decide whether a file has been taken in.
    EXPECT_EQ(ok("preview_branch_transfer", {{"path", path("round.json")}})["alreadyImported"], false);
    ok("import_branch_transfer", {{"path", path("round.json")}, {"warehouseId", store_wh}});
    EXPECT_EQ(level(oil, main_wh), 3000);
    EXPECT_EQ(level(oil, store_wh), 2000);
    // Two kinds share the file id, one branch_out and one branch_in.
    EXPECT_EQ(count("SELECT COUNT(DISTINCT kind) FROM stock_transfers WHERE file_id IS NOT NULL"), 2);
}

TEST_F(Transfers, lines_match_by_code_then_sku_then_barcode) {
    // Made before A, so that they come first whenever the preference order is not applied.
    auto b = add_product("Product B", {.code = "B", .barcode = "BAR-B"});
    // Its SKU equals A's code but for the letter case, so the first row below goes to A only if
    // codes are tried before SKUs and without regard to case.
    add_product("Product D", {.code = "D", .sku = "ABC-1"});
    auto a = add_product("Product A", {.code = "abc-1"});
    auto product_c = number("SELECT product_id FROM product_variants WHERE id = ?1",
                            add_product("Product C", {.code = "C", .barcode = "BAR-C"}));
    // Shares its barcode with the default variant of the same product, which has to win the
    // barcode match; only the SKU names this one.
    auto c_other = add_variant(product_c, {.barcode = "BAR-C", .sku = "SKU-9"});
    add_product("Service", {.code = "SRV", .kind = "service"});
    add_product("Gone", {.code = "GONE", .deleted = true});
    // An empty variant means that the line must be reported as missing.
    struct Case {
        std::string code;
        std::string barcode;
        std::optional<std::int64_t> variant;
    } cases[] = {
        {"ABC-1", "BAR-B", a},        // the product code wins over another product's barcode
        {"sku-9", "", c_other},       // a SKU alone names that variant
        {"", "BAR-C", std::nullopt},  // filled in below: the default variant first
        {"", "bar-b", std::nullopt},  // barcodes keep their letter case
        {"", "", std::nullopt},       // nothing to match by
        {"SRV", "", std::nullopt},    // a service never takes stock
        {"GONE", "", std::nullopt},   // nor a deleted product
        {"nope", "BAR-B", b},         // an unknown code falls back on the barcode
    };
    // add_product's answer was used up in finding the product, so the default variant's id is read
    // back here.
    cases[2].variant = number("SELECT id FROM product_variants WHERE product_id = ?1 AND is_default = 1", product_c);
    std::vector<stock::FileLine> lines;
    for (const auto& c : cases) lines.push_back(file_line(c.code, c.barcode, 1000));
    auto preview = ok("preview_branch_transfer", {{"path", write_file(lines)}});
    // The answer keeps the file's order, so case and line go by the same index.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& got = preview["lines"][i];
        EXPECT_EQ(got["variantId"], cases[i].variant ? Json(*cases[i].variant) : Json(nullptr))
            << cases[i].code << "/" << cases[i].barcode;
        // A line without a match has no local name, but the sender's name is still there to show.
        EXPECT_EQ(got["localName"].is_null(), !cases[i].variant) << cases[i].code;
        EXPECT_EQ(got["line"]["name"], "Sent name");
    }
    // The lower-case barcode, the line with nothing to match by, the service and the deleted
    // product.
    EXPECT_EQ(preview["missing"], 4);

    // Four of the eight lines do match, yet the file is refused as a whole.
    EXPECT_EQ(error_key("import_branch_transfer", {{"path", path("in.json")}}), "errors.transferMissing");
    expect_nothing_booked();
}

TEST_F(Transfers, import_averages_the_cost_line_by_line) {
    auto oil = add_product("Oil", {.code = "OIL", .cost = 100});
    stock_in(oil, 10000);
    // (100 × 10000 + 200 × 10000) / 20000 = 150.
    ok("import_branch_transfer", {{"path", write_file({file_line("OIL", "", 10000, 200)})}});
    EXPECT_EQ(number("SELECT cost_paisa FROM product_variants WHERE id = ?1", oil), 150);

    // (150×20000 + 300×10000) / 30000 = 200, then the second line averages over the first line's
    // stock too: (200×30000 + 900×10000) / 40000 = 375 (375.5 rounded down, as the half is added
    // before the division).
    ok("import_branch_transfer",
       {{"path", write_file({file_line("OIL", "", 10000, 300), file_line("OIL", "", 10000, 900)},
                            "01JFILE00000000000000000002")}});
    EXPECT_EQ(number("SELECT cost_paisa FROM product_variants WHERE id = ?1", oil), 375);
    EXPECT_EQ(count("SELECT COUNT(*) FROM stock_transfer_items"), 3);

    // Has a cost but no stock, so the 999 carries no weight and the first import sets the cost
    // outright.
    auto fresh = add_product("Fresh", {.code = "FR", .cost = 999});
    // Each import here needs a file id of its own; a repeated one would be refused as already
    // imported.
    ok("import_branch_transfer",
       {{"path", write_file({file_line("FR", "", 1000, 40)}, "01JFILE00000000000000000003")}});
    EXPECT_EQ(number("SELECT cost_paisa FROM product_variants WHERE id = ?1", fresh), 40);
}

TEST_F(Transfers, import_refusals_leave_nothing) {
    set_module("serials", true);
    auto oil = add_product("Oil", {.code = "OIL", .cost = 100});
    auto phone = add_product("Phone", {.code = "PH", .serialized = true});
    // In stock on record, which is what the row 'serial in stock' runs into.
    add_serial(phone, "HELD");
    auto with_serials = [](stock::FileLine l, std::vector<std::string> s) {
        l.serials = std::move(s);
        return l;
    };
    // Serials are compared by key, without case or punctuation: 'held' meets HELD, and 'S-1' and
    // 's1' are the same unit twice in one line. '--' leaves no key at all. The negative cost sits
    // on the second line, so the sound first one must not be booked either.
    struct Case {
        const char* what;
        std::vector<stock::FileLine> lines;
        std::optional<std::int64_t> warehouse;
        const char* key;
    } cases[] = {
        {"inactive warehouse", {file_line("OIL", "", 1000)}, closed_wh, "errors.warehouse"},
        {"zero quantity", {file_line("OIL", "", 0)}, {}, "errors.transferFile"},
        {"negative cost", {file_line("OIL", "", 1000), file_line("OIL", "", 1000, -1)}, {}, "errors.transferFile"},
        {"serial count", {with_serials(file_line("PH", "", 3000), {"S1", "S2"})}, {}, "errors.serialsCount"},
        {"serial in stock", {with_serials(file_line("PH", "", 1000), {"held"})}, {}, "errors.serialInStock"},
        {"serial twice", {with_serials(file_line("PH", "", 2000), {"S-1", "s1"})}, {}, "errors.serialInStock"},
        {"serial of punctuation", {with_serials(file_line("PH", "", 1000), {"--"})}, {}, "errors.serialInvalid"},
        {"serial of 41", {with_serials(file_line("PH", "", 1000), {std::string(41, '7')})}, {}, "errors.serialInvalid"},
    };
    // Starts at 10 so that the suffix has two digits throughout, from 11 to 18.
    int n = 10;
    for (const auto& c : cases) {
        auto file = write_file(c.lines, "01JFILE000000000000000000" + std::to_string(++n));
        Json args{{"path", file}};
        // Otherwise the argument is left out, which means the main warehouse.
        if (c.warehouse) args["warehouseId"] = *c.warehouse;
        EXPECT_EQ(error_key("import_branch_transfer", args), c.key) << c.what;
        expect_nothing_booked();
        // Just HELD: a refused file may not leave rows for its serials.
        EXPECT_EQ(count("SELECT COUNT(*) FROM serials"), 1) << c.what;
        EXPECT_EQ(number("SELECT cost_paisa FROM product_variants WHERE id = ?1", oil), 100) << c.what;
    }
    auto tampered = write_file({file_line("OIL", "", 1000)}, "01JFILE00000000000000000099", "t.json");
    {
        std::ifstream in(tampered);
        std::string bytes(std::istreambuf_iterator<char>(in), {});
        // The length stays the same and the JSON readable, with the old checksum left in place, so
        // the checksum is what gives the change away.
        bytes.replace(bytes.find("1000"), 4, "9000");
        std::ofstream(tampered, std::ios::trunc) << bytes;
    }
    EXPECT_EQ(error_key("preview_branch_transfer", {{"path", tampered}}), "errors.transferChecksum");
    EXPECT_EQ(error_key("import_branch_transfer", {{"path", tampered}}), "errors.transferChecksum");
    // A file that does not exist gets the same answer as one whose values are refused.
    EXPECT_EQ(error_key("import_branch_transfer", {{"path", path("none.json")}}), "errors.transferFile");
}

// A sound checksum says only that nothing changed since the file was written: each value is
// judged as the same field typed on a form, at preview as at import, and a refused file books
// nothing. Legend: what is wrong, the change made to a sound one-line file.
TEST_F(Transfers, hostile_values_are_refused_at_preview_and_import) {
    auto oil = add_product("Oil", {.code = "OIL", .cost = 100});
    // Being constexpr, it can be read by the lambdas below without being captured.
    constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
    // change breaks one field of a file that is otherwise sound. Strings holding NUL are built
    // with an explicit length, as the constructor would otherwise stop at the first NUL. The upper
    // limits are tested one above: 1'000'000'001 in quantity and 100'000'000'001 in cost.
    struct Case {
        const char* what;
        std::function<void(stock::TransferFile&)> change;
    } cases[] = {
        {"quantity at the int64 limit", [](auto& f) { f.lines[0].qtyMilli = kLargest; }},
        {"quantity past a line's limit", [](auto& f) { f.lines[0].qtyMilli = 1'000'000'001; }},
        {"zero quantity", [](auto& f) { f.lines[0].qtyMilli = 0; }},
        {"unit cost at the int64 limit", [](auto& f) { f.lines[0].unitCostPaisa = kLargest; }},
        {"unit cost past an entry's limit", [](auto& f) { f.lines[0].unitCostPaisa = 100'000'000'001; }},
        {"negative unit cost", [](auto& f) { f.lines[0].unitCostPaisa = -1; }},
        {"expiry 9999-99-99", [](auto& f) { f.lines[0].expiryDate = "9999-99-99"; }},
        {"made on 30 February", [](auto& f) { f.lines[0].mfgDate = "2026-02-30"; }},
        {"business date 2026-13-45", [](auto& f) { f.businessDate = "2026-13-45"; }},
        {"business date with time", [](auto& f) { f.businessDate = "2026-10-01T00"; }},
        {"empty file id", [](auto& f) { f.fileId = ""; }},
        {"blank file id", [](auto& f) { f.fileId = "   "; }},
        {"file id holding NUL", [](auto& f) { f.fileId = std::string("01JF\0ILE", 8); }},
        {"empty transfer number", [](auto& f) { f.transferNo = ""; }},
        {"name holding NUL", [](auto& f) { f.lines[0].name = std::string("Oil\0x", 5); }},
        {"serial holding NUL", [](auto& f) { f.lines[0].serials = {std::string("S\01", 3)}; }},
        {"code of 41", [](auto& f) { f.lines[0].code = std::string(41, 'C'); }},
    };
    int n = 0;
    for (const auto& c : cases) {
        stock::TransferFile f;
        f.format = "tdm-transfer/1";
        // A fresh id per case, so that a refusal cannot come from an id seen before. Three of the
        // changes replace it with a bad one.
        f.fileId = "01JFILE0000000000000000H" + std::to_string(++n);
        f.fromShop = "Far Shop";
        f.toBranch = "Here";
        f.transferNo = "TR-2610-00042";
        f.businessDate = "2026-10-01";
        f.lines = {file_line("OIL", "", 1000)};
        c.change(f);
        // Taken after the change, so the checksum fits the broken value and the refusal has to
        // come from judging the value itself.
        f.checksum = stock::transfer_checksum(f);
        const std::string name = "h" + std::to_string(n) + ".json";
        std::ofstream(dir.path() / name, std::ios::binary) << stock::printed_text(f);
        EXPECT_EQ(error_key("preview_branch_transfer", {{"path", path(name)}}), "errors.transferFile") << c.what;
        EXPECT_EQ(error_key("import_branch_transfer", {{"path", path(name)}}), "errors.transferFile") << c.what;
        expect_nothing_booked();
    }
    // At the limits themselves the goods come in, and the stock list adds them up.
    ok("import_branch_transfer", {{"path", write_file({file_line("OIL", "", 1'000'000'000, 100'000'000'000)})}});
    // Quantity and cost are each one below the values refused in the table.
    EXPECT_EQ(level(oil, main_wh), 1'000'000'000);
    const Json all{{"q", ""},           {"warehouseId", nullptr}, {"lowStock", false},
                   {"negative", false}, {"limit", nullptr},       {"offset", nullptr}};
    // Quantity times cost is 10^20 here, past the int64 limit of about 9.2 × 10^18, and the list
    // must still answer with its one row.
    EXPECT_EQ(ok("stock_list", {{"filter", all}})["rows"].size(), 1u);
}

// The system reads a path only up to a NUL: the file named before it must not be read instead.
TEST_F(Transfers, a_path_with_a_nul_is_refused_not_cut_short) {
    auto oil = add_product("Oil", {.code = "OIL"});
    // The length of 5 keeps the NUL and the four characters after it. Cut at the NUL, the path
    // would name the sound file just written and the preview would succeed.
    const std::string cut = write_file({file_line("OIL", "", 2000)}) + std::string("\0.old", 5);
    EXPECT_EQ(error_key("preview_branch_transfer", {{"path", cut}}), "errors.transferFile");
    EXPECT_EQ(error_key("import_branch_transfer", {{"path", cut}, {"warehouseId", nullptr}}), "errors.transferFile");
    EXPECT_EQ(count("SELECT COUNT(*) FROM stock_transfers"), 0);
    EXPECT_EQ(level(oil, main_wh), 0);
}

TEST_F(Transfers, imported_serials_and_batches_find_their_rows) {
    set_module("serials", true);
    set_module("batches_expiry", true);
    auto phone = add_product("Phone", {.code = "PH", .serialized = true});
    // Sold earlier and now coming back: the import must find this row again and not add a second.
    auto sold = add_serial(phone, "SN-OLD", "sold");
    // The key without its dash; 'sn old' in the file comes down to the same SNOLD.
    exec("UPDATE serials SET serial_key = 'SNOLD'");
    auto syrup = add_product("Syrup", {.code = "SY", .batches = true});
    auto b1 = add_batch(syrup, "B1", "2027-01-31");

    auto phones = file_line("PH", "", 2000);
    phones.serials = {"sn old", "New, 1"};
    auto same_batch = file_line("SY", "", 1000, 55);
    // The blanks around the number must not keep it from finding B1.
    same_batch.batchNo = " B1 ";
    same_batch.expiryDate = "2027-01-31";
    // Copied after number and expiry are set, so it has B1's number but other dates. The different
    // expiry makes it another batch.
    auto other_expiry = same_batch;
    other_expiry.expiryDate = "2027-06-30";
    other_expiry.mfgDate = "2026-06-01";
    auto no_batch = file_line("SY", "", 1000, 55);
    // An expiry without a number is still a batch, stored with an empty number.
    auto unnumbered = file_line("SY", "", 1000, 55);
    unnumbered.expiryDate = "2028-01-01";
    ok("import_branch_transfer",
       {{"path", write_file({phones, same_batch, other_expiry, no_batch, unnumbered})}, {"warehouseId", store_wh}});

    EXPECT_EQ(*text("SELECT status || ':' || warehouse_id FROM serials WHERE id = ?1", sold),
              "in_stock:" + std::to_string(store_wh));
    // The new serial keeps its text as sent; the key is in capitals with the blank and the comma
    // dropped.
    EXPECT_EQ(*text("SELECT serial || '|' || serial_key FROM serials WHERE id <> ?1", sold), "New, 1|NEW1");
    // The 2000 are split into one movement per serial.
    EXPECT_EQ(count("SELECT COUNT(*) FROM inventory_log WHERE variant_id = " + std::to_string(phone) +
                    " AND qty_milli = 1000 AND serial_id IS NOT NULL"),
              2);
    // The transfer item, unlike the movements, stays whole: one row with both serials in the
    // sender's spelling.
    EXPECT_EQ(*text("SELECT serials_json FROM stock_transfer_items WHERE variant_id = ?1", phone),
              R"(["sn old","New, 1"])");

    EXPECT_EQ(level(syrup, store_wh, b1), 1000);
    // The batch that was found keeps its own 77 though the file says 55; the new batch below takes
    // the file's cost and making date.
    EXPECT_EQ(*text("SELECT cost_paisa || ':' || COALESCE(mfg_date, '-') FROM batches WHERE id = ?1", b1), "77:-");
    EXPECT_EQ(*text("SELECT cost_paisa || ':' || mfg_date FROM batches WHERE expiry_date = '2027-06-30'"),
              "55:2026-06-01");
    EXPECT_EQ(*text("SELECT batch_no FROM batches WHERE expiry_date = '2028-01-01'"), "");
    // Four lines of 1000, whichever batch they went to.
    EXPECT_EQ(number("SELECT SUM(qty_milli) FROM stock_levels WHERE variant_id = ?1 AND warehouse_id = ?2", syrup,
                     store_wh),
              4000);
    EXPECT_EQ(level(syrup, store_wh, std::nullopt), 1000);  // only the line without batch number or expiry
}

TEST_F(Transfers, switched_off_modules_keep_serials_and_batches_out) {
    // This test switches neither module on, though the products are marked for serials and
    // batches.
    auto phone = add_product("Phone", {.code = "PH", .serialized = true});
    auto syrup = add_product("Syrup", {.code = "SY", .batches = true});
    auto phones = file_line("PH", "", 2000);
    phones.serials = {"A", "B"};
    auto batch = file_line("SY", "", 1000);
    batch.batchNo = "B1";
    ok("import_branch_transfer", {{"path", write_file({phones, batch})}});
    EXPECT_EQ(count("SELECT COUNT(*) FROM serials"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM batches"), 0);
    // The goods still come in, booked as stock without a batch.
    EXPECT_EQ(level(phone, main_wh, std::nullopt), 2000);
    EXPECT_EQ(level(syrup, main_wh, std::nullopt), 1000);
    // What was sent stays readable on the transfer item even though no serial rows are made.
    EXPECT_EQ(*text("SELECT serials_json FROM stock_transfer_items WHERE variant_id = ?1", phone), R"(["A","B"])");

    // A file without lines is accepted and gives a transfer of nothing.
    auto empty = ok("import_branch_transfer", {{"path", write_file({}, "01JFILE00000000000000000077", "e.json")}});
    EXPECT_EQ(empty["items"], 0);
    EXPECT_EQ(empty["qtyMilli"], 0);
}

TEST_F(Transfers, clock_gate_refuses_the_import_but_not_the_preview) {
    add_product("Oil", {.code = "OIL"});
    auto file = write_file({file_line("OIL", "", 1000)});
    // The upsert works whether or not the key is already there.
    exec("INSERT INTO app_meta (key, value) VALUES ('last_seen_utc', '2026-10-10T08:15:00.000Z') "
         "ON CONFLICT(key) DO UPDATE SET value = excluded.value");  // the clock now looks a day behind
    // The preview answers in full while the clock is in doubt; it is the booking that has to wait.
    EXPECT_EQ(ok("preview_branch_transfer", {{"path", file}})["missing"], 0);
    EXPECT_EQ(error_code("import_branch_transfer", {{"path", file}}), "clock");
}

}  // namespace
}  // namespace tdm::testing
