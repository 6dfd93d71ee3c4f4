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

// Renames the database at `from`, with its companions, to `to`. On a failure it puts back what it
// had moved and answers the error.
Result<void> move_database(const fs::path& from, const fs::path& to) {
    std::vector<const char*> moved;
    for (const char* suffix : kMembers) {
        std::error_code ec;
        if (!fs::exists(member(from, suffix), ec)) continue;
        fs::rename(member(from, suffix), member(to, suffix), ec);
        if (ec) {
            for (const char* back : moved) fs::rename(member(to, back), member(from, back), ec);
            return AppError::io("cannot move " + member(from, suffix).string() + ": " + ec.message());
        }
        moved.push_back(suffix);
    }
    return {};
}

void remove_database(const fs::path& database) {
    for (const char* suffix : kMembers) {
        std::error_code ec;
        fs::remove(member(database, suffix), ec);
    }
}

}  // namespace

// The live set is moved aside rather than deleted: committed transactions may still be only in its
// write-ahead log, and until the new file is in place that set is the only copy of them.
Result<void> replace_database_file(const fs::path& live, const fs::path& replacement) {
    fs::path aside = aside_of(live);
    std::error_code ec;
    // A swap cut off between its two moves left the live set aside: it goes back first. Anything
    // else found aside is what a finished swap could not remove.
    if (!fs::exists(live, ec) && fs::exists(aside, ec)) TRY(move_database(aside, live));
    remove_database(aside);

    TRY(move_database(live, aside));
    fs::rename(replacement, live, ec);
    if (ec) {
        std::string text = "cannot move staged restore into place: " + ec.message();
        if (auto back = move_database(aside, live); !back) {
            text += "; the database stays at " + aside.string() + " (" + back.error().display() + ")";
        }
        return AppError::io(text);
    }
    remove_database(aside);
    return {};
}

}  // namespace tdm::db
