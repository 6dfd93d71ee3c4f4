/*
 * Draws the next sequence number for a kind of document and turns it into printed text.
 * numbering_of ties each kind to its counter key, table and pattern; next_sequence takes the
 * higher of the stored counter and the largest number in the table, adds one and writes it back.
 * format_document_number is pure text work on a pattern, a prefix, a date and that number, and
 * touches no database. The counter and width readers turn unreadable text into a fallback value
 * instead of an error.
 */
#include "services/numbering.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "db/contracts.h"
#include "db/repo/settings.h"
#include "util/invariant_check.h"

namespace tdm::numbering {

namespace {

constexpr DocumentNumbering kInvoice{"seq_invoice", repo::NumberedTable::invoices, "{PREFIX}-{YY}{MM}-{SEQ:5}"};
constexpr DocumentNumbering kCreditNote{"seq_return", repo::NumberedTable::returns, "CN-{YY}{MM}-{SEQ:5}"};
constexpr DocumentNumbering kSupplierReturn{"seq_supplier_return", repo::NumberedTable::supplier_returns,
                                            "DN-{YY}{MM}-{SEQ:5}"};
constexpr DocumentNumbering kPurchaseOrder{"seq_po", repo::NumberedTable::purchase_orders, "PO-{YY}{MM}-{SEQ:5}"};
constexpr DocumentNumbering kJobCard{"seq_job_card", repo::NumberedTable::job_cards, "JC-{YY}{MM}-{SEQ:5}"};
constexpr DocumentNumbering kStockTransfer{"seq_transfer", repo::NumberedTable::stock_transfers, "TR-{YY}{MM}-{SEQ:5}"};

constexpr int kMaxSeqWidth = 12;

// A stored counter: optional sign, digits only, within int64; anything else counts as 0.
std::int64_t read_counter(const std::optional<std::string>& text) {
    if (!text || text->empty()) return 0;
    std::string_view s = *text;
    bool negative = false;
    if (s.front() == '+' || s.front() == '-') {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return 0;
    // Wider than int64, so a value just past the int64 range can be held and compared instead of
    // overflowing.
    __int128 value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
        // The magnitude may reach 9223372036854775808, one above the largest int64, because with a
        // minus sign that is the smallest int64. Checking after each digit keeps long text from
        // overflowing the wider type; the same magnitude without a minus is refused after the
        // loop.
        if (value > static_cast<__int128>(std::numeric_limits<std::int64_t>::max()) + 1) return 0;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int64_t>::max() || value < std::numeric_limits<std::int64_t>::min()) return 0;
    return static_cast<std::int64_t>(value);
}

// The n of {SEQ:n}: an unsigned decimal with an optional "+"; unreadable gives 1, above 12 gives 12.
int seq_width(std::string_view n) {
    if (!n.empty() && n.front() == '+') n.remove_prefix(1);
    if (n.empty()) return 1;
    std::int64_t value = 0;
    for (char c : n) {
        if (c < '0' || c > '9') return 1;
        value = value * 10 + (c - '0');
        // Stops before the value can overflow and treats it as unreadable: 1000 is later capped to
        // 12, but 2000000000 gives 1.
        if (value > 1'000'000'000) return 1;
    }
    return static_cast<int>(std::min<std::int64_t>(value, kMaxSeqWidth));
}

std::string zero_padded(std::int64_t value, int width) {
    std::string digits = std::to_string(value);
    // A number already wide enough is left whole, not cut: 123456 at width 5 stays 123456. The
    // test also keeps the unsigned subtraction from wrapping.
    if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return digits;
}

int date_part(std::string_view date, std::size_t pos, std::size_t len) {
    int value = 0;
    for (std::size_t i = pos; i < pos + len && i < date.size(); ++i) {
        if (date[i] >= '0' && date[i] <= '9') value = value * 10 + (date[i] - '0');
    }
    return value;
}

}  // namespace

const DocumentNumbering& numbering_of(Document document) {
    switch (document) {
        case Document::invoice: return kInvoice;
        case Document::credit_note: return kCreditNote;
        case Document::supplier_return: return kSupplierReturn;
        case Document::purchase_order: return kPurchaseOrder;
        case Document::job_card: return kJobCard;
        case Document::stock_transfer: return kStockTransfer;
    }
    return kInvoice;
}

Result<std::int64_t> next_sequence(db::Db& db, Document document) {
    TDM_REQUIRES_WRITE_TX(db);
    const auto& n = numbering_of(document);
    std::int64_t counter = read_counter(TRY(repo::read_app_meta(db, n.counter_key)));
    std::int64_t stored = TRY(repo::largest_stored_seq(db, n.table));
    // With a counter of 7 and a stored 12 the next number is 13. Reading the table as well covers
    // a counter that is lost or unreadable and so came back as 0.
    const std::int64_t last = std::max(counter, stored);
    // Past the largest number the counter would wrap to a negative one and repeat numbers.
    if (last == std::numeric_limits<std::int64_t>::max()) return AppError::validation("errors.numbersUsedUp");
    const std::int64_t next = last + 1;
    TRY(repo::write_app_meta(db, n.counter_key, std::to_string(next)));
    return next;
}

// For "PO-{YY}{MM}-{SEQ:5}", the date 2025-03-07 and sequence 42, the text grows by "PO-", "25",
// "03", "-" and "00042" to PO-2503-00042.
std::string format_document_number(std::string_view pattern, std::string_view prefix, std::string_view business_date,
                                   std::int64_t seq) {
    TDM_ASSERT(business_date.size() == 10 && business_date[4] == '-' && business_date[7] == '-',
               "a business date not as YYYY-MM-DD");
    const int year = date_part(business_date, 0, 4);
    std::string out;
    std::size_t pos = 0;
    while (pos < pattern.size()) {
        auto open = pattern.find('{', pos);
        if (open == std::string_view::npos) break;
        out.append(pattern.substr(pos, open - pos));
        auto close = pattern.find('}', open + 1);
        if (close == std::string_view::npos) {
            // An opening brace with no closing one ends the filling; the rest, brace included, is
            // copied after the loop.
            pos = open;
            break;
        }
        std::string_view name = pattern.substr(open + 1, close - open - 1);
        if (name == "PREFIX") {
            out.append(prefix);
        } else if (name == "YYYY") {
            out += zero_padded(year, 4);
        } else if (name == "YY") {
            out += zero_padded(year % 100, 2);
        } else if (name == "MM") {
            out += zero_padded(date_part(business_date, 5, 2), 2);
        } else if (name == "DD") {
            out += zero_padded(date_part(business_date, 8, 2), 2);
        } else if (name == "SEQ") {
            out += std::to_string(seq);
        } else if (name.substr(0, 4) == "SEQ:") {
            out += zero_padded(seq, seq_width(name.substr(4)));
        } else {
            out.append(pattern.substr(open, close - open + 1));
        }
        pos = close + 1;
    }
    if (pos < pattern.size()) out.append(pattern.substr(pos));
    return out;
}

}  // namespace tdm::numbering
