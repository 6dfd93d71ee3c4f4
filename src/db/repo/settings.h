// The app-meta key/value store and the one-row shop-settings table: the generic reader of one
// column, the settings records that group columns (invoice, retail, regional), the shop profile
// with its logo, and the few single-purpose writers of the row.
//
// Invariants:
//  1. shop_settings has exactly one row (id 1); it is only ever read and updated, never inserted
//     or deleted here.
//  2. Every write is one UPDATE of row 1 that also stamps updated_at (and updated_by where the
//     writer takes a user; none means NULL).
//  3. A column name spliced into SQL comes only from the constant list of the table's columns;
//     any other name is refused as an internal fault.
// REQUIRES: connection locked (the statement runs in the caller's transaction when there is one).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/gst_mode.h"
#include "core/record.h"
#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

Result<std::optional<std::string>> read_app_meta(db::Db& db, std::string_view key);
Result<void> write_app_meta(db::Db& db, std::string_view key, std::string_view value);

// One column of row 1 in a typed form. The stored value must have the matching storage class
// (an integer for the integer and flag forms, text for the text form); anything else, NULL
// included, is a Database error. A flag is true for every integer but 0.
Result<std::int64_t> read_setting_int(db::Db& db, std::string_view column);
Result<std::string> read_setting_text(db::Db& db, std::string_view column);
Result<bool> read_setting_flag(db::Db& db, std::string_view column);

Result<bool> is_setup_complete(db::Db& db);
Result<void> mark_setup_complete(db::Db& db, const std::string& at);

// Paper of printed bills.
enum class PageSize { a4, a5, a6, thermal80 };
TDM_ENUM(PageSize, a4, a5, a6, thermal80)

// A stored page_size: "a4", "a6" and "thermal80" exactly; anything else is a5.
PageSize parse_page_size(std::string_view text);

// The invoice and print settings. Tax and credit sales are switched by the gst and credit
// modules, not by these columns.
struct InvoiceSettings {
    PageSize pageSize = PageSize::a5;
    std::string invoicePrefix = "INV";
    std::string invoiceNumberFormat = "{PREFIX}-{YY}{MM}-{SEQ:5}";
    // Empty or blank: tax invoice numbers follow "{PREFIX}-GST-{SEQ:5}".
    std::string gstInvoiceNumberFormat;
    std::int64_t gstRateBp = 1800;
    GstMode gstMode = GstMode::inclusive;
    bool roundToRupee = true;
    std::string priceEditMode = "catalog";
    bool itemizedDiscounts = true;
    bool productBasedDiscounts = false;
    bool salesPersonEnabled = false;
    bool cardFields = false;
    bool chequeFields = false;
    bool serviceChargesEnabled = false;
    bool shippingEnabled = false;
    std::int64_t shippingDefaultPaisa = 0;
    std::int64_t dockStations = 0;
    bool walkinDockMen = false;
    bool cnicOnInvoice = false;
    bool additionalTextEnabled = false;
    std::string additionalTextCaption;
    bool additionalTextOnInvoice = false;
    bool sellZeroStock = true;
    bool inventoryInlineEdit = false;
    bool autoPrint = false;
    // Credit limit of new customers; none = no limit (0 is a limit of nothing).
    std::optional<std::int64_t> defaultCreditLimitPaisa;
};
TDM_RECORD(InvoiceSettings, pageSize, invoicePrefix, invoiceNumberFormat, gstInvoiceNumberFormat, gstRateBp, gstMode,
           roundToRupee, priceEditMode, itemizedDiscounts, productBasedDiscounts, salesPersonEnabled, cardFields,
           chequeFields, serviceChargesEnabled, shippingEnabled, shippingDefaultPaisa, dockStations, walkinDockMen,
           cnicOnInvoice, additionalTextEnabled, additionalTextCaption, additionalTextOnInvoice, sellZeroStock,
           inventoryInlineEdit, autoPrint, defaultCreditLimitPaisa)

Result<InvoiceSettings> load_invoice_settings(db::Db& db);
// Writes all 26 columns as given (checking is the caller's).
Result<void> write_invoice_settings(db::Db& db, const InvoiceSettings& settings, const std::string& at,
                                    std::optional<std::int64_t> user_id);

// Returns policy, weighing-scale labels and loyalty points.
struct RetailSettings {
    std::int64_t returnPolicyDays = 7;
    std::string scaleBarcodePrefix;
    std::int64_t scaleItemDigits = 5;
    std::string scaleValueKind = "weight";
    std::int64_t scaleValueDigits = 5;
    std::int64_t loyaltyRupeesPerPoint = 100;
    std::int64_t loyaltyPointValuePaisa = 100;
    std::int64_t loyaltyMinRedeemPoints = 100;
    std::int64_t loyaltyExpiryDays = 0;
};
TDM_RECORD(RetailSettings, returnPolicyDays, scaleBarcodePrefix, scaleItemDigits, scaleValueKind, scaleValueDigits,
           loyaltyRupeesPerPoint, loyaltyPointValuePaisa, loyaltyMinRedeemPoints, loyaltyExpiryDays)

Result<RetailSettings> load_retail_settings(db::Db& db);
// Writes the nine columns as given (checking is the caller's).
Result<void> write_retail_settings(db::Db& db, const RetailSettings& settings, const std::string& at,
                                   std::int64_t user_id);

// How money, numbers, dates and tax words look. Money is stored in minor units (x100) whatever
// the currency; this only changes how it is shown and typed.
struct RegionalSettings {
    std::string countryCode = "PK";
    std::string currencyCode = "PKR";
    std::string currencySymbol = "Rs.";
    bool symbolAfter = false;
    bool symbolSpace = true;
    std::int64_t moneyDecimals = 0;
    std::string numberFormat = "comma_dot";
    std::string dateFormat = "DD-MM-YYYY";
    std::string timezone = "Asia/Karachi";
    std::string taxName = "GST";
    std::string taxInvoiceTitle = "Sales Tax Invoice";
    std::string taxIdLabel = "NTN";
    std::string taxRegLabel = "GST no.";
    std::string idDocLabel = "CNIC";
    std::vector<std::int64_t> cashDenominations{500000, 100000, 50000, 10000, 5000, 2000, 1000, 500, 200, 100};
};
TDM_RECORD(RegionalSettings, countryCode, currencyCode, currencySymbol, symbolAfter, symbolSpace, moneyDecimals,
           numberFormat, dateFormat, timezone, taxName, taxInvoiceTitle, taxIdLabel, taxRegLabel, idDocLabel,
           cashDenominations)

// A stored denominations text that is not a JSON array of integers reads as an empty list.
Result<RegionalSettings> load_regional_settings(db::Db& db);
// Writes the fifteen columns as given (checking is the caller's).
Result<void> save_regional_settings_row(db::Db& db, const RegionalSettings& settings, const std::string& at,
                                        std::optional<std::int64_t> user_id);

// The shop's identity as bills and screens show it.
struct ShopProfile {
    std::string shopName;
    std::string ownerName;
    std::string branchName;
    std::string city;
    std::string address;
    std::string phone;
    std::string phone2;
    std::string email;
    std::string ntn;
    std::string gstNumber;
    std::string tagline;
    std::string footerText;
    std::string bankDetails;
};
TDM_RECORD(ShopProfile, shopName, ownerName, branchName, city, address, phone, phone2, email, ntn, gstNumber, tagline,
           footerText, bankDetails)

Result<ShopProfile> load_shop_profile(db::Db& db);
Result<void> save_shop_profile_row(db::Db& db, const ShopProfile& profile, const std::string& at,
                                   std::optional<std::int64_t> user_id);

struct Logo {
    db::Blob bytes;
    std::string mediaType;
};
// None clears both logo columns.
Result<void> save_shop_logo(db::Db& db, const std::optional<Logo>& logo, const std::string& at,
                            std::optional<std::int64_t> user_id);
// The logo as a data URL; none unless both the bytes and the media type are stored.
Result<std::optional<std::string>> load_shop_logo_data_url(db::Db& db);

Result<void> save_idle_lock_minutes(db::Db& db, std::int64_t minutes, const std::string& at, std::int64_t user_id);
// The stored minutes of idleness that end a session; nothing for a missing row or a NULL.
Result<std::optional<std::int64_t>> stored_idle_lock_minutes(db::Db& db);

// The shop's time-zone name and the hour its business day starts; nothing for a missing row or a
// NULL.
Result<std::optional<std::string>> stored_timezone(db::Db& db);
Result<std::optional<std::int64_t>> stored_business_day_start_hour(db::Db& db);

// The two backup columns: automatic backups on or off, and the second folder ("" for none).
Result<void> save_backup_settings_row(db::Db& db, bool auto_backup_enabled, const std::string& backup_folder,
                                      const std::string& at, std::int64_t user_id);

// The shop's labour commission rate, stamped without a user.
Result<void> save_labour_commission_bp(db::Db& db, std::int64_t bp, const std::string& at);

// Whether the shop runs under the Pakistani phone rules: shop_settings.country_code of row 1 is
// "PK" in any ASCII case, read afresh. A missing row or a NULL is a database error.
Result<bool> shop_is_pk(db::Db& db);
// The key of a phone about to be stored, under the country rule read now (inside the writer's
// transaction).
Result<std::string> stored_phone_key(db::Db& db, const std::string& phone);

}  // namespace tdm::repo
