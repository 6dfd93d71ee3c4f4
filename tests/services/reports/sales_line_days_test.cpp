// The stored day sums of the invoice lines (sales_line_days) after each kind of write a shop makes
// to its bills through its commands: sales with discounted prices and labour, a return, a voided bill, a corrected
// bill, a purchase, a bill moved to another day. After each, the stored figures of every day and of the whole stretch,
// with and without a product restriction, must equal a sum from scratch over the lines.
#include <gtest/gtest.h>

#include <functional>

#include "commands/purchases_shop.h"
#include "db/repo/reports/sales_line_days.h"
#include "products/product_fixture.h"

namespace tdm::testing {
namespace {

// The figures summed from the invoice lines themselves, classified as the period summary does.
const std::string kFiguresFromLines = repo::sql_concat(
    "SELECT SUM(it.line_discount_paisa), SUM(CASE WHEN f THEN it.line_total_paisa END), "
    "SUM(CASE WHEN f AND it.unit_price_paisa <> it.charged_price_paisa THEN "
    "round_milli(COALESCE(it.sale_qty_milli, it.qty_milli), it.unit_price_paisa) "
    "- round_milli(COALESCE(it.sale_qty_milli, it.qty_milli), it.charged_price_paisa) END), "
    "SUM(CASE WHEN f AND it.kind = 'product' THEN round_milli(it.qty_milli, it.cost_paisa) END), "
    "SUM(CASE WHEN f AND EXISTS (SELECT 1 FROM tyre_specs t WHERE t.product_id = it.product_id) "
    "THEN it.line_total_paisa END), "
    "SUM(CASE WHEN f AND EXISTS (SELECT 1 FROM part_numbers n WHERE n.product_id = it.product_id) "
    "THEN it.line_total_paisa END), "
    "SUM(CASE WHEN f AND it.kind = 'package' THEN it.line_total_paisa END), "
    "SUM(CASE WHEN f AND it.kind = 'service' AND it.product_id IS NULL THEN it.line_total_paisa END), "
    "SUM(CASE WHEN f AND EXISTS (SELECT 1 FROM product_variants v WHERE v.id = it.variant_id AND v.is_default = 0) "
    "THEN it.line_total_paisa END) "
    "FROM (SELECT it.*, ",
    repo::line_product_filter_sql(), " AS f FROM invoice_items it JOIN invoices i ON i.id = it.invoice_id WHERE ",
    repo::kInvoiceFilter, ") it");

// Works through the real commands rather than inserted rows, because the point is whether
// sales_line_days stays in step with the writes a shop makes. The expected figures come from
// kFiguresFromLines, which reads the invoice lines afresh for each comparison.
class SalesLineDays : public PurchasesShop {
protected:
    // Returns the id of the product's variant, not of the product, since order and sale lines are
    // written by variant. Where a table is keyed by product, the test goes back through
    // product_of(). The lookup expects the newly saved product to have a single variant.
    std::int64_t product(const std::string& name, std::int64_t cost, std::optional<std::int64_t> category) {
        Json data = ProductShop::product(name);
        data["costPaisa"] = cost;
        data["retailPricePaisa"] = cost * 2;
        data["categoryId"] = category ? Json(*category) : Json(nullptr);
        // A null id asks the command to create a product instead of changing one.
        const auto id =
            ok("save_product", {{"id", nullptr}, {"input", {{"data", data}, {"image", {{"kind", "keep"}}}}}})["id"];
        return number("SELECT id FROM product_variants WHERE product_id = ?1", id.get<std::int64_t>());
    }
    std::int64_t category(const std::string& name) {
        return insert("INSERT INTO categories (uuid, name, created_at, updated_at) VALUES (?1, ?2, ?3, ?3)", uuid(),
                      name, now_text());
    }

    // Compares the stored figures with the fresh sum for one filter. Both are read under the same
    // lock, so they describe the same state of the database.
    void expect_as_summed(const std::string& when, const repo::ReportFilter& filter) {
        auto conn = state->lock_db();
        const auto stored = repo::stored_line_figures(*conn, filter);
        ASSERT_TRUE(stored) << when << ": " << stored.error().display();
        // There are two layers to unwrap: the outer one carries a database error, the inner one is
        // empty when no stored figures are available for this filter. Both must hold before
        // `**stored` below.
        ASSERT_TRUE(stored->has_value()) << when << ": the stored figures are not kept";
        const auto row = repo::query_int_row(*conn, kFiguresFromLines, filter);
        ASSERT_TRUE(row && row->size() == 9) << when;
        const auto& s = **stored;
        // The order must match the nine columns of kFiguresFromLines, as the comparison goes by
        // position. The first, the line discount, is summed there without the product restriction;
        // the other eight count only lines that pass it.
        const std::vector<std::int64_t> kept = {s.lineDiscountPaisa, s.lineSalesPaisa, s.itemizedDiscountPaisa,
                                                s.costPaisa,         s.tyreSalesPaisa, s.partSalesPaisa,
                                                s.packageSalesPaisa, s.labourPaisa,    s.variantSalesPaisa};
        EXPECT_EQ(kept, *row) << when << " (" << filter.dateFrom << " to " << filter.dateTo
                              << (filter.categoryId ? ", one category" : "") << ")";
    }
    // Six comparisons per call: each of the two trading days and the whole month, first for all
    // products and then for one category. A sum booked on the wrong day would still agree over the
    // month, which is why the days are checked singly.
    void expect_as_summed(const std::string& when) {
        for (const auto& [from, to] : {std::pair{"2026-10-08", "2026-10-08"}, std::pair{"2026-10-09", "2026-10-09"},
                                       std::pair{"2026-10-01", "2026-10-31"}}) {
            repo::ReportFilter filter;
            filter.dateFrom = from;
            filter.dateTo = to;
            expect_as_summed(when, filter);
            filter.categoryId = lubes;
            expect_as_summed(when, filter);
        }
    }

    // The category used for the restricted comparisons. The test must fill it before the first
    // call of expect_as_summed().
    std::int64_t lubes = 0;
};

TEST_F(SalesLineDays, stored_day_sums_equal_a_sum_from_the_lines_after_each_write) {
    set_module("services", true);
    lubes = category("Lubes");
    const auto supplier = add_supplier("Lucky Traders");
    const auto oil = product("Engine Oil 4L", 4501, lubes);
    const auto tyre = product("Tyre 175/70R13", 9000, std::nullopt);
    const auto plug = product("Spark Plug", 1234, std::nullopt);
    // The specification and the part number are written before any sale, so the tyre and plug
    // lines count as tyre and part sales from the first bill on.
    exec("INSERT INTO tyre_specs (product_id, width, profile, rim) VALUES (" + std::to_string(product_of(tyre)) +
         ", 175, 70, 13)");
    exec("INSERT INTO part_numbers (product_id, kind, number, number_key, created_at) VALUES (" +
         std::to_string(product_of(plug)) + ", 'part', 'NGK1', 'NGK1', '2026-01-01T00:00:00.000Z')");
    move_clock_to("2026-10-08T09:00:00.000Z");
    // Filled in by the sale operation and read by the later ones through reference captures, so
    // the operations cannot be reordered or run singly.
    std::int64_t sale = 0;
    std::int64_t voided = 0;
    std::int64_t moved = 0;
    struct Operation {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<Operation> operations = {
        {"a purchase",
         [&] {
             stock_in_order(supplier, Json::array({po_line(oil, 9000, 4501), po_line(plug, 5000, 1234)}));
         }},
        {"a sale at discounted prices, and labour",
         [&] {
             // Itemised discount of this bill: oil 3 x (9001 - 8333) = 2004 and plugs 3 x (2469 -
             // 2000) = 1407, together 3411. Restricted to Lubes, 2004 remains. The 70 on the oil
             // line is its own discount and belongs to a different figure.
             sale = save_sale(
                 draft(Json::array({line(oil, 3000, 9001, {{"discountedPricePaisa", 8333}, {"lineDiscountPaisa", 70}}),
                                    line(tyre, 2000, 18000),
                                    line(plug, 3000, 2469, {{"discountedPricePaisa", 2000}}),
                                    {{"kind", "service"},
                                     {"qtyMilli", 1000},
                                     {"unitPricePaisa", 5000},
                                     {"lineDiscountPaisa", 0},
                                     {"description", "Labour"}}})));
             voided = save_sale(draft(Json::array({line(oil, 1000, 9002)})));
             moved = save_sale(draft(Json::array({line(plug, 1000, 2469)})));
         }},
        {"a return put back on the shelf",
         [&] {
             // The return needs the id of the sold line. Bill and variant together identify it
             // because the sale has just one oil line.
             const auto item =
                 number("SELECT id FROM invoice_items WHERE invoice_id = ?1 AND variant_id = ?2", sale, oil);
             ok("create_return",
                {{"input",
                  {{"invoiceId", sale},
                   {"lines", Json::array({{{"invoiceItemId", item}, {"qtyMilli", 1000}, {"restock", true}}})},
                   {"refundMethod", "cash"},
                   {"reason", "wrong grade"}}}});
         }},
        {"a bill voided",
         [&] {
             ok("delete_invoice", {{"id", voided}, {"reason", "typed twice"}});
         }},
        {"a bill corrected",
         [&] {
             Json fixed = ok("invoice_draft", {{"id", moved}});
             fixed["payInFull"] = true;
             fixed["payments"] = Json::array();
             // Replaces all the lines: the plug line changes quantity and price, and an oil line
             // is added. The bill thereby gains sales in Lubes, so the restricted figures have to
             // change as well.
             fixed["lines"] =
                 Json::array({line(plug, 3000, 2469, {{"discountedPricePaisa", 2100}}), line(oil, 1000, 9001)});
             ok("edit_invoice", {{"id", moved}, {"draft", fixed}, {"reason", "wrong quantity"}});
         }},
        {"a sale the next day",
         [&] {
             // The clock stays on the 9th from here on. The last operation then changes a bill's
             // date with a plain UPDATE, outside the commands, and its lines must leave the sums
             // of the 8th and appear in those of the 9th.
             move_clock_to("2026-10-09T09:00:00.000Z");
             save_sale(draft(Json::array({line(tyre, 1000, 17999), line(oil, 1000, 9001)})));
         }},
        {"a bill moved to the next day",
         [&] { exec("UPDATE invoices SET business_date = '2026-10-09' WHERE id = " + std::to_string(moved)); }},
    };
    // With no lines at all a SQL SUM is NULL, so this checks that both sides agree on an empty
    // stretch too.
    expect_as_summed("no sales yet");
    for (const auto& operation : operations) {
        // Checked after every step, so a failure names the first write that put the sums out of
        // step.
        operation.run();
        expect_as_summed(operation.name);
    }
    // Equal figures alone could also come from a shop with no sales, so this makes sure rows were
    // really stored for the second day.
    EXPECT_GT(number("SELECT COUNT(*) FROM sales_line_days WHERE business_date = '2026-10-09'"), 0)
        << "the stored sums were never more than empty";
}

}  // namespace
}  // namespace tdm::testing
