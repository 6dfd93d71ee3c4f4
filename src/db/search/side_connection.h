// Read-only connections of their own to the caller's database file, for reads that run on
// threads of their own while the caller's connection (and its lock) goes on or waits less.
//
// Invariants:
//  1. A side connection sees only what is committed: it is offered only outside the caller's
//     transaction, and never for a database without a file (an in-memory one), whose reads stay
//     on the caller's connection.
//  2. A side connection is query-only and reads through the file cache without a memory map:
//     mapping the file afresh for one read costs a page fault per page it touches, several times
//     what the read itself costs.
// REQUIRES: connection locked while side_connection() looks at the caller's connection.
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

    // Opens one; each thread opens its own.
    Result<std::unique_ptr<db::Db>> open() const;
};

// Where side connections can be opened for this caller now, or none (invariant 1).
Result<std::optional<SideConnection>> side_connection(db::Db& db);

}  // namespace tdm::repo
