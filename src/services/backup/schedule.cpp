/*
 * Decides when an automatic backup is due, writes it, and later checks the copies whose check was
 * put off. The scheduled check lists the backups folder and goes on to the write when the time or
 * the date calls for it. A backup checked at once is also mirrored at once, while an unchecked
 * copy is left to name_unchecked_backups, which does the mirroring after naming. The lock is held
 * here just for short reads, not across a copy, because copying takes it itself.
 */
#include "services/backup/schedule.h"

#include "db/repo/settings.h"
#include "services/app_state.h"
#include "services/backup/backup_settings.h"
#include "services/backup/shop_copies.h"
#include "services/business_day.h"
#include "util/log.h"
#include "util/text.h"

namespace tdm::backup {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTarget = "tdm_lib::commands::backup";
constexpr std::chrono::minutes kBackupEvery{120};

// What an automatic backup reads before it starts, under one hold of the lock.
struct AutoSettings {
    StoredBackupSettings backup;
    std::string shop_name;
};

Result<AutoSettings> read_auto_settings(AppState& state) {
    auto conn = state.lock_db();
    AutoSettings s;
    s.backup = TRY(read_backup_settings(*conn));
    s.shop_name = TRY(repo::read_setting_text(*conn, "shop_name"));
    return s;
}

bool has_second_folder(const AutoSettings& settings) { return !text::trim(settings.backup.secondFolder).empty(); }

// The newest automatic backup's time up to `now`: the first of its kind in list order that is not
// stamped after it.
std::optional<LocalMinute> newest_auto(const std::vector<BackupInfo>& list, LocalMinute now) {
    // The list must come newest first. With `now` at 14:00 and automatic backups listed as 15:30,
    // 11:50 and 09:40, the first is passed over and 11:50 is the answer.
    for (const auto& b : list) {
        if (b.kind == BackupKind::automatic && !is_stamped_after(b, now)) {
            return parse_backup_stamp(b.fileName, kAutoPrefix);
        }
    }
    return std::nullopt;
}

// Takes a fresh copy of the live shop instead of duplicating the backup just made, so the two may
// differ by sales made in between.
void mirror(AppState& state, const AutoSettings& settings, Instant now, const date::time_zone* zone) {
    const std::string& folder = settings.backup.secondFolder;
    auto mirrored =
        copy_backup_to_folder(shop_source(state), state.data_dir(), text::trim(folder), settings.shop_name, now, zone);
    if (mirrored) {
        log::info(kTarget, "mirrored backup to " + mirrored->string());
    } else {
        log::warn(kTarget, "could not mirror backup to " + folder + ": " + mirrored.error().display());
    }
}

}  // namespace

bool backup_due(const std::vector<BackupInfo>& list, LocalMinute now) {
    auto newest = newest_auto(list, now);
    // A gap of exactly 120 minutes is due: after a backup at 10:00 the next falls at 12:00, not at
    // 11:59.
    return !newest || now - *newest >= kBackupEvery;
}

bool has_backup_for_date(const std::vector<BackupInfo>& list, std::string_view date) {
    for (const auto& b : list) {
        // Only automatic entries get as far as `takenAt`, which must be set for them and begin
        // with the date. Unlike backup_due, this also counts a stamp later than the clock.
        if (b.kind == BackupKind::automatic && b.takenAt->substr(0, 10) == date) return true;
    }
    return false;
}

Result<std::optional<fs::path>> run_automatic_backup(AppState& state, std::string_view reason, Instant now,
                                                     CopyCheck check) {
    const AutoSettings settings = TRY(read_auto_settings(state));
    if (!settings.backup.autoBackupEnabled) return std::optional<fs::path>();
    const auto* zone = TRY(shop_time_zone(state));
    if (check == CopyCheck::later) {
        fs::path unchecked = TRY(take_unchecked_backup(shop_source(state), state.data_dir(), now, zone));
        log::info(kTarget, "automatic backup (" + std::string(reason) + ") written to " + unchecked.string() +
                               "; it is listed once it has passed its check");
        return std::optional<fs::path>(std::move(unchecked));
    }
    fs::path path = TRY(make_backup(shop_source(state), state.data_dir(), now, zone));
    log::info(kTarget, "automatic backup (" + std::string(reason) + ") written to " + path.string());
    if (has_second_folder(settings)) mirror(state, settings, now, zone);
    return std::optional<fs::path>(std::move(path));
}

Result<std::optional<fs::path>> maybe_scheduled_backup(AppState& state, Instant now, CopyCheck check) {
    const fs::path folder = TRY(backups_dir(state.data_dir()));
    const auto* zone = TRY(shop_time_zone(state));
    // Unchecked copies are listed too; otherwise a copy still waiting for its check would not hold
    // back the next one.
    const auto list = TRY(list_backups_with_unchecked(folder));
    std::string today;
    {
        auto conn = state.lock_db();
        today = TRY(business_date(*conn, now));
    }
    // Either condition alone is enough. A backup stamped 23:30 is only an hour old at 00:30, yet
    // if the business date has turned by then and no backup bears it, one is written.
    if (!backup_due(list, local_minute(now, zone)) && has_backup_for_date(list, today)) {
        return std::optional<fs::path>();
    }
    return run_automatic_backup(state, "scheduled", now, check);
}

int name_unchecked_backups(AppState& state, const std::function<bool()>& stopping, std::stop_token interrupt) {
    auto folder = backups_dir(state.data_dir());
    auto copies = folder ? list_unchecked_copies(*folder) : Result<std::vector<fs::path>>(folder.error());
    auto zone = shop_time_zone(state);
    if (!copies || !zone) {
        log::error(kTarget, "cannot look for unchecked backups: " + (copies ? zone.error() : copies.error()).display());
        return 0;
    }
    if (!copies->empty()) {
        log::info(kTarget, "checking " + std::to_string(copies->size()) +
                               (copies->size() == 1 ? " backup copy" : " backup copies") + ", oldest first");
    }
    int named = 0;
    for (const auto& unchecked : *copies) {
        if (stopping() || interrupt.stop_requested()) break;
        // The clock is read anew for each copy, since the checks before it may have taken long and
        // pruning goes by the current time.
        if (auto path = name_checked_backup(unchecked, local_minute(state.now(), *zone), interrupt); path) {
            log::info(kTarget, "backup checked and named " + path->string());
            ++named;
        } else if (interrupt.stop_requested()) {
            log::info(kTarget, "backup check of " + unchecked.string() + " stopped; it waits for the next start");
        } else {
            // The copy is gone when it failed its check; a failed prune leaves the named backup.
            log::error(kTarget, "backup check of " + unchecked.string() + " failed: " + path.error().display());
        }
    }
    // One mirror is enough however many copies were named, as it is taken from the live shop and
    // not from them.
    if (named == 0) return 0;
    auto settings = read_auto_settings(state);
    if (settings && has_second_folder(*settings)) mirror(state, *settings, state.now(), *zone);
    return named;
}

}  // namespace tdm::backup
