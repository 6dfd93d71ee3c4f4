#include "services/backup/leftovers.h"

#include <string>

#include "util/log.h"

namespace tdm::backup {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTarget = "tdm_lib::services::backup";

bool ends_with(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

int remove_in(const fs::path& folder) {
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path path = it->path();
        if (!is_leftover_temporary(path.filename().string()) || !it->is_regular_file(ec)) continue;
        std::error_code failed;
        if (fs::remove(path, failed)) {
            ++removed;
        } else if (failed) {
            log::warn(kTarget, "cannot remove the leftover " + path.string() + ": " + failed.message());
        }
    }
    return removed;
}

}  // namespace

bool is_leftover_temporary(std::string_view name) {
    for (std::string_view end : {".db.tmp", ".db.tmp-journal", ".db.tmp-wal", ".db.tmp-shm"}) {
        if (ends_with(name, end) && name.size() > end.size()) return true;
    }
    return name.size() > 6 && name.front() == '.' && ends_with(name, ".part");
}

int remove_leftover_temporaries(const fs::path& data_dir) {
    const int removed = remove_in(data_dir) + remove_in(data_dir / "backups");
    if (removed > 0) log::info(kTarget, "removed " + std::to_string(removed) + " leftover temporary files");
    return removed;
}

}  // namespace tdm::backup
