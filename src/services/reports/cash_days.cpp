/*
 * Builds one cash row per date from movements, entered openings and closes. cash_by_day reads each
 * kind once for the whole span into a map keyed by the date text, then walks the days and looks
 * each one up. The walk hands the counted cash of a close on to the days after it, so the days
 * must come in order.
 */
#include "services/reports/cash_days.h"

#include <map>

#include "core/money.h"
#include "db/contracts.h"
#include "db/repo/ledger/cashbook.h"
#include "db/repo/reports/cash_day_rows.h"

namespace tdm::reports {

namespace {

struct Moves {
    __int128 in = 0;
    __int128 out = 0;
};

struct Close {
    std::int64_t counted = 0;
    std::int64_t difference = 0;
};

// Each source's per-date sums are those of the summary's per-day statement for that date, so
// adding them up in 128 bits gives the summary's totals.
Result<std::map<std::string, Moves>> moves_by_day(db::Db& db, const std::string& from, const std::string& to) {
    std::map<std::string, Moves> moves;
    for (const auto& move : TRY(repo::cash_moves_by_day(db, from, to))) {
        // Several rows can fall on one date, so they are added up; the first of them creates the
        // entry at zero.
        auto& day = moves[move.date];
        day.in += move.inPaisa;
        day.out += move.outPaisa;
    }
    return moves;
}

Result<std::map<std::string, std::int64_t>> openings_by_day(db::Db& db, const std::string& from,
                                                            const std::string& to) {
    std::map<std::string, std::int64_t> openings;
    for (const auto& opening : TRY(repo::cash_openings_by_day(db, from, to))) openings[opening.date] = opening.value;
    return openings;
}

Result<std::map<std::string, Close>> closes_by_day(db::Db& db, const std::string& from, const std::string& to) {
    std::map<std::string, Close> closes;
    for (const auto& close : TRY(repo::closed_days(db, from, to))) {
        closes[close.date] = Close{close.countedPaisa, close.differencePaisa};
    }
    return closes;
}

// Answers a pointer into the map, or null for a day without an entry, so that a stored zero and a
// missing day stay distinct.
template <typename Map>
const typename Map::mapped_type* find_day(const Map& map, const std::string& day) {
    auto found = map.find(day);
    return found == map.end() ? nullptr : &found->second;
}

}  // namespace

Result<std::vector<DayCash>> cash_by_day(db::Db& db, const std::vector<std::string>& days) {
    TDM_REQUIRES_LOCK(db);
    std::vector<DayCash> out;
    if (days.empty()) return out;
    const auto& from = days.front();
    const auto& to = days.back();
    const auto moves = TRY(moves_by_day(db, from, to));
    const auto openings = TRY(openings_by_day(db, from, to));
    const auto closes = TRY(closes_by_day(db, from, to));
    // The opening carried into each day is the counted cash of the last day closed before it.
    std::int64_t carried = 0;
    if (auto before = TRY(repo::last_close_before(db, from))) carried = before->countedPaisa;
    out.reserve(days.size());
    for (const auto& day : days) {
        DayCash cash;
        cash.date = day;
        const auto* entered = find_day(openings, day);
        // An opening entered for the day wins, even at 0. It does not change what is carried, so
        // the day after it falls back to the last close.
        cash.openingPaisa = entered ? *entered : carried;
        const Moves* moved = find_day(moves, day);
        const Moves none;
        if (!moved) moved = &none;
        cash.cashInPaisa = TRY(money::checked_narrow(moved->in));
        cash.cashOutPaisa = TRY(money::checked_narrow(moved->out));
        // Uses the wide sums: an opening of 1000 with 500 in and 200 out expects 1300. Only the
        // result has to fit 64 bits here.
        cash.expectedPaisa =
            TRY(money::checked_narrow(static_cast<__int128>(cash.openingPaisa) + moved->in - moved->out));
        // Comes after the day's own opening is set, because a count affects only later days. If
        // Monday closes at 1000 and Tuesday is not closed, Wednesday also opens at 1000, whatever
        // moved on Tuesday.
        if (const auto* close = find_day(closes, day)) {
            cash.countedPaisa = close->counted;
            cash.differencePaisa = close->difference;
            carried = close->counted;
        }
        out.push_back(std::move(cash));
    }
    return out;
}

}  // namespace tdm::reports
