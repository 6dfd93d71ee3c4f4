#include "db/replace_database.h"

#include <string>
#include <vector>

namespace tdm::db {

namespace fs = std::filesystem;

namespace {

// The database file and the files SQLite keeps beside it.
constexpr const char* kMembers[] = {"", "-wal", "-shm", "-journal"};

fs::path member(const fs::path& database, const char* suffix) { return fs::path(database.string() + suffix); }

// Where the live database waits while the new file is moved in. The set keeps its suffixes, so it
// is itself a database whose log is found beside it.
fs::path aside_of(const fs::path& live) { return fs::path(live.string() + ".before-restore"); }

bool path_exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

// Renames the database at `from`, with its companions, to `to`. On a failure it puts back what it
// had moved and answers the error.
Result<void> move_database(const fs::path& from, const fs::path& to, const SwapFiles& files) {
    std::vector<const char*> moved;
    for (const char* suffix : kMembers) {
        if (!path_exists(member(from, suffix))) continue;
        std::error_code ec;
        files.rename(member(from, suffix), member(to, suffix), ec);
        if (ec) {
            for (const char* back : moved) {
                std::error_code ignored;
                files.rename(member(to, back), member(from, back), ignored);
            }
            return AppError::io("cannot move " + member(from, suffix).string() + ": " + ec.message());
        }
        moved.push_back(suffix);
    }
    return {};
}

void remove_database(const fs::path& database, const SwapFiles& files) {
    for (const char* suffix : kMembers) {
        if (!path_exists(member(database, suffix))) continue;
        std::error_code ec;
        files.remove(member(database, suffix), ec);
    }
}

}  // namespace

const SwapFiles& real_swap_files() {
    static const SwapFiles files{[](const fs::path& from, const fs::path& to, std::error_code& ec) {
                                     fs::rename(from, to, ec);
                                 },
                                 [](const fs::path& path, std::error_code& ec) { fs::remove(path, ec); }};
    return files;
}

Result<void> recover_interrupted_swap(const fs::path& live, const SwapFiles& files) {
    const fs::path aside = aside_of(live);
    if (!path_exists(live) && path_exists(aside)) TRY(move_database(aside, live, files));
    remove_database(aside, files);
    return {};
}

// The live set is moved aside rather than deleted: committed transactions may still be only in its
// write-ahead log, and until the new file is in place that set is the only copy of them.
Result<void> replace_database_file(const fs::path& live, const fs::path& replacement, const SwapFiles& files) {
    TRY(recover_interrupted_swap(live, files));
    const fs::path aside = aside_of(live);
    TRY(move_database(live, aside, files));
    std::error_code ec;
    files.rename(replacement, live, ec);
    if (ec) {
        std::string text = "cannot move staged restore into place: " + ec.message();
        if (auto back = move_database(aside, live, files); !back) {
            text += "; the database stays at " + aside.string() + " (" + back.error().display() + ")";
        }
        return AppError::io(text);
    }
    remove_database(aside, files);
    return {};
}

}  // namespace tdm::db
