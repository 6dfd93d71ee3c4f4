#include "services/reports/product_sales.h"

#include <algorithm>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "db/contracts.h"
#include "db/search/side_connection.h"
#include "services/reports/item_line_sums.h"
#include "services/reports/key_sums.h"
#include "services/reports/report_dates.h"

namespace tdm::reports {

using report_table::ColKind;
using report_table::Column;
using report_table::Row;

namespace {

constexpr const char* kEmDash = "\u2014";

using repo::LineSums;

using KeyEntry = const KeySums::Entry*;

Result<KeySums> sums_per_key(db::Db& db, const repo::ReportFilter& filter, repo::ProductKey key,
                             bool keep_lines_without_product) {
    const auto per_product = TRY(repo::line_sums_per_product(db, filter));
    std::vector<std::int64_t> sold;
    sold.reserve(per_product.byProduct.size());
    for (const auto& [product, sums] : per_product.byProduct) sold.push_back(product);
    KeySums per_key;
    for (const auto& row : TRY(repo::product_keys_of(db, filter, key, sold))) {
        auto found = per_product.byProduct.find(row.productId);
        if (found == per_product.byProduct.end()) continue;
        TRY(add_line_sums(per_key[row.key], found->second));
    }
    // A line without a product fails the product filter once any of its restrictions is set.
    const bool product_restricted = filter.categoryId || filter.brandId || filter.supplierId;
    if (keep_lines_without_product && per_product.withoutProduct && !product_restricted) {
        TRY(add_line_sums(per_key[std::nullopt], *per_product.withoutProduct));
    }
    return per_key;
}

// The sold products' "name (code)" (repo::sold_product_keys): read on a side connection of its own
// while the caller's reads the lines (a catalogue's keys cost a fifth of a year's lines), else after
// them.
Result<std::vector<repo::ProductKeyRow>> item_keys_beside(db::Db& db, const repo::ReportFilter& filter,
                                                          const std::function<Result<void>()>& meanwhile) {
    const auto side = TRY(repo::side_connection(db));
    if (!side) {
        TRY(meanwhile());
        return repo::sold_product_keys(db, filter, repo::ProductKey::name_and_code);
    }
    auto keys = std::async(std::launch::async, [&side, &filter]() -> Result<std::vector<repo::ProductKeyRow>> {
        auto reader = TRY(side->open());
        return repo::sold_product_keys(*reader, filter, repo::ProductKey::name_and_code);
    });
    // The keys' thread is waited for before `filter` and `side` go out of scope, also on a failure.
    auto done = meanwhile();
    auto rows = keys.get();
    TRY(done);
    return rows;
}

// A period this long sells a large part of even a large catalogue (a month of a busy shop, half of
// 100,000 products), so its sold products' keys are read beside its lines, from the products the
// shop keeps summed per day, not after them from the lines' own.
constexpr std::int64_t kDaysSellingMuch = 28;

// The keys of the products the period's lines name, with the lines read into `lines`: a long
// period's read beside the lines, a short one's after them, so that only the products it sold are
// looked up when they are few (a day's keys cost a tenth of the whole catalogue's).
Result<std::vector<repo::ProductKeyRow>> item_keys(db::Db& db, const repo::ReportFilter& filter,
                                                   repo::ProductOrDescriptionLineSums& lines) {
    const auto read_lines = [&]() -> Result<void> {
        lines = TRY(item_line_sums(db, filter));
        return {};
    };
    if (period_day_count(filter).value_or(kDaysSellingMuch) >= kDaysSellingMuch) {
        return item_keys_beside(db, filter, read_lines);
    }
    TRY(read_lines());
    std::vector<std::int64_t> sold;
    sold.reserve(lines.byProduct.size());
    lines.byProduct.for_each([&](std::int64_t product, const LineSums&) { sold.push_back(product); });
    return repo::product_keys_of(db, filter, repo::ProductKey::name_and_code, sold);
}

// The item report's lines summed per "name (code)" of their product, or per description without one.
Result<KeySums> item_sums(db::Db& db, const repo::ReportFilter& filter) {
    repo::ProductOrDescriptionLineSums lines;
    auto keys = TRY(item_keys(db, filter, lines));
    KeySums per_key;
    per_key.reserve(lines.byProduct.size() + lines.byDescription.size());
    for (auto& row : keys) {
        const auto* found = lines.byProduct.find(row.productId);
        if (!found) continue;
        TRY(add_line_sums(per_key[std::move(row.key)], *found));
    }
    // A line without a product fails the product filter once any of its restrictions is set.
    if (!(filter.categoryId || filter.brandId || filter.supplierId)) {
        for (const auto& [description, sums] : lines.byDescription) TRY(add_line_sums(per_key[description], sums));
    }
    return per_key;
}

// Sales descending, then the key as SQL orders it: NULL first, then bytewise. Keys are unique, so
// the order is total.
bool comes_first(KeyEntry a, KeyEntry b) {
    if (a->second.sales != b->second.sales) return a->second.sales > b->second.sales;
    return a->first < b->first;
}

std::vector<KeyEntry> entries(const KeySums& per_key) {
    std::vector<KeyEntry> all;
    all.reserve(per_key.size());
    for (const auto& entry : per_key) all.push_back(&entry);
    return all;
}

std::vector<Column> keyed_columns(std::string_view label) {
    return {plain(std::string(label), ColKind::text), totalled("qty", ColKind::qty),
            totalled("sales", ColKind::money),        totalled("cost", ColKind::money),
            totalled("profit", ColKind::money),       plain("margin", ColKind::percent)};
}

Row keyed_row(KeyEntry entry) {
    const auto& [key, sums] = *entry;
    const std::string name = key && !key->empty() ? *key : kEmDash;
    return {text_cell(name),
            value_cell(sums.qty),
            value_cell(sums.sales),
            value_cell(sums.cost),
            value_cell(sums.sales - sums.cost),
            value_cell(basis_points(sums.sales - sums.cost, sums.sales))};
}

Table keyed_table(const KeySums& per_key, std::string_view label) {
    auto order = entries(per_key);
    std::sort(order.begin(), order.end(), &comes_first);
    Table table;
    table.columns = keyed_columns(label);
    table.rows.reserve(order.size());
    for (auto entry : order) table.rows.push_back(keyed_row(entry));
    return table;
}

// Only the first rows are ordered and made; the totals add up every key's sums, as the whole
// table's totals row would.
TableTop keyed_top(const KeySums& per_key, std::string_view label, std::size_t count) {
    auto order = entries(per_key);
    const auto first = std::min(count, order.size());
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(first), order.end(), &comes_first);
    TableTop top;
    top.table.columns = keyed_columns(label);
    top.table.rows.reserve(first);
    for (std::size_t n = 0; n < first; ++n) top.table.rows.push_back(keyed_row(order[n]));
    std::uint64_t qty = 0, sales = 0, cost = 0, profit = 0;
    for (const auto& [key, sums] : per_key) {
        qty += static_cast<std::uint64_t>(sums.qty);
        sales += static_cast<std::uint64_t>(sums.sales);
        cost += static_cast<std::uint64_t>(sums.cost);
        profit += static_cast<std::uint64_t>(sums.sales - sums.cost);
    }
    top.rowCount = static_cast<std::int64_t>(per_key.size());
    top.sums = {0,
                static_cast<std::int64_t>(qty),
                static_cast<std::int64_t>(sales),
                static_cast<std::int64_t>(cost),
                static_cast<std::int64_t>(profit),
                0};
    return top;
}

}  // namespace

Result<Table> product_keyed_sales_rows(db::Db& db, const repo::ReportFilter& filter, repo::ProductKey key,
                                       bool keep_lines_without_product, std::string_view label) {
    TDM_REQUIRES_LOCK(db);
    return keyed_table(TRY(sums_per_key(db, filter, key, keep_lines_without_product)), label);
}

Result<Table> product_sales_rows(db::Db& db, const repo::ReportFilter& filter) {
    TDM_REQUIRES_LOCK(db);
    return keyed_table(TRY(item_sums(db, filter)), "product");
}

Result<TableTop> product_sales_first_rows(db::Db& db, const repo::ReportFilter& filter, std::size_t count) {
    TDM_REQUIRES_LOCK(db);
    return keyed_top(TRY(item_sums(db, filter)), "product", count);
}

}  // namespace tdm::reports
