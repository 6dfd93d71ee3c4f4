// The program's entry and start-up: folders, the log facility, the application state and the
// fatal path. The shell (src/shell/) calls these; the command runner for tests does too.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "core/result.h"
#include "services/app_state.h"

namespace tdm {

inline constexpr const char* kProductName = "Tandoma";
inline constexpr const char* kAppVersion = "1.0.3";
inline constexpr const char* kAppIdentifier = "pk.tandoma.app";

struct AppFolders {
    std::filesystem::path data_dir;
    std::filesystem::path log_dir;
};

// $XDG_DATA_HOME/<id> and $XDG_STATE_HOME/<id>/logs, with the usual fall-backs under $HOME.
Result<AppFolders> resolve_folders();

// The text users see when the database cannot be opened.
std::string fatal_message(const std::filesystem::path& database_path);

// Logs "cannot open database: {}" for a failed start.
void log_fatal_start(const AppError& error);

// Where a start takes the scheduled backup that has fallen due: before the state is handed back
// (where no background thread runs: tdm-script and the tests), or left to the periodic-backup
// thread's first step (background.h), so that the first answer waits for no copy.
enum class StartBackup { before_answering, on_background_thread };

// init_app_state (app_state.h), which takes the backup before answering, with the choice made.
Result<std::unique_ptr<AppState>> init_app_state(const std::filesystem::path& data_dir,
                                                 const std::string& app_version, Clock& clock,
                                                 StartBackup start_backup);

}  // namespace tdm
