// Product and customer files through the six commands: the order of the line checks with one
// issue per line, matching by code, name and phone key, plates, the all-or-nothing import, and an
// export read back by the import changing nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

// Writes small CSV files into the test's own folder, runs them through the preview, import and
// export commands, and compares the replies and the database with what each line should have
// caused. A test usually passes a file's path through `at`, reads the reply with `issues` and
// `counts`, and uses `written_rows` before and after to show what was or was not stored. Every
// test starts signed in as an admin; those about permissions sign in as someone else. The
// round-trip tests compare two exports with each other, not an export with the file first
// imported.
class CsvShop : public ShopFixture {
protected:
    void SetUp() override {
        ShopFixture::SetUp();
        admin = sign_in_as(Role::admin);
    }

    std::string file(const std::string& name, const std::string& text) {
        auto path = dir.path() / name;
        // Binary mode keeps line ends and UTF-8 bytes exactly as the test wrote them. The unnamed
        // stream closes at the end of this statement, so the file is complete before a command
        // opens it.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    std::string read(const std::string& path) {
        // Binary again, so that the byte order mark and the line ends take part in the
        // comparisons. A file that cannot be opened reads as an empty string.
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static Json at(const std::string& path) { return Json{{"path", path}}; }

    // "line column key" for each issue, in order.
    static std::vector<std::string> issues(const Json& preview) {
        std::vector<std::string> out;
        for (const auto& i : preview["issues"]) {
            out.push_back(std::to_string(i["line"].get<std::int64_t>()) + " " + i["column"].get<std::string>() + " " +
                          i["messageKey"].get<std::string>());
        }
        return out;
    }
    static std::vector<std::int64_t> counts(const Json& p) {
        // The order is rows, created, updated, vehicles. Product replies must carry `vehicles`
        // too, since product tests use this helper and expect 0 there.
        return {p["rows"].get<std::int64_t>(), p["created"].get<std::int64_t>(), p["updated"].get<std::int64_t>(),
                p["vehicles"].get<std::int64_t>()};
    }

    // Row counts of every table an import may write.
    std::vector<std::int64_t> written_rows() {
        // The audit count must stay last: the round-trip tests reach it with back() to allow for
        // the import's own entry.
        return {count("SELECT COUNT(*) FROM products"),
                count("SELECT COUNT(*) FROM product_variants"),
                count("SELECT COUNT(*) FROM categories"),
                count("SELECT COUNT(*) FROM brands"),
                count("SELECT COUNT(*) FROM product_prices_history"),
                count("SELECT COUNT(*) FROM customers"),
                count("SELECT COUNT(*) FROM vehicles"),
                count("SELECT COUNT(*) FROM audit_log")};
    }

    std::int64_t admin = 0;
};

// Products ----------------------------------------------------------------------------------------

TEST_F(CsvShop, product_lines_are_checked_in_order_with_one_issue_each) {
    set_module("tyre_specs", true);
    set_module("services", false);
    ok("import_products", at(file("stored.csv", "name,code,barcode\nStored,S-1,111\n")));

    const std::string lines =
        "code,name,retail_price,discounted_price,cost_price,reorder_point,kind,unit,active,tyre_size,barcode\n"
        "A-1,Oil,100,,,,,,,,\n"
        "a-1,Duplicate code and bad price,x,,,,,,,,\n"         // the code is checked first
        "B,Bad discount,100,12.345,,\"1,5\",membership,,,,\n"  // named at retail_price
        "C,Reorder with comma,100,,,\"1,5\",membership,,,,\n"
        "D,Membership,100,,,1.5,membership,crate of ten,,,\n"
        "E,Unknown unit,100,,,,,crate of ten,maybe,,\n"
        "F,Unit by name,100,,,,,LITRE,maybe,,\n"
        "G,Four tyre numbers,100,,,,,,,185/65 R15 88H,\n"
        "H,Negative price,-5,,,,,,,,\n"
        "I,Discount above retail,100,150,,,,,,,\n"
        "J,Service while off,100,,,,Service,,,,\n"
        "K,Barcode of another,100,,,,,,,,111\n"
        "S-1,Own barcode,\"1,250.50\",,,1.5,Item,L,NAHI,185/65R15,111\n";
    auto preview = ok("preview_product_import", at(file("lines.csv", lines)));
    EXPECT_EQ(issues(preview), (std::vector<std::string>{
                                   "3 code errors.importDuplicateCode",
                                   "4 retail_price errors.importMoney",
                                   "5 reorder_point errors.importNumber",
                                   "6 kind errors.importKind",
                                   "7 unit errors.unknownUnit",
                                   "8 active errors.importYesNo",
                                   "9 tyre_size errors.tyreSize",
                                   "10 name errors.priceNegative",
                                   "11 name errors.discountedPrice",
                                   "12 kind errors.moduleOff",
                                   "13 barcode errors.barcodeTaken",
                               }));
    // The 13 rows are the 11 refused lines, the new A-1 and the updated S-1. Refused lines count
    // as rows but as neither created nor updated.
    EXPECT_EQ(counts(preview), (std::vector<std::int64_t>{13, 1, 1, 0}));
}

TEST_F(CsvShop, a_product_file_with_one_bad_line_writes_nothing) {
    // The audit log is among these counts, so a refused import must not leave an audit entry
    // either.
    const auto before = written_rows();
    const std::string path = file("bad.csv", "name,category,brand,retail_price\nOil,Oils,Shell,100\nFilter,,,12.345\n");
    EXPECT_EQ(error_key("import_products", at(path)), "errors.importHasErrors");
    EXPECT_EQ(written_rows(), before);
    // A file the frame refuses fails both steps with its own key.
    EXPECT_EQ(error_key("preview_product_import", at(file("list.xlsx", "name\nOil\n"))), "errors.importFile");
    // The header has no `name` column, which refuses the whole file before any line matters.
    EXPECT_EQ(error_key("import_products", at(file("noname.csv", "item\nOil\n"))), "errors.importNoName");
}

TEST_F(CsvShop, products_match_by_code_then_by_name_and_keep_what_the_file_leaves_out) {
    // The part number in the first file is stored only with this module on, and a later check
    // reads it back.
    set_module("part_numbers", true);
    ok("import_products",
       at(file("first.csv", "code,name,retail_price,discounted_price,cost_price,rack_location,part_number\n"
                            "P-1,Oil,500,450,300,R1,OEM-9\n"
                            ",Filter,200,,100,R2,\n")));
    // The ids are taken before the second import renames the oil, so the checks below follow the
    // same product whatever its name becomes.
    const std::int64_t oil = number("SELECT id FROM products WHERE code = 'P-1'");
    const std::int64_t filter = number("SELECT id FROM products WHERE name = 'Filter'");
    auto preview = ok("import_products", at(file("second.csv",
                                                 "code,name,retail_price,discounted_price\n"
                                                 "p-1,Oil renamed,,\n"        // by code, ASCII case ignored
                                                 ",FILTER,250,\n"             // by name
                                                 "X-9,Oil renamed,10,\n")));  // a new code is a new product
    EXPECT_EQ(counts(preview), (std::vector<std::int64_t>{3, 1, 2, 0}));
    EXPECT_EQ(*text("SELECT name FROM products WHERE id = ?1", oil), "Oil renamed");
    // An empty retail or cost cell keeps the price; an empty discounted cell clears it.
    EXPECT_EQ(number("SELECT retail_price_paisa FROM product_variants WHERE product_id = ?1 AND is_default = 1", oil),
              50000);
    // The second file has no cost column at all, so the 300 of the first file stays, held as 30000
    // paisa.
    EXPECT_EQ(number("SELECT cost_paisa FROM product_variants WHERE product_id = ?1 AND is_default = 1", oil), 30000);
    // Counting the rows that hold NULL tells a cleared price from a price of zero.
    EXPECT_EQ(number("SELECT COUNT(*) FROM product_variants WHERE product_id = ?1 AND discounted_price_paisa IS NULL",
                     oil),
              1);
    // Columns the file lacks keep their stored values.
    EXPECT_EQ(*text("SELECT rack_location FROM products WHERE id = ?1", oil), "R1");
    EXPECT_EQ(*text("SELECT number FROM part_numbers WHERE product_id = ?1", oil), "OEM-9");
    EXPECT_EQ(number("SELECT retail_price_paisa FROM product_variants WHERE product_id = ?1 AND is_default = 1",
                     filter),
              25000);
    // The renamed P-1 and the new X-9 now share the name, which is allowed because their codes
    // differ.
    EXPECT_EQ(number("SELECT COUNT(*) FROM products WHERE name = 'Oil renamed'"), 2);
    // One audit entry for the whole file, not one per product.
    EXPECT_EQ(*text("SELECT after_json FROM audit_log WHERE action = 'import' ORDER BY id DESC LIMIT 1"),
              "{\"created\":1,\"file\":\"" + (dir.path() / "second.csv").string() + "\",\"updated\":2}");
}

TEST_F(CsvShop, long_category_and_brand_names_are_found_again_by_the_name_they_were_stored_under) {
    // Both names are longer than what is stored: 90 characters are cut to 80 for a category, and
    // 70 to 60 for a brand.
    const std::string category(90, 'c');
    const std::string brand(70, 'b');
    // Two lines share the names, so the cut name must be found again within one file as well as on
    // the second import.
    const std::string path = file("long.csv", "code,name,category,brand\nL-1,Oil," + category + "," + brand + "\n" +
                                                  "L-2,Filter," + category + "," + brand + "\n");
    ok("import_products", at(path));
    ok("import_products", at(path));
    // A search by the full 90 characters would miss the stored 80, and the same category would be
    // wanted anew for every line.
    EXPECT_EQ(count("SELECT COUNT(*) FROM categories WHERE deleted_at IS NULL"), 1);
    EXPECT_EQ(*text("SELECT name FROM categories"), category.substr(0, 80));
    EXPECT_EQ(*text("SELECT name FROM brands"), brand.substr(0, 60));
    // COUNT(DISTINCT) skips NULL, so 1 shows both that a category was linked and that no product
    // was given a second one.
    EXPECT_EQ(count("SELECT COUNT(DISTINCT category_id) FROM products"), 1);
}

TEST_F(CsvShop, an_exported_product_file_imported_again_changes_nothing) {
    set_module("tyre_specs", true);
    set_module("part_numbers", true);
    // The cells cover what a round trip could lose: a comma and doubled quotes in a name, a second
    // name in UTF-8, a fractional reorder point, an inactive product, and a product without a code
    // that can be matched only by its name.
    ok("import_products",
       at(file("shop.csv",
               "code,barcode,name,name_2,kind,category,brand,unit,retail_price,discounted_price,cost_price,"
               "reorder_point,oil_grade,rack_location,part_number,tyre_size,active\n"
               "T-1,8901,\"Tyre, \"\"wide\"\"\",\xD9\xB9\xD8\xA7\xD8\xA6\xD8\xB1,stock,Tyres,Michelin,pcs,12345,12300,"
               "9000,1.5,,A1,PN-1,185/65 R15,yes\n"
               "O-1,,Oil 5W-30,,Item,Oils,,l,1250.5,,800,0.25,5W-30,,,,no\n"
               ",,Wash,,stock,,,,500,,,,,,,,y\n")));
    const std::string first = (dir.path() / "export1.csv").string();
    EXPECT_EQ(ok("export_products", at(first)), 3);
    // Taken after the first import and export, so that it measures only what follows.
    const auto before = written_rows();
    Json details_before = Json::array();
    // The shop starts without products, so the three lines of the file received the ids 1 to 3.
    for (auto id : {1, 2, 3}) details_before.push_back(ok("get_product", {{"id", id}})["data"]);

    auto preview = ok("preview_product_import", at(first));
    // An update is counted for every matched product, even when all its cells equal what is
    // stored.
    EXPECT_EQ(counts(preview), (std::vector<std::int64_t>{3, 0, 3, 0}));
    ok("import_products", at(first));

    const std::string second = (dir.path() / "export2.csv").string();
    ok("export_products", at(second));
    // Equal bytes show that order, quoting and number formats are stable, not just the values.
    EXPECT_EQ(read(second), read(first));
    Json details_after = Json::array();
    for (auto id : {1, 2, 3}) details_after.push_back(ok("get_product", {{"id", id}})["data"]);
    EXPECT_EQ(details_after, details_before);
    // The preview, the import and the second export have all run since `before`, so a single new
    // audit row also shows that the preview and the export add none.
    auto after = written_rows();
    EXPECT_EQ(after.back(), before.back() + 1);  // only the import's audit entry
    // With the expected difference evened out, one comparison covers the remaining tables. Price
    // history is among them, so unchanged prices must not add a history row.
    after.back() = before.back();
    EXPECT_EQ(after, before);
}

TEST_F(CsvShop, product_export_leaves_costs_to_those_who_may_download_purchases) {
    ok("import_products", at(file("one.csv", "name,retail_price,cost_price\nOil,123,45.5\n")));
    // The byte order mark is a literal of its own because a hex escape takes every hex digit after
    // it: written together, the "c" of "code" would become part of \xBF.
    const std::string header =
        "\xEF\xBB\xBF"
        "code,barcode,name,name_2,kind,category,brand,unit,retail_price,discounted_price,cost_price,reorder_point,"
        "oil_grade,rack_location,part_number,tyre_size,active\n";
    const std::string path = (dir.path() / "out.csv").string();
    ok("export_products", at(path));
    // A whole amount is written without decimals, 123, while 45.5 is written with two, 45.50. The
    // cells the import file lacked show their defaults: kind stock, reorder point 0, active yes.
    EXPECT_EQ(read(path), header + ",,Oil,,stock,,,,123,,45.50,0,,,,,yes\n");

    const auto cashier = sign_in_as(Role::cashier);
    // This flag alone lets the cashier export. The cost cell then comes out empty, but its column
    // stays, so the file has the same layout for every user.
    exec("UPDATE user_permissions SET can_download_products = 1 WHERE user_id = " + std::to_string(cashier));
    ok("export_products", at(path));
    EXPECT_EQ(read(path), header + ",,Oil,,stock,,,,123,,,0,,,,,yes\n");
    // The flag is withdrawn while the cashier stays signed in, so the refusal shows that the
    // permission is read at each call and not kept from sign-in.
    exec("UPDATE user_permissions SET can_download_products = 0 WHERE user_id = " + std::to_string(cashier));
    EXPECT_EQ(error_key("export_products", at(path)), "errors.forbidden");

    // Back to the admin, so that the failure comes from the folder, which does not exist, and not
    // from a missing permission.
    sign_in_as(Role::admin);
    EXPECT_EQ(error_key("export_products", at((dir.path() / "missing" / "out.csv").string())), "errors.exportFailed");
}

// Customers ---------------------------------------------------------------------------------------

TEST_F(CsvShop, customers_are_matched_by_phone_key_alone) {
    // The fields the file has no column for, notes and the credit limit, are filled so that the
    // test can see them kept. The company is filled to see it cleared.
    const auto stored =
        insert("INSERT INTO customers (uuid, kind, name, phone, phone_key, notes, credit_limit_paisa, company_name, "
               "created_at, updated_at) VALUES (?1, 'company', 'Ali', '03001234567', '03001234567', 'vip', 500000, "
               "'Ali Co', "
               "?2, ?2)",
               uuid(), now_text());
    set_module("vehicles", true);
    // "+92 300 1234567" and "0300-1234567" are both reduced to the key 03001234567, the one stored
    // above.
    const std::string path = file("people.csv",
                                  "name,phone,reg_no,make,company\n"
                                  "Ali Khan,+92 300 1234567,LEA-1,Honda,\n"    // updates the stored customer
                                  "Ignored,0300-1234567,lea 2,Suzuki,Other\n"  // joins the line above
                                  "Short A,12345,,,\n"                         // short keys never match
                                  "Short B,12345,,,\n"
                                  "Ali,,,,\n");  // nor does the name
    auto preview = ok("preview_customer_import", at(path));
    EXPECT_TRUE(issues(preview).empty());
    // Five lines plan four customers: the first two join into the update, and the two short phones
    // and the nameless match "Ali" create three. Both plates belong to the joined customer.
    EXPECT_EQ(counts(preview), (std::vector<std::int64_t>{4, 3, 1, 2}));
    EXPECT_EQ(counts(ok("import_customers", at(path))), (std::vector<std::int64_t>{4, 3, 1, 2}));

    // The first line of a joined pair supplies the customer's own cells; the later line's
    // "Ignored" and "Other" are dropped.
    EXPECT_EQ(*text("SELECT name FROM customers WHERE id = ?1", stored), "Ali Khan");
    EXPECT_EQ(*text("SELECT kind FROM customers WHERE id = ?1", stored), "individual");  // no kind column
    EXPECT_EQ(*text("SELECT company_name FROM customers WHERE id = ?1", stored), "");    // an empty cell clears
    EXPECT_EQ(*text("SELECT notes FROM customers WHERE id = ?1", stored), "vip");
    EXPECT_EQ(number("SELECT credit_limit_paisa FROM customers WHERE id = ?1", stored), 500000);
    // The joined line still adds its vehicle, and "lea 2" is stored in the tidy form LEA-2.
    EXPECT_EQ(*text("SELECT group_concat(reg_no || ':' || make, ' ') FROM vehicles WHERE customer_id = ?1", stored),
              "LEA-1:Honda LEA-2:Suzuki");
    // The same short phone twice still makes two customers, as such a number is too weak to tell
    // people apart.
    EXPECT_EQ(count("SELECT COUNT(*) FROM customers WHERE phone = '12345'"), 2);
    // No ordering is needed, because only one import has run and the preview leaves no audit
    // entry.
    EXPECT_EQ(*text("SELECT after_json FROM audit_log WHERE action = 'import'"),
              "{\"created\":3,\"file\":\"" + path + "\",\"updated\":1,\"vehicles\":2}");
}

// A file of thousands of lines, read one line at a time: lines far apart still join by phone key,
// and the import writes what its preview planned.
TEST_F(CsvShop, a_long_customer_file_joins_lines_far_apart_and_imports_what_it_previewed) {
    set_module("vehicles", true);
    constexpr int kLines = 6000;
    std::string text = "name,phone,reg_no\n";
    for (int i = 0; i < kLines; ++i) {
        // Every line from 3000 on repeats the phone of the line 3000 before it, with a second plate.
        const int person = i % 3000;
        // Line i = 7 gives phone 0300-1000007 and plate LEA-8; i = 3007 gives the same phone and
        // LEA-3008. Every plate differs, so none is refused as a duplicate.
        text += "Customer " + std::to_string(i) + ",0300-" + std::to_string(1000000 + person) + ",LEA-" +
                std::to_string(i + 1) + "\n";
    }
    const std::string path = file("many.csv", text);
    auto preview = ok("preview_customer_import", at(path));
    EXPECT_TRUE(issues(preview).empty());
    // 6000 lines make 3000 customers, each with two vehicles, hence kLines vehicles.
    EXPECT_EQ(counts(preview), (std::vector<std::int64_t>{3000, 3000, 0, kLines}));
    EXPECT_EQ(counts(ok("import_customers", at(path))), counts(preview));
    EXPECT_EQ(count("SELECT COUNT(*) FROM customers"), 3000);
    // The local `text` hides the fixture's method, hence `this->`. The name "Customer 7" comes
    // from the earlier of the two lines, and the inner query puts the plates in the order they
    // were stored.
    EXPECT_EQ(*this->text("SELECT group_concat(reg_no, ' ') FROM (SELECT v.reg_no FROM vehicles v "
                          "JOIN customers c ON c.id = v.customer_id WHERE c.name = 'Customer 7' ORDER BY v.id)"),
              "LEA-8 LEA-3008");
}

TEST_F(CsvShop, customer_lines_are_refused_one_issue_each_and_then_nothing_is_written) {
    const std::string path = file("bad.csv",
                                  "name,kind,credit_limit,email,address\n"
                                  "Fine,Company,\"1,500.50\",,\n"
                                  "Walk in,walkin,,,\n"
                                  "Bad limit,,abc,,\n"
                                  "Negative,,-5,,\n"
                                  ",,,,\n"  // blank: skipped, numbered
                                  "  ,person,,,\n"
                                  "Long address,,,," +
                                      std::string(301, 'a') +
                                      "\n"
                                      "Mail,,,no-at-sign,\n");
    auto preview = ok("preview_customer_import", at(path));
    // A cell that cannot be read is reported at its own column. Checks on the customer as a whole
    // are reported at `name`, whatever field they concern: the negative limit, the long address
    // and the e-mail all appear there.
    EXPECT_EQ(issues(preview), (std::vector<std::string>{
                                   "3 kind errors.importKind",
                                   "4 credit_limit errors.importMoney",
                                   "5 name errors.discountLimit",
                                   "7 name errors.nameRequired",
                                   "8 name errors.tooLong",
                                   "9 name errors.emailFormat",
                               }));
    // Seven rows are the six refused lines and the one new customer; the blank line counts
    // nowhere.
    EXPECT_EQ(counts(preview), (std::vector<std::int64_t>{7, 1, 0, 0}));
    const auto before = written_rows();
    EXPECT_EQ(error_key("import_customers", at(path)), "errors.importHasErrors");
    EXPECT_EQ(written_rows(), before);
}

TEST_F(CsvShop, plates_are_unique_in_the_file_and_among_stored_vehicles) {
    set_module("vehicles", true);
    const auto owner = insert("INSERT INTO customers (uuid, name, phone, phone_key, created_at, updated_at) "
                              "VALUES (?1, 'Owner', '03001111111', '03001111111', ?2, ?2)",
                              uuid(), now_text());
    const auto other = insert("INSERT INTO customers (uuid, name, phone, phone_key, created_at, updated_at) "
                              "VALUES (?1, 'Other', '03002222222', '03002222222', ?2, ?2)",
                              uuid(), now_text());
    // Plates are compared by key, without dash or space: LEA-100 and "lea 100" both give LEA100.
    for (auto [customer, reg, key] : {std::tuple{owner, "LEA-100", "LEA100"}, std::tuple{other, "LEB-200", "LEB200"},
                                      std::tuple{other, "LEC-300", "LEC300"}}) {
        insert("INSERT INTO vehicles (uuid, customer_id, reg_no, vehicle_key, make, created_at, updated_at) "
               "VALUES (?1, ?2, ?3, ?4, 'Old', ?5, ?5)",
               uuid(), customer, reg, key, now_text());
    }
    const std::string lines = "name,phone,reg_no,vehicle_type,make,model_year,odometer_km\n"
                              "Owner,03001111111,lea 100,bike,New,,\n"  // already the owner's: skipped, stays as stored
                              "Other,03002222222,LEA100,,,,\n"          // the same plate earlier in the file
                              "New,,LEB-200,,,,\n"                      // stored for another customer
                              "Owner,03001111111,LEC300,,,,\n"          // stored for another customer, line merged
                              "One letter,,A,,,,\n"                     // a key of one character
                              "Bad year,,ABC-1,,,20x,\n"
                              "Old year,,ABC-2,,,1800,\n"  // the vehicle form's limits hold here too
                              "Far,,ABC-3,,,,-1\n"
                              "Long make,,ABC-4,," +
                              std::string(41, 'm') + ",,\n" + "Good,,abc 5,SUV,Toyota,\"2,015\",\"120,000\"\n" +
                              "Strange type,,ABC-6,hovercraft,,,\n";
    const std::string path = file("plates.csv", lines);
    auto preview = ok("preview_customer_import", at(path));
    EXPECT_EQ(issues(preview), (std::vector<std::string>{
                                   "3 reg_no errors.importDuplicatePlate",
                                   "4 reg_no errors.vehicleTaken",
                                   "5 reg_no errors.vehicleTaken",
                                   "6 reg_no errors.importDuplicatePlate",
                                   "7 odometer_km errors.importNumber",
                                   "8 model_year errors.modelYear",
                                   "9 odometer_km errors.mileage",
                                   "10 make errors.tooLong",
                               }));
    // Only the plates of "Good" and "Strange type" are new and accepted; an unknown vehicle type
    // does not refuse a line.
    EXPECT_EQ(preview["vehicles"], 2);
    // Rows count each planned customer once and each issue once: a merged line counts only by its issue.
    EXPECT_EQ(preview["rows"], 10 + 8);

    // With the module off no vehicle cell is read, so nothing of them is refused.
    set_module("vehicles", false);
    // The file that had eight issues is now imported whole, as all of them came from vehicle
    // cells.
    auto off = ok("import_customers", at(path));
    EXPECT_TRUE(issues(off).empty());
    EXPECT_EQ(off["vehicles"], 0);
    EXPECT_EQ(*text("SELECT make FROM vehicles WHERE vehicle_key = 'LEA100'"), "Old");
}

TEST_F(CsvShop, plates_read_well_are_stored_with_their_cells) {
    set_module("vehicles", true);
    // The year and the odometer carry thousands commas, which must be read as part of the number
    // and not split the cell.
    ok("import_customers", at(file("good.csv", "name,reg_no,vehicle_type,make,model,model_year,odometer_km\n"
                                               "Good,abc 5,SUV,Toyota,Corolla,\"2,015\",\"120,000\"\n"
                                               "Strange type,ABC-6,hovercraft,,,,\n")));
    // One joined text checks six columns at once; a NULL in any of them would make the whole text
    // NULL. "abc 5" becomes ABC-5 and "SUV" becomes suv.
    EXPECT_EQ(*text("SELECT reg_no || ' ' || vehicle_type || ' ' || make || ' ' || model || ' ' || model_year || ' ' "
                    "|| last_odometer_km FROM vehicles WHERE vehicle_key = 'ABC5'"),
              "ABC-5 suv Toyota Corolla 2015 120000");
    // An unknown type is stored as "car" without an issue.
    EXPECT_EQ(*text("SELECT vehicle_type FROM vehicles WHERE vehicle_key = 'ABC6'"), "car");
}

TEST_F(CsvShop, an_exported_customer_file_imported_again_changes_nothing) {
    set_module("vehicles", true);
    // Both Khan lines share a phone, so the second only adds a vehicle. The address holds a line
    // break inside its quotes, which must not end the record.
    ok("import_customers",
       at(file("shop.csv",
               "name,company,phone,phone2,email,address,area,city,cnic,ntn,kind,credit_limit,reg_no,vehicle_type,make,"
               "model,model_year,odometer_km\n"
               "\"Khan, Ali\",Khan Motors,03001234567,042-111,ali@example.pk,\"Street 1\nBlock 2\",Gulberg,Lahore,"
               "3520212345671,NTN-1,company,123.45,LEA-1,car,Honda,City,2018,50000\n"
               "\"Khan, Ali\",,03001234567,,,,,,,,,,LEB-2,bike,Honda,CD70,,\n"
               "Sara,,03337654321,,,,,,,,individual,,,,,,,\n")));
    const std::string first = (dir.path() / "export1.csv").string();
    // The export writes one line per vehicle, two for Khan, and one line for Sara, who has none.
    EXPECT_EQ(ok("export_customers", at(first)), 3);
    const auto before = written_rows();

    auto preview = ok("preview_customer_import", at(first));
    EXPECT_TRUE(issues(preview).empty());
    // The three lines join back into two customers. No vehicle is planned, because each plate is
    // already stored for the customer on its line.
    EXPECT_EQ(counts(preview), (std::vector<std::int64_t>{2, 0, 2, 0}));
    ok("import_customers", at(first));

    const std::string second = (dir.path() / "export2.csv").string();
    ok("export_customers", at(second));
    EXPECT_EQ(read(second), read(first));
    auto after = written_rows();
    // The extra row is the import's audit entry; neither preview nor export adds one.
    EXPECT_EQ(after.back(), before.back() + 1);
    after.back() = before.back();
    EXPECT_EQ(after, before);
    // The company is still there although the second Khan line left it empty, since only the first
    // line's customer cells are used.
    EXPECT_NE(read(first).find("\"Khan, Ali\",Khan Motors,03001234567,042-111,ali@example.pk,\"Street 1\nBlock 2\""),
              std::string::npos);
    // The identity number went in as bare digits and comes out with dashes, so the export differs
    // from the first file even though two exports agree.
    EXPECT_NE(read(first).find("35202-1234567-1,NTN-1,company,123.45,LEA-1,car,Honda,City,2018,50000\n"),
              std::string::npos);
}

TEST_F(CsvShop, customer_files_are_for_managers_and_admins) {
    const std::string path = file("c.csv", "name\nAli\n");
    sign_in_as(Role::cashier);
    // The preview is refused as well as the import and export; the streamed name tells which
    // command failed.
    for (const char* command : {"export_customers", "preview_customer_import", "import_customers"}) {
        EXPECT_EQ(error_key(command, at(path)), "errors.forbidden") << command;
    }
    sign_in_as(Role::manager);
    // The same file goes through for a manager, so the refusals above were due to the role and not
    // to the file.
    EXPECT_EQ(ok("import_customers", at(path))["created"], 1);
}

}  // namespace
}  // namespace tdm::testing
