#include "services/reports/product_sales.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "services/reports/line_walk.h"

namespace tdm::reports {

namespace {

constexpr const char* kEmDash = "\u2014";

struct LineSums {
    std::int64_t qty = 0;
    std::int64_t sales = 0;
    std::int64_t cost = 0;
};

// SQL's SUM fails on an overflow; so do these sums.
Result<void> add_to(LineSums& sums, const LineSums& more) {
    if (__builtin_add_overflow(sums.qty, more.qty, &sums.qty) ||
        __builtin_add_overflow(sums.sales, more.sales, &sums.sales) ||
        __builtin_add_overflow(sums.cost, more.cost, &sums.cost)) {
        return db::sqlite_error(SQLITE_ERROR, "integer overflow");
    }
    return {};
}

struct ProductSums {
    std::unordered_map<std::int64_t, LineSums> byProduct;
    std::optional<LineSums> withoutProduct;
};

std::string line_sums_sql(LineWalk walk) {
    return repo::sql_concat("SELECT it.product_id, it.qty_milli, it.line_total_paisa, ", repo::line_cost_sql(),
                            " FROM ", invoice_lines_join(walk), " WHERE ", repo::kInvoiceFilter);
}

Result<ProductSums> sums_per_product(db::Db& db, const repo::ReportFilter& filter) {
    static const WalkSql sql = sql_for_walks(&line_sums_sql);
    auto stmt = TRY(repo::prepare_report(db, TRY(walk_sql(db, filter, sql)), filter));
    ProductSums sums;
    while (TRY(stmt.step())) {
        const LineSums line{stmt.get_int(1), stmt.get_int(2), stmt.get_int(3)};
        if (stmt.is_null(0)) {
            if (!sums.withoutProduct) sums.withoutProduct = LineSums{};
            TRY(add_to(*sums.withoutProduct, line));
        } else {
            TRY(add_to(sums.byProduct[stmt.get_int(0)], line));
        }
    }
    return sums;
}

using Key = std::optional<std::string>;

Result<std::map<Key, LineSums>> sums_per_key(db::Db& db, const repo::ReportFilter& filter,
                                             std::string_view product_keys, bool keep_lines_without_product) {
    const auto per_product = TRY(sums_per_product(db, filter));
    std::map<Key, LineSums> per_key;
    auto keys = TRY(repo::prepare_report(db, product_keys, filter));
    while (TRY(keys.step())) {
        auto found = per_product.byProduct.find(keys.get_int(0));
        if (found == per_product.byProduct.end()) continue;
        TRY(add_to(per_key[keys.get_opt_text(1)], found->second));
    }
    // A line without a product fails the product filter once any of its restrictions is set.
    const bool product_restricted = filter.categoryId || filter.brandId || filter.supplierId;
    if (keep_lines_without_product && per_product.withoutProduct && !product_restricted) {
        TRY(add_to(per_key[std::nullopt], *per_product.withoutProduct));
    }
    return per_key;
}

}  // namespace

Result<Table> product_keyed_sales_rows(db::Db& db, const repo::ReportFilter& filter, std::string_view product_keys,
                                       bool keep_lines_without_product, std::string_view label) {
    const auto per_key = TRY(sums_per_key(db, filter, product_keys, keep_lines_without_product));
    // Sales descending, then the key as SQL orders it: NULL first, then bytewise.
    std::vector<const std::pair<const Key, LineSums>*> order;
    for (const auto& entry : per_key) order.push_back(&entry);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto* a, const auto* b) { return a->second.sales > b->second.sales; });
    Table table;
    table.columns = {plain(std::string(label), ColKind::text), totalled("qty", ColKind::qty),
                     totalled("sales", ColKind::money),        totalled("cost", ColKind::money),
                     totalled("profit", ColKind::money),       plain("margin", ColKind::percent)};
    for (const auto* entry : order) {
        const auto& [key, sums] = *entry;
        const std::string name = key && !key->empty() ? *key : kEmDash;
        table.rows.push_back({text_cell(name), value_cell(sums.qty), value_cell(sums.sales), value_cell(sums.cost),
                              value_cell(sums.sales - sums.cost),
                              value_cell(basis_points(sums.sales - sums.cost, sums.sales))});
    }
    return table;
}

}  // namespace tdm::reports
