// Phone, CNIC and registration keys: how typed numbers become stored texts and matching keys.
#include <gtest/gtest.h>

#include "core/phone.h"
#include "core/plate.h"
#include "customers/customer_shop.h"
#include "services/shop_country.h"

namespace tdm::testing {
namespace {

// Legend: typed text | PK mode | stored phone | phone key | mobile
struct PhoneCase {
    const char* typed;
    bool pk;
    const char* phone;
    // The key holds digits only, so the digits of an extension count too, and a text without
    // digits gives an empty key.
    const char* key;
    bool mobile;
};

// In PK mode a mobile number loses its +92, 92 or 0092, or gains its missing 0, and text and key
// become the same eleven digits. Anything else keeps its text, with runs of blanks cut to one
// space. "+92 42 35761234" is a landline, so its key stays 924235761234 and does not meet
// 04235761234. With "ext 2" there are twelve digits, one too many for a mobile.
const PhoneCase kPhoneCases[] = {
    {"0300-1234567", true, "03001234567", "03001234567", true},
    {"  0300   1234567  ", true, "03001234567", "03001234567", true},
    {"300 1234567", true, "03001234567", "03001234567", true},
    {"+92 300 1234567", true, "03001234567", "03001234567", true},
    {"923001234567", true, "03001234567", "03001234567", true},
    {"0092 300 1234567", true, "03001234567", "03001234567", true},
    {"3001234567", true, "03001234567", "03001234567", true},
    {"03001234567", true, "03001234567", "03001234567", true},
    {"042-35761234", true, "042-35761234", "04235761234", false},
    {"04235761234", true, "04235761234", "04235761234", false},
    {"+92 42 35761234", true, "+92 42 35761234", "924235761234", false},
    {"0092 42 3576 1234", true, "0092 42 3576 1234", "00924235761234", false},
    {"0300 1234567 ext 2", true, "0300 1234567 ext 2", "030012345672", false},
    {"0092", true, "0092", "0092", false},
    {"abc  def", true, "abc def", "", false},
    {"", true, "", "", false},
    {"+92 300 1234567", false, "+92 300 1234567", "923001234567", false},
    {"0300   1234567", false, "0300 1234567", "03001234567", false},
    {"+1 (555) 010-9999", false, "+1 (555) 010-9999", "15550109999", false},
    {"3001234567", false, "3001234567", "3001234567", false},
    {"0300\t1234567\u00A0x", false, "0300 1234567 x", "03001234567", false},
};

TEST(PhoneKeys, typed_numbers_give_their_stored_form_and_key) {
    for (const auto& c : kPhoneCases) {
        auto got = phone::normalize_phone(c.typed, c.pk);
        EXPECT_EQ(got.phone, c.phone) << c.typed << " pk=" << c.pk;
        EXPECT_EQ(got.phone_key, c.key) << c.typed << " pk=" << c.pk;
        EXPECT_EQ(got.is_mobile, c.mobile) << c.typed << " pk=" << c.pk;
        // Cleaning a stored phone again changes nothing.
        auto again = phone::normalize_phone(got.phone, c.pk);
        EXPECT_EQ(again.phone, got.phone) << c.typed;
        EXPECT_EQ(again.phone_key, got.phone_key) << c.typed;
    }
}

TEST(PhoneKeys, phone_fields_are_limited_to_forty_characters_before_clean_up) {
    EXPECT_TRUE(phone::clean_phone_field(std::string(40, '1'), true));
    // Forty-four characters are typed here, but the two spaces at each end do not count towards
    // the limit.
    EXPECT_TRUE(phone::clean_phone_field("  " + std::string(40, '1') + "  ", true));
    // Forty-one dashes hold no digit at all, so this refusal shows that the limit applies to the
    // typed text and not to the digits of the key.
    auto too_long = phone::clean_phone_field(std::string(41, '-'), true);
    ASSERT_FALSE(too_long);
    EXPECT_EQ(too_long.error().detail(), "errors.tooLong");
    // Characters are counted, not bytes: forty two-byte letters pass.
    std::string urdu;
    for (int i = 0; i < 40; ++i) urdu += "\u0627";
    EXPECT_TRUE(phone::clean_phone_field(urdu, false));
    auto cleaned = phone::clean_phone_field(" 0300-1234567 ", true);
    ASSERT_TRUE(cleaned);
    EXPECT_EQ(*cleaned, "03001234567");
}

TEST(PhoneKeys, pk_mode_is_exactly_pk_in_any_ascii_case) {
    for (const char* code : {"PK", "pk", "Pk", "pK"}) EXPECT_TRUE(phone::is_pk_country(code)) << code;
    // The code is compared whole and untrimmed, so a leading space, a longer code or an empty one
    // leaves PK mode off.
    for (const char* code : {" PK", "PAK", "OTHER", "US", "", "P"}) EXPECT_FALSE(phone::is_pk_country(code)) << code;
}

// In PK mode the digits are picked out of the text and, when there are exactly thirteen, written
// again as 5-7-1, which drops "ID " and the typed spaces. Twelve or fourteen digits leave the text
// as it was. Outside PK mode the text is only trimmed.
TEST(CnicKeys, thirteen_digits_are_dashed_in_pk_mode_only) {
    // Legend: typed | PK mode result | other countries result
    const char* cases[][3] = {
        {"3520212345671", "35202-1234567-1", "3520212345671"},
        {" 35202 1234567 1 ", "35202-1234567-1", "35202 1234567 1"},
        {"ID 3520212345671", "35202-1234567-1", "ID 3520212345671"},
        {"12345", "12345", "12345"},
        {"352021234567", "352021234567", "352021234567"},
        {"35202123456712", "35202123456712", "35202123456712"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(phone::format_cnic(c[0], true), c[1]) << c[0];
        EXPECT_EQ(phone::format_cnic(c[0], false), c[2]) << c[0];
    }
}

// Space, hyphen, underscore, dot, slash and hash each act as a separator: a run becomes one
// hyphen, and those at the ends go. Tabs and non-ASCII characters are dropped without separating,
// so "ABC\t12\tX" gives ABC12X. A hyphen is added only where the whole text is letters followed by
// digits: lea1234 becomes LEA-1234, but abc123x and 12ABC get none. The key is reg_no without its
// hyphens.
TEST(PlateKeys, spellings_of_one_plate_meet_in_one_key) {
    // Legend: typed | reg_no | vehicle_key
    const char* cases[][3] = {
        {"lea1234", "LEA-1234", "LEA1234"},
        {" lea--1234 ", "LEA-1234", "LEA1234"},
        {"lea_1234", "LEA-1234", "LEA1234"},
        {"LEA.1234", "LEA-1234", "LEA1234"},
        {"LEA/1234", "LEA-1234", "LEA1234"},
        {"lea#1234", "LEA-1234", "LEA1234"},
        {"LEA-1234", "LEA-1234", "LEA1234"},
        {"ict 2020 a", "ICT-2020-A", "ICT2020A"},
        {"L.E.A 1234", "L-E-A-1234", "LEA1234"},
        {"abc123x", "ABC123X", "ABC123X"},
        {"12ABC", "12ABC", "12ABC"},
        {"ABC 12 X", "ABC-12-X", "ABC12X"},
        {"ABC\t12\tX", "ABC12X", "ABC12X"},
        {"LEA1234-X", "LEA1234-X", "LEA1234X"},
        {"-lea 1234-", "LEA-1234", "LEA1234"},
        {"l\u00E9a 1234", "LA-1234", "LA1234"},
        {"", "", ""},
        {"\u2014", "", ""},
        {"ABC", "ABC", "ABC"},
        {"1234", "1234", "1234"},
    };
    for (const auto& c : cases) {
        auto got = plate::normalize_reg_no(c[0]);
        EXPECT_EQ(got.reg_no, c[1]) << c[0];
        EXPECT_EQ(got.vehicle_key, c[2]) << c[0];
        // A stored reg_no must lead back to the same key, or a saved vehicle could not be matched
        // by its own number.
        EXPECT_EQ(plate::normalize_reg_no(got.reg_no).vehicle_key, got.vehicle_key) << c[0];
    }
}

class ShopCountry : public CustomerShop {};

TEST_F(ShopCountry, pk_mode_follows_the_stored_country_code) {
    // The setting is read afresh on each call, so every check below sees the country stored just
    // before it.
    auto pk = [&] {
        auto r = phone::shop_is_pk_locked(*state);
        // The message is built only when the check fails, so error() is not touched on a good
        // result.
        EXPECT_TRUE(r) << r.error().display();
        // A failed read has already been reported above; returning false here avoids reading a
        // value that is not there.
        return r && *r;
    };
    EXPECT_TRUE(pk());  // a new shop is Pakistani
    set_country("pk");
    EXPECT_TRUE(pk());
    set_country("US");
    EXPECT_FALSE(pk());
    // The stored code is not trimmed either, so a stray space switches the shop out of PK mode.
    set_country(" PK");
    EXPECT_FALSE(pk());
}

}  // namespace
}  // namespace tdm::testing
