#include "services/reports/cash_days.h"

#include <map>
#include <string_view>

#include "core/money.h"
#include "db/repo/ledger/cashbook.h"

namespace tdm::reports {

namespace {

#define TDM_CASH_TYPE "(SELECT id FROM payment_types WHERE is_cash = 1)"

// The cash lines of the cash summary (db/repo/ledger/cashbook_totals.cpp), each summed per date over
// ?1..?2: column 0 the date, column 1 the amount into the drawer, column 2 the amount out of it.
constexpr std::string_view kDayMoves[] = {
    "SELECT i.business_date, SUM(p.amount_paisa), 0 FROM invoice_payments p JOIN invoices i ON i.id = p.invoice_id "
    "WHERE i.business_date BETWEEN ?1 AND ?2 AND i.deleted_at IS NULL AND p.payment_type_id IN " TDM_CASH_TYPE
    " GROUP BY i.business_date",
    // Receipts in, refunds out; summed per kind, as the summary sums them.
    "SELECT business_date, CASE kind WHEN 'receipt' THEN SUM(amount_paisa) ELSE 0 END, "
    "CASE kind WHEN 'refund' THEN SUM(amount_paisa) ELSE 0 END FROM customer_payments "
    "WHERE business_date BETWEEN ?1 AND ?2 AND deleted_at IS NULL AND kind IN ('receipt', 'refund') "
    "AND payment_type_id IN " TDM_CASH_TYPE " GROUP BY business_date, kind",
    "SELECT business_date, SUM(amount_paisa), 0 FROM revenues "
    "WHERE business_date BETWEEN ?1 AND ?2 AND deleted_at IS NULL AND payment_type_id IN " TDM_CASH_TYPE
    " GROUP BY business_date",
    "SELECT business_date, 0, SUM(amount_paisa) FROM expenses "
    "WHERE business_date BETWEEN ?1 AND ?2 AND deleted_at IS NULL AND payment_type_id IN " TDM_CASH_TYPE
    " GROUP BY business_date",
    // A tip counts in on its invoice's date, whatever the invoice's payment or later deletion.
    "SELECT i.business_date, SUM(t.amount_paisa), 0 FROM tips t JOIN invoices i ON i.id = t.invoice_id "
    "WHERE i.business_date BETWEEN ?1 AND ?2 GROUP BY i.business_date",
    "SELECT paid_out_date, 0, SUM(amount_paisa) FROM tips WHERE paid_out_date BETWEEN ?1 AND ?2 "
    "GROUP BY paid_out_date",
    "SELECT business_date, CASE WHEN kind IN ('from_owner', 'other_in') THEN SUM(amount_paisa) ELSE 0 END, "
    "CASE WHEN kind IN ('to_owner', 'other_out') THEN SUM(amount_paisa) ELSE 0 END FROM cash_book "
    "WHERE business_date BETWEEN ?1 AND ?2 AND kind <> 'opening' AND voided_at IS NULL "
    "GROUP BY business_date, kind",
    "SELECT business_date, 0, SUM(total_paisa) FROM returns "
    "WHERE business_date BETWEEN ?1 AND ?2 AND deleted_at IS NULL AND refund_method = 'cash' "
    "AND payment_type_id IN " TDM_CASH_TYPE " GROUP BY business_date",
    // The difference is negative when the shop paid the customer back.
    "SELECT x.business_date, 0, SUM(-x.difference_paisa) FROM exchanges x JOIN returns r ON r.id = x.return_id "
    "WHERE x.business_date BETWEEN ?1 AND ?2 AND r.deleted_at IS NULL AND x.settlement = 'refunded' "
    "GROUP BY x.business_date",
    "SELECT business_date, 0, SUM(amount_paisa) FROM supplier_payments "
    "WHERE business_date BETWEEN ?1 AND ?2 AND deleted_at IS NULL AND payment_type_id IN " TDM_CASH_TYPE
    " GROUP BY business_date",
    "SELECT received_date, 0, SUM(paid_paisa) FROM purchase_orders "
    "WHERE supplier_id IS NULL AND deleted_at IS NULL AND received_date BETWEEN ?1 AND ?2 AND paid_paisa > 0 "
    "GROUP BY received_date",
};

#undef TDM_CASH_TYPE

constexpr std::string_view kEnteredOpenings =
    "SELECT business_date, SUM(amount_paisa) FROM cash_book WHERE business_date BETWEEN ?1 AND ?2 "
    "AND kind = 'opening' AND voided_at IS NULL GROUP BY business_date";
constexpr std::string_view kCloses =
    "SELECT business_date, counted_cash_paisa, difference_paisa FROM day_closes "
    "WHERE business_date BETWEEN ?1 AND ?2 AND status = 'closed'";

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
    for (auto sql : kDayMoves) {
        auto stmt = TRY(db.prepare(sql));
        stmt.bind(1, from).bind(2, to);
        while (TRY(stmt.step())) {
            auto& day = moves[stmt.get_text(0)];
            day.in += stmt.get_int(1);
            day.out += stmt.get_int(2);
        }
    }
    return moves;
}

Result<std::map<std::string, std::int64_t>> openings_by_day(db::Db& db, const std::string& from,
                                                           const std::string& to) {
    auto stmt = TRY(db.prepare(kEnteredOpenings));
    stmt.bind(1, from).bind(2, to);
    std::map<std::string, std::int64_t> openings;
    while (TRY(stmt.step())) openings[stmt.get_text(0)] = stmt.get_int(1);
    return openings;
}

Result<std::map<std::string, Close>> closes_by_day(db::Db& db, const std::string& from, const std::string& to) {
    auto stmt = TRY(db.prepare(kCloses));
    stmt.bind(1, from).bind(2, to);
    std::map<std::string, Close> closes;
    while (TRY(stmt.step())) closes[stmt.get_text(0)] = Close{stmt.get_int(1), stmt.get_int(2)};
    return closes;
}

template <typename Map>
const typename Map::mapped_type* find_day(const Map& map, const std::string& day) {
    auto found = map.find(day);
    return found == map.end() ? nullptr : &found->second;
}

}  // namespace

Result<std::vector<DayCash>> cash_by_day(db::Db& db, const std::vector<std::string>& days) {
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
        cash.openingPaisa = entered ? *entered : carried;
        const Moves* moved = find_day(moves, day);
        const Moves none;
        if (!moved) moved = &none;
        cash.cashInPaisa = TRY(money::checked_narrow(moved->in));
        cash.cashOutPaisa = TRY(money::checked_narrow(moved->out));
        cash.expectedPaisa =
            TRY(money::checked_narrow(static_cast<__int128>(cash.openingPaisa) + moved->in - moved->out));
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
