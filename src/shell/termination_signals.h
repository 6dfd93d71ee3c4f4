// How the program meets SIGTERM (the session ends), SIGINT (Ctrl+C) and SIGHUP (its terminal
// closed): the first of them begins the ordinary close, the one the window's close button runs;
// every later one is logged and otherwise ignored until the close has ended, so that Ctrl+C
// pressed again while the close seems slow cannot cut its backup short.
//
// The program holds one object from its first step, so that a stop during the start is no kill:
// the start asks stop_received() between its steps and ends as a close ends. The window or the
// server holds one of its own while it runs; one made after a stop has come begins its close at
// once, so that a stop between the start's last step and the serving is not lost.
#pragma once

#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace tdm::shell {

class TerminationSignals {
public:
    // Catches the three signals from now on, in place of an object held before. `begin_close` runs
    // once, at the first (or at once when a stop came before), on a thread of this object's own, so
    // it may lock and log; it must not wait for the close to end. It may be empty.
    explicit TerminationSignals(std::function<void()> begin_close);
    // The signals' earlier handling (an earlier object's, or the default) comes back. A process that
    // runs itself afresh keeps this object until its exec, which resets caught signals to their
    // default.
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // The name of the first termination signal this process caught ("SIGTERM"), if one came.
    static std::optional<std::string> stop_received();

private:
    void watch();

    std::function<void()> begin_close_;
    int pipe_[2] = {-1, -1};
    int earlier_pipe_ = -1;
    struct sigaction earlier_[3] = {};
    std::thread watcher_;
};

}  // namespace tdm::shell
