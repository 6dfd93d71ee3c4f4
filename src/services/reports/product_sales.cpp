#include "services/reports/product_sales.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tdm::reports {

namespace {

constexpr const char* kEmDash = "\u2014";

using repo::LineSums;

// SQL's SUM fails on an overflow; so do these sums.
Result<void> add_to(LineSums& sums, const LineSums& more) {
    if (__builtin_add_overflow(sums.qty, more.qty, &sums.qty) ||
        __builtin_add_overflow(sums.sales, more.sales, &sums.sales) ||
        __builtin_add_overflow(sums.cost, more.cost, &sums.cost)) {
        return db::sqlite_error(SQLITE_ERROR, "integer overflow");
    }
    return {};
}

using Key = std::optional<std::string>;

Result<std::map<Key, LineSums>> sums_per_key(db::Db& db, const repo::ReportFilter& filter, repo::ProductKey key,
                                             bool keep_lines_without_product) {
    const auto per_product = TRY(repo::line_sums_per_product(db, filter));
    std::map<Key, LineSums> per_key;
    for (const auto& row : TRY(repo::product_keys(db, filter, key))) {
        auto found = per_product.byProduct.find(row.productId);
        if (found == per_product.byProduct.end()) continue;
        TRY(add_to(per_key[row.key], found->second));
    }
    // A line without a product fails the product filter once any of its restrictions is set.
    const bool product_restricted = filter.categoryId || filter.brandId || filter.supplierId;
    if (keep_lines_without_product && per_product.withoutProduct && !product_restricted) {
        TRY(add_to(per_key[std::nullopt], *per_product.withoutProduct));
    }
    return per_key;
}

// Sales descending, then the key as SQL orders it: NULL first, then bytewise.
Table keyed_table(const std::map<Key, LineSums>& per_key, std::string_view label) {
    std::vector<const std::pair<const Key, LineSums>*> order;
    for (const auto& entry : per_key) order.push_back(&entry);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto* a, const auto* b) { return a->second.sales > b->second.sales; });
    Table table;
    table.columns = {plain(std::string(label), ColKind::text), totalled("qty", ColKind::qty),
                     totalled("sales", ColKind::money),        totalled("cost", ColKind::money),
                     totalled("profit", ColKind::money),       plain("margin", ColKind::percent)};
    table.rows.reserve(order.size());
    for (const auto* entry : order) {
        const auto& [key, sums] = *entry;
        const std::string name = key && !key->empty() ? *key : kEmDash;
        table.rows.push_back({text_cell(name), value_cell(sums.qty), value_cell(sums.sales), value_cell(sums.cost),
                              value_cell(sums.sales - sums.cost),
                              value_cell(basis_points(sums.sales - sums.cost, sums.sales))});
    }
    return table;
}

}  // namespace

Result<Table> product_keyed_sales_rows(db::Db& db, const repo::ReportFilter& filter, repo::ProductKey key,
                                       bool keep_lines_without_product, std::string_view label) {
    return keyed_table(TRY(sums_per_key(db, filter, key, keep_lines_without_product)), label);
}

Result<Table> product_sales_rows(db::Db& db, const repo::ReportFilter& filter) {
    const auto lines = TRY(repo::line_sums_per_product_or_description(db, filter));
    std::map<Key, LineSums> per_key;
    for (auto& row : TRY(repo::product_keys(db, filter, repo::ProductKey::name_and_code))) {
        auto found = lines.byProduct.find(row.productId);
        if (found == lines.byProduct.end()) continue;
        TRY(add_to(per_key[std::move(row.key)], found->second));
    }
    // A line without a product fails the product filter once any of its restrictions is set.
    if (!(filter.categoryId || filter.brandId || filter.supplierId)) {
        for (const auto& [description, sums] : lines.byDescription) TRY(add_to(per_key[description], sums));
    }
    return keyed_table(per_key, "product");
}

}  // namespace tdm::reports
