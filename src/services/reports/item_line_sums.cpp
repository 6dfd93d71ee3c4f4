/*
 * Tries the kept sums first and returns them as they are. Otherwise it picks a line walk, cuts the
 * period into slices when that walk goes by invoice date, and has read_in_slices run the reading
 * callback on them, with add_to to join the partial sums. An overflow while joining comes back as
 * an error result.
 */
#include "services/reports/item_line_sums.h"

#include <utility>
#include <vector>

#include "db/contracts.h"
#include "db/repo/reports/line_walk.h"
#include "db/repo/reports/sales_line_days.h"
#include "services/reports/kept_runs.h"
#include "services/reports/sliced_read.h"

namespace tdm::reports {

namespace {

using repo::LineSums;
using repo::ProductOrDescriptionLineSums;

Result<void> add_to(ProductOrDescriptionLineSums& sums, const ProductOrDescriptionLineSums& more) {
    Result<void> added;
    more.byProduct.for_each([&](std::int64_t product, const LineSums& line) {
        // Returning from the callback does not end for_each, so the first failure is held in
        // `added` and later products are skipped; the TRY below passes it on.
        if (added) added = add_line_sums(sums.byProduct.at(product), line);
    });
    TRY(added);
    for (const auto& [description, line] : more.byDescription)
        TRY(add_line_sums(sums.byDescription[description], line));
    return {};
}

}  // namespace

Result<void> add_line_sums(LineSums& sums, const LineSums& more) {
    if (!repo::add_within_range(sums, more)) return db::sqlite_error(SQLITE_ERROR, "integer overflow");
    return {};
}

Result<ProductOrDescriptionLineSums> item_line_sums(db::Db& db, const repo::ReportFilter& filter) {
    TDM_REQUIRES_LOCK(db);
    if (!(filter.customerId || filter.userId || filter.staffId)) {
        // An empty answer falls through to reading the lines. On this path only byProduct is
        // filled.
        if (auto kept = TRY(repo::kept_sums_per_product(db, kept_runs(filter)))) {
            ProductOrDescriptionLineSums sums;
            sums.byProduct = std::move(*kept);
            return sums;
        }
    }
    const auto walk = TRY(repo::choose_line_walk(db, filter));
    const auto slices = walk == repo::LineWalk::by_invoice_date ? TRY(reading_slices(db, filter))
                                                                : std::vector<repo::ReportFilter>{filter};
    return read_in_slices<ProductOrDescriptionLineSums>(
        db, slices,
        [walk](db::Db& reader, const repo::ReportFilter& slice) {
            return repo::line_sums_per_product_or_description(reader, slice, walk);
        },
        &add_to);
}

}  // namespace tdm::reports
