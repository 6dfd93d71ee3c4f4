#include "services/stock/branch_transfer_file.h"

#include <openssl/evp.h>

#include <algorithm>
#include <stdexcept>

#include "core/calendar.h"
#include "core/entry_bounds.h"
#include "core/text_checks.h"
#include "util/chosen_file.h"
#include "util/json.h"
#include "util/text.h"

namespace tdm::stock {

namespace {

// A digest OpenSSL cannot make (out of memory) throws: the command's boundary answers it as
// internal and its transaction rolls back, so no file or row ever carries an empty checksum.
std::string sha256_hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1 || length == 0) {
        throw std::runtime_error("cannot compute a transfer file's SHA-256");
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 0x0F]);
    }
    return out;
}

// The record as JSON with its members in declared order. Texts from the reader are valid UTF-8;
// the writer's texts come from the database, where invalid bytes would make dump() throw, so the
// callers' throw becomes an internal error on the command road.
Json as_json(const TransferFile& file) { return wire::write(file); }

// The longest file id or transfer number a sending shop writes (its own ULID and TR number).
constexpr std::size_t kLongestFileId = 64;

bool is_calendar_date(std::string_view text) {
    const auto date = calendar::leading_date(text);
    return text.size() == 10 && date && calendar::date_text(*date) == text;
}

bool is_optional_date(const std::optional<std::string>& text) { return !text || is_calendar_date(*text); }

// A text with no NUL and at most `max_chars` characters once trimmed; `required` also refuses one
// that trims to nothing.
bool text_fits(std::string_view text, std::size_t max_chars, bool required = false) {
    if (contains_nul(text)) return false;
    const std::string trimmed = text::trim(text);
    return (!required || !trimmed.empty()) && text::char_count(trimmed) <= max_chars;
}

// A line holds what the same line typed on a form could: goods coming in at a cost, within the
// program's limits, with real dates and texts of the form's lengths.
bool line_values_sound(const FileLine& line) {
    if (line.qtyMilli < 1 || line.qtyMilli > money::kLargestLineQtyMilli) return false;
    if (line.unitCostPaisa < 0 || line.unitCostPaisa > money::kLargestEntryPaisa) return false;
    if (!is_optional_date(line.mfgDate) || !is_optional_date(line.expiryDate)) return false;
    if (!text_fits(line.code, text_limits::kProductCode) || !text_fits(line.barcode, text_limits::kBarcode) ||
        !text_fits(line.name, text_limits::kProductName) || !text_fits(line.batchNo, text_limits::kBatchNo)) {
        return false;
    }
    // A serial's length and letters are the import's to judge, where the product takes serials.
    return std::none_of(line.serials.begin(), line.serials.end(), [](const std::string& s) { return contains_nul(s); });
}

// The file's own values as a form would take them; the notes' length is the import's to judge.
bool file_values_sound(const TransferFile& file) {
    if (!text_fits(file.fileId, kLongestFileId, true) || !text_fits(file.transferNo, kLongestFileId, true) ||
        !text_fits(file.fromShop, text_limits::kShopName) || !text_fits(file.toBranch, text_limits::kBranchName) ||
        contains_nul(file.notes) || !is_calendar_date(file.businessDate)) {
        return false;
    }
    return std::all_of(file.lines.begin(), file.lines.end(), line_values_sound);
}

}  // namespace

std::string canonical_text(const TransferFile& file) {
    TransferFile blank = file;
    blank.checksum.clear();
    // nlohmann's compact form is the canonical one: "\"", "\\", \b \t \n \f \r, other controls as
    // \u00xx in lower case, everything else (also "/" and U+007F) as its own UTF-8 bytes.
    return as_json(blank).dump();
}

std::string transfer_checksum(const TransferFile& file) { return sha256_hex(canonical_text(file)); }

std::string printed_text(const TransferFile& file) { return as_json(file).dump(2); }

Result<TransferFile> parse_transfer_file(std::string_view bytes) {
    auto parsed = parse_json_strict(bytes);
    if (!parsed.value) return AppError::validation("errors.transferFile");
    TransferFile file;
    if (!wire::read(*parsed.value, file).empty()) return AppError::validation("errors.transferFile");
    if (file.format != kTransferFormat) return AppError::validation("errors.transferFile");
    if (transfer_checksum(file) != file.checksum) return AppError::validation("errors.transferChecksum");
    return file;
}

Result<TransferFile> read_transfer_file(const std::string& path) {
    const auto chosen = files::read_chosen_file(path, kLargestTransferBytes);
    if (chosen.refusal != files::ChosenFileRefusal::none) return AppError::validation("errors.transferFile");
    auto file = TRY(parse_transfer_file(chosen.bytes));
    // A sound checksum says only that nothing changed since the file was written, not who wrote it.
    if (!file_values_sound(file)) return AppError::validation("errors.transferFile");
    return file;
}

}  // namespace tdm::stock
