// The check of a backup file before it is restored, and what it holds. The file is read through a
// read-only connection of its own; the shop's connection is never used, so a check runs alongside
// other commands. The same check serves the preview, the restore request, its staging and the
// start-up that applies a staged copy.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/instant.h"
#include "core/record.h"
#include "core/result.h"

namespace tdm::backup {

struct BackupPreview {
    std::string path;
    std::string shopName;
    std::string industry;
    std::int64_t schemaVersion = 0;
    std::int64_t invoices = 0;
    std::int64_t deletedInvoices = 0;
    std::int64_t customers = 0;
    std::int64_t products = 0;
    std::int64_t users = 0;
    std::optional<std::string> firstDate;
    std::optional<std::string> lastDate;
    std::optional<std::string> lastInvoiceAt;
    std::int64_t totalSalesPaisa = 0;
};
TDM_DOCS(BackupPreview, "", {"totalSalesPaisa", "Σ total of active invoices, paisa."})
TDM_RECORD(BackupPreview, path, shopName, industry, schemaVersion, invoices, deletedInvoices, customers, products,
           users, firstDate, lastDate, lastInvoiceAt, totalSalesPaisa)

// The refusals, the first that applies: "errors.backupNotFound" (no regular file, or a copy still
// waiting for its check),
// "errors.backupNotDatabase" (cannot be opened, no SQLite file, version 0 or less, a required
// table missing), "errors.backupCorrupt" (quick check not "ok", or after the schema check
// a stored value the program cannot use: db/check/stored_values.h), "errors.backupNewer" (version
// above db::kSchemaVersion; older ones are migrated after a restore), "errors.backupForeign" (a
// schema other than the one this program creates for that version: db/check/schema_match.h);
// other read failures are database faults. A file that passed in this run and is unchanged since
// (remembered_checks.h) is not read again; `now` tells whether the file has been left alone long
// enough to be remembered.
Result<BackupPreview> inspect_backup_file(const std::filesystem::path& path, Instant now);

}  // namespace tdm::backup
