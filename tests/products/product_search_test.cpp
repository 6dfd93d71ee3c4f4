// The ranked product search: the text functions, the statement's numbered parameters, the hit
// rules and their ranks, product lines, the filter conditions, clamping, and typed text that
// must be matched literally (apart from the "%" and "_" that a short text's prefix drops).
#include <gtest/gtest.h>

#include <algorithm>

#include "db/search/products_search.h"
#include "db/search/search_words.h"
#include "products/product_fixture.h"

namespace tdm::testing {
namespace {

using repo::ProductFilter;
using repo::SearchParam;

// Row order is kept, so comparing the result with a vector checks the ranking as well as which
// products were found.
std::vector<std::string> names(const Json& page) {
    std::vector<std::string> out;
    for (const auto& row : page["rows"]) out.push_back(row["name"].get<std::string>());
    return out;
}

bool contains(const std::string& sql, const std::string& piece) { return sql.find(piece) != std::string::npos; }

// Words of three or more characters become quoted phrases for the full-text query. Shorter ones
// are left out of it and come back from search_words as LIKE patterns instead.
TEST(ProductSearchText, words_become_quoted_phrases_or_escaped_patterns) {
    EXPECT_EQ(repo::fts_match_query("  oil  5w filter "), "\"oil\" AND \"filter\"");
    // With no word of three characters there is no full-text query at all, which is a different
    // answer from an empty string.
    EXPECT_EQ(repo::fts_match_query("ab 5w"), std::nullopt);
    // Each quote inside a word is doubled and the word is then wrapped in quotes, so "hi" counts
    // as four characters and NOT is searched as text rather than read as an operator.
    EXPECT_EQ(repo::fts_match_query("say \"hi\" NOT"), "\"say\" AND \"\"\"hi\"\"\" AND \"NOT\"");
    EXPECT_EQ(repo::fts_match_query("\xD8\xAA\xDB\x8C\xD9\x84"), "\"\xD8\xAA\xDB\x8C\xD9\x84\"");  // 3 letters, 6 bytes
    // The wildcards inside a short word are escaped, and the outer percent signs make it a
    // contains test. The word "oil" is absent because the full-text query already covers it.
    EXPECT_EQ(repo::search_words("oil 5w %_ x"), (std::vector<std::string>{"%5w%", "%\\%\\_%", "%x%"}));
    // Without a long word beside them the short words give no patterns; the whole text is then
    // handled as a prefix.
    EXPECT_EQ(repo::search_words("5w 30"), std::vector<std::string>{});
    EXPECT_EQ(repo::tyre_size_text(185, 65, 15), "185/65 R15");
    // A missing profile still gives a readable size, while a missing rim gives none.
    EXPECT_EQ(repo::tyre_size_text(155, std::nullopt, 12), "155 R12");
    EXPECT_EQ(repo::tyre_size_text(185, 65, std::nullopt), std::nullopt);
}

TEST(ProductSearchText, parameters_are_numbered_in_the_order_values_are_added) {
    ProductFilter f;
    // One text feeds five parameters: the trimmed text, an upper-case key without spaces or
    // punctuation, the digits alone (185, 65 and 15 joined as 1856515), the long words as a phrase
    // query, and "gt" as a pattern.
    f.q = " 185/65R15 oil gt ";
    f.categoryId = 4;
    f.kind = repo::ProductKind::stock;
    f.fits = repo::Fits{" Toyota ", " Corolla ", 2015};
    auto s = repo::build_product_search(f, false);
    // The list is compared as a whole, so a value added earlier or later in the builder shifts the
    // numbers after it and breaks both this check and the SQL checks below.
    std::vector<SearchParam> expected = {std::string("185/65R15 oil gt"),
                                         std::string("18565R15OILGT"),
                                         std::string("1856515"),
                                         std::string("\"185/65R15\" AND \"oil\""),
                                         std::string("%gt%"),
                                         std::int64_t{4},
                                         std::string("stock"),
                                         std::string("Toyota"),
                                         std::string("Corolla"),
                                         std::int64_t{2015}};
    EXPECT_EQ(s.params, expected);
    EXPECT_TRUE(contains(s.rows_sql, "WHERE code = ?1 COLLATE NOCASE"));
    EXPECT_TRUE(contains(s.rows_sql, "number_key = ?2"));
    EXPECT_TRUE(contains(s.rows_sql, "size_key = ?3"));
    EXPECT_TRUE(contains(s.rows_sql, "MATCH ?4 AND (n.name LIKE ?5 ESCAPE"));
    // The category is bound once and its number is used twice, which is why the kind that follows
    // is 7 and not 8.
    EXPECT_TRUE(contains(s.rows_sql, "(p.category_id = ?6 OR c.parent_id = ?6)"));
    EXPECT_TRUE(contains(s.rows_sql, "p.kind = ?7"));
    EXPECT_TRUE(contains(s.rows_sql, "pc.make = ?8 COLLATE NOCASE"));
    // The year has its place in the list even though it is optional; the statement itself tests it
    // for null.
    EXPECT_TRUE(contains(s.rows_sql, "?10 IS NULL"));
    // The second argument decides whether costs are shown. With false the column stays in the row
    // but holds NULL, so the row keeps its shape.
    EXPECT_TRUE(contains(s.rows_sql, "NULL AS cost_paisa"));
    EXPECT_TRUE(contains(s.count_sql, "SELECT COUNT(*) FROM products p"));
    // The count statement has no page limit, so the total covers the matches beyond the current
    // page too.
    EXPECT_FALSE(contains(s.count_sql, "LIMIT"));

    ProductFilter blank;
    // A text of spaces counts as no text: nothing is bound, the ranking part is left out, and
    // lines are sorted by name and then variant id.
    blank.q = "  ";
    blank.fits = repo::Fits{"  ", "x", {}};  // a blank make leaves the vehicle condition out
    auto b = repo::build_product_search(blank, true);
    EXPECT_TRUE(b.params.empty());
    EXPECT_FALSE(contains(b.rows_sql, "WITH hits"));
    EXPECT_TRUE(contains(b.rows_sql, "ORDER BY p.name COLLATE NOCASE, v.id LIMIT 100 OFFSET 0"));
}

TEST(ProductSearchText, page_size_and_offset_are_clamped) {
    // Legend: limit, offset, expected tail of the rows statement.
    struct Case {
        // An empty optional stands for a value the caller did not send: the limit becomes 100 and
        // the offset 0.
        std::optional<std::int64_t> limit, offset;
        const char* tail;
    } cases[] = {
        {0, {}, " LIMIT 1 OFFSET 0"},        {-3, -1, " LIMIT 1 OFFSET 0"},   {501, 20, " LIMIT 500 OFFSET 20"},
        {100000, {}, " LIMIT 500 OFFSET 0"}, {{}, {}, " LIMIT 100 OFFSET 0"}, {7, 3, " LIMIT 7 OFFSET 3"},
    };
    for (const auto& c : cases) {
        ProductFilter f;
        f.limit = c.limit;
        f.offset = c.offset;
        auto sql = repo::build_product_search(f, false).rows_sql;
        // The piece runs from the sort column to the closing bracket, so "OFFSET 2" could not pass
        // for "OFFSET 20". It also pins the limit inside the page subquery.
        EXPECT_TRUE(contains(sql, std::string("v.id") + c.tail + ") pg")) << sql;
    }
}

class ProductSearch : public ProductShop {
protected:
    // The count helper returns the number a query selects, so it serves here to read a unit's id.
    std::int64_t unit(const std::string& code) { return count("SELECT id FROM units WHERE code = '" + code + "'"); }
};

TEST_F(ProductSearch, hits_rank_code_barcode_and_part_number_then_tyre_size_then_name) {
    enable("tyre_specs");
    enable("part_numbers");
    // The name holds no digits, so this product can be found by its size alone.
    Json tyre = product("Tyre Dunlop", "", "");
    tyre["tyre"] = {{"width", 185},      {"profile", 65}, {"rim", 15},     {"loadIndex", ""},
                    {"speedRating", ""}, {"pattern", ""}, {"tyreType", ""}};
    add(tyre);
    add(product("Zinc 1856515 cleaner"));          // name text only
    add(product("Barcode match", "", "1856515"));  // exact barcode, also a 7-digit size
    Json part = product("Bearing");
    // The number has hyphens that the searches below type in other places; it matches because both
    // sides are reduced to AB12C.
    part["partNumbers"] = Json::array({{{"kind", "part"}, {"number", "AB-12-C"}}});
    add(part);
    add(product("Filter", "oil-5"));
    add(product("Oil 5 can"));

    // Three rules match here and their order is the rank: exact barcode, then tyre size, then name
    // text.
    EXPECT_EQ(names(search({{"q", "1856515"}})),
              (std::vector<std::string>{"Barcode match", "Tyre Dunlop", "Zinc 1856515 cleaner"}));
    EXPECT_EQ(names(search({{"q", "185/65R15"}})), std::vector<std::string>{"Tyre Dunlop"});
    // The spaced digits join to 1856515 for the tyre. They no longer equal the barcode, but the
    // cleaner's name contains 185, 65 and 15, so it still matches as text.
    EXPECT_EQ(names(search({{"q", "185 65 15"}})), (std::vector<std::string>{"Tyre Dunlop", "Zinc 1856515 cleaner"}));
    EXPECT_EQ(names(search({{"q", "18515"}})), std::vector<std::string>{});  // 5 digits: no size rule
    EXPECT_EQ(names(search({{"q", "ab 12-c"}})), std::vector<std::string>{"Bearing"});
    EXPECT_EQ(names(search({{"q", "OIL-5"}})), std::vector<std::string>{"Filter"});  // the code, any ASCII case
    // The code oil-5 is found although it is typed with a space, and it comes before the match by
    // name.
    EXPECT_EQ(names(search({{"q", "oil 5"}})), (std::vector<std::string>{"Filter", "Oil 5 can"}));
    Json page = search({{"q", "1856515"}});
    EXPECT_EQ(page["total"], 3);
    EXPECT_EQ(page["rows"][1]["tyreSize"], "185/65 R15");
}

TEST_F(ProductSearch, short_words_use_a_prefix_or_a_contains_test) {
    // The three products with "ab" separate the rules: this name starts with it, the next one
    // merely contains it, and "Brake" has it as its code.
    add(product("Abc oil"));
    add(product("Cab oil"));
    add(product("Gear oil 5w"));
    add(product("5w 30 synthetic"));
    add(product("Brake", "ab"));
    EXPECT_EQ(names(search({{"q", "ab"}})), (std::vector<std::string>{"Brake", "Abc oil"}));  // exact code ranks first
    // Both words are short, so the whole text is one prefix. "Gear oil 5w" does not start with it
    // and stays out.
    EXPECT_EQ(names(search({{"q", "5w 30"}})), std::vector<std::string>{"5w 30 synthetic"});
    // Here "oil" is long enough for the full-text query, so "5w" becomes a contains test and may
    // stand anywhere in the name.
    EXPECT_EQ(names(search({{"q", "oil 5w"}})), std::vector<std::string>{"Gear oil 5w"});
}

TEST_F(ProductSearch, typed_search_syntax_is_matched_literally_and_never_fails) {
    // The names stand in the order the search returns them, by name without regard to case,
    // because the cases that list everything compare against this vector directly.
    const std::vector<std::string> all = {"%_ promo pack", "* star washer", "a\" OR \"b gasket", "Air filter",
                                          "name:x filter", "Oil filter",    "x' OR 1=1 -- seal"};
    for (const auto& name : all) add(product(name));
    // Legend: typed text, the names it must find (nothing else).
    struct Case {
        const char* q;
        // Expected names are in result order, so cases with several hits check sorting too.
        std::vector<std::string> found;
    } cases[] = {
        {"a\" OR \"b", {"a\" OR \"b gasket"}},
        {"name:x", {"name:x filter"}},
        {"*", {"* star washer"}},
        // A short text is a prefix with its "%" and "_" dropped: nothing left lists every line.
        {"%_", all},
        {"%", all},
        {"_", all},
        {"_a", {"a\" OR \"b gasket", "Air filter"}},
        {"o%", {"Oil filter"}},
        // Beside a long word, a short one is searched for as it is typed.
        {"promo %_", {"%_ promo pack"}},
        {"pack %", {"%_ promo pack"}},
        {"filter %", {}},
        {"pack%", {}},
        {"\"filter\"", {}},
        {"oil*", {}},
        {"NOT filter", {}},
        {"filter OR", {}},
        {"col:name", {}},
        {"x' OR 1=1 --", {"x' OR 1=1 -- seal"}},
        {"\\", {}},
        {"filter", {"Air filter", "name:x filter", "Oil filter"}},
    };
    for (const auto& c : cases) {
        // The filter is built by hand and sent through the command itself, so that the outcome can
        // be checked as well as the rows.
        Json filter{{"q", c.q}, {"includeInactive", false}, {"lowStock", false}};
        auto reply = run("search_products", {{"filter", filter}});
        // A syntax error from the full-text engine would show up here as another outcome, before
        // an empty result could be mistaken for a correct one.
        ASSERT_EQ(reply.outcome, commands::Outcome::ok) << c.q << ": " << reply.body.dump();
        EXPECT_EQ(names(reply.body), c.found) << c.q;
    }
}

TEST_F(ProductSearch, lines_are_active_variants_or_the_default_variant) {
    enable("variants");
    // The SKU and barcode are left blank, so the search below can reach these variants by the
    // product's name or code only.
    auto v = [](const char* o1, const char* o2, bool active) {
        return Json{{"option1", o1}, {"option2", o2},           {"sku", ""},
                    {"barcode", ""}, {"retailPricePaisa", 100}, {"isActive", active}};
    };
    Json shirt = product("Shirt", "SH-1");
    shirt["options"] =
        Json::array({{{"name", "Size"}, {"values", {"M", "L"}}}, {{"name", "Colour"}, {"values", {"Black"}}}});
    shirt["variants"] = Json::array({v("M", "Black", true), v("L", "Black", true)});
    Json saved = save(shirt);
    std::int64_t id = saved["id"].get<std::int64_t>();
    put_stock(saved["data"]["variants"][0]["id"].get<std::int64_t>(), 2000);
    put_stock(saved["data"]["variants"][1]["id"].get<std::int64_t>(), 500);

    // The product code matches once but gives one line for each active variant, and each line
    // carries its own label and stock.
    Json page = search({{"q", "sh-1"}});
    ASSERT_EQ(page["total"], 2);
    EXPECT_EQ(page["rows"][0]["variantLabel"], "M / Black");
    EXPECT_EQ(page["rows"][0]["stockMilli"], 2000);
    EXPECT_EQ(page["rows"][0]["code"], "SH-1");

    // With both variants switched off the product would have no line left, so the default variant
    // stands in, with an empty label.
    shirt["variants"] = Json::array({v("M", "Black", false), v("L", "Black", false)});
    save(shirt, id);
    page = search({{"q", "shirt"}});
    ASSERT_EQ(page["total"], 1);
    EXPECT_EQ(page["rows"][0]["variantLabel"], "");
    EXPECT_EQ(page["rows"][0]["variantId"], saved["variantId"]);
    // The sum is 2000 + 500, so stock held by inactive variants is still counted.
    EXPECT_EQ(page["rows"][0]["stockMilli"], 2500);  // the default line shows every variant's stock
}

TEST_F(ProductSearch, filters_narrow_the_list) {
    enable("part_numbers");
    enable("services");
    // The categories form a chain of three, Oils, Engine oils and Deep, to show how far down a
    // category filter reaches.
    exec("INSERT INTO categories (id, uuid, parent_id, name, created_at, updated_at) VALUES "
         "(1, 'c1', NULL, 'Oils', 'x', 'x'), (2, 'c2', 1, 'Engine oils', 'x', 'x'), (3, 'c3', 2, 'Deep', 'x', 'x')");
    Json top = product("Top");
    top["categoryId"] = 1;
    top["reorderPointMilli"] = 1000;
    top["quickSale"] = true;
    Json child = product("Child");
    child["categoryId"] = 2;
    // A blank model and a missing end year leave the fitment open: it covers each Toyota model
    // from 2010 on.
    child["fitments"] = Json::array({{{"make", "Toyota"}, {"model", ""}, {"yearFrom", 2010}}});
    Json deep = product("Deep");
    deep["categoryId"] = 3;
    deep["fitments"] = Json::array({{{"make", "Honda"}, {"model", "City"}, {"yearFrom", 2005}, {"yearTo", 2008}}});
    Json off = product("Off");
    off["isActive"] = false;
    Json labour = product("Labour");
    labour["kind"] = "service";
    for (const auto& p : {top, child, deep, off, labour}) add(p);
    put_stock(count("SELECT v.id FROM product_variants v JOIN products p ON p.id = v.product_id "
                    "WHERE p.name = 'Child'"),
              5000);

    // The filter takes the category and its direct children. "Deep" sits two levels down, so it is
    // not listed.
    EXPECT_EQ(names(search({{"categoryId", 1}})), (std::vector<std::string>{"Child", "Top"}));
    EXPECT_EQ(names(search({{"kind", "service"}})), std::vector<std::string>{"Labour"});
    EXPECT_EQ(names(search({{"includeInactive", true}})),
              (std::vector<std::string>{"Child", "Deep", "Labour", "Off", "Top"}));
    EXPECT_EQ(names(search({{"quickSale", true}})), std::vector<std::string>{"Top"});
    // "Child" has 5000 in stock and drops out. "Labour" has no stock either but is a service, so
    // it is not reported as low.
    EXPECT_EQ(names(search({{"lowStock", true}})), (std::vector<std::string>{"Deep", "Top"}));
    EXPECT_EQ(names(search({{"fits", {{"make", "toyota"}, {"model", "Corolla"}, {"year", 2020}}}})),
              std::vector<std::string>{"Child"});
    // 2009 is one year past the end of the 2005 to 2008 range; the make and model do match, in any
    // letter case.
    EXPECT_EQ(names(search({{"fits", {{"make", "HONDA"}, {"model", "city"}, {"year", 2009}}}})),
              std::vector<std::string>{});
    // In the filter, a blank model and a null year mean that neither is tested.
    EXPECT_EQ(names(search({{"fits", {{"make", "HONDA"}, {"model", ""}, {"year", nullptr}}}})),
              std::vector<std::string>{"Deep"});
    // A blank make drops the whole vehicle condition, model included, so the four active products
    // remain.
    EXPECT_EQ(search({{"fits", {{"make", " "}, {"model", "x"}}}})["total"], 4);

    // The sorted list is Child, Deep, Labour, Top. Skipping three leaves one row, while the total
    // still says four.
    Json page = search({{"limit", 2}, {"offset", 3}});
    EXPECT_EQ(page["total"], 4);
    EXPECT_EQ(names(page), std::vector<std::string>{"Top"});
    // A page past the end gives an empty array, not null.
    EXPECT_EQ(search({{"offset", 10}})["rows"], Json::array());
}

TEST_F(ProductSearch, sale_unit_price_comes_from_the_sellable_own_unit) {
    Json p = product("Water bottle");
    p["unitId"] = unit("pcs");
    p["retailPricePaisa"] = 333;
    p["saleUnitId"] = unit("carton");
    // The factor is in thousandths, so a carton holds 12.5 pieces. No sale price is set on the
    // unit, so the search has to derive one from the retail price.
    p["purchaseUnits"] = Json::array({{{"unitId", unit("carton")}, {"factorMilli", 12500}, {"sellable", true}}});
    add(p);
    Json plain = product("Loose water");
    plain["unitId"] = unit("pcs");
    // This carton is neither sellable nor chosen as the sale unit, so the row must show no sale
    // unit and no sale price.
    plain["purchaseUnits"] = Json::array({{{"unitId", unit("carton")}, {"factorMilli", 12000}}});
    add(plain);

    Json rows = search({})["rows"];
    EXPECT_EQ(rows[0]["name"], "Loose water");
    EXPECT_EQ(rows[0]["saleUnitId"], nullptr);
    EXPECT_EQ(rows[0]["salePricePaisa"], nullptr);
    EXPECT_EQ(rows[1]["saleUnitId"], unit("carton"));
    EXPECT_EQ(rows[1]["salePricePaisa"], 4163);  // 333 x 12.5 = 4162.5, halves up
    EXPECT_EQ(rows[1]["unitCode"], "pcs");
    // The number of keys in a row is fixed here; a column added to or removed from the search must
    // change this figure too.
    EXPECT_EQ(rows[1].size(), 25u);
}

TEST_F(ProductSearch, malformed_filters_are_refused_and_unknown_keys_ignored) {
    add(product("Anything"));
    // The unknown warehouseId stays in each variation below, so a refusal there comes from the one
    // key that was changed.
    Json good{{"q", ""}, {"includeInactive", false}, {"lowStock", false}, {"warehouseId", 3}};
    EXPECT_EQ(ok("search_products", {{"filter", good}})["total"], 1);
    for (const char* key : {"includeInactive", "lowStock", "q"}) {
        Json f = good;
        f.erase(key);
        EXPECT_EQ(run("search_products", {{"filter", f}}).outcome, commands::Outcome::refused) << key;
    }
    Json f = good;
    // Leaving quickSale out is accepted, as the search above shows, but an explicit null is not.
    f["quickSale"] = nullptr;
    EXPECT_EQ(run("search_products", {{"filter", f}}).outcome, commands::Outcome::refused);
    f = good;
    // A fraction is refused rather than rounded or cut to a whole number.
    f["limit"] = 2.5;
    EXPECT_EQ(run("search_products", {{"filter", f}}).outcome, commands::Outcome::refused);
    sign_out();
    f = good;
    f.erase("q");
    EXPECT_EQ(run("search_products", {{"filter", f}}).outcome, commands::Outcome::refused);  // before the session
}

}  // namespace
}  // namespace tdm::testing
