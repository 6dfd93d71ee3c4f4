#include "services/catalog/product_labels.h"

#include "core/code128.h"
#include "core/variant_name.h"
#include "db/contracts.h"
#include "db/repo/catalog/variant_labels.h"

namespace tdm::labels {

namespace {

// One call prints at most 500 x 100 = 50,000 labels.
constexpr std::size_t kMaxLabelVariants = 500;
constexpr std::int64_t kMaxLabelCopies = 100;

}  // namespace

Result<Label> variant_label(db::Db& db, std::int64_t variant_id) {
    TDM_REQUIRES_LOCK(db);
    auto row = TRY(repo::find_variant_label_row(db, variant_id));
    // An id the caller typed or kept from an earlier page: one that names no variant is not found.
    if (!row) return AppError::not_found();
    Label label;
    label.name = variant_display_name(row->name, row->isDefault, row->option1, row->option2);
    label.name2 = std::move(row->name2);
    label.code = std::move(row->code);
    label.barcodeText = row->barcode.empty() ? label.code : std::move(row->barcode);
    label.barcodeSvg = code128::code128_svg(label.barcodeText);
    label.retailPricePaisa = row->retailPricePaisa;
    label.discountedPricePaisa = row->discountedPricePaisa;
    label.rackLocation = std::move(row->rackLocation);
    return label;
}

Result<std::vector<Label>> product_labels(db::Db& db, const std::vector<std::int64_t>& variant_ids,
                                          std::int64_t copies) {
    TDM_REQUIRES_LOCK(db);
    if (variant_ids.size() > kMaxLabelVariants || copies < 1 || copies > kMaxLabelCopies) {
        return AppError::validation("errors.labelCount");
    }
    std::vector<Label> labels;
    labels.reserve(variant_ids.size() * static_cast<std::size_t>(copies));
    for (std::int64_t id : variant_ids) {
        // Drawn once per id; the copies share the finished record.
        auto label = TRY(variant_label(db, id));
        labels.insert(labels.end(), static_cast<std::size_t>(copies), label);
    }
    return labels;
}

}  // namespace tdm::labels
