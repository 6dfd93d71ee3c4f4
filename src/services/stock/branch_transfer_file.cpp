#include "services/stock/branch_transfer_file.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

#include "util/json.h"
#include "util/log.h"
#include "util/ulid.h"

namespace tdm::stock {

namespace {

std::string sha256_hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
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

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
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

StagedFile::StagedFile(StagedFile&& other) noexcept : temp_(std::move(other.temp_)), target_(std::move(other.target_)) {
    other.temp_.clear();
}

StagedFile::~StagedFile() {
    if (temp_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(temp_, ignored);
}

Result<void> StagedFile::publish() {
    std::error_code ec;
    std::filesystem::rename(temp_, target_, ec);
    const std::filesystem::path temp = std::move(temp_);
    temp_.clear();
    if (ec) return AppError::io("cannot move " + temp.string() + " to " + target_.string() + ": " + ec.message());
    return {};
}

Result<StagedFile> stage_file(const std::string& path, std::string_view bytes) {
    if (path.empty()) return AppError::validation("errors.exportFailed");
    const std::filesystem::path target(path);
    std::error_code ec;
    // A folder under the chosen name would only make the rename fail after the commit.
    if (std::filesystem::is_directory(target, ec)) return AppError::validation("errors.exportFailed");
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    const std::filesystem::path temp = folder / ("." + target.filename().string() + "." + new_ulid(0) + ".tmp");
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return AppError::validation("errors.exportFailed");
    StagedFile staged(temp, target);
    const bool written = write_all(fd, bytes) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        log::warn("tdm_lib::services::stock", "branch transfer file " + temp.string() + " not written");
        return AppError::validation("errors.exportFailed");
    }
    return staged;
}

}  // namespace tdm::stock
