/*
 * Reads and writes the shop's one settings row (shop_settings, id 1) and the key and value pairs
 * of app_meta. Each group of settings has a fixed SELECT and UPDATE: a load steps to the row and
 * reads its columns by position into a struct, and a save binds the struct's fields in placeholder
 * order. Single columns can also be read by name through a reader that checks the name and the
 * stored type. The settings writers are plain UPDATEs, so they never create the row, and a struct
 * load that finds no row returns a database error. The caller must hold the connection lock for
 * every call.
 */
#include "db/repo/settings.h"

#include <algorithm>
#include <iterator>

#include "core/phone.h"
#include "db/contracts.h"
#include "db/row_reader.h"
#include "util/base64.h"
#include "util/json.h"

namespace tdm::repo {

namespace {

constexpr std::string_view kReadMeta = "SELECT value FROM app_meta WHERE key = ?1";
// One statement covers both a new and an existing key: the insert hits the conflict on key and
// turns into an update, so a key keeps a single row. This relies on key being unique in app_meta.
constexpr std::string_view kWriteMeta =
    "INSERT INTO app_meta (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";
// Leaves updated_by as it was, because mark_setup_complete is given no user.
constexpr std::string_view kMarkSetupComplete =
    "UPDATE shop_settings SET setup_complete = 1, updated_at = ?1 WHERE id = 1";

// Every column of shop_settings: the only names read_setting_* splices into SQL.
constexpr std::string_view kSettingColumns[] = {"id",
                                                "setup_complete",
                                                "shop_name",
                                                "owner_name",
                                                "branch_name",
                                                "city",
                                                "address",
                                                "phone",
                                                "phone2",
                                                "email",
                                                "ntn",
                                                "gst_number",
                                                "logo",
                                                "logo_mime",
                                                "tagline",
                                                "footer_text",
                                                "bank_details",
                                                "theme_colors",
                                                "language",
                                                "timezone",
                                                "business_day_start_hour",
                                                "idle_lock_minutes",
                                                "page_size",
                                                "invoice_prefix",
                                                "invoice_number_format",
                                                "gst_invoice_number_format",
                                                "gst_rate_bp",
                                                "gst_mode",
                                                "round_to_rupee",
                                                "price_edit_mode",
                                                "itemized_discounts",
                                                "product_based_discounts",
                                                "sales_person_enabled",
                                                "card_fields",
                                                "cheque_fields",
                                                "service_charges_enabled",
                                                "shipping_enabled",
                                                "shipping_default_paisa",
                                                "dock_stations",
                                                "walkin_dock_men",
                                                "cnic_on_invoice",
                                                "additional_text_enabled",
                                                "additional_text_caption",
                                                "additional_text_on_invoice",
                                                "sell_zero_stock",
                                                "inventory_inline_edit",
                                                "auto_print",
                                                "default_credit_limit_paisa",
                                                "return_policy_days",
                                                "scale_barcode_prefix",
                                                "scale_item_digits",
                                                "scale_value_kind",
                                                "scale_value_digits",
                                                "loyalty_rupees_per_point",
                                                "loyalty_point_value_paisa",
                                                "loyalty_min_redeem_points",
                                                "loyalty_expiry_days",
                                                "auto_backup_enabled",
                                                "backup_folder",
                                                "updated_at",
                                                "updated_by",
                                                "labour_commission_bp",
                                                "country_code",
                                                "currency_code",
                                                "currency_symbol",
                                                "currency_symbol_after",
                                                "currency_symbol_space",
                                                "money_decimals",
                                                "number_format",
                                                "date_format",
                                                "tax_name",
                                                "tax_invoice_title",
                                                "tax_id_label",
                                                "tax_reg_label",
                                                "id_doc_label",
                                                "cash_denominations_json"};

// load_invoice_settings reads these columns by position, so a column added, dropped or moved here
// needs the same change at the same place there. Two neighbouring flags swapped would read without
// any type mismatch and simply land in each other's fields.
constexpr std::string_view kLoadInvoice =
    "SELECT page_size, invoice_prefix, invoice_number_format, gst_invoice_number_format, gst_rate_bp, gst_mode,\n"
    "       round_to_rupee, price_edit_mode, itemized_discounts, product_based_discounts, sales_person_enabled,\n"
    "       card_fields, cheque_fields, service_charges_enabled, shipping_enabled, shipping_default_paisa,\n"
    "       dock_stations, walkin_dock_men, cnic_on_invoice, additional_text_enabled, additional_text_caption,\n"
    "       additional_text_on_invoice, sell_zero_stock, inventory_inline_edit, auto_print,\n"
    "       default_credit_limit_paisa\n"
    "FROM shop_settings WHERE id = 1";
// Placeholders ?1 to ?26 follow the column order of kLoadInvoice; ?27 and ?28 are the time and the
// user. A new column therefore shifts the last two numbers as well as the argument list in
// write_invoice_settings.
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
// The order here is the reading order of load_retail_settings.
constexpr std::string_view kLoadRetail =
    "SELECT return_policy_days, scale_barcode_prefix, scale_item_digits, scale_value_kind, scale_value_digits,\n"
    "       loyalty_rupees_per_point, loyalty_point_value_paisa, loyalty_min_redeem_points, loyalty_expiry_days\n"
    "FROM shop_settings WHERE id = 1";
// Settings take ?1 to ?9 in the order of kLoadRetail, then the time and the user as ?10 and ?11.
constexpr std::string_view kWriteRetail =
    "UPDATE shop_settings SET return_policy_days = ?1, scale_barcode_prefix = ?2, scale_item_digits = ?3, "
    "scale_value_kind = ?4, scale_value_digits = ?5, loyalty_rupees_per_point = ?6, "
    "loyalty_point_value_paisa = ?7, loyalty_min_redeem_points = ?8, loyalty_expiry_days = ?9, "
    "updated_at = ?10, updated_by = ?11 WHERE id = 1";
// The time zone sits between the date format and the tax names, and load_regional_settings reads
// it at that place.
constexpr std::string_view kLoadRegional =
    "SELECT country_code, currency_code, currency_symbol, currency_symbol_after, currency_symbol_space,\n"
    "       money_decimals, number_format, date_format, timezone, tax_name, tax_invoice_title,\n"
    "       tax_id_label, tax_reg_label, id_doc_label, cash_denominations_json\n"
    "FROM shop_settings WHERE id = 1";
// Takes the fifteen settings in the order of kLoadRegional, followed by the time as ?16 and the
// user as ?17.
constexpr std::string_view kSaveRegional =
    "UPDATE shop_settings SET country_code = ?1, currency_code = ?2, currency_symbol = ?3,\n"
    "       currency_symbol_after = ?4, currency_symbol_space = ?5, money_decimals = ?6,\n"
    "       number_format = ?7, date_format = ?8, timezone = ?9, tax_name = ?10,\n"
    "       tax_invoice_title = ?11, tax_id_label = ?12, tax_reg_label = ?13, id_doc_label = ?14,\n"
    "       cash_denominations_json = ?15, updated_at = ?16, updated_by = ?17\n"
    "WHERE id = 1";
// The thirteen columns must match the field list that load_shop_profile loops over; all are text,
// so a wrong order would not show up as a type error.
constexpr std::string_view kLoadProfile =
    "SELECT shop_name, owner_name, branch_name, city, address, phone, phone2, email, ntn,\n"
    "       gst_number, tagline, footer_text, bank_details\n"
    "FROM shop_settings WHERE id = 1";
constexpr std::string_view kSaveProfile =
    "UPDATE shop_settings SET shop_name = ?1, owner_name = ?2, branch_name = ?3, city = ?4,\n"
    "       address = ?5, phone = ?6, phone2 = ?7, email = ?8, ntn = ?9, gst_number = ?10,\n"
    "       tagline = ?11, footer_text = ?12, bank_details = ?13, updated_at = ?14, updated_by = ?15\n"
    "WHERE id = 1";
// Image and media type are written by one statement, so they change together and a new image
// cannot be left with the old type.
constexpr std::string_view kSaveLogo =
    "UPDATE shop_settings SET logo = ?1, logo_mime = ?2, updated_at = ?3, updated_by = ?4 WHERE id = 1";
constexpr std::string_view kLoadLogo = "SELECT logo, logo_mime FROM shop_settings WHERE id = 1";
constexpr std::string_view kSaveIdleLock =
    "UPDATE shop_settings SET idle_lock_minutes = ?1, updated_at = ?2, updated_by = ?3 WHERE id = 1";
constexpr std::string_view kIdleLockMinutes = "SELECT idle_lock_minutes FROM shop_settings WHERE id = 1";
constexpr std::string_view kTimezone = "SELECT timezone FROM shop_settings WHERE id = 1";
constexpr std::string_view kStartHour = "SELECT business_day_start_hour FROM shop_settings WHERE id = 1";
constexpr std::string_view kSaveBackupSettings =
    "UPDATE shop_settings SET auto_backup_enabled = ?1, backup_folder = ?2, updated_at = ?3, updated_by = ?4 "
    "WHERE id = 1";
// Like kMarkSetupComplete, stamps the time but not updated_by, as save_labour_commission_bp
// receives no user.
constexpr std::string_view kSaveLabourCommission =
    "UPDATE shop_settings SET labour_commission_bp = ?1, updated_at = ?2 WHERE id = 1";

// The shared answer of the settings loads when the row with id 1 is absent.
AppError no_settings_row() { return AppError::database("Query returned no rows"); }
AppError wrong_column_type(std::string_view column) {
    return AppError::database("Invalid column type at column " + std::string(column));
}

// The two storage classes the single-column readers accept; they are compared with the text that
// SQLite's typeof() returns.
enum class StorageClass { integer, text };

// The column's value, read by `read`, with its storage class checked: "SELECT typeof(c), c FROM ...".
template <typename Read>
auto read_checked_column(db::Db& db, std::string_view column, StorageClass expected, Read read)
    -> Result<decltype(read(std::declval<db::RowReader&>()))> {
    // A column name cannot be bound as a parameter, so it has to be joined into the SQL text.
    // Accepting only names from the fixed list keeps any other text out of the statement; an
    // unknown name fails before anything is prepared. A new column must be added to the list
    // before it can be read by name.
    if (std::find(std::begin(kSettingColumns), std::end(kSettingColumns), column) == std::end(kSettingColumns)) {
        return AppError::internal("not a shop_settings column: " + std::string(column));
    }
    // For page_size this builds "SELECT typeof(page_size), page_size FROM shop_settings WHERE id =
    // 1". The type comes first so that it can be checked before the value is read.
    std::string sql =
        "SELECT typeof(" + std::string(column) + "), " + std::string(column) + " FROM shop_settings WHERE id = 1";
    auto stmt = TRY(db.prepare(sql));
    if (!TRY(stmt.step())) return no_settings_row();
    db::RowReader r(stmt);
    const char* wanted = expected == StorageClass::integer ? "integer" : "text";
    // SQLite can store a value of another type than the column declares, so the stored type is
    // tested for each read. A NULL has the type "null" and so fails here too, which means these
    // readers cannot be used for a column that may be empty.
    if (r.text() != wanted) return wrong_column_type(column);
    // Reads the second column; the reader has already moved past the type.
    auto value = read(r);
    TRY(r.done("shop_settings"));
    return value;
}

// "[" then the integers joined by "," then "]".
std::string denominations_text(const std::vector<std::int64_t>& values) {
    // The result is a JSON array that parse_denominations can read back: 500 and 1000 become
    // "[500,1000]", and no values become "[]".
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) out += ",";
        out += std::to_string(values[i]);
    }
    return out + "]";
}

// Reads the stored list all or nothing: text that is not valid JSON, not an array, or that holds
// one unsuitable element gives an empty list. "[500,1000]" gives two values, while "[500,\"x\"]"
// gives none instead of just 500. The caller cannot tell a bad list from an empty one.
std::vector<std::int64_t> parse_denominations(std::string_view text) {
    auto parsed = parse_json_strict(text);
    if (!parsed.value || !parsed.value->is_array()) return {};
    std::vector<std::int64_t> out;
    for (const auto& v : *parsed.value) {
        // A fraction such as 2.5 is a number but not an integer, so it also discards the whole
        // list.
        if (!v.is_number_integer()) return {};
        // JSON integers may go up to the unsigned 64-bit limit. Without this test
        // 9223372036854775808, one above INT64_MAX, would turn negative in the signed read below.
        if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) return {};
        out.push_back(v.get<std::int64_t>());
    }
    return out;
}

}  // namespace

Result<std::optional<std::string>> read_app_meta(db::Db& db, std::string_view key) {
    TDM_REQUIRES_LOCK(db);
    return db.query_text(kReadMeta, key);
}

// Replaces the value if the key is already there. No time or user is recorded with it.
Result<void> write_app_meta(db::Db& db, std::string_view key, std::string_view value) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kWriteMeta, key, value);
}

// Fails with an error when the column is unknown, the row is missing or the stored value is not an
// integer; it never falls back to a default.
Result<std::int64_t> read_setting_int(db::Db& db, std::string_view column) {
    TDM_REQUIRES_LOCK(db);
    return read_checked_column(db, column, StorageClass::integer, [](db::RowReader& r) { return r.integer(); });
}

// Works as read_setting_int does, but expects stored text. An integer is refused, not converted to
// its digits.
Result<std::string> read_setting_text(db::Db& db, std::string_view column) {
    TDM_REQUIRES_LOCK(db);
    return read_checked_column(db, column, StorageClass::text, [](db::RowReader& r) { return r.text(); });
}

// Flags are stored as integers, so the type check is the same as for read_setting_int; only the
// final read differs.
Result<bool> read_setting_flag(db::Db& db, std::string_view column) {
    TDM_REQUIRES_LOCK(db);
    return read_checked_column(db, column, StorageClass::integer, [](db::RowReader& r) { return r.flag(); });
}

// A missing settings row is an error here, not false, so callers must handle the two cases apart.
Result<bool> is_setup_complete(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    return read_setting_flag(db, "setup_complete");
}

// Sets the flag to 1 whatever it was; calling it again only moves updated_at.
Result<void> mark_setup_complete(db::Db& db, const std::string& at) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kMarkSetupComplete, at);
}

// Matching is exact and case-sensitive, and whatever is not listed becomes a5: "a5" itself, an
// empty text and "A4" all end there. A new size needs its own line here, or it would be read back
// as a5.
PageSize parse_page_size(std::string_view text) {
    if (text == "a4") return PageSize::a4;
    if (text == "a6") return PageSize::a6;
    if (text == "thermal80") return PageSize::thermal80;
    return PageSize::a5;
}

// Each read takes the next column of kLoadInvoice, so these lines must stay in the order of that
// SELECT. The struct is returned only after done() has accepted the row.
Result<InvoiceSettings> load_invoice_settings(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kLoadInvoice));
    if (!TRY(s.step())) return no_settings_row();
    db::RowReader r(s);
    InvoiceSettings v;
    // An unknown stored size does not fail the load; parse_page_size turns it into a5.
    v.pageSize = parse_page_size(r.text());
    v.invoicePrefix = r.text();
    v.invoiceNumberFormat = r.text();
    v.gstInvoiceNumberFormat = r.text();
    v.gstRateBp = r.integer();
    v.gstMode = parse_gst_mode(r.text());
    v.roundToRupee = r.flag();
    v.priceEditMode = r.text();
    v.itemizedDiscounts = r.flag();
    v.productBasedDiscounts = r.flag();
    v.salesPersonEnabled = r.flag();
    v.cardFields = r.flag();
    v.chequeFields = r.flag();
    v.serviceChargesEnabled = r.flag();
    v.shippingEnabled = r.flag();
    v.shippingDefaultPaisa = r.integer();
    v.dockStations = r.integer();
    v.walkinDockMen = r.flag();
    v.cnicOnInvoice = r.flag();
    v.additionalTextEnabled = r.flag();
    v.additionalTextCaption = r.text();
    v.additionalTextOnInvoice = r.flag();
    v.sellZeroStock = r.flag();
    v.inventoryInlineEdit = r.flag();
    v.autoPrint = r.flag();
    // Read as optional, so a NULL limit stays distinct from a limit of 0.
    v.defaultCreditLimitPaisa = r.opt_integer();
    TRY(r.done("shop_settings"));
    return v;
}

// Writes all the invoice settings at once, so a caller that changes one field should start from a
// loaded struct, or the other columns are overwritten with whatever the struct holds. The
// arguments are matched to the placeholders by position only.
Result<void> write_invoice_settings(db::Db& db, const InvoiceSettings& v, const std::string& at,
                                    std::optional<std::int64_t> user_id) {
    TDM_REQUIRES_LOCK(db);
    // Page size and GST mode are stored as text. The page size text must be one that
    // parse_page_size knows, or the next load would give a5.
    return db.run(kWriteInvoice, std::string(to_text(v.pageSize)), v.invoicePrefix, v.invoiceNumberFormat,
                  v.gstInvoiceNumberFormat, v.gstRateBp, std::string(to_text(v.gstMode)), v.roundToRupee,
                  v.priceEditMode, v.itemizedDiscounts, v.productBasedDiscounts, v.salesPersonEnabled, v.cardFields,
                  v.chequeFields, v.serviceChargesEnabled, v.shippingEnabled, v.shippingDefaultPaisa, v.dockStations,
                  v.walkinDockMen, v.cnicOnInvoice, v.additionalTextEnabled, v.additionalTextCaption,
                  v.additionalTextOnInvoice, v.sellZeroStock, v.inventoryInlineEdit, v.autoPrint,
                  v.defaultCreditLimitPaisa, at, user_id);
}

// Reads the nine columns in the order of kLoadRetail, text and integers mixed; moving one line
// shifts all the reads after it.
Result<RetailSettings> load_retail_settings(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kLoadRetail));
    if (!TRY(s.step())) return no_settings_row();
    db::RowReader r(s);
    RetailSettings v;
    v.returnPolicyDays = r.integer();
    v.scaleBarcodePrefix = r.text();
    v.scaleItemDigits = r.integer();
    v.scaleValueKind = r.text();
    v.scaleValueDigits = r.integer();
    v.loyaltyRupeesPerPoint = r.integer();
    v.loyaltyPointValuePaisa = r.integer();
    v.loyaltyMinRedeemPoints = r.integer();
    v.loyaltyExpiryDays = r.integer();
    TRY(r.done("shop_settings"));
    return v;
}

// Replaces all nine retail settings together. The values are stored as given: no range is checked
// here, so that is up to the caller.
Result<void> write_retail_settings(db::Db& db, const RetailSettings& s, const std::string& at, std::int64_t user_id) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kWriteRetail, s.returnPolicyDays, s.scaleBarcodePrefix, s.scaleItemDigits, s.scaleValueKind,
                  s.scaleValueDigits, s.loyaltyRupeesPerPoint, s.loyaltyPointValuePaisa, s.loyaltyMinRedeemPoints,
                  s.loyaltyExpiryDays, at, user_id);
}

// Follows the column order of kLoadRegional. The labels and formats are passed on as stored,
// without checking that they are known ones.
Result<RegionalSettings> load_regional_settings(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kLoadRegional));
    if (!TRY(s.step())) return no_settings_row();
    db::RowReader r(s);
    RegionalSettings v;
    v.countryCode = r.text();
    v.currencyCode = r.text();
    v.currencySymbol = r.text();
    v.symbolAfter = r.flag();
    v.symbolSpace = r.flag();
    v.moneyDecimals = r.integer();
    v.numberFormat = r.text();
    v.dateFormat = r.text();
    v.timezone = r.text();
    v.taxName = r.text();
    v.taxInvoiceTitle = r.text();
    v.taxIdLabel = r.text();
    v.taxRegLabel = r.text();
    v.idDocLabel = r.text();
    // A damaged list does not fail the load; the shop's other regional settings still come
    // through, with no denominations.
    v.cashDenominations = parse_denominations(r.text());
    TRY(r.done("shop_settings"));
    return v;
}

// Writes the whole regional group, including the time zone that stored_timezone reads alone.
// Denominations are turned into text first, in the form load_regional_settings parses.
Result<void> save_regional_settings_row(db::Db& db, const RegionalSettings& v, const std::string& at,
                                        std::optional<std::int64_t> user_id) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kSaveRegional, v.countryCode, v.currencyCode, v.currencySymbol, v.symbolAfter, v.symbolSpace,
                  v.moneyDecimals, v.numberFormat, v.dateFormat, v.timezone, v.taxName, v.taxInvoiceTitle, v.taxIdLabel,
                  v.taxRegLabel, v.idDocLabel, denominations_text(v.cashDenominations), at, user_id);
}

Result<ShopProfile> load_shop_profile(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kLoadProfile));
    if (!TRY(s.step())) return no_settings_row();
    db::RowReader r(s);
    ShopProfile p;
    // The pointers list the fields in the column order of kLoadProfile, and each turn of the loop
    // reads one column into one field. A new profile column goes at the same position in the
    // SELECT, this list and the save.
    for (std::string* field : {&p.shopName, &p.ownerName, &p.branchName, &p.city, &p.address, &p.phone, &p.phone2,
                               &p.email, &p.ntn, &p.gstNumber, &p.tagline, &p.footerText, &p.bankDetails}) {
        *field = r.text();
    }
    TRY(r.done("shop_settings"));
    return p;
}

// Binds the fields in the order of kSaveProfile and overwrites all thirteen columns. The logo is
// not among them; it has its own save, so saving the profile leaves it alone.
Result<void> save_shop_profile_row(db::Db& db, const ShopProfile& p, const std::string& at,
                                   std::optional<std::int64_t> user_id) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kSaveProfile, p.shopName, p.ownerName, p.branchName, p.city, p.address, p.phone, p.phone2, p.email,
                  p.ntn, p.gstNumber, p.tagline, p.footerText, p.bankDetails, at, user_id);
}

Result<void> save_shop_logo(db::Db& db, const std::optional<Logo>& logo, const std::string& at,
                            std::optional<std::int64_t> user_id) {
    TDM_REQUIRES_LOCK(db);
    // No logo means both columns are cleared, which load_shop_logo_data_url then reports as an
    // empty optional.
    if (!logo) return db.run(kSaveLogo, std::nullopt, std::nullopt, at, user_id);
    return db.run(kSaveLogo, logo->bytes, logo->mediaType, at, user_id);
}

// Builds the logo as a data URL, which carries the image inside the text itself: bytes with the
// type image/png become "data:image/png;base64," followed by the encoded bytes. The text is about
// a third longer than the image, since base64 writes three bytes as four characters.
Result<std::optional<std::string>> load_shop_logo_data_url(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    auto s = TRY(db.prepare(kLoadLogo));
    if (!TRY(s.step())) return no_settings_row();
    db::RowReader r(s);
    auto bytes = r.opt_blob();
    auto mime = r.opt_text();
    TRY(r.done("shop_settings"));
    // Without both parts no usable URL can be built, so either one being NULL counts as no logo.
    // That is a successful empty answer, unlike a missing settings row, which is an error.
    if (!bytes || !mime) return std::optional<std::string>();
    return std::optional<std::string>("data:" + *mime + ";base64," + base64::encode(*bytes));
}

// Stores the minutes as given, with no lower or upper limit applied here.
Result<void> save_idle_lock_minutes(db::Db& db, std::int64_t minutes, const std::string& at, std::int64_t user_id) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kSaveIdleLock, minutes, at, user_id);
}

// Unlike read_setting_int, this makes no storage class check and returns an optional, so the
// caller has to decide what an empty answer means.
Result<std::optional<std::int64_t>> stored_idle_lock_minutes(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    return db.query_int(kIdleLockMinutes);
}

Result<std::optional<std::string>> stored_timezone(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    return db.query_text(kTimezone);
}

// The hour is returned as stored, without checking that it lies within a day.
Result<std::optional<std::int64_t>> stored_business_day_start_hour(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    return db.query_int(kStartHour);
}

// The switch and the folder are saved together, so changing one means passing the current value of
// the other. The folder is only stored; whether it exists is not looked at.
Result<void> save_backup_settings_row(db::Db& db, bool auto_backup_enabled, const std::string& backup_folder,
                                      const std::string& at, std::int64_t user_id) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kSaveBackupSettings, auto_backup_enabled, backup_folder, at, user_id);
}

Result<void> save_labour_commission_bp(db::Db& db, std::int64_t bp, const std::string& at) {
    TDM_REQUIRES_LOCK(db);
    return db.run(kSaveLabourCommission, bp, at);
}

namespace {
constexpr const char* kCountryCodeSql = "SELECT country_code FROM shop_settings WHERE id = 1";
}  // namespace

// Reads the country afresh on each call, so a change made through save_regional_settings_row
// counts from the next call on. A missing row is an error, not a plain false, so a phone number is
// never treated under a guessed country.
Result<bool> shop_is_pk(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    auto stmt = TRY(db.prepare(kCountryCodeSql));
    if (!TRY(stmt.step())) return AppError::database("shop settings row is missing");
    db::RowReader r(stmt);
    const std::string country = r.text();
    TRY(r.done("shop_settings.country_code"));
    return phone::is_pk_country(country);
}

// Normalises the number under the country stored at this moment and returns only the key part of
// the result. If the country cannot be read, the error is passed on and no key is made.
Result<std::string> stored_phone_key(db::Db& db, const std::string& phone) {
    TDM_REQUIRES_LOCK(db);
    bool pk = TRY(shop_is_pk(db));
    return phone::normalize_phone(phone, pk).phone_key;
}

}  // namespace tdm::repo
