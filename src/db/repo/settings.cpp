#include "db/repo/settings.h"

#include <algorithm>
#include <iterator>

#include "core/phone.h"
#include "util/base64.h"
#include "util/json.h"

namespace tdm::repo {

namespace {

constexpr std::string_view kReadMeta = "SELECT value FROM app_meta WHERE key = ?1";
constexpr std::string_view kWriteMeta =
    "INSERT INTO app_meta (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";
constexpr std::string_view kMarkSetupComplete = "UPDATE shop_settings SET setup_complete = 1, updated_at = ?1 WHERE id = 1";

// Every column of shop_settings: the only names read_setting_* splices into SQL.
constexpr std::string_view kSettingColumns[] = {
    "id", "setup_complete", "shop_name", "owner_name", "branch_name", "city", "address", "phone", "phone2", "email",
    "ntn", "gst_number", "logo", "logo_mime", "tagline", "footer_text", "bank_details", "theme_colors", "language",
    "timezone", "business_day_start_hour", "idle_lock_minutes", "page_size", "invoice_prefix",
    "invoice_number_format", "gst_invoice_number_format", "gst_rate_bp", "gst_mode", "round_to_rupee",
    "price_edit_mode", "itemized_discounts", "product_based_discounts", "sales_person_enabled", "card_fields",
    "cheque_fields", "service_charges_enabled", "shipping_enabled", "shipping_default_paisa", "dock_stations",
    "walkin_dock_men", "cnic_on_invoice", "additional_text_enabled", "additional_text_caption",
    "additional_text_on_invoice", "sell_zero_stock", "inventory_inline_edit", "auto_print",
    "default_credit_limit_paisa", "return_policy_days", "scale_barcode_prefix", "scale_item_digits",
    "scale_value_kind", "scale_value_digits", "loyalty_rupees_per_point", "loyalty_point_value_paisa",
    "loyalty_min_redeem_points", "loyalty_expiry_days", "auto_backup_enabled", "backup_folder", "updated_at",
    "updated_by", "labour_commission_bp", "country_code", "currency_code", "currency_symbol",
    "currency_symbol_after", "currency_symbol_space", "money_decimals", "number_format", "date_format", "tax_name",
    "tax_invoice_title", "tax_id_label", "tax_reg_label", "id_doc_label", "cash_denominations_json"};

constexpr std::string_view kLoadInvoice =
    "SELECT page_size, invoice_prefix, invoice_number_format, gst_invoice_number_format, gst_rate_bp, gst_mode,\n"
    "       round_to_rupee, price_edit_mode, itemized_discounts, product_based_discounts, sales_person_enabled,\n"
    "       card_fields, cheque_fields, service_charges_enabled, shipping_enabled, shipping_default_paisa,\n"
    "       dock_stations, walkin_dock_men, cnic_on_invoice, additional_text_enabled, additional_text_caption,\n"
    "       additional_text_on_invoice, sell_zero_stock, inventory_inline_edit, auto_print,\n"
    "       default_credit_limit_paisa\n"
    "FROM shop_settings WHERE id = 1";
constexpr std::string_view kWriteInvoice =
    "UPDATE shop_settings SET page_size = ?1, invoice_prefix = ?2, invoice_number_format = ?3,\n"
    "       gst_invoice_number_format = ?4, gst_rate_bp = ?5, gst_mode = ?6, round_to_rupee = ?7,\n"
    "       price_edit_mode = ?8, itemized_discounts = ?9, product_based_discounts = ?10,\n"
    "       sales_person_enabled = ?11, card_fields = ?12, cheque_fields = ?13,\n"
    "       service_charges_enabled = ?14, shipping_enabled = ?15, shipping_default_paisa = ?16,\n"
    "       dock_stations = ?17, walkin_dock_men = ?18, cnic_on_invoice = ?19,\n"
    "       additional_text_enabled = ?20, additional_text_caption = ?21,\n"
    "       additional_text_on_invoice = ?22, sell_zero_stock = ?23, inventory_inline_edit = ?24,\n"
    "       auto_print = ?25, default_credit_limit_paisa = ?26, updated_at = ?27, updated_by = ?28\n"
    "WHERE id = 1";
constexpr std::string_view kLoadRetail =
    "SELECT return_policy_days, scale_barcode_prefix, scale_item_digits, scale_value_kind, scale_value_digits,\n"
    "       loyalty_rupees_per_point, loyalty_point_value_paisa, loyalty_min_redeem_points, loyalty_expiry_days\n"
    "FROM shop_settings WHERE id = 1";
constexpr std::string_view kLoadRegional =
    "SELECT country_code, currency_code, currency_symbol, currency_symbol_after, currency_symbol_space,\n"
    "       money_decimals, number_format, date_format, timezone, tax_name, tax_invoice_title,\n"
    "       tax_id_label, tax_reg_label, id_doc_label, cash_denominations_json\n"
    "FROM shop_settings WHERE id = 1";
constexpr std::string_view kSaveRegional =
    "UPDATE shop_settings SET country_code = ?1, currency_code = ?2, currency_symbol = ?3,\n"
    "       currency_symbol_after = ?4, currency_symbol_space = ?5, money_decimals = ?6,\n"
    "       number_format = ?7, date_format = ?8, timezone = ?9, tax_name = ?10,\n"
    "       tax_invoice_title = ?11, tax_id_label = ?12, tax_reg_label = ?13, id_doc_label = ?14,\n"
    "       cash_denominations_json = ?15, updated_at = ?16, updated_by = ?17\n"
    "WHERE id = 1";
constexpr std::string_view kLoadProfile =
    "SELECT shop_name, owner_name, branch_name, city, address, phone, phone2, email, ntn,\n"
    "       gst_number, tagline, footer_text, bank_details\n"
    "FROM shop_settings WHERE id = 1";
constexpr std::string_view kSaveProfile =
    "UPDATE shop_settings SET shop_name = ?1, owner_name = ?2, branch_name = ?3, city = ?4,\n"
    "       address = ?5, phone = ?6, phone2 = ?7, email = ?8, ntn = ?9, gst_number = ?10,\n"
    "       tagline = ?11, footer_text = ?12, bank_details = ?13, updated_at = ?14, updated_by = ?15\n"
    "WHERE id = 1";
constexpr std::string_view kSaveLogo =
    "UPDATE shop_settings SET logo = ?1, logo_mime = ?2, updated_at = ?3, updated_by = ?4 WHERE id = 1";
constexpr std::string_view kLoadLogo = "SELECT logo, logo_mime FROM shop_settings WHERE id = 1";
constexpr std::string_view kSaveIdleLock =
    "UPDATE shop_settings SET idle_lock_minutes = ?1, updated_at = ?2, updated_by = ?3 WHERE id = 1";

AppError no_settings_row() { return AppError::database("Query returned no rows"); }
AppError wrong_column_type(std::string_view column) {
    return AppError::database("Invalid column type at column " + std::string(column));
}

enum class StorageClass { integer, text };

// The column's value with its storage class checked: "SELECT typeof(c), c FROM ...".
Result<db::Stmt> read_checked_column(db::Db& db, std::string_view column, StorageClass expected) {
    if (std::find(std::begin(kSettingColumns), std::end(kSettingColumns), column) == std::end(kSettingColumns)) {
        return AppError::internal("not a shop_settings column: " + std::string(column));
    }
    std::string sql = "SELECT typeof(" + std::string(column) + "), " + std::string(column) +
                      " FROM shop_settings WHERE id = 1";
    auto stmt = TRY(db.prepare(sql));
    if (!TRY(stmt.step())) return no_settings_row();
    const char* wanted = expected == StorageClass::integer ? "integer" : "text";
    if (stmt.get_text(0) != wanted) return wrong_column_type(column);
    return stmt;
}

// "[" then the integers joined by "," then "]".
std::string denominations_text(const std::vector<std::int64_t>& values) {
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) out += ",";
        out += std::to_string(values[i]);
    }
    return out + "]";
}

std::vector<std::int64_t> parse_denominations(std::string_view text) {
    auto parsed = parse_json_strict(text);
    if (!parsed.value || !parsed.value->is_array()) return {};
    std::vector<std::int64_t> out;
    for (const auto& v : *parsed.value) {
        if (!v.is_number_integer()) return {};
        if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) return {};
        out.push_back(v.get<std::int64_t>());
    }
    return out;
}

}  // namespace

Result<std::optional<std::string>> read_app_meta(db::Db& db, std::string_view key) {
    return db.query_text(kReadMeta, key);
}

Result<void> write_app_meta(db::Db& db, std::string_view key, std::string_view value) {
    return db.run(kWriteMeta, key, value);
}

Result<std::int64_t> read_setting_int(db::Db& db, std::string_view column) {
    auto stmt = TRY(read_checked_column(db, column, StorageClass::integer));
    return stmt.get_int(1);
}

Result<std::string> read_setting_text(db::Db& db, std::string_view column) {
    auto stmt = TRY(read_checked_column(db, column, StorageClass::text));
    return stmt.get_text(1);
}

Result<bool> read_setting_flag(db::Db& db, std::string_view column) {
    auto stmt = TRY(read_checked_column(db, column, StorageClass::integer));
    return stmt.get_int(1) != 0;
}

Result<bool> is_setup_complete(db::Db& db) { return read_setting_flag(db, "setup_complete"); }

Result<void> mark_setup_complete(db::Db& db, const std::string& at) { return db.run(kMarkSetupComplete, at); }

PageSize parse_page_size(std::string_view text) {
    if (text == "a4") return PageSize::a4;
    if (text == "a6") return PageSize::a6;
    if (text == "thermal80") return PageSize::thermal80;
    return PageSize::a5;
}

Result<InvoiceSettings> load_invoice_settings(db::Db& db) {
    auto s = TRY(db.prepare(kLoadInvoice));
    if (!TRY(s.step())) return no_settings_row();
    InvoiceSettings v;
    v.pageSize = parse_page_size(s.get_text(0));
    v.invoicePrefix = s.get_text(1);
    v.invoiceNumberFormat = s.get_text(2);
    v.gstInvoiceNumberFormat = s.get_text(3);
    v.gstRateBp = s.get_int(4);
    v.gstMode = s.get_text(5) == "exclusive" ? GstMode::exclusive : GstMode::inclusive;
    v.roundToRupee = s.get_bool(6);
    v.priceEditMode = s.get_text(7);
    v.itemizedDiscounts = s.get_bool(8);
    v.productBasedDiscounts = s.get_bool(9);
    v.salesPersonEnabled = s.get_bool(10);
    v.cardFields = s.get_bool(11);
    v.chequeFields = s.get_bool(12);
    v.serviceChargesEnabled = s.get_bool(13);
    v.shippingEnabled = s.get_bool(14);
    v.shippingDefaultPaisa = s.get_int(15);
    v.dockStations = s.get_int(16);
    v.walkinDockMen = s.get_bool(17);
    v.cnicOnInvoice = s.get_bool(18);
    v.additionalTextEnabled = s.get_bool(19);
    v.additionalTextCaption = s.get_text(20);
    v.additionalTextOnInvoice = s.get_bool(21);
    v.sellZeroStock = s.get_bool(22);
    v.inventoryInlineEdit = s.get_bool(23);
    v.autoPrint = s.get_bool(24);
    v.defaultCreditLimitPaisa = s.get_opt_int(25);
    return v;
}

Result<void> write_invoice_settings(db::Db& db, const InvoiceSettings& v, const std::string& at,
                                    std::optional<std::int64_t> user_id) {
    return db.run(kWriteInvoice, std::string(to_text(v.pageSize)), v.invoicePrefix, v.invoiceNumberFormat,
                  v.gstInvoiceNumberFormat, v.gstRateBp, std::string(to_text(v.gstMode)), v.roundToRupee,
                  v.priceEditMode, v.itemizedDiscounts, v.productBasedDiscounts, v.salesPersonEnabled, v.cardFields,
                  v.chequeFields, v.serviceChargesEnabled, v.shippingEnabled, v.shippingDefaultPaisa,
                  v.dockStations, v.walkinDockMen, v.cnicOnInvoice, v.additionalTextEnabled,
                  v.additionalTextCaption, v.additionalTextOnInvoice, v.sellZeroStock, v.inventoryInlineEdit,
                  v.autoPrint, v.defaultCreditLimitPaisa, at, user_id);
}

Result<RetailSettings> load_retail_settings(db::Db& db) {
    auto s = TRY(db.prepare(kLoadRetail));
    if (!TRY(s.step())) return no_settings_row();
    RetailSettings v;
    v.returnPolicyDays = s.get_int(0);
    v.scaleBarcodePrefix = s.get_text(1);
    v.scaleItemDigits = s.get_int(2);
    v.scaleValueKind = s.get_text(3);
    v.scaleValueDigits = s.get_int(4);
    v.loyaltyRupeesPerPoint = s.get_int(5);
    v.loyaltyPointValuePaisa = s.get_int(6);
    v.loyaltyMinRedeemPoints = s.get_int(7);
    v.loyaltyExpiryDays = s.get_int(8);
    return v;
}

Result<RegionalSettings> load_regional_settings(db::Db& db) {
    auto s = TRY(db.prepare(kLoadRegional));
    if (!TRY(s.step())) return no_settings_row();
    RegionalSettings v;
    v.countryCode = s.get_text(0);
    v.currencyCode = s.get_text(1);
    v.currencySymbol = s.get_text(2);
    v.symbolAfter = s.get_bool(3);
    v.symbolSpace = s.get_bool(4);
    v.moneyDecimals = s.get_int(5);
    v.numberFormat = s.get_text(6);
    v.dateFormat = s.get_text(7);
    v.timezone = s.get_text(8);
    v.taxName = s.get_text(9);
    v.taxInvoiceTitle = s.get_text(10);
    v.taxIdLabel = s.get_text(11);
    v.taxRegLabel = s.get_text(12);
    v.idDocLabel = s.get_text(13);
    v.cashDenominations = parse_denominations(s.get_text(14));
    return v;
}

Result<void> save_regional_settings_row(db::Db& db, const RegionalSettings& v, const std::string& at,
                                        std::optional<std::int64_t> user_id) {
    return db.run(kSaveRegional, v.countryCode, v.currencyCode, v.currencySymbol, v.symbolAfter, v.symbolSpace,
                  v.moneyDecimals, v.numberFormat, v.dateFormat, v.timezone, v.taxName, v.taxInvoiceTitle,
                  v.taxIdLabel, v.taxRegLabel, v.idDocLabel, denominations_text(v.cashDenominations), at, user_id);
}

Result<ShopProfile> load_shop_profile(db::Db& db) {
    auto s = TRY(db.prepare(kLoadProfile));
    if (!TRY(s.step())) return no_settings_row();
    return ShopProfile{s.get_text(0), s.get_text(1), s.get_text(2),  s.get_text(3),  s.get_text(4),
                       s.get_text(5), s.get_text(6), s.get_text(7),  s.get_text(8),  s.get_text(9),
                       s.get_text(10), s.get_text(11), s.get_text(12)};
}

Result<void> save_shop_profile_row(db::Db& db, const ShopProfile& p, const std::string& at,
                                   std::optional<std::int64_t> user_id) {
    return db.run(kSaveProfile, p.shopName, p.ownerName, p.branchName, p.city, p.address, p.phone, p.phone2, p.email,
                  p.ntn, p.gstNumber, p.tagline, p.footerText, p.bankDetails, at, user_id);
}

Result<void> save_shop_logo(db::Db& db, const std::optional<Logo>& logo, const std::string& at,
                            std::optional<std::int64_t> user_id) {
    if (!logo) return db.run(kSaveLogo, std::nullopt, std::nullopt, at, user_id);
    return db.run(kSaveLogo, logo->bytes, logo->mediaType, at, user_id);
}

Result<std::optional<std::string>> load_shop_logo_data_url(db::Db& db) {
    auto s = TRY(db.prepare(kLoadLogo));
    if (!TRY(s.step())) return no_settings_row();
    auto bytes = s.get_opt_blob(0);
    auto mime = s.get_opt_text(1);
    if (!bytes || !mime) return std::optional<std::string>();
    return std::optional<std::string>("data:" + *mime + ";base64," + base64::encode(*bytes));
}

Result<void> save_idle_lock_minutes(db::Db& db, std::int64_t minutes, const std::string& at, std::int64_t user_id) {
    return db.run(kSaveIdleLock, minutes, at, user_id);
}

namespace {
constexpr const char* kCountryCodeSql = "SELECT country_code FROM shop_settings WHERE id = 1";
}  // namespace

Result<bool> shop_is_pk(db::Db& db) {
    auto stmt = TRY(db.prepare(kCountryCodeSql));
    if (!TRY(stmt.step())) return AppError::database("shop settings row is missing");
    if (stmt.is_null(0)) return AppError::database("shop_settings.country_code is NULL");
    return phone::is_pk_country(stmt.get_text(0));
}


Result<std::string> stored_phone_key(db::Db& db, const std::string& phone) {
    bool pk = TRY(shop_is_pk(db));
    return phone::normalize_phone(phone, pk).phone_key;
}


}  // namespace tdm::repo
