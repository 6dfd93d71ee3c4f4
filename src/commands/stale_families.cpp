/*
 * Names the page cache families that each kind of write makes stale. The sale, purchase and
 * transfer lists are joined from stock() plus their own families, so a family added to stock()
 * reaches all three; the other lists stand alone and must be extended by hand. Each list is a
 * local static, built on the first call and returned by reference, which lets one list call
 * another while it is being built. Families are plain text, so a misspelt one still compiles.
 */
#include "commands/stale_families.h"

#include <algorithm>

namespace tdm::commands::stale {

// Each family is looked up in the result so far, which catches repeats within one list as well as
// between lists: {a, b} and {b, c} give a, b, c. The search is linear, which is fine for short
// lists built once.
PageFamilies join(std::initializer_list<PageFamilies> lists) {
    PageFamilies joined;
    for (const auto& list : lists) {
        for (const auto& family : list) {
            if (std::find(joined.begin(), joined.end(), family) == joined.end()) joined.push_back(family);
        }
    }
    return joined;
}

const PageFamilies& stock() {
    static const PageFamilies families = {"stock",   "stockLog", "variantLots", "batches",   "serials", "products",
                                          "product", "reorder",  "quickSale",   "dashboard", "report"};
    return families;
}

const PageFamilies& sale() {
    static const PageFamilies families =
        join({stock(),
              {"invoices", "invoice", "returns", "held", "customers", "visitSummary", "customerAccount", "receivables",
               "recovery", "promises", "due", "loyalty", "coupons", "warranties", "tips", "cashDay", "jobBoard",
               "jobCard", "analytics"}});
    return families;
}

// products and product already come through stock(); productLookups does not, so it is named here.
const PageFamilies& purchase() {
    static const PageFamilies families =
        join({stock(), {"purchases", "purchase", "suppliers", "supplierLedger", "productLookups", "cashDay"}});
    return families;
}

// Not joined with stock(), so it has to name dashboard and report itself.
const PageFamilies& supplier_payment() {
    static const PageFamilies families = {"purchases", "purchase",  "suppliers", "supplierLedger",
                                          "cashDay",   "dashboard", "report"};
    return families;
}

const PageFamilies& account() {
    static const PageFamilies families = {"customers", "customerAccount", "receivables", "recovery",
                                          "promises",  "visitSummary",    "due",         "invoices",
                                          "invoice",   "cashDay",         "dashboard",   "report"};
    return families;
}

const PageFamilies& cash() {
    static const PageFamilies families = {"cashDay", "money", "tips", "dashboard", "report"};
    return families;
}

const PageFamilies& customer() {
    static const PageFamilies families = {"customers",   "customer",     "customersWithPhone", "mergeSearch",
                                          "findVehicle", "visitSummary", "receivables",        "due"};
    return families;
}

const PageFamilies& job() {
    static const PageFamilies families = {"jobBoard", "jobCard", "visitSummary", "customers", "dashboard"};
    return families;
}

// Overlaps stock() but is not joined with it: it adds productUnits and productLookups and leaves
// out stockLog, dashboard and report.
const PageFamilies& product() {
    static const PageFamilies families = {"products",    "product", "productUnits", "productLookups", "stock",
                                          "variantLots", "batches", "reorder",      "quickSale",      "serials"};
    return families;
}

const PageFamilies& transfer() {
    static const PageFamilies families = join({stock(), {"transfers"}});
    return families;
}

}  // namespace tdm::commands::stale
