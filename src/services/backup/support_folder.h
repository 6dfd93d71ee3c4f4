// The support folder: "tdm-support-<stamp>" inside a folder the user picks, holding copies of the
// log files and "info.json" (versions, platform, industry and modules, a few counts, and the
// results of the integrity and audit-chain checks). It holds no copy of the database and no
// business records.
#pragma once

#include <filesystem>

#include "core/instant.h"
#include "core/result.h"
#include "util/json.h"

namespace tdm {
class AppState;
}

namespace tdm::backup {

// The operating system and processor this program runs on, from uname ("linux", "x86_64").
struct Platform {
    std::string os;
    std::string arch;
};
Platform running_platform();

// Writes the support folder into `folder` (an existing folder, "errors.backupFolder" otherwise)
// and answers its path: "tdm-support-<stamp>", numbered "-2", "-3", ... when that name is taken
// by anything. A support folder that cannot be made or written whole is "errors.exportFailed" and
// leaves nothing behind. Takes the connection lock itself, from the integrity check to the count
// of backups.
Result<std::filesystem::path> export_support_folder(AppState& state, const std::filesystem::path& folder, Instant now);

}  // namespace tdm::backup
