#include "export/staged_file.h"

#include <fstream>
#include <random>
#include <string>

namespace tdm::exports {

namespace fs = std::filesystem;

namespace {

AppError export_failed() { return AppError::validation("errors.exportFailed"); }

// A name no other export of the same target picks at the same time, in the target's folder so
// that the rename stays on one file system.
fs::path temporary_beside(const fs::path& target) {
    std::random_device random;
    const auto tag = std::to_string(random()) + std::to_string(random());
    return target.parent_path() / ("." + target.filename().string() + "." + tag + ".part");
}

}  // namespace

Result<StagedFile> StagedFile::write(const fs::path& target, std::string_view bytes) {
    if (!target.has_filename()) return export_failed();
    StagedFile staged(temporary_beside(target), target);
    std::ofstream out(staged.temporary_, std::ios::binary | std::ios::trunc);
    if (!out) return export_failed();
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) return export_failed();
    return staged;
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : temporary_(std::move(other.temporary_)), target_(std::move(other.target_)) {
    other.temporary_.clear();
}

StagedFile::~StagedFile() {
    if (temporary_.empty()) return;
    std::error_code ignored;
    fs::remove(temporary_, ignored);
}

Result<void> StagedFile::put_in_place() {
    std::error_code ec;
    fs::rename(temporary_, target_, ec);
    if (ec) return export_failed();  // the destructor removes the temporary file
    temporary_.clear();
    return ok();
}

}  // namespace tdm::exports
