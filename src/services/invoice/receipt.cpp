/*
 * Builds the text and the QR picture for a printed receipt, and checks such a text when it is
 * scanned back. Making and checking both go through receipt_code over the same bytes, namely
 * everything before the last bar. verify_receipt runs the whole chain: stored secret, code check,
 * parsing of the total, then a comparison with the stored invoices. qr_svg stands apart and draws
 * whatever text it is given.
 */
#include "services/invoice/receipt.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <qrencode.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "db/contracts.h"
#include "db/repo/invoice/sales_records.h"
#include "db/repo/settings.h"
#include "util/invariant_check.h"
#include "util/text.h"

namespace tdm::invoice {
namespace {

// Must stay even, as receipt_code writes two digits per digest byte. Another length would make
// check_receipt_text refuse receipts already printed.
constexpr std::size_t kCodeLength = 10;
constexpr int kQrTargetPixels = 120;

// An optional "+" or "-", then at least one digit and nothing else, within 64 bits.
std::optional<std::int64_t> parse_signed_total(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    __int128 value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // The limit is one past INT64_MAX because a negative number reaches one further:
        // 9223372036854775808 passes here and is then kept only with a "-". Testing after each
        // digit also stops a long run of digits from overflowing the 128-bit value.
        if (value > static_cast<__int128>(INT64_MAX) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > INT64_MAX || value < INT64_MIN) return std::nullopt;
    return static_cast<std::int64_t>(value);
}

// Empty fields are kept: "a||b" gives three parts, and an empty text gives one empty part. The
// parts are views into `text`, so its characters must outlive them.
std::vector<std::string_view> split(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const auto hit = text.find(sep, start);
        if (hit == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, hit - start));
        start = hit + 1;
    }
}

}  // namespace

std::string receipt_code(std::string_view key, std::string_view text) {
    TDM_ASSERT(!key.empty(), "a receipt code under an empty key");
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
         text.size(), digest, &length);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string code;
    code.reserve(kCodeLength);
    // Each digest byte gives two digits, high half first, so a byte of 0xa7 becomes "a7" and five
    // bytes fill the code.
    for (std::size_t i = 0; i < kCodeLength / 2; ++i) {
        code += kHex[digest[i] >> 4];
        code += kHex[digest[i] & 0x0f];
    }
    return code;
}

// These exact bytes are what the code covers, so a change of order, separator or number format
// would invalidate printed receipts. The number and date must hold no bar, since the check expects
// exactly four fields.
std::string receipt_signed_text(std::string_view invoice_no, std::string_view business_date, std::int64_t total_paisa) {
    std::string text(kReceiptTag);
    text += '|';
    text += invoice_no;
    text += '|';
    text += business_date;
    text += '|';
    text += std::to_string(total_paisa);
    return text;
}

std::string receipt_qr_text(std::string_view key, std::string_view invoice_no, std::string_view business_date,
                            std::int64_t total_paisa) {
    TDM_ASSERT(!key.empty(), "a receipt code under an empty key");
    std::string text = receipt_signed_text(invoice_no, business_date, total_paisa);
    const std::string code = receipt_code(key, text);
    text += '|';
    text += code;
    return text;
}

Result<std::string> load_receipt_secret(db::Db& db) {
    TDM_REQUIRES_LOCK(db);
    auto secret = TRY(repo::read_app_meta(db, "receipt_secret"));
    // Fails loudly here, whereas verify_receipt reads the same entry itself and treats a missing
    // secret as a receipt that does not check out.
    if (!secret || secret->empty()) return AppError::internal("receipt secret missing");
    return std::move(*secret);
}

std::optional<CheckedReceipt> check_receipt_text(std::string_view key, std::string_view scanned) {
    if (key.empty()) return std::nullopt;
    // The views below point into this trimmed copy, which is why the result is built from new
    // strings.
    const std::string text = text::trim(scanned);
    // The code holds only hex digits, so the last bar is the one that separates it from the signed
    // text.
    const auto last = text.rfind('|');
    if (last == std::string::npos) return std::nullopt;
    const std::string_view signed_text = std::string_view(text).substr(0, last);
    const std::string_view code = std::string_view(text).substr(last + 1);
    const auto fields = split(signed_text, '|');
    if (fields.size() != 4 || fields[0] != kReceiptTag) return std::nullopt;
    // The code is recomputed from the scanned bytes, not from parsed values, so even a leading
    // zero added to the total makes it differ.
    if (code.size() != kCodeLength || !text::equal_ignoring_ascii_case(code, receipt_code(key, signed_text))) {
        return std::nullopt;
    }
    return CheckedReceipt{std::string(fields[1]), std::string(fields[2]), std::string(fields[3])};
}

Result<std::optional<VerifiedReceipt>> verify_receipt(db::Db& db, std::string_view scanned) {
    TDM_REQUIRES_LOCK(db);
    // Without a secret nothing can be genuine: an empty key would accept codes anyone can make.
    const std::string secret = TRY(repo::read_app_meta(db, "receipt_secret")).value_or("");
    const auto checked = check_receipt_text(secret, text::trim(scanned));
    if (!checked) return std::optional<VerifiedReceipt>{};
    // A total that does not parse gives none, like a wrong code; only a failed database read is
    // returned as an error.
    const auto total = parse_signed_total(checked->totalText);
    if (!total) return std::optional<VerifiedReceipt>{};
    VerifiedReceipt receipt{checked->invoiceNo, checked->businessDate, *total, false};
    // Being genuine and matching the records are separate answers: if the bill's total was changed
    // after printing, the old receipt still comes back, with matchesRecords false.
    receipt.matchesRecords = TRY(repo::live_invoice_matches(db, checked->invoiceNo, *total, checked->businessDate));
    return std::optional<VerifiedReceipt>(std::move(receipt));
}

std::string qr_svg(std::string_view text) {
    const std::string copy(text);
    // The copy supplies the terminating NUL that the library needs and a view may lack. Version 0
    // lets the library pick the smallest size that fits, and the final 1 keeps upper and lower
    // case distinct.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> qr(QRcode_encodeString(copy.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1),
                                                       &QRcode_free);
    if (!qr) return {};
    const int n = qr->width;
    // Whole pixels per module, with the division rounded up: 25 modules give (120 + 32) / 33 = 4,
    // so the picture is 100 pixels wide.
    const int u = std::max(1, (kQrTargetPixels + n + 7) / (n + 8));
    const std::string size = std::to_string(n * u);
    const std::string unit = std::to_string(u);
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + size + "\" height=\"" + size +
                      "\" viewBox=\"0 0 " + size + " " + size + "\"><rect width=\"" + size + "\" height=\"" + size +
                      "\" fill=\"#fff\"/><path fill=\"#000\" d=\"";
    // One square per dark module: "M<x> <y>" then the square's outline. The coordinates of every
    // column and row are made once, and the text is copied into room made for it up front.
    const std::string square = "h" + unit + "v" + unit + "h-" + unit + "z";
    std::vector<std::string> offsets(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) offsets[static_cast<std::size_t>(k)] = std::to_string(k * u);
    // Offsets grow with the index, so the last one has the longest text.
    const std::size_t widest = offsets.back().size();
    const std::size_t start = svg.size();
    // Room for the worst case, every module dark; the 2 stands for the "M" and the space. The
    // writes below go through a raw pointer without a bounds check, so anything added to a square
    // must be counted here, and `svg` must not be resized until the loops end.
    svg.resize(start + static_cast<std::size_t>(n) * n * (2 + 2 * widest + square.size()));
    char* out = svg.data() + start;
    const auto put = [&out](const std::string& part) {
        std::memcpy(out, part.data(), part.size());
        out += part.size();
    };
    for (int row = 0; row < n; ++row) {
        for (int col = 0; col < n; ++col) {
            // Only the lowest bit tells dark from light; the other bits describe the module's role
            // in the symbol.
            if (!(qr->data[row * n + col] & 1)) continue;
            *out++ = 'M';
            put(offsets[static_cast<std::size_t>(col)]);
            *out++ = ' ';
            put(offsets[static_cast<std::size_t>(row)]);
            put(square);
        }
    }
    // Cuts off the room that light modules and shorter offsets left unused, before the closing
    // tags are appended.
    svg.resize(static_cast<std::size_t>(out - svg.data()));
    svg += "\"/></svg>";
    return svg;
}

}  // namespace tdm::invoice
