/*
 * Sums each slice of the filter's period with the same aggregate and folds the results into those
 * of the first slice. The first slice runs on the calling thread with the caller's connection,
 * while every other one has its own async task and opens its own reader.
 */
#include "services/reports/bill_list_sums.h"

#include <algorithm>
#include <future>
#include <optional>
#include <thread>
#include <vector>

#include "db/search/side_connection.h"
#include "services/reports/item_line_sums.h"

namespace tdm::reports {

namespace {

// As for the item report's slices: more threads gain little and take cores the page needs.
constexpr unsigned kMostSlices = 4;

// On overflow the fields before the failing one are already added and that one holds a wrapped
// value, so sums must not be used after an error.
Result<void> add_to(repo::BillListSums& sums, const repo::BillListSums& more) {
    if (__builtin_add_overflow(sums.bills, more.bills, &sums.bills) ||
        __builtin_add_overflow(sums.items, more.items, &sums.items) ||
        __builtin_add_overflow(sums.discount, more.discount, &sums.discount) ||
        __builtin_add_overflow(sums.tax, more.tax, &sums.tax) ||
        __builtin_add_overflow(sums.total, more.total, &sums.total) ||
        __builtin_add_overflow(sums.paid, more.paid, &sums.paid) ||
        __builtin_add_overflow(sums.credit, more.credit, &sums.credit)) {
        return db::sqlite_error(SQLITE_ERROR, "integer overflow");
    }
    return {};
}

}  // namespace

Result<repo::BillListSums> bill_list_sums(db::Db& db, const repo::ReportFilter& filter) {
    const auto side = TRY(repo::side_connection(db));
    // hardware_concurrency may answer 0 when the number is unknown; the lower bound still leaves
    // one slice.
    const unsigned most = std::clamp(std::thread::hardware_concurrency(), 1u, kMostSlices);
    // Without a side connection the whole filter is the only slice, so the loop below starts no
    // task and side is not dereferenced.
    const auto slices = side ? period_slices(filter, most) : std::vector<repo::ReportFilter>{filter};

    std::vector<std::future<Result<repo::BillListSums>>> others;
    for (std::size_t n = 1; n < slices.size(); ++n) {
        // The task refers to side and to its own element of slices, so both must outlive it and
        // slices must not be resized while tasks run.
        others.push_back(std::async(std::launch::async, [&side, &slice = slices[n]]() -> Result<repo::BillListSums> {
            auto reader = TRY(side->open());
            return repo::bill_list_sums(*reader, slice);
        }));
    }
    auto sums = repo::bill_list_sums(db, slices.front());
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
