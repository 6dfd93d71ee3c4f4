#include "db/kept_shop_file.h"

#include <map>
#include <mutex>

namespace tdm::db {

namespace {

std::mutex& kept_mutex() {
    static std::mutex mutex;
    return mutex;
}

// By connection: one in the program, one per open shop in the tests.
std::map<const Db*, std::unique_ptr<files::LiveShopFile>>& kept() {
    static std::map<const Db*, std::unique_ptr<files::LiveShopFile>> files;
    return files;
}

}  // namespace

void keep_beside(const Db& db, std::unique_ptr<files::LiveShopFile> file) {
    std::lock_guard lock(kept_mutex());
    kept()[&db] = std::move(file);
}

int kept_descriptor(const Db& db) {
    std::lock_guard lock(kept_mutex());
    const auto it = kept().find(&db);
    return it != kept().end() && it->second ? it->second->descriptor() : -1;
}

void close_kept_beside(const Db& db) {
    std::lock_guard lock(kept_mutex());
    kept().erase(&db);
}

}  // namespace tdm::db
