// The receipt verification code: a short keyed digest printed as a QR code on every invoice, so
// that the shop can check a scanned receipt offline.
//
//   signed text = "TDM1|<invoice no>|<business date>|<total paisa>"
//   code        = first 10 lower-case hex digits of HMAC-SHA-256(receipt secret, signed text)
//   QR text     = signed text + "|" + code
//
// Invariants:
//  1. The key is the shop's "receipt_secret" (app_meta), made once at start-up and never changed.
//     A code is never made or accepted under an empty key.
//  2. Codes are never stored: they are made from the stored invoice row on every load and every
//     check, so a code always reflects the row as stored at that moment.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::invoice {

inline constexpr std::string_view kReceiptTag = "TDM1";

// The 10-character code of `text` under `key`. REQUIRES: key not empty.
std::string receipt_code(std::string_view key, std::string_view text);

// "TDM1|no|date|total".
std::string receipt_signed_text(std::string_view invoice_no, std::string_view business_date, std::int64_t total_paisa);
// The signed text, "|" and its code. REQUIRES: key not empty.
std::string receipt_qr_text(std::string_view key, std::string_view invoice_no, std::string_view business_date,
                            std::int64_t total_paisa);

// The shop's receipt secret. An absent or empty secret is an internal error (start-up always
// makes it), so no code is ever made or accepted with an empty key.
// REQUIRES: connection locked.
Result<std::string> load_receipt_secret(db::Db& db);

// The fields of a scanned QR text whose code checks out under `key`.
struct CheckedReceipt {
    std::string invoiceNo;
    std::string businessDate;
    std::string totalText;  // as scanned: compare with the stored total's decimal text
};
// None unless the text (surrounding white space removed) is four "|"-separated fields, the first
// exactly "TDM1", followed by "|" and a 10-character code equal, ignoring ASCII case, to the code
// of those four fields. Also none for an empty key.
std::optional<CheckedReceipt> check_receipt_text(std::string_view key, std::string_view scanned);

// A scanned receipt that is genuine: made by this shop and not changed since.
struct VerifiedReceipt {
    std::string invoiceNo;
    std::string businessDate;
    std::int64_t totalPaisa = 0;
    bool matchesRecords = false;  // a live invoice here has that number, date and total
};
// None when the shop has no secret (nothing can be genuine then), when the text does not check
// out (check_receipt_text) or when its total is not a signed whole number within 64 bits.
// REQUIRES: connection locked.
Result<std::optional<VerifiedReceipt>> verify_receipt(db::Db& db, std::string_view scanned);

// The QR code of `text` (error correction M, smallest version) as an SVG document about 120
// pixels wide; empty when the text cannot be encoded.
std::string qr_svg(std::string_view text);

}  // namespace tdm::invoice
