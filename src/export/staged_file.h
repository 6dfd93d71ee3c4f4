// A file written beside its target under a temporary name and put in place by renaming, so that
// a reader never sees it half written and a failed export leaves no file behind.
//
//   auto staged = TRY(StagedFile::write(path, bytes));  // the bytes are on disk, not yet in place
//   ... COMMIT ...
//   TRY(staged.put_in_place());                         // replaces any file at `path`
//
// A StagedFile dropped before put_in_place removes its temporary file. Any failure to create,
// write or rename is Validation "errors.exportFailed"; the operating system's reason is dropped.
#pragma once

#include <filesystem>
#include <string_view>

#include "core/result.h"

namespace tdm::exports {

class StagedFile {
public:
    static Result<StagedFile> write(const std::filesystem::path& target, std::string_view bytes);

    StagedFile(StagedFile&& other) noexcept;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    StagedFile& operator=(StagedFile&&) = delete;
    ~StagedFile();

    Result<void> put_in_place();

private:
    StagedFile(std::filesystem::path temporary, std::filesystem::path target)
        : temporary_(std::move(temporary)), target_(std::move(target)) {}

    std::filesystem::path temporary_;  // empty once placed or moved from
    std::filesystem::path target_;
};

}  // namespace tdm::exports
