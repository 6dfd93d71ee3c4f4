// Ties a check's connection to its stop token: a stop requested while the connection lives ends
// the statement it runs. sqlite3_interrupt ends one already running (also inside a b-tree's walk,
// where no progress handler is called), and the progress handler, asked every thousand steps of
// every statement, ends one begun after the stop (which sqlite3_interrupt would miss: it is
// forgotten when a statement starts on an idle connection). Asked at every step, the handler took
// a tenth of a start-up check's time. A check that can never be stopped has no handler at all.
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
        }
    }
    ~InterruptOnStop() {
        if (handle_) sqlite3_progress_handler(handle_, 0, nullptr, nullptr);
    }
    InterruptOnStop(const InterruptOnStop&) = delete;
    InterruptOnStop& operator=(const InterruptOnStop&) = delete;

private:
    static constexpr int kStepsBetweenAsks = 1000;

    static int asks_to_stop(void* stop) { return static_cast<const std::stop_token*>(stop)->stop_requested() ? 1 : 0; }

    sqlite3* handle_;
    std::stop_token stop_;
    std::stop_callback<InterruptConnection> interrupt_;
};

// The error of a check that a stop ended: it has found neither a fault nor soundness.
inline AppError check_stopped() { return AppError::database("database check stopped before its end"); }

}  // namespace tdm::db
