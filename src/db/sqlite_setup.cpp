#include "db/sqlite_setup.h"

#include <sqlite3.h>

namespace tdm::db {

void set_up_sqlite() {
    // A function-local static: made once, and a second thread opening at the same moment waits.
    static const int configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    (void)configured;
}

}  // namespace tdm::db
