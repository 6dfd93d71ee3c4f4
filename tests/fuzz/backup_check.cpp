// The check of a backup file before restore, on bytes written to a file of this process's own.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "db/migrations.h"
#include "fuzz/fuzz_checks.h"
#include "fuzz/fuzz_entries.h"
#include "services/backup/inspect.h"

namespace tdm::fuzz {

namespace fs = std::filesystem;

void backup_check(const std::uint8_t* data, std::size_t size) {
    // One file per process: libFuzzer's workers and parallel test runs must not share it.
    static const fs::path file = fs::temp_directory_path() / ("tdm-fuzz-backup-" + std::to_string(::getpid()) + ".db");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        require(static_cast<bool>(out), "the input is written");
    }
    auto preview = backup::inspect_backup_file(file, Clock().now());
    std::error_code ec;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) fs::remove(file.string() + suffix, ec);
    if (!preview) {
        require_refusal(preview.error(), "inspect_backup_file");
        return;
    }
    require(preview->schemaVersion >= 1 && preview->schemaVersion <= db::kSchemaVersion,
            "an accepted file has a known version");
}

}  // namespace tdm::fuzz
