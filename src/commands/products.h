// Products: search_products, get_product, product_lookups, save_product, delete_product.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/command.h"
#include "commands/guard.h"
#include "core/image.h"
#include "core/page.h"
#include "core/record.h"
#include "core/result.h"
#include "db/repo/catalog/categories.h"
#include "db/repo/catalog/products.h"
#include "db/search/products_search.h"
#include "services/app_state.h"

namespace tdm::commands::products_commands {

// What the edit form holds when it saves.
struct ProductInput {
    repo::ProductData data;
    ImageChange image;
};
TDM_RECORD(ProductInput, data, image)

struct NamedId {
    std::int64_t id = 0;
    std::string name;
};
TDM_RECORD(NamedId, id, name)

// Lists the product form needs, in one call.
struct ProductLookups {
    std::vector<repo::Category> categories;
    std::vector<repo::Brand> brands;
    std::vector<repo::Unit> units;
    std::vector<NamedId> suppliers;
};
TDM_DOCS(ProductLookups, "Lists the product form needs, in one call.")
TDM_RECORD(ProductLookups, categories, brands, units, suppliers)

Result<Page<repo::ProductRow>> search_products(AppState& state, const Caller& caller, repo::ProductFilter filter);
// Costs read 0 for users who may not see purchase prices.
Result<repo::ProductDetail> get_product(AppState& state, const Caller& caller, std::int64_t id);
Result<ProductLookups> product_lookups(AppState& state);
// No id creates a product; an id changes that live product.
Result<repo::ProductDetail> save_product(AppState& state, const Caller& caller, std::optional<std::int64_t> id,
                                         ProductInput input);
Result<wire::Unit> delete_product(AppState& state, const Caller& caller, std::int64_t id, std::string reason);

// The family's entries of the command table.
std::vector<CommandEntry> bindings();

}  // namespace tdm::commands::products_commands
