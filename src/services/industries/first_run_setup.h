// First-run setup: the checks of everything the set-up steps chose, then, in one transaction, the
// shop's details, region, payment types, logo, invoice settings, first admin, recovery code,
// business profile, modules, reminders and starting data, marked complete and audited.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/image.h"
#include "core/instant.h"
#include "core/record.h"
#include "core/result.h"
#include "core/session.h"
#include "db/connection.h"
#include "db/repo/settings.h"
#include "services/industries/defaults.h"
#include "services/industries/industries.h"
#include "services/modules.h"

namespace tdm::industries {

struct SetupInvoiceInput {
    repo::PageSize pageSize = repo::PageSize::a5;
    std::string invoicePrefix;
    bool gstEnabled = false;
    std::int64_t gstRateBp = 0;
    GstMode gstMode = GstMode::inclusive;
    bool serviceChargesEnabled = false;
    bool creditAllowed = false;
    bool sellZeroStock = true;
};
TDM_RECORD(SetupInvoiceInput, pageSize, invoicePrefix, gstEnabled, gstRateBp, gstMode, serviceChargesEnabled,
           creditAllowed, sellZeroStock)

struct SetupInput {
    repo::ShopProfile shop;
    // `data:image/...;base64,...` or none.
    std::optional<std::string> logoDataUrl;
    std::string industry;
    // Modules as adjusted on the business-type step (requirements are added automatically).
    std::vector<std::string> modules;
    std::string adminName;
    std::string adminUsername;
    AuthKind adminAuthKind = AuthKind::pin;
    std::string adminSecret;
    SetupInvoiceInput invoice;
    // Add the profile's default categories, services and packages (otherwise start empty).
    bool startingData = false;
    // Currency, formats, time zone and labels from the country step.
    repo::RegionalSettings region;
    // The country's extra payment methods ("UPI", "M-Pesa"...), added to the payment types.
    std::vector<std::string> paymentMethods;
};
TDM_DOCS(SetupInput, "", {"logoDataUrl", "`data:image/...;base64,...` or none."},
         {"modules", "Modules as adjusted on the business-type step (requirements are added automatically)."},
         {"startingData", "Add the profile's default categories, services and packages (otherwise start empty)."},
         {"region", "Currency, formats, time zone and labels from the country step."},
         {"paymentMethods", "The country's extra payment methods (\"UPI\", \"M-Pesa\"…), added to the payment types."})
TDM_RECORD(SetupInput, shop, logoDataUrl, industry, modules, adminName, adminUsername, adminAuthKind, adminSecret,
           invoice, startingData, region, paymentMethods)

// What the set-up checks make of the input.
struct CheckedSetup {
    repo::ShopProfile shop;
    repo::RegionalSettings region;
    std::optional<Image> logo;
    const IndustryProfile* profile = nullptr;
    modules::ModuleSet modules;
    std::string adminName;
    std::string adminUsername;
    std::string invoicePrefix;
};

// Everything set-up checks, first failure first, in the order of the steps: the shop's details,
// the region, the logo, the industry, the modules (gst and credit follow the invoice step's
// switches, whatever the module list says), the admin's name, username and secret, the invoice
// prefix (by the invoice settings' own rule), the GST rate (0 to 10000 basis points,
// "errors.gstRate"). Touches no database.
Result<CheckedSetup> check_setup(const SetupInput& input);

// The hashes of the first admin's secret and of the recovery code, taken before the lock.
struct SetupSecrets {
    std::string adminSecretHash;
    std::string recoveryCodeHash;
};

struct SetupDone {
    std::int64_t adminUserId = 0;
    DefaultsAdded defaultsAdded;
};

// Refuses a shop already set up, or holding any user row, with AlreadySetUp; then stores the
// set-up and audits "setup". REQUIRES: connection locked, inside the caller's write transaction.
Result<SetupDone> store_setup(db::Db& db, const SetupInput& input, const CheckedSetup& checked,
                              const SetupSecrets& secrets, Instant now);

}  // namespace tdm::industries
