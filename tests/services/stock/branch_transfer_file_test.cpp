// The branch stock-transfer file: its printed bytes and checksum pinned against an independently
// computed digest, the canonical escapes, and what the reader lets through and what it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "core/error.h"
#include "services/stock/branch_transfer_file.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

using stock::FileLine;
using stock::TransferFile;

// Computed outside the program (Python hashlib over the canonical text written out by hand).
constexpr const char* kGoldenChecksum = "a7d76a2ea0f1149c004183cea3ed2aa2f7945ece3e7076143ebec2d5d0c5fd18";

// Sample record whose two lines cover the awkward values between them: quotes, a backslash, a
// slash and a line break, empty strings, absent and filled dates, an empty and a filled serial
// list, and a negative cost. The checksum is left unset, so a caller that prints the record fills
// it in first. Any value changed here must also change in kGoldenPrinted and in the digest, which
// has to be worked out again outside the program.
TransferFile golden_file() {
    TransferFile f;
    f.format = "tdm-transfer/1";
    f.fileId = "01JAAAAAAAAAAAAAAAAAAAAAAA";
    f.fromShop = "Main Shop";
    f.toBranch = "Branch 2";
    f.transferNo = "TR-2610-00042";
    f.businessDate = "2026-10-09";
    // The two lines mirror each other: the first has a code, a batch and an expiry date but no
    // serials, the second has none of those but two serials for a quantity of 2000, which is 1000
    // for each unit.
    f.lines = {FileLine{"OIL-1", "890100", "Oil \"5W\" 1L", 3000, 12550, "B1", std::nullopt, "2027-01-31", {}},
               FileLine{"", "777", "Phone", 2000, -1, "", std::nullopt, std::nullopt, {"S/1", "S\\2"}}};
    f.notes = "fragile\nhandle with care";
    return f;
}

// Inside the raw literal a backslash is a byte of the file, so the \n in the notes is two
// characters, while the line breaks between members are real ones. The text is joined from pieces
// because a raw literal cannot take in the constant. It ends at the closing brace with no line
// break after it, and that too is pinned.
const std::string kGoldenPrinted = std::string(R"({
  "format": "tdm-transfer/1",
  "fileId": "01JAAAAAAAAAAAAAAAAAAAAAAA",
  "fromShop": "Main Shop",
  "toBranch": "Branch 2",
  "transferNo": "TR-2610-00042",
  "businessDate": "2026-10-09",
  "lines": [
    {
      "code": "OIL-1",
      "barcode": "890100",
      "name": "Oil \"5W\" 1L",
      "qtyMilli": 3000,
      "unitCostPaisa": 12550,
      "batchNo": "B1",
      "mfgDate": null,
      "expiryDate": "2027-01-31",
      "serials": []
    },
    {
      "code": "",
      "barcode": "777",
      "name": "Phone",
      "qtyMilli": 2000,
      "unitCostPaisa": -1,
      "batchNo": "",
      "mfgDate": null,
      "expiryDate": null,
      "serials": [
        "S/1",
        "S\\2"
      ]
    }
  ],
  "notes": "fragile\nhandle with care",
  "checksum": ")") + kGoldenChecksum +
                                   "\"\n}";

// Folds success and failure into one string, so that a table can hold both outcomes in a single
// column: "ok" for a value, otherwise the message key the API would answer with.
std::string key_of(const Result<TransferFile>& r) { return r ? "ok" : to_api_error(r.error()).messageKey; }

TEST(BranchTransferFile, printed_bytes_and_checksum_are_pinned) {
    auto file = golden_file();
    EXPECT_EQ(stock::transfer_checksum(file), kGoldenChecksum);
    file.checksum = "anything";  // the record's own checksum never enters it
    EXPECT_EQ(stock::transfer_checksum(file), kGoldenChecksum);
    // The expected text ends in the true digest, so the placeholder set above has to be replaced
    // before printing.
    file.checksum = kGoldenChecksum;
    EXPECT_EQ(stock::printed_text(file), kGoldenPrinted);

    // Reading the text and printing it again must give the same bytes. This shows that the reader
    // keeps every value, including null dates, the empty serial list and the escaped characters.
    auto read = stock::parse_transfer_file(kGoldenPrinted);
    ASSERT_TRUE(read) << read.error().display();
    EXPECT_EQ(stock::printed_text(*read), kGoldenPrinted);
}

// The digest is taken over this text, so a change in escaping, spacing or member order would
// change the checksum of files already written.
TEST(BranchTransferFile, canonical_text_escapes_only_what_it_must) {
    TransferFile file;
    // Covers each kind of character: the quote and the backslash, the five control characters with
    // a short escape, two without one (0x01 and 0x1f), then a slash, 0x7f and the two UTF-8 bytes
    // of an accented letter.
    file.notes = std::string("q\"b\\\b\t\n\f\r\x01\x1f/\x7f") + "\xc3\xa9";
    const std::string text = stock::canonical_text(file);
    EXPECT_NE(text.find(R"("notes":"q\"b\\\b\t\n\f\r\u0001\u001f/)"
                        "\x7f"
                        "\xc3\xa9"
                        R"(")"),
              std::string::npos)
        << text;
    // An empty list is still written, and the next member follows its comma without a blank: the
    // canonical text is compact, unlike the printed one.
    EXPECT_NE(text.find(R"("lines":[],"notes")"), std::string::npos) << text;
    // The checksum member stays in the text with an empty value; it is not left out.
    EXPECT_NE(text.find(R"("checksum":"")"), std::string::npos) << text;
}

// One way to alter the golden text and the key expected from reading the result.
struct ReaderCase {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture; what they need besides
    // the text must be a constant at namespace scope.
    std::string (*mutate)(std::string);
    const char* key;
};

// Changes the first occurrence only, so "3000" hits the quantity of the first line. A pattern that
// is not found fails the test, since the unchanged text would otherwise be read as the golden file
// and a case expecting "ok" would pass without testing anything.
std::string replace_once(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The cases fall into three groups. Changes of layout, member order, escape style or unknown
// members leave the canonical values alone and read as "ok". A broken form, a wrong type or
// another format tag gives errors.transferFile. A well-formed file whose values no longer match
// the digest gives errors.transferChecksum. The number 9223372036854775808 is one above the
// largest signed 64-bit integer.
const ReaderCase kReaderCases[] = {
    {"as written", [](std::string t) { return t; }, "ok"},
    {"compact, no indentation", [](std::string t) { return Json::parse(t).dump(); }, "ok"},
    {"members reordered",
     [](std::string t) {
         // Both members are swapped in one replacement, commas included, so the text stays valid
         // JSON and differs in order alone.
         return replace_once(t, "\"format\": \"tdm-transfer/1\",\n  \"fileId\": \"01JAAAAAAAAAAAAAAAAAAAAAAA\",",
                             "\"fileId\": \"01JAAAAAAAAAAAAAAAAAAAAAAA\",\n  \"format\": \"tdm-transfer/1\",");
     },
     "ok"},
    {"a letter as a \\u escape", [](std::string t) { return replace_once(t, "\"Main Shop\"", "\"\\u004Dain Shop\""); },
     "ok"},
    {"an unknown member at the top",
     [](std::string t) { return replace_once(t, "\"notes\":", "\"extra\": {\"x\": [1, 2.5]},\n  \"notes\":"); }, "ok"},
    {"an unknown member in a line",
     [](std::string t) { return replace_once(t, "\"code\": \"OIL-1\",", "\"code\": \"OIL-1\", \"colour\": null,"); },
     "ok"},
    {"dates left out", [](std::string t) { return replace_once(t, "\"mfgDate\": null,", ""); }, "ok"},
    {"whitespace after the document", [](std::string t) { return t + "\r\n\t "; }, "ok"},
    {"a byte-order mark", [](std::string t) { return "\xEF\xBB\xBF" + t; }, "errors.transferFile"},
    {"a member twice at the top",
     [](std::string t) { return replace_once(t, "\"notes\":", "\"notes\": \"x\",\n  \"notes\":"); },
     "errors.transferFile"},
    {"a member twice in a line",
     [](std::string t) { return replace_once(t, "\"code\": \"OIL-1\",", "\"code\": \"OIL-1\", \"code\": \"OIL-1\","); },
     "errors.transferFile"},
    {"no batchNo", [](std::string t) { return replace_once(t, "\"batchNo\": \"B1\",", ""); }, "errors.transferFile"},
    {"batchNo null", [](std::string t) { return replace_once(t, "\"batchNo\": \"B1\"", "\"batchNo\": null"); },
     "errors.transferFile"},
    {"no serials",
     [](std::string t) { return replace_once(t, "\"2027-01-31\",\n      \"serials\": []", "\"2027-01-31\""); },
     "errors.transferFile"},
    {"no unitCostPaisa", [](std::string t) { return replace_once(t, "\"unitCostPaisa\": 12550,", ""); },
     "errors.transferFile"},
    {"a quantity with a fraction", [](std::string t) { return replace_once(t, "3000", "3000.0"); },
     "errors.transferFile"},
    {"a quantity with an exponent", [](std::string t) { return replace_once(t, "3000", "3e3"); },
     "errors.transferFile"},
    {"a quantity in quotes", [](std::string t) { return replace_once(t, "3000", "\"3000\""); }, "errors.transferFile"},
    {"a quantity past 64 bits", [](std::string t) { return replace_once(t, "3000", "9223372036854775808"); },
     "errors.transferFile"},
    {"a string where the lines stand",
     [](std::string t) { return replace_once(t, "\"lines\": [", "\"lines\": \"\", \"x\": ["); }, "errors.transferFile"},
    {"trailing content", [](std::string t) { return t + " {}"; }, "errors.transferFile"},
    {"an empty file", [](std::string) { return std::string(); }, "errors.transferFile"},
    {"only whitespace", [](std::string) { return std::string(" \n\t"); }, "errors.transferFile"},
    {"an array", [](std::string) { return std::string("[]"); }, "errors.transferFile"},
    {"invalid UTF-8", [](std::string t) { return replace_once(t, "Main Shop", "Main \xff Shop"); },
     "errors.transferFile"},
    {"a bad escape", [](std::string t) { return replace_once(t, "Main Shop", "Main \\x Shop"); },
     "errors.transferFile"},
    {"another version", [](std::string t) { return replace_once(t, "tdm-transfer/1", "tdm-transfer/2"); },
     "errors.transferFile"},
    {"the tag in capitals", [](std::string t) { return replace_once(t, "tdm-transfer/1", "TDM-TRANSFER/1"); },
     "errors.transferFile"},
    {"the tag with a blank", [](std::string t) { return replace_once(t, "tdm-transfer/1", "tdm-transfer/1 "); },
     "errors.transferFile"},
    {"a quantity changed", [](std::string t) { return replace_once(t, "3000", "3001"); }, "errors.transferChecksum"},
    {"a serial changed", [](std::string t) { return replace_once(t, "\"S/1\"", "\"S/7\""); },
     "errors.transferChecksum"},
    {"a line removed",
     [](std::string t) {
         // Cuts from the opening brace of the first line up to that of the second. What is left is
         // a valid list with one element, so only the checksum can tell that a line is gone.
         auto from = t.find("    {\n      \"code\": \"OIL-1\"");
         auto to = t.find("    {\n      \"code\": \"\"");
         return t.erase(from, to - from);
     },
     "errors.transferChecksum"},
    {"the checksum in capitals",
     [](std::string t) {
         // The digest contains letters, so the upper-case copy is a different string of the same
         // hexadecimal value; the reader compares the text and not the value.
         std::string upper = kGoldenChecksum;
         std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
         return replace_once(t, kGoldenChecksum, upper);
     },
     "errors.transferChecksum"},
};

// The golden text has a cost of -1 and still reads as "ok" here: parse_transfer_file checks form
// and checksum, while read_transfer_file also judges the goods.
TEST(BranchTransferFile, reader_lets_through_only_a_sound_file) {
    for (const auto& c : kReaderCases) {
        EXPECT_EQ(key_of(stock::parse_transfer_file(c.mutate(kGoldenPrinted))), c.key) << c.what;
    }
}

TEST(BranchTransferFile, a_file_that_cannot_be_read_is_no_transfer_file) {
    TempDir dir;
    EXPECT_EQ(key_of(stock::read_transfer_file((dir.path() / "missing.json").string())), "errors.transferFile");
    // A directory exists but is no file to read; it must end in the same key as a missing path.
    EXPECT_EQ(key_of(stock::read_transfer_file(dir.path().string())), "errors.transferFile");
    // The golden file reads, but its line at a negative cost is no goods a form would take in.
    std::ofstream(dir.path() / "golden.json", std::ios::binary) << kGoldenPrinted;
    EXPECT_EQ(key_of(stock::read_transfer_file((dir.path() / "golden.json").string())), "errors.transferFile");
    // Differs from the golden record only in the cost, 0 in place of -1, which shows that zero is
    // accepted. The checksum is computed after that change; the golden digest would no longer
    // match.
    TransferFile sound = golden_file();
    sound.lines[1].unitCostPaisa = 0;
    sound.checksum = stock::transfer_checksum(sound);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is read back. Binary mode keeps the line breaks as printed.
    std::ofstream(dir.path() / "ok.json", std::ios::binary) << stock::printed_text(sound);
    EXPECT_EQ(key_of(stock::read_transfer_file((dir.path() / "ok.json").string())), "ok");
}

}  // namespace
}  // namespace tdm::testing
