// The process's own SQLite settings, made once before its first connection opens (SQLite takes
// them only then). Every place that opens a connection calls set_up_sqlite() first.
//
// Settings:
//  - No memory statistics: SQLite would otherwise count every allocation under one process-wide
//    mutex, which the report and search threads' connections all wait on (a year of item sales
//    read on four connections at once ran a fifth faster without it). The program reads none of
//    the statistics and sets no heap limit.
#pragma once

namespace tdm::db {

void set_up_sqlite();

}  // namespace tdm::db
