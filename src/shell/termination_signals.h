// How the program meets SIGTERM (the session ends), SIGINT (Ctrl+C) and SIGHUP (its terminal
// closed): the first of them begins the ordinary close, the one the window's close button runs;
// every later one is logged and otherwise ignored until the close has ended, so that Ctrl+C
// pressed again while the close seems slow cannot cut its backup short.
#pragma once

#include <csignal>
#include <functional>
#include <thread>

namespace tdm::shell {

class TerminationSignals {
public:
    // Catches the three signals from now on. `begin_close` runs once, at the first, on a thread of
    // this object's own, so it may lock and log; it must not wait for the close to end.
    explicit TerminationSignals(std::function<void()> begin_close);
    // The signals' earlier handling comes back. A process that runs itself afresh keeps this object
    // until its exec, which resets caught signals to their default.
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    void watch();

    std::function<void()> begin_close_;
    int pipe_[2] = {-1, -1};
    struct sigaction earlier_[3] = {};
    std::thread watcher_;
};

}  // namespace tdm::shell
