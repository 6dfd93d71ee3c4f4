#include "db/check/sequence_numbers.h"

#include <string_view>

#include "db/contracts.h"

namespace tdm::db {

namespace {

// Each numbered table with its statement for the first document whose sequence is out of range or
// not in its number. The names come from this constant table only.
struct Numbered {
    std::string_view table;
    std::string_view first_fault;  // seq, number
};
#define TDM_SEQ_FAULT(table, number)                                                           \
    "SELECT seq, " number " FROM " table " WHERE seq IS NOT NULL AND (seq < 1 OR seq > ?1 OR " \
    "COALESCE(instr(" number ", CAST(seq AS TEXT)), 0) = 0) LIMIT 1"
constexpr Numbered kNumbered[] = {
    {"invoices", TDM_SEQ_FAULT("invoices", "invoice_no")},
    {"returns", TDM_SEQ_FAULT("returns", "return_no")},
    {"supplier_returns", TDM_SEQ_FAULT("supplier_returns", "return_no")},
    {"purchase_orders", TDM_SEQ_FAULT("purchase_orders", "po_no")},
    {"job_cards", TDM_SEQ_FAULT("job_cards", "job_no")},
    {"stock_transfers", TDM_SEQ_FAULT("stock_transfers", "transfer_no")},
};
#undef TDM_SEQ_FAULT

// The counters a value past the widest sequence would end: those of the numbered tables and the
// tax invoices' own.
constexpr const char* kCounterFault =
    "SELECT key, value FROM app_meta WHERE key IN ('seq_invoice', 'seq_return', 'seq_supplier_return', 'seq_po', "
    "'seq_job_card', 'seq_transfer', 'seq_gst') ORDER BY key";

// A counter as the numbering service reads it: an optional sign and digits within 64 bits; any
// other text counts as 0, and so harms nothing.
bool past_the_widest(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    __int128 value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
        if (value > static_cast<__int128>(INT64_MAX)) return false;
    }
    return value > kLargestSequence;
}

Result<bool> has_sequence_column(Db& db, std::string_view table) {
    return TRY(db.query_int("SELECT COUNT(*) FROM pragma_table_info(?1) WHERE name = 'seq'", std::string(table)))
               .value_or(0) > 0;
}

}  // namespace

Result<std::optional<std::string>> sequence_number_fault(Db& db) {
    TDM_REQUIRES_LOCK(db);
    for (const Numbered& numbered : kNumbered) {
        if (!TRY(has_sequence_column(db, numbered.table))) continue;
        auto stmt = TRY(db.prepare(numbered.first_fault));
        stmt.bind(1, kLargestSequence);
        if (TRY(stmt.step())) {
            return std::optional<std::string>(std::string(numbered.table) + ": sequence " + stmt.get_text(0) +
                                              " does not agree with its number " + stmt.get_text(1));
        }
    }
    auto counters = TRY(db.prepare(kCounterFault));
    while (TRY(counters.step())) {
        if (past_the_widest(counters.get_text(1))) {
            return std::optional<std::string>("app_meta: counter " + counters.get_text(0) + " at " +
                                              counters.get_text(1) + " lies past the widest sequence");
        }
    }
    return std::optional<std::string>();
}

}  // namespace tdm::db
