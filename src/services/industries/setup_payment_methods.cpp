/*
 * Brings the shop's payment types in line with the names picked at setup, in two passes over one
 * snapshot of the stored types. The first pass switches existing types on or off, and the second
 * adds a type for each name that the snapshot lacks.
 */
#include "services/industries/setup_payment_methods.h"

#include <algorithm>

#include "core/text_checks.h"
#include "db/contracts.h"
#include "db/repo/catalog/lookups.h"
#include "util/text.h"

namespace tdm::industries {

namespace {

std::vector<std::string> clean_payment_method_names(const std::vector<std::string>& names) {
    std::vector<std::string> kept;
    for (const auto& name : names) {
        std::string trimmed = text::trim(name);
        // The length is measured after trimming and in characters, so outer spaces do not count
        // towards the limit.
        if (trimmed.empty() || contains_nul(trimmed) || text::char_count(trimmed) > text_limits::kPaymentTypeName) {
            continue;
        }
        kept.push_back(std::move(trimmed));
    }
    return kept;
}

bool names_row(const std::vector<std::string>& names, const repo::PaymentType& row) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& name) { return text::equal_ignoring_ascii_case(name, row.name); });
}

}  // namespace

Result<void> apply_setup_payment_methods(db::Db& db, const std::vector<std::string>& methods, const std::string& at) {
    TDM_REQUIRES_WRITE_TX(db);
    auto names = clean_payment_method_names(methods);
    auto existing = TRY(repo::list_payment_types(db));
    for (const auto& row : existing) {
        bool named = names_row(names, row);
        // Wallets are recognised by code but matched to the list by their stored name, so a
        // renamed wallet stays on only if the list has its new name. An empty list switches off
        // both active wallets and changes nothing else.
        bool wallet = row.code == "jazzcash" || row.code == "easypaisa";
        if (named && !row.isActive && !row.isSystem) {
            TRY(repo::update_payment_type(db, row.id, row.name, row.isCash, true, at));
        } else if (wallet && !named && row.isActive) {
            TRY(repo::update_payment_type(db, row.id, row.name, row.isCash, false, at));
        }
    }
    for (const auto& name : names) {
        // Types that are switched off count as known too, system types included, so such a name
        // adds no second type.
        bool known = std::any_of(existing.begin(), existing.end(), [&](const repo::PaymentType& row) {
            return text::equal_ignoring_ascii_case(name, row.name);
        });
        if (known) continue;
        // Reloaded so that the codes of types added by earlier names count as taken.
        auto stored = TRY(repo::list_payment_types(db));
        TRY(repo::insert_payment_type(db, repo::derive_payment_type_code(name, stored), name, false, at));
    }
    return {};
}

}  // namespace tdm::industries
