// Checking a scanned receipt code: genuine means made here and unchanged; matching means the
// invoice still stands with that number, date and total.
#include "sales/sales_shop.h"
#include "services/invoice/receipt.h"

namespace tdm::testing {
namespace {

// Works on a real saved sale, so the tested code is one the program issued, then alters that text
// case by case.
class ReceiptCheck : public SalesShop {
protected:
    // A rejected code still goes through ok(): the verdict is read from the answer's fields, not
    // from an error.
    Json verify(const std::string& code) { return ok("verify_invoice_code", {{"code", code}}); }
    std::string upper(std::string s) {
        // The cast matters because std::toupper is undefined for negative values, which a plain
        // char can hold.
        for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    }
    std::string replace(std::string s, const std::string& from, const std::string& to) {
        auto at = s.find(from);
        // Without this check a pattern missing from the code would leave it unaltered, and the
        // case would test the genuine code by mistake. Only the first occurrence is replaced.
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) s.replace(at, from.size(), to);
        return s;
    }
};

TEST_F(ReceiptCheck, verify_table) {
    auto oil = add_product({.name = "Oil", .pricePaisa = 1250, .stockMilli = 10000});
    // 2000 milli is two units, so the total is 2 x 1250 = 2500 paisa, the figure the altered cases
    // look for between bars.
    auto sale = save_sale(draft(Json::array({line(oil, 2000, 1250)})));
    std::string code = ok("get_invoice", {{"id", sale}})["qrCode"];
    std::string no = *text("SELECT invoice_no FROM invoices WHERE id = ?1", sale);
    // The signed part contains bars itself, so the digest has to be split off at the last one.
    auto bar = code.rfind('|');
    std::string signed_part = code.substr(0, bar);
    std::string digest = code.substr(bar + 1);

    // Legend: scanned text, genuine, matches the records.
    struct Case {
        std::string scanned;
        bool genuine;
        bool matches;
    };
    // Outer whitespace and the digest's letter case are forgiven; the prefix's case is not. The
    // "another shop" row has the right number, date and total and differs only in the key.
    const std::vector<Case> cases = {
        {code, true, true},
        {"  " + code + "\n", true, true},
        {signed_part + "|" + upper(digest), true, true},
        {replace(code, "|2500|", "|2600|"), false, false},
        {replace(code, no, no + "9"), false, false},
        {replace(code, "2026-10-09", "2026-10-08"), false, false},
        {invoice::receipt_qr_text("another shop", no, "2026-10-09", 2500), false, false},
        {replace(code, "TDM1", "tdm1"), false, false},
        {"X|" + code, false, false},
        {signed_part.substr(signed_part.find('|') + 1) + "|" + digest, false, false},
        {signed_part + "|" + digest.substr(1), false, false},
        {code + "|", false, false},
        {"", false, false},
        {"no bars at all", false, false},
    };
    for (const auto& c : cases) {
        auto r = verify(c.scanned);
        EXPECT_EQ(r["genuine"], c.genuine) << c.scanned;
        EXPECT_EQ(r["matchesRecords"], c.matches) << c.scanned;
        if (c.genuine) {
            EXPECT_EQ(r["invoiceNo"], no);
            EXPECT_EQ(r["businessDate"], "2026-10-09");
            EXPECT_EQ(r["totalPaisa"], 2500);
        } else {
            // A code that fails the check must not have its claimed values repeated back.
            EXPECT_TRUE(r["invoiceNo"].is_null() && r["businessDate"].is_null() && r["totalPaisa"].is_null());
        }
    }

    auto d = ok("invoice_draft", {{"id", sale}});
    // Three units make 3750 paisa, so the first code's 2500 no longer agrees with the invoice.
    d["lines"][0]["qtyMilli"] = 3000;
    d["payments"] = Json::array();
    d["payInFull"] = true;
    ok("edit_invoice", {{"id", sale}, {"draft", d}, {"reason", "one more"}});
    // The old code stays genuine because its own text still fits its digest; only the comparison
    // with the records fails.
    EXPECT_EQ(verify(code)["genuine"], true);
    EXPECT_EQ(verify(code)["matchesRecords"], false);
    std::string edited = ok("get_invoice", {{"id", sale}})["qrCode"];
    EXPECT_EQ(verify(edited)["matchesRecords"], true);

    ok("delete_invoice", {{"id", sale}, {"reason", "typed twice"}});
    EXPECT_EQ(verify(edited)["genuine"], true);
    EXPECT_EQ(verify(edited)["matchesRecords"], false);
}

// The explicit length 1 keeps the zero byte; a string_view built from the literal alone would be
// empty.
TEST_F(ReceiptCheck, nothing_is_genuine_without_a_secret) {
    // Signed as under an empty key: HMAC pads a key with zero bytes, so one zero byte signs alike
    // (the program itself never makes a code under an empty key).
    auto forged = invoice::receipt_qr_text(std::string_view("\0", 1), "INV-1", "2026-10-09", 100);
    // Legend: stored secret (none = key absent).
    for (std::optional<std::string> secret : {std::optional<std::string>(""), std::optional<std::string>()}) {
        // Clears the shop's own secret in the first round and the empty one in the second, which
        // then runs with no row.
        exec("DELETE FROM app_meta WHERE key = 'receipt_secret'");
        if (secret) insert("INSERT INTO app_meta (key, value) VALUES ('receipt_secret', ?1)", *secret);
        EXPECT_EQ(verify(forged)["genuine"], false);
    }
    // Signing out comes last, since the checks above need a session.
    sign_out();
    EXPECT_EQ(error_code("verify_invoice_code", {{"code", forged}}), "not_authenticated");
}

}  // namespace
}  // namespace tdm::testing
