// A report's figures over a long period read in slices of whole days at once: the caller's
// connection reads the first slice while read-only side connections (db/search/side_connection.h)
// read the others, and the slices' figures are added up. A year of lines or bills costs several
// times a short report's whole answer in one pass; these are reads only, so the shop's writes wait
// on none of them.
//
// Invariants:
//  1. The slices cover the period's days each once, so figures that add over days (counts and
//     sums) come out as those of one pass; a sum past 64 bits fails as SQL's SUM does.
//  2. A period of fewer than two slices' worth of days, and any read inside a transaction (whose
//     side connections would not see its writes) or on a database without a file, stay one pass
//     on the caller's connection.
//  3. Every slice's read is waited for, also after a failure; the first failure in period order is
//     the answer.
// REQUIRES: connection locked (the side connections see only what is committed, and nothing is
// written while the lock is held).
#pragma once

#include <future>
#include <optional>
#include <vector>

#include "core/result.h"
#include "db/connection.h"
#include "db/contracts.h"
#include "db/repo/reports/reports.h"
#include "db/search/side_connection.h"

namespace tdm::reports {

// Fewer days than this per slice are not worth a connection and a thread of their own.
inline constexpr int kLeastDaysPerSlice = 28;
// More threads than this gain little on the counter's machines and take cores the page needs.
inline constexpr unsigned kMostSlices = 4;

// The filter's period cut into at most `most` runs of whole days, each at least kLeastDaysPerSlice
// long (one run when the period is shorter than two, or a date does not parse), in order, each as
// the filter with its dates narrowed; the runs meet without a gap or an overlap.
std::vector<repo::ReportFilter> period_slices(const repo::ReportFilter& filter, unsigned most);

// The slices the period is read in on this machine and connection (invariant 2).
Result<std::vector<repo::ReportFilter>> reading_slices(db::Db& db, const repo::ReportFilter& filter);

// `read(connection, slice)` over every slice of `slices` (made by reading_slices), the first on
// `db` and the others each on a side connection of its own at once, their figures added in period
// order with `add(into, more)`.
template <typename Figures, typename Read, typename Add>
Result<Figures> read_in_slices(db::Db& db, const std::vector<repo::ReportFilter>& slices, const Read& read,
                               const Add& add) {
    TDM_REQUIRES_LOCK(db);
    if (slices.size() < 2) return read(db, slices.front());
    const auto side = TRY(repo::side_connection(db));
    if (!side) return AppError::internal("report slices without a side connection");
    std::vector<std::future<Result<Figures>>> others;
    for (std::size_t n = 1; n < slices.size(); ++n) {
        others.push_back(std::async(std::launch::async, [&side, &slice = slices[n], &read]() -> Result<Figures> {
            auto reader = TRY(side->open());
            return read(*reader, slice);
        }));
    }
    Result<Figures> figures = read(db, slices.front());
    std::optional<AppError> failed = figures ? std::nullopt : std::optional<AppError>(figures.error());
    for (auto& other : others) {
        auto more = other.get();
        if (failed) continue;
        if (!more) {
            failed = more.error();
        } else if (Result<void> added = add(*figures, *more); !added) {
            failed = added.error();
        }
    }
    if (failed) return *failed;
    return figures;
}

}  // namespace tdm::reports
