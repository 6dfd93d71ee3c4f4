#include "services/stock/branch_transfer_file.h"

#include <openssl/evp.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "util/json.h"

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
    // Read with plain calls: a folder opens like a file and only its reading fails.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!in) return AppError::validation("errors.transferFile");
    std::string bytes;
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0) bytes.append(buffer, n);
    if (std::ferror(in.get())) return AppError::validation("errors.transferFile");
    return parse_transfer_file(bytes);
}

}  // namespace tdm::stock
