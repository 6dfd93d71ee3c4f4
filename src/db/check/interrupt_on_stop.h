// Ties a check's connection to its stop token: a stop requested while the connection lives
// interrupts the statement it runs (sqlite3_interrupt, which also ends a b-tree's walk inside an
// integrity check, where no progress handler is called). A statement begun after the stop is not
// interrupted by it, so a check asks the token before each statement and again at its end.
#pragma once

#include <sqlite3.h>

#include <stop_token>

#include "core/error.h"

namespace tdm::db {

struct InterruptConnection {
    sqlite3* handle = nullptr;
    void operator()() const noexcept {
        if (handle) sqlite3_interrupt(handle);
    }
};

// Lives no longer than the connection it interrupts.
using InterruptOnStop = std::stop_callback<InterruptConnection>;

// The error of a check that a stop ended: it has found neither a fault nor soundness.
inline AppError check_stopped() { return AppError::database("database check stopped before its end"); }

}  // namespace tdm::db
