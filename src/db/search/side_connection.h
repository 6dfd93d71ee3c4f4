// Read-only connections of their own to the caller's database file, for reads that run on
// threads of their own while the caller's connection (and its lock) goes on or waits less.
//
// Invariants:
//  1. A side connection sees only what is committed: it is offered only outside the caller's
//     transaction, and never for a database without a file (an in-memory one), whose reads stay
//     on the caller's connection.
//  2. A side connection is query-only and maps the file as the caller's does.
// REQUIRES: the connection lock while side_connection() reads the caller's settings.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

struct SideConnection {
    std::string file;
    std::int64_t mmap_size = 0;

    // Opens one; each thread opens its own.
    Result<std::unique_ptr<db::Db>> open() const;
};

// Where side connections can be opened for this caller now, or none (invariant 1).
Result<std::optional<SideConnection>> side_connection(db::Db& db);

}  // namespace tdm::repo
