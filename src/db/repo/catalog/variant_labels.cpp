/*
 * Fetches one variant joined to its product with a single statement and copies the row into a
 * VariantLabelRow; an unknown id gives an empty optional, while a failing step or read comes back
 * as an error.
 */
#include "db/repo/catalog/variant_labels.h"

#include "db/contracts.h"
#include "db/row_reader.h"

namespace tdm::repo {

namespace {

constexpr const char* kVariantLabel = "SELECT p.name, v.is_default, v.option1_value, v.option2_value, p.name_2, "
                                      "p.code, v.barcode, v.retail_price_paisa,\n"
                                      "v.discounted_price_paisa, p.rack_location\n"
                                      "FROM product_variants v JOIN products p ON p.id = v.product_id WHERE v.id = ?1";

}  // namespace

Result<std::optional<VariantLabelRow>> find_variant_label_row(db::Db& db, std::int64_t variant_id) {
    TDM_REQUIRES_LOCK(db);
    auto st = TRY(db.prepare(kVariantLabel));
    st.bind(1, variant_id);
    if (!TRY(st.step())) return std::optional<VariantLabelRow>();
    db::RowReader r(st);
    VariantLabelRow row;
    // These reads take the columns by position, so they must follow the SELECT list exactly:
    // name_2 comes fifth, after the variant's flag and two options.
    row.name = r.text();
    row.isDefault = r.flag();
    row.option1 = r.text();
    row.option2 = r.text();
    row.name2 = r.text();
    row.code = r.text();
    row.barcode = r.text();
    row.retailPricePaisa = r.integer();
    row.discountedPricePaisa = r.opt_integer();
    row.rackLocation = r.text();
    TRY(r.done("variant label"));
    return std::optional<VariantLabelRow>(std::move(row));
}

}  // namespace tdm::repo
