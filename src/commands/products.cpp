// Products: search_products, get_product, product_lookups, save_product, delete_product.
#include "commands/products.h"

#include "commands/write.h"
#include "core/image.h"
#include "core/page.h"
#include "core/text_checks.h"
#include "db/repo/catalog/products_load.h"
#include "db/repo/catalog/products_store.h"
#include "db/repo/parties.h"
#include "db/repo/soft_delete.h"
#include "services/access/cost_visibility.h"
#include "services/audit.h"
#include "services/modules.h"
#include "services/product_checks.h"

namespace tdm::commands::products {

namespace {

Result<std::vector<NamedId>> active_suppliers(db::Db& db) {
    std::vector<NamedId> out;
    for (auto& supplier : TRY(repo::active_supplier_names(db))) out.push_back({supplier.id, std::move(supplier.companyName)});
    return out;
}

// The save's own checks against other products: code, barcodes and the parent.
Result<void> check_against_store(db::Db& db, std::optional<std::int64_t> id, const repo::ProductData& d) {
    if (TRY(repo::product_code_taken(db, d.code, id))) return AppError::validation("errors.codeTaken");
    if (TRY(repo::barcode_taken(db, d.barcode, id))) return AppError::validation("errors.barcodeTaken");
    for (const auto& v : d.variants) {
        if (TRY(repo::barcode_taken(db, v.barcode, id))) return AppError::validation("errors.barcodeTaken");
    }
    if (d.parentProductId) {
        bool own = id && *d.parentProductId == *id;
        if (own || !TRY(repo::product_is_live(db, *d.parentProductId))) {
            return AppError::validation("errors.parentProduct");
        }
    }
    return {};
}

repo::ProductModules store_switches(const modules::ModuleSet& modules) {
    return {modules.count(Module::tyre_specs) != 0, modules.count(Module::part_numbers) != 0,
            modules.count(Module::wash_packages) != 0};
}

Result<void> change_picture(db::Db& db, std::int64_t id, const ImageChange& change, const std::optional<Image>& image,
                            const std::string& at) {
    switch (change.kind) {
        case ImageChange::Kind::keep: return {};
        case ImageChange::Kind::remove: return repo::set_product_image(db, id, std::nullopt, at);
        case ImageChange::Kind::set: return repo::set_product_image(db, id, image, at);
    }
    return {};
}

Json snapshot_of(const repo::ProductDetail& detail) {
    return product_audit_snapshot(detail, detail.imageDataUrl.has_value());
}

}  // namespace

Result<Page<repo::ProductRow>> search_products(AppState& state, const Caller& caller, repo::ProductFilter filter) {
    // Refused as every typed text with a NUL is: the search words would stop short at it.
    if (contains_nul(filter.q)) return AppError::validation("errors.tooLong");
    bool show_costs = TRY(access::can_see_costs(state, caller.user));
    auto conn = state.lock_db();
    auto page = TRY(repo::search_product_rows(*conn, filter, show_costs));
    return Page<repo::ProductRow>{std::move(page.rows), page.total};
}

Result<repo::ProductDetail> get_product(AppState& state, const Caller& caller, std::int64_t id) {
    bool show_costs = TRY(access::can_see_costs(state, caller.user));
    auto detail = [&] {
        auto conn = state.lock_db();
        return repo::load_product_detail(*conn, id);
    }();
    if (!detail) return std::move(detail).error();
    if (!show_costs) detail->data.costPaisa = 0;
    return std::move(*detail);
}

Result<ProductLookups> product_lookups(AppState& state) {
    auto conn = state.lock_db();
    ProductLookups out;
    out.suppliers = TRY(active_suppliers(*conn));
    out.categories = TRY(repo::list_category_rows(*conn));
    out.brands = TRY(repo::list_brand_rows(*conn));
    out.units = TRY(repo::list_active_units(*conn));
    return out;
}

Result<repo::ProductDetail> save_product(AppState& state, const Caller& caller, std::optional<std::int64_t> id,
                                         ProductInput input) {
    std::optional<Image> image;
    if (input.image.kind == ImageChange::Kind::set) image = TRY(validate_image_data_url(input.image.dataUrl));
    return run_write(state, caller, [&](WriteScope& w) -> Result<repo::ProductDetail> {
        auto modules = TRY(modules::enabled_modules(w.db));
        auto data = TRY(product_checks::validate_product(input.data, modules));
        TRY(check_against_store(w.db, id, data));
        auto switches = store_switches(modules);

        std::optional<repo::ProductDetail> before;
        std::int64_t product_id = 0;
        std::int64_t default_variant = 0;
        if (id) {
            before = TRY(repo::load_product_detail(w.db, *id));
            TRY(repo::update_product(w.db, *id, data, switches, w.at, caller.user.id));
            product_id = *id;
            default_variant = before->variantId;
        } else {
            auto made = TRY(repo::insert_product(w.db, data, switches, w.at, caller.user.id));
            product_id = made.productId;
            default_variant = made.defaultVariantId;
        }
        TRY(repo::record_price_change(w.db, default_variant, before ? &before->data : nullptr, data, "manual", w.at,
                                      caller.user.id));
        TRY(change_picture(w.db, product_id, input.image, image, w.at));

        auto after = TRY(repo::load_product_detail(w.db, product_id));
        audit::AuditEntry entry{id ? "update" : "create", "product", product_id, std::nullopt, snapshot_of(after),
                                std::nullopt};
        if (before) entry.before = snapshot_of(*before);
        TRY(w.audit(entry));
        return after;
    });
}

Result<wire::Unit> delete_product(AppState& state, const Caller& caller, std::int64_t id, std::string reason) {
    auto why = TRY(require_reason(reason));
    return run_write(state, caller, [&](WriteScope& w) -> Result<wire::Unit> {
        auto before = TRY(repo::load_product_detail(w.db, id));
        TRY(repo::soft_delete(w.db, repo::SoftDeleteTable::products, id, w.at, caller.user.id, why));
        TRY(w.audit({"delete", "product", id, snapshot_of(before), std::nullopt, why}));
        return wire::Unit{};
    });
}

Json product_audit_snapshot(const repo::ProductDetail& detail, bool has_image) {
    Json snapshot = wire::write(detail.data);
    snapshot["hasImage"] = has_image;
    return snapshot;
}

}  // namespace tdm::commands::products
