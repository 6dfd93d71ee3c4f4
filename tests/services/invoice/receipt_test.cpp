// The receipt code against an HMAC-SHA-256 worked out here from plain SHA-256 (RFC 2104), and
// the checks a scanned receipt must pass.
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <cstdio>
#include <vector>

#include "services/invoice/receipt.h"

namespace tdm::invoice {
namespace {

// The buffer has the 32 bytes that a SHA-256 digest fills.
std::vector<unsigned char> sha256(const std::vector<unsigned char>& data) {
    std::vector<unsigned char> out(32);
    unsigned int n = 0;
    EVP_Digest(data.data(), data.size(), out.data(), &n, EVP_sha256(), nullptr);
    return out;
}

// HMAC by its definition: H((K ^ opad) || H((K ^ ipad) || m)), K padded to 64 bytes.
std::string independent_hmac_hex(std::string_view key_text, std::string_view message) {
    // Shares only the SHA-256 primitive with the HMAC it is compared to, so a mistake in key
    // handling or padding on the other side cannot cancel itself out here.
    std::vector<unsigned char> key(key_text.begin(), key_text.end());
    // The order matters: a key longer than one 64-byte block is hashed down to 32 bytes first, and
    // only then is it filled up with zeros. Padding first would cut the long key instead.
    if (key.size() > 64) key = sha256(key);
    key.resize(64, 0);
    std::vector<unsigned char> inner, outer;
    for (auto b : key) inner.push_back(b ^ 0x36);
    inner.insert(inner.end(), message.begin(), message.end());
    const auto inner_hash = sha256(inner);
    for (auto b : key) outer.push_back(b ^ 0x5c);
    outer.insert(outer.end(), inner_hash.begin(), inner_hash.end());
    const auto mac = sha256(outer);
    std::string hex;
    // Two hex digits and the terminating zero. The %02x keeps leading zeros, without which the
    // text would be shorter and the first ten digits would shift.
    char buf[3];
    for (auto b : mac) {
        std::snprintf(buf, sizeof buf, "%02x", b);
        hex += buf;
    }
    return hex;
}

// The code is the first ten hex digits of the HMAC. Zero and negative totals are covered because
// the total is part of the signed text, and the key of 100 characters takes the path where the key
// is hashed first.
TEST(ReceiptCode, matches_an_independent_hmac_and_the_rfc_vector) {
    // RFC 4231 test case 2.
    EXPECT_EQ(receipt_code("Jefe", "what do ya want for nothing?"), "5bdcc146bf");
    const std::string secret = "01JA0SECRET000000000000000";
    for (std::int64_t total : {123456LL, 0LL, -2500LL}) {
        const std::string signed_text = receipt_signed_text("INV-2610-00001", "2026-10-09", total);
        EXPECT_EQ(receipt_code(secret, signed_text), independent_hmac_hex(secret, signed_text).substr(0, 10));
    }
    const std::string long_key(100, 'k');
    EXPECT_EQ(receipt_code(long_key, "x"), independent_hmac_hex(long_key, "x").substr(0, 10));
}

TEST(ReceiptCode, qr_text_layout_and_signs) {
    EXPECT_EQ(receipt_signed_text("INV-2610-00001", "2026-10-09", 123456), "TDM1|INV-2610-00001|2026-10-09|123456");
    EXPECT_EQ(receipt_signed_text("A", "2026-10-09", -500), "TDM1|A|2026-10-09|-500");
    EXPECT_EQ(receipt_signed_text("A", "2026-10-09", 0), "TDM1|A|2026-10-09|0");
    // The code follows the last bar, so cutting there gives back the signed text on the left and
    // its code on the right.
    const std::string qr = receipt_qr_text("k", "INV-1", "2026-10-09", 100);
    EXPECT_EQ(qr.substr(0, qr.rfind('|')), "TDM1|INV-1|2026-10-09|100");
    EXPECT_EQ(qr.substr(qr.rfind('|') + 1), receipt_code("k", "TDM1|INV-1|2026-10-09|100"));
}

TEST(ReceiptCode, a_check_passes_only_the_code_made_under_the_same_key) {
    const std::string qr = receipt_qr_text("secret", "INV-1", "2026-10-09", 100);
    // Blanks and line ends around the scanned text are ignored.
    const auto checked = check_receipt_text("secret", "  " + qr + "\n");
    ASSERT_TRUE(checked);
    EXPECT_EQ(checked->invoiceNo, "INV-1");
    EXPECT_EQ(checked->totalText, "100");

    std::string upper = qr;
    // Only the part after the last bar is raised to upper case. The hex code may come in either
    // case, but the text before it is signed as it stands.
    for (auto i = upper.rfind('|') + 1; i < upper.size(); ++i) upper[i] = static_cast<char>(std::toupper(upper[i]));
    EXPECT_TRUE(check_receipt_text("secret", upper));

    EXPECT_FALSE(check_receipt_text("other", qr));
    EXPECT_FALSE(check_receipt_text("", qr));  // never accepted under an empty key
    std::string changed = qr;
    // Both bars are part of the search, so exactly the total field changes while the old code
    // stays attached.
    changed.replace(changed.find("|100|"), 5, "|900|");
    EXPECT_FALSE(check_receipt_text("secret", changed));
    // With one digit missing the code no longer matches; a shortened code is not accepted as a
    // prefix.
    EXPECT_FALSE(check_receipt_text("secret", qr.substr(0, qr.size() - 1)));
    // An invoice number holding "|" makes a text that cannot pass.
    EXPECT_FALSE(check_receipt_text("secret", receipt_qr_text("secret", "A|B", "2026-10-09", 1)));
}

TEST(ReceiptQr, svg_is_square_about_120_pixels_and_empty_when_too_long) {
    const std::string svg = qr_svg("TDM1|INV-2610-00001|2026-10-09|123456|0123456789");
    ASSERT_FALSE(svg.empty());
    EXPECT_EQ(svg.rfind("<svg", 0), 0u);
    EXPECT_NE(svg.find("fill=\"#fff\""), std::string::npos);
    EXPECT_NE(svg.find("fill=\"#000\""), std::string::npos);
    const auto width_at = svg.find("width=\"") + 7;
    // Skips past the attribute's opening quote; stoi stops at the closing one. The height and the
    // view box must then repeat the same number.
    const int width = std::stoi(svg.substr(width_at));
    EXPECT_NE(svg.find("height=\"" + std::to_string(width) + "\""), std::string::npos);
    EXPECT_NE(svg.find("viewBox=\"0 0 " + std::to_string(width) + " " + std::to_string(width) + "\""),
              std::string::npos);
    // n modules of u = ceil(120 / (n + 8)) pixels: 29 x 4, 33 x 3, 37 x 3 ...
    EXPECT_GE(width, 90);
    EXPECT_LE(width, 125);
    // 5000 bytes are more than the largest QR code can hold, and the answer is an empty text, not
    // an error.
    EXPECT_EQ(qr_svg(std::string(5000, 'x')), "");
}

}  // namespace
}  // namespace tdm::invoice
