/*
 * Turns a branch transfer request into booked stock rows and the matching file contents in one
 * pass. The transfer row comes first because each item and movement refers to its id; each input
 * line is then split into portions, and each portion is booked out, recorded and merged into the
 * file lines. A refusal part-way returns with earlier rows already written, so the caller must
 * roll its transaction back. The file's header and checksum are filled in only after the last
 * portion.
 */
#include "services/stock/branch_transfer_export.h"

#include <map>
#include <tuple>

#include "core/instant.h"
#include "db/contracts.h"
#include "db/repo/settings.h"
#include "db/repo/stock/batches.h"
#include "db/repo/stock/stock_serials.h"
#include "db/repo/stock/transfers.h"
#include "services/audit.h"
#include "services/stock/serial_status.h"
#include "services/stock/stock.h"
#include "services/stock/stock_plan.h"
#include "util/json.h"
#include "util/ulid.h"

namespace tdm::stock {

namespace {

// The file lines being built, merged by what the receiving shop tells goods apart by.
class FileLines {
public:
    // Quantities add up under one key: portions of 2000 and 3000 with equal code, barcode, batch
    // number and expiry date give one line of 5000, even when they come from different local batch
    // ids.
    void add(const repo::TransferProduct& product, const repo::BatchNumbers& batch, std::int64_t qty_milli,
             const std::optional<std::string>& serial) {
        auto key = std::make_tuple(product.code, product.barcode, batch.batch_no, batch.expiry_date);
        // The size is read before the push below, so a new key maps to the position its line is
        // about to take; a known key keeps its old position.
        auto [it, added] = index_.try_emplace(std::move(key), lines_.size());
        if (added) {
            lines_.push_back(FileLine{product.code,
                                      product.barcode,
                                      product.name,
                                      0,
                                      product.costPaisa,
                                      batch.batch_no,
                                      batch.mfg_date,
                                      batch.expiry_date,
                                      {}});
        }
        FileLine& line = lines_[it->second];
        line.qtyMilli += qty_milli;
        if (serial) line.serials.push_back(*serial);
    }
    // Empties the builder while the index keeps its positions, so nothing may be added afterwards.
    std::vector<FileLine> take() { return std::move(lines_); }

private:
    using Key = std::tuple<std::string, std::string, std::string, std::optional<std::string>>;
    std::map<Key, std::size_t> index_;
    std::vector<FileLine> lines_;
};

// Books one portion out, marks its serial sent, writes its item row and adds it to the file.
Result<void> send_portion(db::Db& db, const StockPortion& portion, std::int64_t variant_id,
                          const repo::TransferProduct& product, std::int64_t from_warehouse, std::int64_t transfer_id,
                          const std::string& branch, const TransferContext& ctx, FileLines& lines) {
    StockMovement m;
    m.variant_id = variant_id;
    m.warehouse_id = from_warehouse;
    m.batch_id = portion.batch_id;
    m.serial_id = portion.serial_id;
    m.kind = MovementKind::transfer_out;
    // Portions carry positive quantities; goods going out are booked negative, so a portion of
    // 2000 moves -2000.
    m.qty_milli = -portion.qty_milli;
    m.unit_cost_paisa = product.costPaisa;
    m.source_type = SourceType::transfer;
    m.source_id = transfer_id;
    m.reason = branch;
    m.user_id = ctx.userId;
    m.at = ctx.at;
    m.business_date = ctx.businessDate;
    // Runs before the serial and item writes, so a portion the stock cannot cover is refused
    // before they happen.
    TRY(apply_stock_movement(db, m, /*allow_negative=*/false));

    // Without a batch the default numbers stand, and such portions merge together.
    repo::BatchNumbers batch;
    if (portion.batch_id) batch = TRY(repo::load_batch_numbers(db, *portion.batch_id));
    std::optional<std::string> serial;
    Json serials = Json::array();
    if (portion.serial_id) {
        TRY(change_serial_status(db, {*portion.serial_id, SerialMove::send_to_branch, std::nullopt, std::nullopt,
                                      std::nullopt, true, ctx.at}));
        serial = TRY(repo::load_serial_text(db, *portion.serial_id));
        serials.push_back(*serial);
    }
    // Item rows stay one per portion with its local batch id; only the file merges them. A portion
    // without a serial stores an empty JSON array.
    TRY(repo::insert_transfer_item(db, {transfer_id, variant_id, portion.batch_id, portion.qty_milli, product.costPaisa,
                                        serials.dump()}));
    lines.add(product, batch, portion.qty_milli, serial);
    return {};
}

}  // namespace

Result<BranchExport> send_to_branch(db::Db& db, const std::string& branch, const TransferInput& input,
                                    std::int64_t from_warehouse, const TransferContext& ctx) {
    TDM_REQUIRES_WRITE_TX(db);
    if (input.lines.empty()) return AppError::validation("errors.noLines");
    // The same id goes into the transfer row and the file, tying the two together.
    const std::string file_id = new_ulid(parse_instant(ctx.at).value_or(0));
    const auto transfer =
        TRY(insert_transfer(db, {"branch_out", from_warehouse, std::nullopt, branch, file_id, input.notes}, ctx));
    FileLines lines;
    for (const auto& line : input.lines) {
        // A variant that is gone or moves no stock is refused before anything of it is read.
        TRY(load_stock_facts(db, line.variantId));
        const auto product = TRY(repo::load_transfer_product(db, line.variantId));
        // The receiving shop finds its product by code or barcode; with neither it never could.
        if (product.code.empty() && product.barcode.empty()) return AppError::validation("errors.transferNeedsCode");
        // Planned after the earlier lines are booked, so a variant listed twice is planned the
        // second time against what the first left.
        const auto portions =
            TRY(plan_stock_out(db, StockOutLine{line.variantId, line.qtyMilli, line.batchId, line.serials},
                               from_warehouse));
        for (const auto& portion : portions) {
            TRY(send_portion(db, portion, line.variantId, product, from_warehouse, transfer.id, branch, ctx, lines));
        }
    }
    BranchExport out;
    out.transferId = transfer.id;
    TransferFile& file = out.file;
    file.format = std::string(kTransferFormat);
    file.fileId = file_id;
    file.fromShop = TRY(repo::read_setting_text(db, "shop_name"));
    file.toBranch = branch;
    file.transferNo = transfer.transferNo;
    file.businessDate = ctx.businessDate;
    file.lines = lines.take();
    file.notes = transfer.notes;
    // Must come last: the checksum covers every other member, so a value set after it would make
    // the file fail its check on reading.
    file.checksum = transfer_checksum(file);

    // Counts merged file lines, which can be fewer than the item rows.
    const Json after{{"branch", branch}, {"fileId", file_id}, {"lines", file.lines.size()}};
    TRY(audit::write_audit(db, ctx.at, ctx.userId,
                           {"transfer_out", "stock", transfer.id, std::nullopt, after, std::nullopt}));
    return out;
}

}  // namespace tdm::stock
