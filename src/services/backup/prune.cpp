/*
 * Thins out a folder of backups: names_to_keep picks the names that stay, and prune_backups
 * deletes the other automatic and safety backups. The rules count from the front of the list, so
 * it has to be newest first. They all add to one set, so a backup that several rules pick is
 * simply kept once.
 */
#include "services/backup/prune.h"

#include <algorithm>
#include <set>

namespace tdm::backup {

namespace {

constexpr std::size_t kNewestAuto = 5;
constexpr std::size_t kDays = 30;
constexpr std::size_t kMonths = 12;
constexpr std::size_t kNewestSafety = 10;

// Keeps the newest backup of each of the first `limit` distinct periods (the first `length`
// characters of takenAt) in list order.
void keep_newest_per_period(const std::vector<const BackupInfo*>& autos, std::size_t length, std::size_t limit,
                            std::set<std::string>& keep) {
    std::set<std::string> periods;
    for (const BackupInfo* b : autos) {
        // Length 10 cuts "2026-10-09 08:15" to its day "2026-10-09", length 7 to its month
        // "2026-10". The time is read without a test, so each entry passed in must have one.
        std::string period = b->takenAt->substr(0, length);
        // The first backup met in a period is its newest. Days or months without a backup use up
        // none of the limit.
        if (periods.count(period) || periods.size() >= limit) continue;
        periods.insert(period);
        keep.insert(b->fileName);
    }
}

}  // namespace

std::vector<std::string> names_to_keep(const std::vector<BackupInfo>& list, LocalMinute now) {
    std::vector<const BackupInfo*> autos;
    std::vector<const BackupInfo*> safeties;
    std::set<std::string> keep;
    for (const auto& b : list) {
        if (b.kind == BackupKind::other) continue;
        if (is_stamped_after(b, now)) {
            keep.insert(b.fileName);
        } else {
            (b.kind == BackupKind::automatic ? autos : safeties).push_back(&b);
        }
    }
    for (std::size_t i = 0; i < autos.size() && i < kNewestAuto; ++i) keep.insert(autos[i]->fileName);
    keep_newest_per_period(autos, 10, kDays, keep);
    keep_newest_per_period(autos, 7, kMonths, keep);
    for (std::size_t i = 0; i < safeties.size() && i < kNewestSafety; ++i) keep.insert(safeties[i]->fileName);
    // The set gives its names in ascending order, which the binary search in prune_backups depends
    // on.
    return {keep.begin(), keep.end()};
}

Result<std::vector<std::string>> prune_backups(const std::filesystem::path& folder, LocalMinute now) {
    const auto list = TRY(list_backup_files(folder));
    const auto keep = names_to_keep(list, now);
    std::vector<std::string> deleted;
    for (const auto& b : list) {
        if (b.kind == BackupKind::other || std::binary_search(keep.begin(), keep.end(), b.fileName)) continue;
        std::error_code ec;
        // A file that was already gone gives false, so the answer names just what this call
        // deleted.
        if (std::filesystem::remove(b.path, ec) && !ec) deleted.push_back(b.fileName);
    }
    return deleted;
}

}  // namespace tdm::backup
