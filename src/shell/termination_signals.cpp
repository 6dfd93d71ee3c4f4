#include "shell/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "util/log.h"

namespace tdm::shell {

namespace {

constexpr const char* kTarget = "tdm_lib::shell";
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The write end of the pipe the handler hands each signal's number to; -1 while none is caught.
std::atomic<int> g_signal_pipe{-1};
// The first signal that began a close, 0 before one came.
std::atomic<int> g_stop_signal{0};
// Handed to a watcher in place of a signal: the stop came before its object was made.
constexpr unsigned char kStopCameBefore = 0xFF;

// Only what a signal handler may do: one write of one byte, errno kept.
void hand_to_watcher(int signal) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // Marked before it is handed on: an object made meanwhile sees it (the constructor).
    int none = 0;
    g_stop_signal.compare_exchange_strong(none, signal);
    const int fd = g_signal_pipe.load();
    if (fd >= 0) (void)!write(fd, &number, 1);
    errno = saved;
}

std::string signal_name(int signal) {
    switch (signal) {
        case SIGTERM: return "SIGTERM";
        case SIGINT: return "SIGINT";
        case SIGHUP: return "SIGHUP";
        default: return "signal " + std::to_string(signal);
    }
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void()> begin_close) : begin_close_(std::move(begin_close)) {
    // Without the pipe the signals keep their default: the program still ends on them.
    if (pipe2(pipe_, O_CLOEXEC) != 0) return;
    fcntl(pipe_[1], F_SETFL, O_NONBLOCK);  // a handler never waits
    earlier_pipe_ = g_signal_pipe.exchange(pipe_[1]);
    watcher_ = std::thread([this] { watch(); });
    if (g_stop_signal != 0) (void)!write(pipe_[1], &kStopCameBefore, 1);
    struct sigaction action {};
    action.sa_handler = hand_to_watcher;
    sigemptyset(&action.sa_mask);
    // Restarted: a write to a slow reader of standard output is not cut short by a signal.
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &action, &earlier_[i]);
}

TerminationSignals::~TerminationSignals() {
    if (!watcher_.joinable()) return;
    g_signal_pipe = earlier_pipe_;
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &earlier_[i], nullptr);
    const unsigned char stop = 0;
    (void)!write(pipe_[1], &stop, 1);
    watcher_.join();
    close(pipe_[0]);
    close(pipe_[1]);
}

void TerminationSignals::watch() {
    bool closing = false;
    while (true) {
        unsigned char number = 0;
        const ssize_t n = read(pipe_[0], &number, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || number == 0) return;
        if (closing) {
            if (number != kStopCameBefore) log::info(kTarget, signal_name(number) + " ignored: the program is closing");
            continue;
        }
        closing = true;
        // Said before the close begins, so that the log shows why it closes.
        if (number != kStopCameBefore) log::info(kTarget, signal_name(number) + ": closing");
        if (begin_close_) begin_close_();
    }
}

std::optional<std::string> TerminationSignals::stop_received() {
    const int signal = g_stop_signal.load();
    if (signal == 0) return std::nullopt;
    return signal_name(signal);
}

}  // namespace tdm::shell
