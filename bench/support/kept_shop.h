// The grown shops of shop_generator.h kept between runs in $TDM_SCALE_SHOPS (default: the
// temporary folder), so that two builds can be measured on the same files one after the other.
// A bench never opens the kept folder itself: it opens a copy, so a migration of one build never
// reaches the files the other one opens.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "shop_generator.h"
#include "util/ulid.h"

namespace tdm::bench {

inline std::filesystem::path kept_shops() {
    const char* dir = std::getenv("TDM_SCALE_SHOPS");
    return dir && *dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path() / "tdm-scale-shops";
}

// The kept shop of this size, generated on first use.
inline const std::filesystem::path& kept_shop(const ShopSize& size) {
    static std::map<std::string, std::filesystem::path> made;
    auto& dir = made[size.name];
    if (!dir.empty()) return dir;
    dir = kept_shops() / size.name;
    if (!std::filesystem::exists(dir / kDatabaseFileName)) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir.parent_path());
        generate_shop(dir, size);
    }
    return dir;
}

// A copy of the kept shop of this size in a new folder under the temporary folder, named after
// `purpose`; removed when the copy ends.
class KeptShopCopy {
public:
    KeptShopCopy(const ShopSize& size, const std::string& purpose)
        : dir_(std::filesystem::temp_directory_path() /
               ("tdm-" + purpose + "-" + std::string(size.name) + "-" + new_ulid(0))) {
        std::filesystem::copy(kept_shop(size), dir_, std::filesystem::copy_options::recursive);
    }
    ~KeptShopCopy() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    KeptShopCopy(const KeptShopCopy&) = delete;
    KeptShopCopy& operator=(const KeptShopCopy&) = delete;

    // The shop's data folder.
    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
};

}  // namespace tdm::bench
