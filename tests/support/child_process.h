// Starting the program's own executables from tests and reading what they print.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace tdm::testing {

class ChildProcess {
public:
    // Starts `argv` with `env` added to this process's environment; standard output is piped.
    ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next line of standard output, or "" at its end (waits at most `timeout_ms`).
    std::string read_line(int timeout_ms = 60'000);
    // Stops reading standard output, as a launcher that went away: the process's next writes to it
    // fail.
    void close_output();
    // Waits for the exit and answers the exit code (-1 when killed by a signal).
    int wait();
    // Ends the process at once, as a crash or power cut would, leaving its files as they are.
    void kill_now();
    // Sends SIGTERM and answers as wait() does.
    int terminate();
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int out_fd_ = -1;
    std::string buffer_;
};

}  // namespace tdm::testing
