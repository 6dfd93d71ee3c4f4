// Sales of the filter's invoice lines summed by a key: per key of a line grouping (category,
// product, brand, a part's vehicle, a variant), per product (and per description for the lines
// without one), and the keys that depend on the product alone (its preferred supplier, its tyre
// size, its name and code).
//
// The lines are summed here in native code rather than by GROUP BY: sorting every line of a year
// (330,000 for a busy shop) by its key, and evaluating the key's joins on each, costs several
// times the pass over the lines itself.
//
// Invariants:
//  1. Sums are those of SQL's SUM: a sum past 64 bits fails the read (database error).
//  2. Quantities are milli-units; costs are each line's quantity times the unit cost stored on it
//     when sold (line_cost_sql), stock-product lines only.
// REQUIRES (all): connection locked. Read only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/result.h"
#include "db/connection.h"
#include "db/repo/reports/line_sums.h"
#include "db/repo/reports/line_walk.h"
#include "db/repo/reports/per_product_sums.h"
#include "db/repo/reports/reports.h"

namespace tdm::repo {

// How lines `it` of invoices `i`, with products `p` LEFT JOINed, are grouped: `key` is an SQL
// text expression (NULL and '' are separate groups), `join` comes after the fixed joins and
// `extra` ("AND ...", may be empty) after the invoice and product filters.
struct LineGrouping {
    std::string_view key;
    std::string_view join;
    std::string_view extra;
};

// The top-level category (a line without one: free services apart, then NULL).
inline constexpr LineGrouping kLinesByCategory{
    "COALESCE(pc.name, cat.name, CASE WHEN it.kind = 'free_service' THEN 'Free services' END)",
    "LEFT JOIN categories cat ON cat.id = p.category_id LEFT JOIN categories pc ON pc.id = cat.parent_id", ""};
// The product's name and code, or the line's own description.
inline constexpr LineGrouping
    kLinesByProduct{"COALESCE(p.name || CASE WHEN p.code <> '' THEN ' (' || p.code || ')' ELSE '' END, it.description)",
                    "", ""};
inline constexpr LineGrouping kLinesByBrand{"b.name", "LEFT JOIN brands b ON b.id = p.brand_id", ""};
// Lines of products with a part number, by the bill's vehicle.
inline constexpr LineGrouping kPartLinesByVehicle{
    "COALESCE(NULLIF(TRIM(COALESCE(veh.make, '') || ' ' || COALESCE(veh.model, '')), ''), '\u2014')",
    "LEFT JOIN vehicles veh ON veh.id = i.vehicle_id",
    "AND EXISTS (SELECT 1 FROM part_numbers pn WHERE pn.product_id = it.product_id)"};
// Lines of a size or colour other than the default variant, by the variant's options.
inline constexpr LineGrouping
    kOptionLinesByVariant{"p.name || ' (' || TRIM(pv.option1_value || CASE WHEN pv.option1_value <> '' AND "
                          "pv.option2_value <> '' THEN ' / ' ELSE '' END || pv.option2_value) || ')'",
                          "JOIN product_variants pv ON pv.id = it.variant_id", "AND pv.is_default = 0"};

// The lines of the filter's live invoices that pass the product filter and `grouping.extra`,
// summed per key, in no set order.
using KeyedLineSums = std::unordered_map<std::optional<std::string>, LineSums>;
Result<KeyedLineSums> line_sums_by_key(db::Db& db, const ReportFilter& filter, const LineGrouping& grouping);

// Every line of the filter's live invoices (no product filter), summed per product, and the lines
// without a product apart (none when there are no such lines).
struct ProductLineSums {
    std::unordered_map<std::int64_t, LineSums> byProduct;
    std::optional<LineSums> withoutProduct;
};
Result<ProductLineSums> line_sums_per_product(db::Db& db, const ReportFilter& filter);

// Every line of the filter's live invoices (no product filter) in one pass: summed per product,
// and the lines without a product summed per description.
struct ProductOrDescriptionLineSums {
    PerProductSums byProduct;
    std::unordered_map<std::string, LineSums> byDescription;
};
Result<ProductOrDescriptionLineSums> line_sums_per_product_or_description(db::Db& db, const ReportFilter& filter);
// The same over the walk given: a part of a period read on its own walks as the whole period does
// (choose_line_walk for the whole), so that the parts together read each line once.
Result<ProductOrDescriptionLineSums> line_sums_per_product_or_description(db::Db& db, const ReportFilter& filter,
                                                                          LineWalk walk);

// A key that depends on the line's product alone.
enum class ProductKey {
    preferred_supplier,  // the supplier's company name; NULL without a supplier
    tyre_size,           // "width/profileRrim"; products without a tyre size have no row
    name_and_code,       // "name (code)", or the name alone when the code is empty
};
struct ProductKeyRow {
    std::int64_t productId = 0;
    std::optional<std::string> key;
};
// The key of each product the product filter lets through, in no set order.
Result<std::vector<ProductKeyRow>> product_keys(db::Db& db, const ReportFilter& filter, ProductKey key);
// The key of each of `products` the product filter lets through, in no set order: each looked up
// by its id when they are few beside the catalogue (a short period's sales on a large catalogue),
// else read in one pass as product_keys does, which answers the other products too.
Result<std::vector<ProductKeyRow>> product_keys_of(db::Db& db, const ReportFilter& filter, ProductKey key,
                                                   const std::vector<std::int64_t>& products);
// The key of each product the period's live invoices sold that the product filter lets through,
// and maybe of others, in no set order, before the lines are read: the sold products are those the
// shop keeps per day (sales_line_days.h), looked up in one statement when they are few beside the
// catalogue, else the whole catalogue is read as product_keys does. Only the filter's dates and
// product restrictions are read, so the products of a customer's, user's or staff member's lines
// are among them.
Result<std::vector<ProductKeyRow>> sold_product_keys(db::Db& db, const ReportFilter& filter, ProductKey key);

}  // namespace tdm::repo
