/*
 * Changes two settings on an open SQLite connection.
 */
#include "db/check/untrusted_file.h"

namespace tdm::db {

int distrust_schema(sqlite3* handle) {
    int rc = sqlite3_db_config(handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // Skipped if the first setting failed, so its code is returned.
    if (rc == SQLITE_OK) rc = sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    return rc;
}

}  // namespace tdm::db
