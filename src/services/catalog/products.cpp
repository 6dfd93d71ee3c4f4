/*
 * Loads, saves and soft-deletes products inside the caller's lock or transaction. A save cleans
 * the input, compares the cleaned data with other products, writes the row, then the price history
 * and the picture, and finally reloads the product for the audit entry and the answer. Every step
 * passes its error up through TRY, so a failure can come after some writes, and undoing those
 * rests with the caller's transaction.
 */
#include "services/catalog/products.h"

#include "core/wire.h"
#include "db/contracts.h"
#include "db/repo/catalog/products_load.h"
#include "db/repo/catalog/products_store.h"
#include "db/repo/soft_delete.h"
#include "services/audit.h"
#include "services/catalog/product_checks.h"
#include "services/modules.h"

namespace tdm::catalog {

namespace {

// The save's own checks against other products: code, barcodes and the parent.
Result<void> check_against_store(db::Db& db, std::optional<std::int64_t> id, const repo::ProductData& d) {
    if (TRY(repo::product_code_taken(db, d.code, id))) return AppError::validation("errors.codeTaken");
    if (TRY(repo::barcode_taken(db, d.barcode, id))) return AppError::validation("errors.barcodeTaken");
    // Clashes among the product's own barcodes were already refused by validate_variants, so each
    // variant is only looked up in the store here.
    for (const auto& v : d.variants) {
        if (TRY(repo::barcode_taken(db, v.barcode, id))) return AppError::validation("errors.barcodeTaken");
    }
    if (d.parentProductId) {
        // A product being edited would itself pass the live test, so naming itself as parent needs
        // its own check. A new product has no id yet and cannot hit this case.
        bool own = id && *d.parentProductId == *id;
        if (own || !TRY(repo::product_is_live(db, *d.parentProductId))) {
            return AppError::validation("errors.parentProduct");
        }
    }
    return {};
}

repo::ProductModules store_switches(const modules::ModuleSet& modules) {
    // The values are matched by position, so their order must follow the members of
    // ProductModules; swapping two would still compile.
    return {modules.count(Module::tyre_specs) != 0, modules.count(Module::part_numbers) != 0,
            modules.count(Module::wash_packages) != 0};
}

Result<void> change_picture(db::Db& db, std::int64_t id, const ImageChange& change, const std::optional<Image>& image,
                            const std::string& at) {
    // Keep writes nothing. The image argument is used only for set, so a picture passed with
    // another kind has no effect.
    switch (change.kind) {
        case ImageChange::Kind::keep: return {};
        case ImageChange::Kind::remove: return repo::set_product_image(db, id, std::nullopt, at);
        case ImageChange::Kind::set: return repo::set_product_image(db, id, image, at);
    }
    return {};
}

// The audit before/after of a product: ProductData's members at the top level plus hasImage.
Json snapshot_of(const repo::ProductDetail& detail) {
    Json snapshot = wire::write(detail.data);
    // Only the presence of a picture is added, which keeps the image data out of the audit entry.
    snapshot["hasImage"] = detail.imageDataUrl.has_value();
    return snapshot;
}

}  // namespace

Result<repo::ProductDetail> product_for_form(db::Db& db, std::int64_t id, bool show_costs) {
    TDM_REQUIRES_LOCK(db);
    auto detail = TRY(repo::load_product_detail(db, id));
    if (!show_costs) detail.data.costPaisa = 0;
    return detail;
}

Result<SavedProduct> save_product(db::Db& db, std::optional<std::int64_t> id, const repo::ProductData& input,
                                  const ImageChange& change, const std::optional<Image>& image, const std::string& at,
                                  std::int64_t user_id) {
    TDM_REQUIRES_WRITE_TX(db);
    auto modules = TRY(modules::enabled_modules(db));
    auto data = TRY(product_checks::validate_product(input, modules));
    TRY(check_against_store(db, id, data));
    auto switches = store_switches(modules);

    std::optional<repo::ProductDetail> before;
    std::int64_t product_id = 0;
    std::int64_t default_variant = 0;
    if (id) {
        // Must be read before the update: it supplies the old prices, the audit's before state and
        // the default variant's id.
        before = TRY(repo::load_product_detail(db, *id));
        TRY(repo::update_product(db, *id, data, switches, at, user_id));
        product_id = *id;
        default_variant = before->variantId;
    } else {
        auto made = TRY(repo::insert_product(db, data, switches, at, user_id));
        product_id = made.productId;
        default_variant = made.defaultVariantId;
    }
    // Has to run before the old product is moved into the result below, because it is given a
    // pointer into it. A new product passes null.
    TRY(repo::record_price_change(db, default_variant, before ? &before->data : nullptr, data, "manual", at, user_id));
    TRY(change_picture(db, product_id, change, image, at));
    // Reloading after the picture change makes the answer and the audit show what was stored, not
    // what was sent.
    SavedProduct saved{std::move(before), TRY(repo::load_product_detail(db, product_id))};
    audit::AuditEntry entry{id ? "update" : "create", "product",   saved.after.id, std::nullopt,
                            snapshot_of(saved.after), std::nullopt};
    if (saved.before) entry.before = snapshot_of(*saved.before);
    TRY(audit::write_audit(db, at, user_id, entry));
    return saved;
}

Result<repo::ProductDetail> delete_product(db::Db& db, std::int64_t id, const std::string& at, std::int64_t user_id,
                                           const std::string& reason) {
    TDM_REQUIRES_WRITE_TX(db);
    auto before = TRY(repo::load_product_detail(db, id));
    TRY(repo::soft_delete(db, repo::SoftDeleteTable::products, id, at, user_id, reason));
    TRY(audit::write_audit(db, at, user_id, {"delete", "product", id, snapshot_of(before), std::nullopt, reason}));
    return before;
}

}  // namespace tdm::catalog
