/*
 * Takes lines of a stored invoice back and undoes, in proportion, what their sale set in motion.
 * create_return_tx drives it: it picks the lines, checks the day, the return policy and the refund
 * type, stores the note, then checks and returns one line after another. Each line adds its
 * refund, tax, cost, serials and closed item to one shared Note, from which the steps after the
 * loop work. The order matters: lines and stock movements refer to the note's id, so the note is
 * stored first, and its totals are known only after the last line.
 */
#include "services/invoice/credit_notes.h"

#include <algorithm>
#include <set>

#include "core/calendar.h"
#include "core/instant.h"
#include "core/money.h"
#include "db/contracts.h"
#include "db/repo/invoice/credit_note_effects.h"
#include "db/repo/invoice/invoice_reversal_writes.h"
#include "db/repo/settings.h"
#include "services/access/clock_guard.h"
#include "services/audit.h"
#include "services/business_day.h"
#include "services/catalog/payment_types.h"
#include "services/customers/customer_balance.h"
#include "services/customers/loyalty.h"
#include "services/invoice/math.h"
#include "services/invoice/payments.h"
#include "services/invoice/view.h"
#include "services/numbering.h"
#include "services/stock/serial_status.h"
#include "services/stock/stock.h"
#include "util/ulid.h"

namespace tdm::invoice {

namespace {

// What one credit note is writing, gathered line by line.
struct Note {
    std::int64_t id = 0;
    std::string business_date;
    std::string reason;
    std::int64_t warehouse_id = 0;
    std::int64_t refund_paisa = 0;
    std::int64_t tax_paisa = 0;
    std::int64_t cost_paisa = 0;
    // Serials that came back, restocked or not; void_warranties ends their warranties after the
    // last line.
    std::vector<std::int64_t> serials_back;
    // Items with nothing left open after this note. All their warranties end, while a partly
    // returned line loses only those of its returned serials.
    std::vector<std::int64_t> lines_closed;
};

// One part of a line's quantity on its way back.
struct Piece {
    std::optional<std::int64_t> batch_id;
    std::optional<std::int64_t> serial_id;
    std::int64_t qty_milli = 0;
};

// Quantities are in thousandths of a unit: 3,000 sold with 1,000 returned leaves 2,000, or two
// units. The figure comes from the view as loaded and does not move while a note is being written.
std::int64_t open_milli(const repo::StoredItem& item) { return item.qtyMilli - item.returnedMilli; }

// Whole days from `from` to `to`; a text that is no "YYYY-MM-DD" counts as 1970-01-01.
std::int64_t days_between(const std::string& from, const std::string& to) {
    auto day = [](const std::string& text) {
        auto date = text.size() == 10 ? calendar::leading_date(text) : std::nullopt;
        return date ? date->time_since_epoch().count() : 0;
    };
    return static_cast<std::int64_t>(day(to)) - static_cast<std::int64_t>(day(from));
}

Result<void> check_return_policy(db::Db& db, const UserPublic& user, const std::string& invoice_date,
                                 const std::string& today) {
    auto settings = TRY(repo::load_retail_settings(db));
    // A limit of zero or less switches the policy off, and an admin is not held to it.
    if (settings.returnPolicyDays <= 0 || user.role == Role::admin) return {};
    // The last day is still in time: with a limit of 7, an invoice of 1 March can come back on 8
    // March but not on 9 March.
    if (days_between(invoice_date, today) > settings.returnPolicyDays) {
        return AppError::validation("errors.returnPolicy");
    }
    return {};
}

// A cash refund is paid by a live, active type that actually moves money.
Result<std::optional<std::int64_t>> refund_payment_type(db::Db& db, std::string_view method,
                                                        std::optional<std::int64_t> requested) {
    // Other methods store no payment type, even when the request names one.
    if (method != "cash") return std::optional<std::int64_t>();
    if (!requested) return std::optional<std::int64_t>(TRY(catalog::cash_payment_type_id(db)));
    auto type = TRY(repo::load_refund_payment_type(db, *requested));
    if (!type) return AppError::validation("errors.paymentType");
    if (!type->isActive || type->code == "store_credit" || type->code == "exchange") {
        return AppError::validation("errors.paymentType");
    }
    return requested;
}

// Spreads the quantity over the line's open lots in the order they are listed and answers one
// piece per lot used. With 5,000 to return and lots open for 2,000 and 2,500, the pieces are
// 2,000, 2,500 and a last one of 500 without batch or serial.
Result<std::vector<Piece>> take_from_lots(db::Db& db, const repo::StoredItem& item, std::int64_t qty_milli,
                                          const std::string& now_text) {
    auto lots = TRY(repo::open_lots_of_line(db, item.id));
    std::vector<Piece> pieces;
    std::int64_t left = qty_milli;
    for (const auto& lot : lots) {
        if (left <= 0) break;
        std::int64_t take = std::min(left, lot.openMilli);
        TRY(repo::take_back_from_lot(db, lot.id, take, now_text));
        pieces.push_back({lot.batchId, lot.serialId, take});
        left -= take;
    }
    // The pieces must add up to the full quantity, or less would be restocked than was returned.
    if (left > 0) pieces.push_back({std::nullopt, std::nullopt, left});
    return pieces;
}

Result<void> put_goods_back(db::Db& db, const UserPublic& user, const repo::StoredItem& item,
                            const repo::ReturnLine& line, Note& note, const std::string& now_text) {
    auto pieces = TRY(take_from_lots(db, item, line.qtyMilli, now_text));
    for (const auto& piece : pieces) {
        if (piece.serial_id) {
            // Done before the restock test below, because a serial's status and warranty change
            // even when the goods do not go back into stock.
            note.serials_back.push_back(*piece.serial_id);
            TRY(stock::change_serial_status(db, {*piece.serial_id, stock::SerialMove::take_back, note.warehouse_id,
                                                 std::nullopt, std::nullopt, line.restock, now_text}));
        }
        // The lots have already been drawn on in take_from_lots; without restocking, only the
        // stock movement is left out.
        if (!line.restock) continue;
        stock::StockMovement movement;
        movement.variant_id = *item.variantId;
        movement.warehouse_id = note.warehouse_id;
        movement.batch_id = piece.batch_id;
        movement.serial_id = piece.serial_id;
        movement.kind = stock::MovementKind::return_in;
        movement.qty_milli = piece.qty_milli;
        movement.unit_cost_paisa = item.costPaisa;
        movement.source_type = stock::SourceType::credit_note;
        movement.source_id = note.id;
        movement.reason = note.reason;
        movement.user_id = user.id;
        movement.at = now_text;
        movement.business_date = note.business_date;
        TRY(stock::apply_stock_movement(db, movement, true));
    }
    return {};
}

// Each live commission of the line gives back the returned share. The share is truncated on
// purpose, so a take-back never exceeds it, and formed in 128 bits: it fits, since the returned
// quantity is at most the line's, but the product may not.
Result<void> take_back_commissions(db::Db& db, const repo::StoredItem& item, std::int64_t qty_milli, const Note& note,
                                   const std::string& now_text) {
    auto live = TRY(repo::live_commissions_of_line(db, item.id));
    const std::string uuid_prefix = new_ulid_at(now_text);
    for (const auto& c : live) {
        // For a commission of 1,000 paisa on 3,000 sold, returning 1,000 gives 333.33, cut to 333.
        // The divisor is not zero, since check_line passes only quantities from 1 up to the open
        // part.
        const auto share = static_cast<std::int64_t>(static_cast<__int128>(c.amountPaisa) * qty_milli / item.qtyMilli);
        // The take-back is a row of its own with a negative amount, dated on the note's business
        // day rather than the sale's.
        repo::CommissionTakeBack back{uuid_prefix + std::to_string(c.id),
                                      c.invoiceId,
                                      item.id,
                                      c.staffId,
                                      note.business_date,
                                      c.basis,
                                      -share};
        TRY(repo::insert_commission_take_back(db, back, now_text));
    }
    return {};
}

Result<void> return_one_line(db::Db& db, const UserPublic& user, const repo::StoredItem& item,
                             const invoice::NetLineValue& value, const repo::ReturnLine& line, Note& note,
                             const std::string& now_text) {
    if (line.qtyMilli == open_milli(item)) note.lines_closed.push_back(item.id);
    // Worked out before insert_return_item below: a closing return subtracts the live returns
    // already stored, and its own row must not be among them.
    auto refund = TRY(line_refund(db, item, value.netPaisa, value.taxPaisa, line.qtyMilli));
    note.refund_paisa = TRY(money::checked_add(note.refund_paisa, refund.refundPaisa));
    note.tax_paisa = TRY(money::checked_add(note.tax_paisa, refund.taxPaisa));
    // The cost is per whole unit and the quantity in thousandths, hence the division by 1,000: 250
    // paisa times 1,500 gives 375.
    const std::int64_t cost = TRY(money::checked_mul_div_round(item.costPaisa, line.qtyMilli, 1000));
    note.cost_paisa = TRY(money::checked_add(note.cost_paisa, cost));
    // Services and packages are stored as not restocked whatever the request says, since they move
    // no goods below.
    bool restocked = line.restock && item.kind == repo::LineKind::product;
    TRY(repo::insert_return_item(db, note.id, item.id, line.qtyMilli, refund.refundPaisa, restocked));
    if (item.kind == repo::LineKind::product && item.variantId) {
        TRY(put_goods_back(db, user, item, line, note, now_text));
    }
    return take_back_commissions(db, item, line.qtyMilli, note, now_text);
}

Result<void> check_line(const repo::StoredItem* item, const repo::ReturnLine& line,
                        const std::set<std::int64_t>& seen) {
    // The null test has to come before the item is read. A line named twice is refused because
    // open_milli does not shrink between lines: two requests of 2,000 against 3,000 open would
    // each pass alone.
    if (seen.count(line.invoiceItemId) || !item || !is_returnable_kind(item->kind) || line.qtyMilli < 1 ||
        line.qtyMilli > open_milli(*item)) {
        return AppError::validation("errors.returnQuantity");
    }
    // A part of a unit needs a fractional product: 1,500 is refused for one sold by the piece,
    // 2,000 passes. Services and packages are not held to this.
    if (item->kind == repo::LineKind::product && line.qtyMilli % 1000 != 0 && !item->isFractional) {
        return AppError::validation("errors.wholeUnits");
    }
    return {};
}

// Earned points go back in proportion to the refund (truncated), never more than are left.
Result<void> reverse_return_loyalty(db::Db& db, std::int64_t invoice_id, std::int64_t refund_paisa,
                                    std::int64_t invoice_total, const std::string& now_text) {
    if (invoice_total <= 0) return {};
    auto found = TRY(repo::earned_points_of_invoice(db, invoice_id));
    if (!found) return {};
    const std::int64_t account_id = found->accountId;
    const std::int64_t earned = found->points;
    std::int64_t taken = TRY(repo::points_taken_back_from_invoice(db, invoice_id));
    // Capping the refund at the invoice total keeps the share within the points earned. With 100
    // points on 10,000 paisa, a refund of 2,550 makes 25.5, cut to 25; if 90 were already taken
    // back, the next line lowers that to 10.
    __int128 due = static_cast<__int128>(earned) * std::min(refund_paisa, invoice_total) / invoice_total;
    std::int64_t points = std::min<__int128>(earned - taken, due);
    if (points < 1) return {};
    loyalty::Booking booking;
    booking.accountId = account_id;
    booking.invoiceId = invoice_id;
    booking.kind = loyalty::LoyaltyKind::reverse;
    booking.points = -points;
    booking.note = "return";
    booking.at = now_text;
    return loyalty::add_loyalty_transaction(db, booking);
}

Result<void> void_warranties(db::Db& db, const Note& note, const std::string& now_text) {
    for (std::int64_t serial : note.serials_back) TRY(repo::void_warranty_of_serial(db, serial, now_text));
    for (std::int64_t line : note.lines_closed) TRY(repo::void_warranties_of_line(db, line, now_text));
    return {};
}

Json audit_after(std::size_t lines, std::string_view method, const std::string& return_no, std::int64_t total) {
    Json after = Json::object();
    after["lines"] = static_cast<std::int64_t>(lines);
    after["method"] = std::string(method);
    after["returnNo"] = return_no;
    after["totalPaisa"] = total;
    return after;
}

}  // namespace

bool is_returnable_kind(repo::LineKind kind) {
    return kind == repo::LineKind::product || kind == repo::LineKind::service || kind == repo::LineKind::package;
}

std::vector<repo::ReturnLine> lines_to_return(const std::vector<repo::StoredItem>& items,
                                              const std::vector<repo::ReturnLine>& requested) {
    if (!requested.empty()) return requested;
    std::vector<repo::ReturnLine> all;
    for (const auto& item : items) {
        if (is_returnable_kind(item.kind) && open_milli(item) > 0) all.push_back({item.id, open_milli(item), true});
    }
    return all;
}

// Both amounts are for the whole line, and callers first make sure that the quantity is within the
// open part, since a larger one would simply take the pro-rata branch. For a net of 1,000 over
// 3,000, two returns of 1,000 refund 333 each and the closing one 334.
Result<LineRefund> line_refund(db::Db& db, const repo::StoredItem& item, std::int64_t net_paisa, std::int64_t tax_paisa,
                               std::int64_t qty_milli) {
    TDM_REQUIRES_LOCK(db);
    if (item.qtyMilli == 0) return LineRefund{};
    if (qty_milli != open_milli(item)) {
        return LineRefund{money::mul_div_round(net_paisa, qty_milli, item.qtyMilli),
                          money::mul_div_round(tax_paisa, qty_milli, item.qtyMilli)};
    }
    // The closing return: what the earlier live credit notes have not refunded yet.
    LineRefund rest{net_paisa, tax_paisa};
    for (const auto& part : TRY(repo::live_returns_of_line(db, item.id))) {
        rest.refundPaisa -= part.refundPaisa;
        // The tax of an earlier part is worked out again with the rounding of the partial branch
        // above, so the two must stay alike.
        rest.taxPaisa -= money::mul_div_round(tax_paisa, part.qtyMilli, item.qtyMilli);
    }
    return rest;
}

Result<std::int64_t> create_return_tx(db::Db& db, const UserPublic& user, const ReturnInput& input,
                                      std::string_view method, const std::string& reason, Instant now,
                                      const std::string& now_text) {
    TDM_REQUIRES_WRITE_TX(db);
    auto view = TRY(invoice::load_invoice_view(db, input.invoiceId));
    const auto& invoice = view.invoice;
    if (invoice.deletedAt) return AppError::not_found();
    // Cash is handed over and an exchange pays towards a new bill; the other methods need a
    // customer to hold the amount for.
    if (method != "cash" && method != "exchange" && !invoice.customerId) {
        return AppError::validation("errors.refundNeedsCustomer");
    }
    auto lines = lines_to_return(view.items, input.lines);
    if (lines.empty()) return AppError::validation("errors.nothingToReturn");
    auto values = invoice::net_line_values(view);

    Note note;
    note.reason = reason;
    note.warehouse_id = invoice.warehouseId;
    note.business_date = TRY(business_date(db, now));
    TRY(access::ensure_day_open(db, note.business_date));
    std::int64_t seq = TRY(numbering::next_sequence(db, numbering::Document::credit_note));
    std::string return_no =
        numbering::format_document_number(numbering::numbering_of(numbering::Document::credit_note).pattern, "",
                                          note.business_date, seq);
    TRY(check_return_policy(db, user, invoice.businessDate, note.business_date));
    auto payment_type = TRY(refund_payment_type(db, method, input.paymentTypeId));

    // Stored without totals, which set_return_totals fills in after the loop.
    note.id = TRY(repo::insert_return(db,
                                      {new_ulid(now), return_no, seq, invoice.id, invoice.customerId,
                                       note.business_date, reason, std::string(method), payment_type},
                                      now_text, user.id));

    std::set<std::int64_t> seen;
    for (const auto& line : lines) {
        auto item = std::find_if(view.items.begin(), view.items.end(),
                                 [&](const repo::StoredItem& i) { return i.id == line.invoiceItemId; });
        const repo::StoredItem* found = item == view.items.end() ? nullptr : &*item;
        // Must come before `found` is read, which is null for an id not on this invoice. Earlier
        // lines are already written when a later one is refused, so the caller has to roll back.
        TRY(check_line(found, line, seen));
        seen.insert(line.invoiceItemId);
        auto value = std::find_if(values.begin(), values.end(),
                                  [&](const invoice::NetLineValue& v) { return v.itemId == found->id; });
        // An item without a net value comes back at zero refund and tax, but its goods and
        // commissions are still handled.
        invoice::NetLineValue net = value == values.end() ? invoice::NetLineValue{found->id, 0, 0} : *value;
        TRY(return_one_line(db, user, *found, net, line, note, now_text));
    }

    TRY(repo::set_return_totals(db, note.id, note.refund_paisa, note.tax_paisa, note.cost_paisa));
    TRY(reverse_return_loyalty(db, invoice.id, note.refund_paisa, invoice.totalPaisa, now_text));
    TRY(void_warranties(db, note, now_text));
    // Counted after the lines are written, so that this note's returns are included; a single line
    // still open keeps the coupon redeemed.
    if (TRY(repo::count_open_returnable_lines(db, invoice.id)) == 0) {
        TRY(repo::reverse_coupon_redemptions(db, invoice.id, now_text));
    }
    // Comes after the note's totals are stored, so that the recomputed balance can take them in.
    if (invoice.customerId) TRY(balance::update_customer_balance(db, *invoice.customerId, now_text));
    TRY(audit::write_audit(db, now_text, user.id,
                           {"return", "invoice", invoice.id, std::nullopt,
                            audit_after(lines.size(), method, return_no, note.refund_paisa), reason}));
    return note.id;
}

}  // namespace tdm::invoice
