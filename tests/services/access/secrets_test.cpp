// The form rules of PINs and passwords, the stored hash, and the admin recovery code.
#include <gtest/gtest.h>

#include <argon2.h>

#include <set>
#include <string>

#include "services/access/secrets.h"

namespace tdm::access {
namespace {

// Exercises the secret helpers directly, with no shop or database behind them. A table pairs PINs
// and passwords with the error key validate_secret must give. Hashing is checked both ways:
// hash_secret's output goes to verify_secret and to the argon2 library, and a string written by
// that library goes to verify_secret. Recovery codes pass through normalize_code before their
// symbols are compared with the alphabet, so that test leans on both functions.
std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// Legend: case, kind, secret, expected key ("" = accepted).
struct FormCase {
    const char* id;
    AuthKind kind;
    std::string secret;
    const char* key;
};

TEST(SecretForm, pins_and_passwords) {
    // Password limits are tried on both sides (5 and 6, 64 and 65) and count characters, not
    // bytes: 64 letters of U+0628 take 128 bytes in UTF-8 and still pass. A PIN needs ASCII
    // digits, so four full-width ones fail.
    const FormCase cases[] = {
        {"four digits", AuthKind::pin, "0000", ""},
        {"pin 1234", AuthKind::pin, "1234", ""},
        {"three digits", AuthKind::pin, "123", "errors.pinFormat"},
        {"five digits", AuthKind::pin, "12345", "errors.pinFormat"},
        {"letter inside", AuthKind::pin, "12a4", "errors.pinFormat"},
        {"space before", AuthKind::pin, " 123", "errors.pinFormat"},
        {"space after", AuthKind::pin, "123 ", "errors.pinFormat"},
        {"full-width digits", AuthKind::pin, "\uFF11\uFF12\uFF13\uFF14", "errors.pinFormat"},
        {"arabic-indic digits", AuthKind::pin, "\u0661\u0662\u0663\u0664", "errors.pinFormat"},
        {"six characters", AuthKind::password, "abcdef", ""},
        {"sixty-four characters", AuthKind::password, std::string(64, 'x'), ""},
        {"five characters", AuthKind::password, "abcde", "errors.passwordFormat"},
        {"sixty-five characters", AuthKind::password, std::string(65, 'x'), "errors.passwordFormat"},
        {"64 urdu letters", AuthKind::password, repeat("\u0628", 64), ""},
        {"65 urdu letters", AuthKind::password, repeat("\u0628", 65), "errors.passwordFormat"},
        {"ends with space", AuthKind::password, "secret ", "errors.passwordFormat"},
        {"begins with tab", AuthKind::password, "\tsecret", "errors.passwordFormat"},
        {"begins with no-break space", AuthKind::password, "\u00A0secret", "errors.passwordFormat"},
        {"two words", AuthKind::password, "open sesame", ""},
        {"pin shape as password", AuthKind::password, "1234", "errors.passwordFormat"},
    };
    for (const auto& c : cases) {
        auto r = validate_secret(c.kind, c.secret);
        // Success is turned into the table's mark for "accepted", so one comparison covers both
        // outcomes and a refusal with the wrong key fails too.
        EXPECT_EQ(r ? std::string() : r.error().detail(), c.key) << c.id;
    }
}

TEST(SecretHash, standard_argon2id_phc_with_fresh_salt) {
    auto first = hash_secret("1234");
    auto second = hash_secret("1234");
    ASSERT_TRUE(first && second);
    // 31 characters of prefix, 22 for a 16-byte salt in unpadded base64, one "$" and 43 for a
    // 32-byte hash make 97.
    EXPECT_EQ(first->size(), 97u);
    EXPECT_TRUE(first->starts_with("$argon2id$v=19$m=19456,t=2,p=1$"));
    // Equal secrets give different strings, so a match can be found only through verify_secret,
    // not by comparing hashes.
    EXPECT_NE(*first, *second);
    EXPECT_TRUE(verify_secret("1234", *first));
    EXPECT_TRUE(verify_secret("1234", *second));
    EXPECT_FALSE(verify_secret("1235", *first));
    // Any conforming verifier accepts it.
    EXPECT_EQ(argon2id_verify(first->c_str(), "1234", 4), ARGON2_OK);
}

TEST(SecretHash, other_argon2_variants_verify_and_junk_never_matches) {
    char encoded[128];
    const unsigned char salt[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    ASSERT_EQ(argon2i_hash_encoded(1, 64, 1, "pass word", 9, salt, 16, 32, encoded, sizeof encoded), ARGON2_OK);
    EXPECT_TRUE(verify_secret("pass word", encoded));
    EXPECT_FALSE(verify_secret("password", encoded));
    // The last entry has the full field layout but a foreign algorithm name; each must answer
    // false rather than throw.
    for (const char* junk : {"", "not-a-hash", "$argon2id$", "$bcrypt$v=19$m=64,t=1,p=1$AAAA$AAAA"}) {
        EXPECT_FALSE(verify_secret("1234", junk)) << junk;
    }
}

TEST(RecoveryCode, twelve_symbols_in_three_groups_without_lookalikes) {
    const std::string alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string code = new_recovery_code();
        // Twelve symbols and two hyphens. This must stop the test on a short code, because
        // positions 4 and 9 are read next.
        ASSERT_EQ(code.size(), 14u) << code;
        EXPECT_EQ(code[4], '-');
        EXPECT_EQ(code[9], '-');
        std::string symbols = normalize_code(code);
        ASSERT_EQ(symbols.size(), 12u) << code;
        for (char c : symbols) EXPECT_NE(alphabet.find(c), std::string::npos) << code;
        seen.insert(code);
    }
    // 32 symbols in 12 places give 2^60 codes, so a repeat within 200 points to a broken
    // generator, not chance.
    EXPECT_EQ(seen.size(), 200u);
}

TEST(RecoveryCode, normal_form_keeps_ascii_letters_and_digits_upper_cased) {
    EXPECT_EQ(normalize_code("k7qm 3xht-pw9a"), "K7QM3XHTPW9A");
    // Non-ASCII letters and digits are dropped, not mapped: the accented e does not become E, nor
    // U+0661 a 1.
    EXPECT_EQ(normalize_code(" ab-c\u00E9\u0661!9 "), "ABC9");
    EXPECT_EQ(normalize_code("--  --"), "");
}

}  // namespace
}  // namespace tdm::access
