/*
 * Turns a supplier return into stock movements, item rows and one credited total.
 * book_supplier_return inserts the numbered header first, because every movement and item row
 * carries the header's id; return_line then splits one input line into portions and moves, records
 * and credits each of them. The total is written once all lines are in, and the supplier's balance
 * is recomputed after that. A step that fails ends the booking at once and leaves the earlier
 * writes to the caller's transaction.
 */
#include "services/purchasing/supplier_return.h"

#include "core/entry_bounds.h"
#include "core/instant.h"
#include "core/money.h"
#include "db/contracts.h"
#include "db/repo/purchasing/purchases_returns.h"
#include "services/audit.h"
#include "services/ledger/supplier_balance.h"
#include "services/numbering.h"
#include "services/purchasing/orders.h"
#include "services/stock/serial_status.h"
#include "services/stock/stock.h"
#include "services/stock/stock_plan.h"
#include "services/stock/warehouse_checks.h"

namespace tdm::purchasing {

namespace {

// What the lines need to know of the header. The id stays 0 until the header row is inserted, so
// no line may be booked before that.
struct Note {
    std::int64_t id = 0;
    std::int64_t warehouseId = 0;
};

stock::StockMovement return_movement(const Note& note, const ReturnContext& c, std::int64_t variant_id,
                                     const stock::StockPortion& portion, std::int64_t cost) {
    stock::StockMovement m;
    m.variant_id = variant_id;
    m.warehouse_id = note.warehouseId;
    m.batch_id = portion.batch_id;
    m.serial_id = portion.serial_id;
    m.kind = stock::MovementKind::return_out;
    // The plan counts what to take as a positive quantity, while goods leaving stock move with a
    // minus: a portion of 2500 is booked as -2500.
    m.qty_milli = -portion.qty_milli;
    m.unit_cost_paisa = cost;
    m.source_type = stock::SourceType::supplier_return;
    m.source_id = note.id;
    m.reason = c.reason;
    m.user_id = c.userId;
    m.at = c.now;
    m.business_date = c.businessDate;
    return m;
}

// Takes one line out of stock; answers what it credits.
Result<std::int64_t> return_line(db::Db& db, const Note& note, const ReturnContext& c, const SupplierReturnLine& line) {
    // A cost given on the line wins, even a cost of 0; only a missing one is looked up from the
    // variant. Either way it passes the two checks below.
    const std::int64_t cost =
        line.unitCostPaisa ? *line.unitCostPaisa : TRY(repo::variant_cost_paisa(db, line.variantId));
    if (cost < 0) return AppError::validation("errors.priceNegative");
    TRY(money::require_entry_amount(cost));
    const auto portions =
        TRY(stock::plan_stock_out(db, stock::StockOutLine{line.variantId, line.qtyMilli, line.batchId, line.serials},
                                  note.warehouseId));
    std::int64_t credited = 0;
    for (const auto& portion : portions) {
        TRY(stock::apply_stock_movement(db, return_movement(note, c, line.variantId, portion, cost), false));
        if (portion.serial_id) {
            TRY(stock::change_serial_status(db, {*portion.serial_id, stock::SerialMove::return_to_supplier,
                                                 std::nullopt, std::nullopt, std::nullopt, true, c.now}));
        }
        TRY(repo::insert_supplier_return_item(db, note.id,
                                              {line.variantId, portion.batch_id, portion.serial_id, portion.qty_milli,
                                               cost}));
        // Quantities are thousandths of a unit, hence the division by 1000: 1500 at a cost of
        // 20000 credits 30000. Rounding is done per portion, so a line split over several batches
        // can differ slightly from one rounding of the whole line.
        credited = TRY(money::checked_add(credited, TRY(money::checked_mul_div_round(portion.qty_milli, cost, 1000))));
    }
    // A unit cost within the bound can still pass it once multiplied by the quantity, so the
    // line's sum is checked as well.
    TRY(money::require_entry_amount(credited));
    return credited;
}

}  // namespace

Result<repo::SupplierReturnView> book_supplier_return(db::Db& db, const SupplierReturnInput& input,
                                                      const ReturnContext& c) {
    TDM_REQUIRES_WRITE_TX(db);
    TRY(require_supplier(db, input.supplierId));
    if (input.lines.empty()) return AppError::validation("errors.noLines");
    Note note;
    note.warehouseId = TRY(stock::active_warehouse_module_on(db, input.warehouseId));
    const auto& numbering = numbering::numbering_of(numbering::Document::supplier_return);
    // The supplier, the presence of lines and the warehouse are checked first, so a refusal on
    // those grounds draws no number.
    const std::int64_t seq = TRY(numbering::next_sequence(db, numbering::Document::supplier_return));
    repo::SupplierReturnHeader header{numbering::format_document_number(numbering.pattern, "", c.businessDate, seq),
                                      seq,
                                      input.supplierId,
                                      note.warehouseId,
                                      c.businessDate,
                                      c.reason};
    note.id = TRY(repo::insert_supplier_return(db, header, c.userId, c.now));
    std::int64_t total = 0;
    // Lines are booked one after another, so two lines of one variant draw on what is left.
    for (const auto& line : input.lines) total = TRY(money::checked_add(total, TRY(return_line(db, note, c, line))));
    TRY(repo::set_supplier_return_total(db, note.id, total));
    TRY(ledger::update_supplier_balance(db, input.supplierId, c.now));
    // Read back only after the total is set, since the audit entry and the answer both take the
    // total from this view.
    auto view = TRY(repo::load_supplier_return_view(db, note.id));
    TRY(audit::write_audit(db, c.now, c.userId,
                           {"return", "supplier", input.supplierId, std::nullopt,
                            Json{{"returnNo", view.returnNo}, {"totalPaisa", view.totalPaisa}}, c.reason}));
    return view;
}

}  // namespace tdm::purchasing
