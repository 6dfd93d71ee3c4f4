// What the other tables put into or took out of the cash drawer: the totals of the fifteen cash
// lines over a range of business dates, each movement of one date with its document, and the
// takings of one date by payment types that are not cash.
//
// Only the manual movements live in cash_book; every other line is read from the table where its
// money was recorded, so nothing is counted twice. A row carrying a payment type counts as cash
// when that type has is_cash = 1; tips, exchange refunds, cash purchases and cash-book entries
// carry none and always count.
// REQUIRES (all): connection locked.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

enum class CashLineKind {
    sales,
    receipts,
    revenue,
    tips_in,
    from_owner,
    other_in,
    returns,
    exchange_refunds,
    refunds,
    expenses,
    supplier_payments,
    cash_purchases,
    tips_out,
    to_owner,
    other_out
};
TDM_ENUM(CashLineKind, sales, receipts, revenue, tips_in, from_owner, other_in, returns, exchange_refunds, refunds,
         expenses, supplier_payments, cash_purchases, tips_out, to_owner, other_out)

// The fifteen kinds in summary order with their direction.
struct CashLineRule {
    CashLineKind kind;
    bool into_drawer;
};
extern const std::array<CashLineRule, 15> kCashLines;

struct LineTotal {
    std::int64_t amountPaisa = 0;  // a magnitude; the caller gives it the line's sign
    std::int64_t count = 0;
};
// One kind's total over business dates `from` to `to`, both included.
Result<LineTotal> cash_line_total(db::Db& db, CashLineKind kind, const std::string& from, const std::string& to);

// Every kind's cash_line_total over `from` to `to`, indexed as kCashLines, read in one statement
// that reads each source table once. With `whole_tables` the lines dated by their invoice (sales,
// tips in) read every payment and tip and look up its invoice, which costs less than walking the
// invoices by date once the dates hold most of them.
Result<std::array<LineTotal, 15>> cash_line_totals(db::Db& db, const std::string& from, const std::string& to,
                                                   bool whole_tables);

// One movement of the drawer on one business date.
struct CashMove {
    std::string at;
    CashLineKind kind = CashLineKind::sales;
    std::string reference;
    std::string party;
    std::int64_t amountPaisa = 0;
    std::optional<std::string> userName;
};
TDM_DOCS(CashMove, "One cash movement of the day with the document it came from.",
         {"at", "When it was recorded (UTC)."}, {"reference", "Invoice / credit note / PO number, category or note."},
         {"party", "Who the money came from or went to; empty when nobody."},
         {"amountPaisa", "Signed: + into the drawer, - out of it."})
TDM_RECORD(CashMove, at, kind, reference, party, amountPaisa, userName)

// Every movement of the date in time order (rows of one instant in no set order); the movements
// of a kind add up to that kind's signed line. Opening entries are not movements.
Result<std::vector<CashMove>> cash_moves(db::Db& db, const std::string& date);

struct NonCash {
    std::string paymentType;
    std::int64_t amountPaisa = 0;
};
TDM_DOCS(NonCash, "Takings of one payment type that is not cash.",
         {"amountPaisa", "Sales and receipts taken by this type (card, JazzCash...), for information."})
TDM_RECORD(NonCash, paymentType, amountPaisa)

// Sales and customer receipts of the date per non-cash type, ordered by the type's name.
Result<std::vector<NonCash>> non_cash_takings(db::Db& db, const std::string& date);

}  // namespace tdm::repo
