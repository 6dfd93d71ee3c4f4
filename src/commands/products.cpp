// Products: search_products, get_product, product_lookups, save_product, delete_product.
#include "commands/products.h"

#include "commands/command.h"
#include "commands/stale_families.h"
#include "commands/write.h"
#include "core/image.h"
#include "core/page.h"
#include "core/text_checks.h"
#include "db/repo/purchasing/suppliers.h"
#include "services/access/cost_visibility.h"
#include "services/catalog/products.h"

namespace tdm::commands::products_commands {

namespace {

// Narrows each supplier row to the id and name the form's picker needs. A failed read ends the
// function through TRY, with no partial list.
Result<std::vector<NamedId>> active_suppliers(db::Db& db) {
    std::vector<NamedId> out;
    // The loop variable is a non-const reference so that the names can be moved out; the rows are
    // not used again afterwards.
    for (auto& supplier : TRY(repo::active_supplier_names(db)))
        out.push_back({supplier.id, std::move(supplier.companyName)});
    return out;
}

}  // namespace

Result<Page<repo::ProductRow>> search_products(AppState& state, const Caller& caller, repo::ProductFilter filter) {
    TRY(require_search_text(filter.q));
    // Decided once for the whole search and passed into the query, so withholding costs is the
    // repository's job. A new caller of search_product_rows must work out this flag as well.
    bool show_costs = TRY(access::can_see_costs(state, caller.user));
    auto conn = state.lock_db();
    auto page = TRY(repo::search_product_rows(*conn, filter, show_costs));
    // Repacks the result into the general Page type; total is carried separately from the rows.
    return Page<repo::ProductRow>{std::move(page.rows), page.total};
}

// Takes the same cost decision as search_products, so a price hidden in the list is not revealed
// by opening the product.
Result<repo::ProductDetail> get_product(AppState& state, const Caller& caller, std::int64_t id) {
    bool show_costs = TRY(access::can_see_costs(state, caller.user));
    auto conn = state.lock_db();
    return catalog::product_for_form(*conn, id, show_costs);
}

// Four reads on one connection, and all or nothing: if any of them fails, the lists already filled
// are dropped and the error is returned. Suppliers and units are limited to active ones.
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
    // Stays empty unless a new picture was sent. input.image still goes to the service next to it,
    // so the kind of change asked for is not lost when image is empty.
    std::optional<Image> image;
    // The data URL is checked before run_write, so a bad picture stops the save before any product
    // field is written.
    if (input.image.kind == ImageChange::Kind::set) image = TRY(validate_image_data_url(input.image.dataUrl));
    return run_write(state, caller, [&](WriteScope& w) -> Result<repo::ProductDetail> {
        auto saved = TRY(catalog::save_product(w.db, id, input.data, input.image, image, w.at, caller.user.id));
        // The service already returns the product as it is after the save, so no reload is needed.
        // The explicit move matters: returning a member of a local would otherwise copy it.
        return std::move(saved.after);
    });
}

Result<wire::Unit> delete_product(AppState& state, const Caller& caller, std::int64_t id, std::string reason) {
    auto why = TRY(require_reason(reason));
    return run_write(state, caller, [&](WriteScope& w) -> Result<wire::Unit> {
        // Here the reason comes last, after the time and the user id, whereas
        // purchasing::delete_supplier takes it straight after the id.
        TRY(catalog::delete_product(w.db, id, w.at, caller.user.id, why));
        return wire::Unit{};
    });
}

// The family's entries of the command table (commands/command_table.h), in the order the page's
// bindings list them.
std::vector<CommandEntry> bindings() {
    // Deleting asks for canAddInventory, the same permission as saving. Both take their stale
    // families from stale::product(), so a change to that list applies to the two together.
    return {
        bind_command<&search_products>("search_products", kSession, {"filter"}).reads(),
        bind_command<&get_product>("get_product", kSession, {"id"}).reads(),
        bind_command<&product_lookups>("product_lookups", kSession).reads(),
        bind_command<&save_product>("save_product", needs(access::Permission::canAddInventory), {"id", "input"})
            .writing(stale::product()),
        bind_command<&delete_product>("delete_product", needs(access::Permission::canAddInventory), {"id", "reason"})
            .writing(stale::product()),
    };
}

}  // namespace tdm::commands::products_commands
