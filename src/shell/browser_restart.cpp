/*
 * Replaces the running process with a fresh copy of itself and passes it the listening socket and
 * the token. The old process writes "<descriptor> <token>" into a pipe and calls execv with the
 * pipe's read end named on the command line; the new one reads that message back with
 * receive_handover. Both descriptors have to survive the exec, but only the pipe's is made
 * inheritable here, so handover.listen_fd must arrive already inheritable.
 */
#include "shell/browser_restart.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "util/log.h"

namespace tdm::shell {

namespace {

constexpr const char* kTarget = "tdm_lib::shell";
constexpr const char* kSelf = "/proc/self/exe";
constexpr size_t kTokenLength = 64;

// Matches what the server's random_hex(32) writes: 32 bytes as 64 lower-case digits.
bool is_token(const std::string& text) {
    if (text.size() != kTokenLength) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

}  // namespace

bool can_restart_program() { return access(kSelf, X_OK) == 0; }

void restart_in_browser_mode(const BrowserHandover& handover, const InstanceHandover& folder) {
    int pipe_fds[2];
    // The read end stays open across exec; the write end is closed before it.
    if (handover.listen_fd < 0 || pipe2(pipe_fds, O_CLOEXEC) != 0) {
        log::error(kTarget, "cannot restart: " + std::string(std::strerror(errno)));
        return;
    }
    // For descriptor 7 this is "7 " and the 64 digits, 66 bytes: little enough for the pipe to
    // hold until the new process reads it.
    const std::string message = std::to_string(handover.listen_fd) + " " + handover.token;
    const bool written = write(pipe_fds[1], message.data(), message.size()) == static_cast<ssize_t>(message.size());
    close(pipe_fds[1]);
    // Clears the close-on-exec flag pipe2 set; with it the read end would be gone when the new
    // process looks for it.
    if (!written || fcntl(pipe_fds[0], F_SETFD, 0) != 0) {
        log::error(kTarget, "cannot hand the token to the restarted program: " + std::string(std::strerror(errno)));
        close(pipe_fds[0]);
        return;
    }
    log::info(kTarget, "restarting");
    const std::string fd_text = std::to_string(pipe_fds[0]);
    const std::string folder_text = instance_option_value(folder);
    const char* args[] = {"tandoma",       "--browser",         kHandoverOption, fd_text.c_str(),
                          kInstanceOption, folder_text.c_str(), nullptr};
    // Returns only on failure; on success nothing below runs and no destructor does either.
    execv(kSelf, const_cast<char* const*>(args));
    log::error(kTarget, "cannot restart: " + std::string(std::strerror(errno)));
    close(pipe_fds[0]);
}

std::optional<BrowserHandover> receive_handover(int fd) {
    if (fd <= STDERR_FILENO) return std::nullopt;  // never a handover, and not ours to close
    // Non-blocking: a descriptor that is no finished pipe answers nothing rather than waiting.
    std::string message;
    if (fcntl(fd, F_SETFL, O_NONBLOCK) == 0) {
        char chunk[256];
        ssize_t n;
        while ((n = read(fd, chunk, sizeof chunk)) > 0 && message.size() < 1024)
            message.append(chunk, static_cast<size_t>(n));
    }
    close(fd);
    const size_t space = message.find(' ');
    // At most nine digits, so the number built below stays under 1,000,000,000 and cannot overflow
    // an int.
    if (space == std::string::npos || space == 0 || space > 9) return std::nullopt;
    int listen_fd = 0;
    for (size_t i = 0; i < space; ++i) {
        if (message[i] < '0' || message[i] > '9') return std::nullopt;
        listen_fd = listen_fd * 10 + (message[i] - '0');
    }
    std::string token = message.substr(space + 1);
    if (!is_token(token)) return std::nullopt;
    return BrowserHandover{listen_fd, std::move(token)};
}

}  // namespace tdm::shell
