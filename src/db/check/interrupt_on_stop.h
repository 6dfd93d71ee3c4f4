// Ties a check's connection to its stop token: a stop requested while the connection lives ends
// the statement it runs. sqlite3_interrupt ends one already running (also inside a b-tree's walk,
// where no progress handler is called). SQLite forgets an interrupt when a statement starts on a
// connection with none running, so one begun just after the stop (its piece taken a moment before)
// would walk its whole b-tree: a statement is kept running here for the connection's guarded life,
// and an interrupt then ends every statement begun after it as well. The progress handler, asked
// every thousand steps, stays for a connection that could not keep one. Asked at every step, the
// handler took a tenth of a start-up check's time. A check that can never be stopped has neither.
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

class InterruptOnStop {
public:
    // REQUIRES: `handle` outlives this object (or is null).
    InterruptOnStop(sqlite3* handle, std::stop_token stop)
        : handle_(handle), stop_(std::move(stop)), interrupt_(stop_, InterruptConnection{handle}) {
        if (handle_ && stop_.stop_possible()) {
            sqlite3_progress_handler(handle_, kStepsBetweenAsks, &asks_to_stop, &stop_);
            keep_a_statement_running();
        }
    }
    ~InterruptOnStop() {
        sqlite3_finalize(running_);
        if (handle_) sqlite3_progress_handler(handle_, 0, nullptr, nullptr);
    }
    InterruptOnStop(const InterruptOnStop&) = delete;
    InterruptOnStop& operator=(const InterruptOnStop&) = delete;

private:
    static constexpr int kStepsBetweenAsks = 1000;

    static int asks_to_stop(void* stop) { return static_cast<const std::stop_token*>(stop)->stop_requested() ? 1 : 0; }

    // Stepped to its row and left there: it reads no table, so it holds no transaction.
    void keep_a_statement_running() {
        if (sqlite3_prepare_v2(handle_, "SELECT 1", -1, &running_, nullptr) != SQLITE_OK ||
            sqlite3_step(running_) != SQLITE_ROW) {
            sqlite3_finalize(running_);
            running_ = nullptr;
        }
        // A stop that came before the statement ran was forgotten by its start.
        if (stop_.stop_requested()) sqlite3_interrupt(handle_);
    }

    sqlite3* handle_;
    sqlite3_stmt* running_ = nullptr;
    std::stop_token stop_;
    std::stop_callback<InterruptConnection> interrupt_;
};

// The error of a check that a stop ended: it has found neither a fault nor soundness.
inline AppError check_stopped() { return AppError::database("database check stopped before its end"); }

}  // namespace tdm::db
