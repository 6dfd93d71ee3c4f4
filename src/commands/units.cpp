// Units of measure and the conversions between them: list_units, list_all_units, save_unit,
// list_unit_conversions, save_unit_conversion, delete_unit_conversion, product_units,
// convert_units.
#include "commands/units.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "commands/command.h"
#include "commands/write.h"
#include "core/text_checks.h"
#include "services/catalog/unit_conversions.h"
#include "services/catalog/units.h"
#include "util/text.h"

namespace tdm::commands::units_commands {

namespace {

// Letters and numbers of any script, "." and "_": "fl_oz", "m²" and "2.5L" pass, while spaces,
// hyphens, slashes and other punctuation do not.
bool is_unit_code_char(UChar32 c) {
    // Neither character counts as a letter or number in Unicode, so the tests below would refuse
    // them.
    if (c == '.' || c == '_') return true;
    // The alphabetic property is wider than the letter categories: it also takes in vowel signs
    // that many scripts write as combining marks, so words in those scripts pass.
    if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
    auto type = u_charType(c);
    // Three number categories are needed: "2" is a decimal digit, the Roman numeral "Ⅳ" a letter
    // number, and "²" and "½" are other numbers.
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// The trimmed code, its case kept; uniqueness ignoring case is the database's business.
Result<std::string> check_unit_code(std::string_view raw) {
    std::string code = text::trim(raw);
    // A code of blanks is empty after trimming and is refused here. The limit counts characters,
    // not bytes: "m²" is two characters but three bytes.
    if (code.empty() || text::char_count(code) > text_limits::kUnitCode) return AppError::validation("errors.unitCode");
    // ICU's macro works on unsigned bytes; where plain char is signed, the first byte of "²" would
    // read as a negative number.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(code.data());
    std::int32_t length = static_cast<std::int32_t>(code.size());
    // The loop has no increment because U8_NEXT moves `i` past each whole character. For "m²" it
    // goes from 0 to 1 and then to 3, the length.
    for (std::int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        // U8_NEXT gives a negative value for malformed UTF-8, so broken bytes are refused with the
        // same error as a forbidden character.
        if (c < 0 || !is_unit_code_char(c)) return AppError::validation("errors.unitCode");
    }
    return code;
}

}  // namespace

// Leaves out units that are switched off; list_all_units is the one that answers the full rows, as
// save_unit does.
Result<std::vector<repo::Unit>> list_units(AppState& state) {
    auto conn = state.lock_db();
    return repo::list_active_units(*conn);
}

Result<std::vector<repo::UnitRow>> list_all_units(AppState& state) {
    auto conn = state.lock_db();
    return repo::list_unit_rows(*conn);
}

Result<std::vector<repo::UnitRow>> save_unit(AppState& state, const Caller& caller, std::optional<std::int64_t> id,
                                             UnitInput input) {
    // Code and name are checked before the transaction opens, and from here on only the trimmed
    // code and checked name are used, not the raw input.
    auto code = TRY(check_unit_code(input.code));
    auto name = TRY(require_text(input.name, text_limits::kUnitName, "errors.nameRequired"));
    return run_write(state, caller, [&](WriteScope& w) -> Result<std::vector<repo::UnitRow>> {
        TRY(catalog::save_unit(w.db, id, {code, name, input.isFractional, input.isActive}, w.at, caller.user.id));
        // Read inside the same write, so the answer already holds the change and no other write
        // can come between.
        return repo::list_unit_rows(w.db);
    });
}

Result<std::vector<repo::ConversionRow>> list_unit_conversions(AppState& state) {
    auto conn = state.lock_db();
    return repo::list_shop_conversions(*conn);
}

// Checks the input first, without the database, then saves and answers the fresh shop list from
// within the one write.
Result<std::vector<repo::ConversionRow>> save_unit_conversion(AppState& state, const Caller& caller,
                                                              std::optional<std::int64_t> id,
                                                              repo::ConversionInput input) {
    TRY(catalog::check_conversion(input));
    return run_write(state, caller, [&](WriteScope& w) -> Result<std::vector<repo::ConversionRow>> {
        TRY(catalog::save_conversion(w.db, id, input, w.at, caller.user.id));
        return repo::list_shop_conversions(w.db);
    });
}

Result<std::vector<repo::ConversionRow>> delete_unit_conversion(AppState& state, const Caller& caller, std::int64_t id,
                                                                std::string reason) {
    // A deletion needs a reason; without an acceptable one no transaction is opened. The checked
    // text is what goes on to the catalog service.
    auto why = TRY(require_reason(reason));
    return run_write(state, caller, [&](WriteScope& w) -> Result<std::vector<repo::ConversionRow>> {
        TRY(catalog::delete_conversion(w.db, id, why, w.at, caller.user.id));
        return repo::list_shop_conversions(w.db);
    });
}

// Takes a product id, but the choices are those of the product's main variant.
Result<std::vector<stock::UnitChoice>> product_units(AppState& state, std::int64_t productId) {
    auto conn = state.lock_db();
    return stock::main_variant_unit_choices(*conn, productId);
}

// The answer has two layers: the Result carries a failure, while an empty optional inside it is a
// normal answer without a factor. Callers must test both.
Result<std::optional<std::int64_t>> convert_units(AppState& state, std::int64_t fromUnitId, std::int64_t toUnitId) {
    auto conn = state.lock_db();
    // Shop-wide rows only: the product form asks before the product's own rows exist.
    return stock::convert_factor_milli(*conn, std::nullopt, fromUnitId, toUnitId);
}

// The family's entries of the command table (commands/command_table.h), in the order the page's
// bindings list them.
std::vector<CommandEntry> bindings() {
    // Reading takes only a session; the three writers need canAddInventory. Each of them also
    // marks "productUnits", because a product's unit choices depend on both units and conversions.
    return {
        bind_command<&list_units>("list_units", kSession).reads(),
        bind_command<&list_all_units>("list_all_units", kSession).reads(),
        bind_command<&save_unit>("save_unit", needs(access::Permission::canAddInventory), {"id", "input"})
            .writing({"units", "productLookups", "productUnits"}),
        bind_command<&list_unit_conversions>("list_unit_conversions", kSession).reads(),
        bind_command<&save_unit_conversion>("save_unit_conversion", needs(access::Permission::canAddInventory),
                                            {"id", "input"})
            .writing({"unitConversions", "productUnits"}),
        bind_command<&delete_unit_conversion>("delete_unit_conversion", needs(access::Permission::canAddInventory),
                                              {"id", "reason"})
            .writing({"unitConversions", "productUnits"}),
        bind_command<&product_units>("product_units", kSession, {"productId"}).reads(),
        bind_command<&convert_units>("convert_units", kSession, {"fromUnitId", "toUnitId"}).reads(),
    };
}

}  // namespace tdm::commands::units_commands
