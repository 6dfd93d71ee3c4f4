#include "services/reports/item_line_sums.h"

#include <algorithm>
#include <future>
#include <optional>
#include <thread>

#include "db/repo/reports/line_walk.h"
#include "db/search/side_connection.h"
#include "services/reports/report_dates.h"

namespace tdm::reports {

namespace {

// More threads than this gain little on the counter's machines and take cores the page needs.
constexpr unsigned kMostSlices = 4;

using repo::LineSums;
using repo::ProductOrDescriptionLineSums;

Result<void> add_to(ProductOrDescriptionLineSums& sums, const ProductOrDescriptionLineSums& more) {
    Result<void> added;
    more.byProduct.for_each([&](std::int64_t product, const LineSums& line) {
        if (added) added = add_line_sums(sums.byProduct.at(product), line);
    });
    TRY(added);
    for (const auto& [description, line] : more.byDescription) TRY(add_line_sums(sums.byDescription[description], line));
    return {};
}

}  // namespace

Result<void> add_line_sums(LineSums& sums, const LineSums& more) {
    if (!repo::add_within_range(sums, more)) return db::sqlite_error(SQLITE_ERROR, "integer overflow");
    return {};
}

std::vector<repo::ReportFilter> period_slices(const repo::ReportFilter& filter, unsigned most) {
    const auto days = period_day_count(filter);
    if (!days) return {filter};
    const auto first = date::sys_days{*parse_report_date(filter.dateFrom)};
    const auto count = std::clamp<std::int64_t>(*days / kLeastDaysPerSlice, 1, std::max(most, 1u));
    std::vector<repo::ReportFilter> slices;
    for (std::int64_t n = 0; n < count; ++n) {
        auto slice = filter;
        slice.dateFrom = report_date_text(date::year_month_day{first + date::days{*days * n / count}});
        slice.dateTo = report_date_text(date::year_month_day{first + date::days{*days * (n + 1) / count - 1}});
        slices.push_back(std::move(slice));
    }
    return slices;
}

Result<ProductOrDescriptionLineSums> item_line_sums(db::Db& db, const repo::ReportFilter& filter) {
    const auto walk = TRY(repo::choose_line_walk(db, filter));
    const auto side = TRY(repo::side_connection(db));
    const unsigned most = std::clamp(std::thread::hardware_concurrency(), 1u, kMostSlices);
    const auto slices = side && walk == repo::LineWalk::by_invoice_date ? period_slices(filter, most)
                                                                        : std::vector<repo::ReportFilter>{filter};

    std::vector<std::future<Result<ProductOrDescriptionLineSums>>> others;
    for (std::size_t n = 1; n < slices.size(); ++n) {
        others.push_back(std::async(std::launch::async,
                                    [&side, &slice = slices[n], walk]() -> Result<ProductOrDescriptionLineSums> {
                                        auto reader = TRY(side->open());
                                        return repo::line_sums_per_product_or_description(*reader, slice, walk);
                                    }));
    }
    auto sums = repo::line_sums_per_product_or_description(db, slices.front(), walk);
    // Every slice is waited for before its filter goes out of scope; the first failure in period
    // order is the answer.
    std::optional<AppError> failed = sums ? std::nullopt : std::optional<AppError>(sums.error());
    for (auto& other : others) {
        auto more = other.get();
        if (failed) continue;
        if (!more) {
            failed = more.error();
        } else if (auto added = add_to(*sums, *more); !added) {
            failed = added.error();
        }
    }
    if (failed) return *failed;
    return sums;
}

}  // namespace tdm::reports
