#include "services/backup/backup_files.h"

#include <date/tz.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <set>

#include "core/file_error.h"
#include "db/check/backup_copy.h"
#include "util/log.h"
#include "util/private_files.h"

namespace tdm::backup {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTarget = "tdm_lib::services::backup";
constexpr std::string_view kExtension = ".db";
constexpr std::size_t kStampLength = 15;

bool ends_with(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Reads exactly `count` ASCII digits at `from`.
std::optional<int> digits(std::string_view text, std::size_t from, std::size_t count) {
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

std::optional<LocalMinute> parse_stamp(std::string_view stamp) {
    if (stamp[4] != '-' || stamp[7] != '-' || stamp[10] != '-') return std::nullopt;
    auto y = digits(stamp, 0, 4), mo = digits(stamp, 5, 2), d = digits(stamp, 8, 2);
    auto h = digits(stamp, 11, 2), mi = digits(stamp, 13, 2);
    if (!y || !mo || !d || !h || !mi || *h > 23 || *mi > 59) return std::nullopt;
    date::year_month_day day{date::year{*y}, date::month{static_cast<unsigned>(*mo)},
                             date::day{static_cast<unsigned>(*d)}};
    if (!day.ok()) return std::nullopt;
    return LocalMinute{date::local_days(day)} + std::chrono::hours(*h) + std::chrono::minutes(*mi);
}

// Anything whose metadata can be read takes the name, a dangling link included.
bool has_metadata(const fs::path& path) {
    std::error_code ec;
    auto type = fs::symlink_status(path, ec).type();
    return type != fs::file_type::not_found && type != fs::file_type::none;
}

// Tries past the first free-looking name before a claim gives up: only a folder that answers
// "taken" for every name would use them all.
constexpr int kMostTries = 10'000;

// A name met in the backups folder that is not a regular file of its own, told once per name and
// run: the folder is listed each time the backup screen opens and at every scheduled check.
void log_passed_over(const fs::path& path, const std::string& why) {
    static std::mutex mutex;
    static std::set<std::string> told;
    std::lock_guard lock(mutex);
    if (!told.insert(path.string()).second) return;
    log::warn(kTarget, "passed over " + path.string() + " in the backups folder: " + why);
}

// Whether a folder entry is a regular file in its own right. Links are never followed: the program
// writes none there, and a prune or a restore must not act on whatever one points at. An entry gone
// since the folder was read is passed over unlogged (a prune beside the listing removes files).
bool is_listed_file(const fs::directory_entry& entry) {
    std::error_code ec;
    const fs::file_type type = entry.symlink_status(ec).type();
    if (type == fs::file_type::regular) return true;
    if (type == fs::file_type::not_found) return false;
    log_passed_over(entry.path(), ec ? ec.message() : "not a regular file");
    return false;
}

std::string taken_at_text(LocalMinute at) { return date::format("%Y-%m-%d %H:%M", at); }

BackupInfo describe_entry(const fs::directory_entry& entry, std::uintmax_t size) {
    BackupInfo info;
    info.fileName = entry.path().filename().string();
    info.path = entry.path().string();
    info.sizeBytes = static_cast<std::int64_t>(size);
    if (auto at = parse_backup_stamp(info.fileName, kAutoPrefix)) {
        info.kind = BackupKind::automatic;
        info.takenAt = taken_at_text(*at);
    } else if (auto safety_at = parse_backup_stamp(info.fileName, kSafetyPrefix)) {
        info.kind = BackupKind::safety;
        info.takenAt = taken_at_text(*safety_at);
    }
    return info;
}

// The number a later copy of the same minute carries after its stamp ("-2", "-10"), as
// claim_backup_name writes it.
std::optional<int> copy_number(std::string_view after_stamp) {
    constexpr std::size_t kMostDigits = 9;  // as many as an int holds
    if (after_stamp.size() < 2 || after_stamp.size() > kMostDigits + 1 || after_stamp[0] != '-' ||
        after_stamp[1] == '0') {
        return std::nullopt;
    }
    return digits(after_stamp, 1, after_stamp.size() - 1);
}

// A name cut into what orders it, compared member by member.
struct NameOrder {
    std::string_view head;  // the prefix and the stamp; the whole name when it has no valid stamp
    bool numbered = false;  // nothing (the first copy of its minute) or a copy number after the stamp
    int number = 0;         // 1 for the first copy
    std::string_view rest;  // what follows the stamp when it is no copy number
    auto operator<=>(const NameOrder&) const = default;
};

NameOrder order_of(std::string_view name) {
    for (const std::string_view prefix : {kAutoPrefix, kSafetyPrefix}) {
        if (!parse_backup_stamp(name, prefix)) continue;
        const std::size_t stamp_end = prefix.size() + kStampLength;
        const std::string_view head = name.substr(0, stamp_end);
        const std::string_view after = name.substr(stamp_end, name.size() - stamp_end - kExtension.size());
        if (after.empty()) return {head, true, 1, {}};
        if (auto number = copy_number(after)) return {head, true, *number, {}};
        return {head, false, 0, after};
    }
    return {name, false, 0, {}};
}

bool listed_before_by_name(const BackupInfo& a, const BackupInfo& b) { return listed_before(a.fileName, b.fileName); }

}  // namespace

bool is_stamped_after(const BackupInfo& backup, LocalMinute now) {
    return backup.takenAt && *backup.takenAt > taken_at_text(now);
}

bool listed_before(std::string_view a, std::string_view b) {
    const auto x = order_of(a), y = order_of(b);
    if (x != y) return x > y;
    return a > b;
}

const char* to_text(BackupKind kind) {
    switch (kind) {
        case BackupKind::automatic: return "auto";
        case BackupKind::safety: return "safety";
        case BackupKind::other: return "other";
    }
    return "";
}

std::string wire_read(const Json& j, BackupKind& out) {
    if (!j.is_string()) return wire::invalid_type(j, "enum BackupKind");
    for (auto kind : {BackupKind::automatic, BackupKind::safety, BackupKind::other}) {
        if (j.get_ref<const std::string&>() == to_text(kind)) {
            out = kind;
            return {};
        }
    }
    return "unknown variant " + j.dump() + ", expected one of `auto`, `safety`, `other`";
}

Json wire_write(const BackupKind& kind) { return to_text(kind); }

void wire_describe(command_catalog::TypeRegistry& r, const BackupKind*) {
    if (!r.reserve("BackupKind")) return;
    command_catalog::TypeDescription d;
    d.name = "BackupKind";
    d.kind = "enum";
    d.repr = "external";
    for (auto kind : {BackupKind::automatic, BackupKind::safety, BackupKind::other}) {
        d.variants.push_back({to_text(kind), "", false, {}});
    }
    r.finish(std::move(d));
}

Result<fs::path> backups_dir(const fs::path& data_dir) {
    std::error_code gone;
    if (!fs::is_directory(data_dir, gone)) return AppError::data_folder_gone(data_dir.string());
    fs::path folder = data_dir / "backups";
    if (auto ec = files::make_private_folder(folder); ec && !fs::is_directory(folder)) {
        return file_call_error(ec.value(), "cannot create " + folder.string() + ": " + ec.message());
    }
    return folder;
}

LocalMinute local_minute(Instant at, const date::time_zone* zone) {
    date::sys_time<std::chrono::milliseconds> instant{std::chrono::milliseconds(at)};
    return date::floor<std::chrono::minutes>(zone->to_local(instant));
}

std::string backup_stamp(Instant at, const date::time_zone* zone) {
    return date::format("%Y-%m-%d-%H%M", local_minute(at, zone));
}

std::optional<LocalMinute> parse_backup_stamp(std::string_view file_name, std::string_view prefix) {
    if (file_name.substr(0, prefix.size()) != prefix || !ends_with(file_name, kExtension)) return std::nullopt;
    if (file_name.size() < prefix.size() + kStampLength + kExtension.size()) return std::nullopt;
    return parse_stamp(file_name.substr(prefix.size(), kStampLength));
}

Result<std::vector<BackupInfo>> list_backup_files(const fs::path& folder) {
    std::vector<BackupInfo> list;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return list;
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (!ends_with(it->path().filename().string(), kExtension) || !is_listed_file(*it)) continue;
        std::error_code gone;
        const std::uintmax_t size = it->file_size(gone);
        if (!gone) list.push_back(describe_entry(*it, size));
    }
    if (ec) return AppError::io("cannot list " + folder.string() + ": " + ec.message());
    std::sort(list.begin(), list.end(), listed_before_by_name);
    return list;
}

Result<std::vector<fs::path>> list_unchecked_copies(const fs::path& folder) {
    std::vector<fs::path> copies;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return copies;
    const std::string suffix = db::unchecked_copy_path(kExtension).string();
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (ends_with(it->path().filename().string(), suffix) && is_listed_file(*it)) copies.push_back(it->path());
    }
    if (ec) return AppError::io("cannot list " + folder.string() + ": " + ec.message());
    // Oldest first: a copy waits at most as long as the checks of the copies taken before it.
    std::sort(copies.begin(), copies.end(), [](const fs::path& a, const fs::path& b) {
        return listed_before(db::checked_name_of(b).filename().string(), db::checked_name_of(a).filename().string());
    });
    return copies;
}

Result<std::vector<BackupInfo>> list_backups_with_unchecked(const fs::path& folder) {
    auto list = TRY(list_backup_files(folder));
    for (const auto& unchecked : TRY(list_unchecked_copies(folder))) {
        std::error_code ec;
        const auto size = fs::file_size(unchecked, ec);
        list.push_back(describe_entry(fs::directory_entry(db::checked_name_of(unchecked)), ec ? 0 : size));
    }
    std::sort(list.begin(), list.end(), listed_before_by_name);
    return list;
}

Result<fs::path> claim_backup_name(const fs::path& folder, const std::string& base, const NameClaim& claim, int first) {
    for (int n = first; n < first + kMostTries; ++n) {
        const fs::path name = folder / (n == 1 ? base + ".db" : base + "-" + std::to_string(n) + ".db");
        if (TRY(claim(name))) return name;
    }
    return AppError::io("no free name for " + base + " in " + folder.string() + " after " + std::to_string(kMostTries) +
                        " tries");
}

namespace {

// One past the highest copy number that a name of the minute `base` has in `folder`, checked or
// not. A new copy is numbered after every copy of its minute: a name that a prune freed (the
// minute's first, which the prune takes for the oldest) given to the newest copy would be pruned
// again at once, and the answered backup would be gone.
int next_copy_number(const fs::path& folder, const std::string& base) {
    int highest = 0;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path& path = it->path();
        const std::string name = (db::is_unchecked_copy(path) ? db::checked_name_of(path) : path).filename().string();
        const NameOrder order = order_of(name);
        if (order.numbered && order.head == base) highest = std::max(highest, order.number);
    }
    return highest + 1;
}

}  // namespace

Result<fs::path> name_new_backup(db::PendingCopy& copy, const fs::path& folder, const std::string& base) {
    return claim_backup_name(
        folder, base,
        [&](const fs::path& name) -> Result<bool> {
            if (has_metadata(db::unchecked_copy_path(name))) return false;
            return copy.claim(name);
        },
        next_copy_number(folder, base));
}

Result<fs::path> name_unchecked_backup(db::PendingCopy& copy, const fs::path& folder, const std::string& base) {
    const fs::path name = TRY(claim_backup_name(
        folder, base,
        [&](const fs::path& candidate) -> Result<bool> {
            if (has_metadata(candidate)) return false;
            return copy.claim(db::unchecked_copy_path(candidate));
        },
        next_copy_number(folder, base)));
    return db::unchecked_copy_path(name);
}

NumberedName numbered_name_of(std::string_view file_name) {
    const NameOrder order = order_of(file_name);
    if (order.numbered) return {std::string(order.head), order.number};
    return {std::string(fs::path(file_name).stem().string()), 1};
}

}  // namespace tdm::backup
