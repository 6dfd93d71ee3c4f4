#include "services/backup/shop_copies.h"

#include "services/app_state.h"
#include "services/backup/backup_files.h"
#include "services/backup/prune.h"
#include "services/backup/shop_file_guard.h"

namespace tdm::backup {

namespace fs = std::filesystem;

namespace {

bool is_ascii_alnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// A byte that begins a UTF-8 code point (every byte but a continuation byte 10xxxxxx).
bool starts_code_point(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// A copy the user sent to a folder of theirs fails as every other export does; a fault found in
// the shop's own data, and a shop whose data folder is gone, keep their own answers.
AppError export_failure(const AppError& error) {
    if (error.kind() == ErrorKind::Validation || error.kind() == ErrorKind::DataFolderGone) return error;
    return AppError::validation("errors.exportFailed");
}

}  // namespace

db::SourceAccess shop_source(AppState& state) {
    return [&state](const std::function<void(db::Db&)>& use) {
        auto conn = state.lock_db();
        use(*conn);
    };
}

Result<fs::path> make_backup(const db::SourceAccess& source, const fs::path& data_dir, Instant at,
                             const date::time_zone* zone) {
    TRY(db::source_linked(source));  // before the backups folder is made
    const fs::path folder = TRY(backups_dir(data_dir));
    auto copy = TRY(db::write_checked_copy(source, folder));
    const fs::path path = TRY(name_new_backup(copy, folder, std::string(kAutoPrefix) + backup_stamp(at, zone)));
    TRY(prune_backups(folder, local_minute(at, zone)));
    return path;
}

Result<fs::path> take_unchecked_backup(const db::SourceAccess& source, const fs::path& data_dir, Instant at,
                                       const date::time_zone* zone) {
    TRY(db::source_linked(source));  // before the backups folder is made
    const fs::path folder = TRY(backups_dir(data_dir));
    auto copy = TRY(db::write_unchecked_copy(source, folder));
    return name_unchecked_backup(copy, folder, std::string(kAutoPrefix) + backup_stamp(at, zone));
}

// A copy of the same minute may have taken the name it was to have meanwhile: it takes the next.
Result<fs::path> name_checked_backup(const fs::path& unchecked, LocalMinute now, std::stop_token stop) {
    TRY(db::check_copy(unchecked, stop));
    const fs::path folder = unchecked.parent_path();
    const NumberedName name = numbered_name_of(db::checked_name_of(unchecked).filename().string());
    const fs::path path = TRY(claim_backup_name(
        folder, name.base, [&](const fs::path& candidate) { return db::rename_unless_taken(unchecked, candidate); },
        name.number));
    TRY(prune_backups(folder, now));
    return path;
}

Result<void> check_copy_folder(const fs::path& data_dir, const fs::path& folder) {
    std::error_code ec;
    // A file is no folder, whichever file it is (the shop's own among them): the folder's key says
    // so, read from its status alone, before anything opens it.
    if (fs::exists(folder, ec) && !fs::is_directory(folder, ec)) return AppError::validation("errors.backupFolder");
    TRY(refuse_shop_folder(data_dir, folder));
    if (!fs::is_directory(folder, ec)) return AppError::validation("errors.backupFolder");
    return {};
}

std::string shop_name_slug(std::string_view shop_name) {
    std::string slug;
    for (char c : shop_name) {
        if (is_ascii_alnum(c)) {
            slug += c;
        } else if (starts_code_point(c)) {
            slug += '-';
        }
    }
    const auto first = slug.find_first_not_of('-');
    if (first == std::string::npos) return {};
    return slug.substr(first, slug.find_last_not_of('-') - first + 1);
}

Result<fs::path> copy_backup_to_folder(const db::SourceAccess& source, const fs::path& data_dir, const fs::path& folder,
                                       std::string_view shop_name, Instant at, const date::time_zone* zone) {
    // The system would cut a path short at a NUL and write somewhere else.
    if (folder.native().find('\0') != std::string::npos) return AppError::validation("errors.exportFailed");
    TRY(check_copy_folder(data_dir, folder));
    const std::string slug = shop_name_slug(shop_name);
    const std::string base = std::string(kAutoPrefix) + (slug.empty() ? "" : slug + "-") + backup_stamp(at, zone);
    auto written = db::write_checked_copy(source, folder);
    if (!written) return export_failure(written.error());
    auto named = name_new_backup(*written, folder, base);
    if (!named) return export_failure(named.error());
    return named;
}

}  // namespace tdm::backup
