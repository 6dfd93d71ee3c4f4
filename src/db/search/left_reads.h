// Whole reads apart (on threads of their own, at lowered priority) that their owner no longer
// wants. A lowered thread gets a small share of a core that other programs keep busy, so a caller
// holding the connection lock never waits for one: the read is told to stop and kept here until
// its thread ends on its own (it owns all it touches). Only the owner's end waits for what is
// left, so that no reader holds the database file open once its connection is closed.
//
// Read: a type with `void stop()` and a std::future `done` that its destructor waits for.
#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <vector>

namespace tdm::repo {

template <typename Read>
class LeftReads {
public:
    // Stops `read` without waiting for it.
    void leave(std::unique_ptr<Read> read) {
        drop_ended();
        if (!read) return;
        read->stop();
        reads_.push_back(std::move(read));
    }

    // Frees what the reads that have ended still hold.
    void drop_ended() {
        std::erase_if(reads_, [](const std::unique_ptr<Read>& read) {
            return read->done.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        });
    }

private:
    std::vector<std::unique_ptr<Read>> reads_;
};

}  // namespace tdm::repo
