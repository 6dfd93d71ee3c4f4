/*
 * Builds the records that product labels are drawn from. One joined query reads a variant with its
 * product, the row becomes a label whose barcode is already drawn as SVG, and the batch call
 * strings such labels together.
 */
#include "services/labels/product_labels.h"

#include "core/code128.h"

namespace tdm::labels {

namespace {

// The row is read by position, so a column added or moved here must shift the get_text and get_int
// indexes in variant_label with it.
constexpr const char* kVariantLabel =
    "SELECT p.name, p.name_2, p.code, v.barcode, v.retail_price_paisa, v.discounted_price_paisa, p.rack_location\n"
    "FROM product_variants v JOIN products p ON p.id = v.product_id WHERE v.id = ?1";

}  // namespace

Result<Label> variant_label(db::Db& db, std::int64_t variant_id) {
    auto stmt = TRY(db.prepare(kVariantLabel));
    stmt.bind(1, variant_id);
    // The inner join also gives no row when the variant's product is missing.
    if (!TRY(stmt.step())) return AppError::internal("no variant " + std::to_string(variant_id) + " for a label");
    Label label;
    label.name = stmt.get_text(0);
    label.name2 = stmt.get_text(1);
    label.code = stmt.get_text(2);
    std::string barcode = stmt.get_text(3);
    label.barcodeText = barcode.empty() ? label.code : std::move(barcode);
    label.barcodeSvg = code128::code128_svg(label.barcodeText);
    label.retailPricePaisa = stmt.get_int(4);
    label.discountedPricePaisa = stmt.get_opt_int(5);
    label.rackLocation = stmt.get_text(6);
    return label;
}

Result<std::vector<Label>> product_labels(db::Db& db, const std::vector<std::int64_t>& variant_ids,
                                          std::int64_t copies) {
    std::vector<Label> labels;
    labels.reserve(variant_ids.size() * static_cast<std::size_t>(copies));
    // Labels follow the order of the ids with copies side by side: ids 7 and 9 with 2 copies give
    // 7, 7, 9, 9. The first id that fails ends the whole batch.
    for (std::int64_t id : variant_ids) {
        // Drawn once per id; the copies share the finished record.
        auto label = TRY(variant_label(db, id));
        labels.insert(labels.end(), static_cast<std::size_t>(copies), label);
    }
    return labels;
}

}  // namespace tdm::labels
