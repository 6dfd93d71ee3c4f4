#include "services/invoice/scale_labels.h"

#include <utility>
#include <vector>

#include "core/scale_label.h"
#include "db/repo/settings.h"
#include "services/access/cost_visibility.h"
#include "services/app_state.h"

namespace tdm::invoice {

namespace {

// The search ranks exact code and barcode hits first; a few rows are enough to find them.
constexpr std::int64_t kCandidates = 5;

// The first candidate whose code or barcode is the item code exactly (leading zeros count).
std::optional<repo::ProductRow> item_of(std::vector<repo::ProductRow>& rows, const std::string& item_code) {
    for (auto& row : rows) {
        if (row.code == item_code || row.barcode == item_code) return std::move(row);
    }
    return std::nullopt;
}

Result<repo::RetailSettings> retail_settings(AppState& state) {
    auto conn = state.lock_db();
    return repo::load_retail_settings(*conn);
}

}  // namespace

Result<std::optional<ScaleItem>> resolve_scale_label(AppState& state, const UserPublic& user, const std::string& code) {
    TDM_REQUIRES_UNLOCKED(state);
    const auto settings = TRY(retail_settings(state));
    const ScaleLayout layout{settings.scaleBarcodePrefix, settings.scaleItemDigits, settings.scaleValueDigits};
    auto label = decode_scale_label(code, layout);
    if (!label) return std::optional<ScaleItem>{};
    // Any kind but exactly "price" is read as a weight.
    const ScaleValue kind = settings.scaleValueKind == "price" ? ScaleValue::price : ScaleValue::weight;

    const bool show_costs = TRY(access::can_see_costs(state, user));
    auto conn = state.lock_db();
    repo::ProductFilter filter;
    filter.q = label->itemCode;
    filter.limit = kCandidates;
    auto page = TRY(repo::search_product_rows(*conn, filter, show_costs));
    auto row = item_of(page.rows, label->itemCode);
    if (!row) return AppError::validation("errors.scaleItem");

    // A discounted price set to 0 is used as it is and refuses the label.
    const std::int64_t unit_price = row->discountedPricePaisa.value_or(row->retailPricePaisa);
    auto qty = scale_qty_milli(kind, label->value, unit_price);
    if (!qty) return AppError::validation("errors.scaleItem");
    return std::optional<ScaleItem>(ScaleItem{std::move(*row), *qty});
}

}  // namespace tdm::invoice
