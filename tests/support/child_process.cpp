#include "support/child_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace tdm::testing {

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(fds[1]);
    out_fd_ = fds[0];
}

ChildProcess::~ChildProcess() {
    terminate();
    if (out_fd_ >= 0) close(out_fd_);
}

std::string ChildProcess::read_line(int timeout_ms) {
    while (true) {
        auto nl = buffer_.find('\n');
        if (nl != std::string::npos) {
            std::string line = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
            return line;
        }
        pollfd p{out_fd_, POLLIN, 0};
        if (poll(&p, 1, timeout_ms) <= 0) return "";
        char chunk[4096];
        ssize_t n = read(out_fd_, chunk, sizeof chunk);
        if (n <= 0) return "";
        buffer_.append(chunk, static_cast<size_t>(n));
    }
}

void ChildProcess::close_output() {
    if (out_fd_ >= 0) close(out_fd_);
    out_fd_ = -1;
}

int ChildProcess::wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    // A program that does not end within a minute is a failure, not a hung test run; the bound is a
    // guard against a hang, wide enough for a machine busy with other builds.
    // Asked every 5 ms, so that the moment of the end is known that closely.
    for (int waited_ms = 0; waitpid(pid_, &status, WNOHANG) == 0; waited_ms += 5) {
        if (waited_ms >= 60'000) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        }
        usleep(5'000);
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ChildProcess::kill_now() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    wait();
}

int ChildProcess::terminate() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    return wait();
}

}  // namespace tdm::testing
