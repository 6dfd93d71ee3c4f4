#include "shell/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <utility>

#include "shell/restart_proof.h"
#include "util/private_files.h"

namespace tdm::shell {

namespace {

sockaddr_un socket_address(const std::filesystem::path& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
    return addr;
}

enum class Answered { presented, closing, launch_address, none };

struct Answer {
    Answered what = Answered::none;
    std::string launch_address;  // with launch_address
};

constexpr char kPresentRequest[] = "present\n";
constexpr char kPresented[] = "presented\n";
constexpr char kClosing[] = "closing\n";
// Followed by the address and a line end.
constexpr std::string_view kLaunchAddress = "launch ";

// The running copy's reply: a line, read until its end or the copy's close (2 s at most).
std::string read_reply(int fd) {
    timeval timeout{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string reply;
    char chunk[256];
    while (reply.find('\n') == std::string::npos && reply.size() < 4096) {
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        reply.append(chunk, static_cast<size_t>(n));
    }
    return reply;
}

// Asks a running copy to present its window. A copy that takes the request and says nothing more
// (an earlier version) counts as presented.
Answer ask_to_present(const std::filesystem::path& socket_path) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {};
    auto addr = socket_address(socket_path);
    Answer answer;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        send(fd, kPresentRequest, sizeof kPresentRequest - 1, MSG_NOSIGNAL) ==
            static_cast<ssize_t>(sizeof kPresentRequest - 1)) {
        const std::string reply = read_reply(fd);
        if (reply == kClosing) {
            answer.what = Answered::closing;
        } else if (reply.starts_with(kLaunchAddress) && reply.ends_with('\n')) {
            answer.what = Answered::launch_address;
            answer.launch_address = reply.substr(kLaunchAddress.size(), reply.size() - kLaunchAddress.size() - 1);
        } else {
            answer.what = Answered::presented;
        }
    }
    close(fd);
    return answer;
}

// Answers "closing" to every launch waiting on the listening socket `fd` (non-blocking).
void answer_knocks_as_closing(int fd) {
    for (int client; (client = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
        char request[16];
        (void)!recv(client, request, sizeof request, MSG_DONTWAIT);
        (void)send(client, kClosing, sizeof kClosing - 1, MSG_NOSIGNAL);
        close(client);
    }
}

constexpr auto kAskEvery = std::chrono::milliseconds(50);
// Between a closing copy's end and the next copy's socket, the folder is held by no one who
// answers for a moment only; longer means a process that never answers holds it.
constexpr auto kLongestSilence = std::chrono::seconds(5);

}  // namespace

std::string instance_option_value(const InstanceHandover& handover) {
    return std::to_string(handover.lock_fd) + "," + std::to_string(handover.socket_fd) + "," + handover.proof;
}

std::optional<InstanceHandover> read_instance_option(std::string_view value) {
    InstanceHandover handover;
    const char* end = value.data() + value.size();
    auto [comma, lock_error] = std::from_chars(value.data(), end, handover.lock_fd);
    if (lock_error != std::errc() || comma == end || *comma != ',') return std::nullopt;
    auto [second_comma, socket_error] = std::from_chars(comma + 1, end, handover.socket_fd);
    if (socket_error != std::errc() || second_comma == end || *second_comma != ',') return std::nullopt;
    handover.proof.assign(second_comma + 1, end);
    return handover;
}

InstanceClaim SingleInstance::acquire(const std::filesystem::path& data_dir,
                                      const std::filesystem::path& socket_folder) {
    auto socket_path = socket_folder / "instance.sock";
    auto lock = DataFolderLock::take(data_dir);
    if (!lock) {
        Answer answer = ask_to_present(socket_path);
        return InstanceClaim{nullptr, answer.what == Answered::presented || answer.what == Answered::launch_address,
                             answer.what == Answered::closing, std::move(answer.launch_address)};
    }
    (void)files::make_private_folder(socket_folder);
    std::unique_ptr<SingleInstance> instance(new SingleInstance(std::move(lock), socket_path));
    instance->listen();
    return InstanceClaim{std::move(instance), false, false, {}};
}

InstanceClaim SingleInstance::adopt(const InstanceHandover& handed, const std::filesystem::path& data_dir,
                                    const std::filesystem::path& socket_folder) {
    auto lock = DataFolderLock::adopt(handed.lock_fd, data_dir);
    if (!lock) return acquire(data_dir, socket_folder);
    std::unique_ptr<SingleInstance> instance(new SingleInstance(std::move(lock), socket_folder / "instance.sock"));
    if (!instance->adopt_socket(handed.socket_fd)) instance->listen();
    return InstanceClaim{std::move(instance), false, false, {}};
}

InstanceClaim SingleInstance::acquire_when_closed(const std::filesystem::path& data_dir,
                                                  const std::filesystem::path& socket_folder,
                                                  const std::function<void()>& between_asks) {
    auto last_answer = std::chrono::steady_clock::now();
    while (true) {
        std::this_thread::sleep_for(kAskEvery);
        if (between_asks) between_asks();
        auto claim = acquire(data_dir, socket_folder);
        if (!claim.other_closing) {
            if (claim.instance || claim.handed_over) return claim;
            if (std::chrono::steady_clock::now() - last_answer > kLongestSilence) return claim;
        } else {
            last_answer = std::chrono::steady_clock::now();
        }
    }
}

SingleInstance::SingleInstance(std::unique_ptr<DataFolderLock> lock, std::filesystem::path socket_path)
    : lock_(std::move(lock)), socket_path_(std::move(socket_path)) {}

SingleInstance::~SingleInstance() {
    stop_listening();
    if (listen_fd_ < 0) return;
    // The name goes first, so that no launch knocks from now on. One that knocked after the
    // listener ended is told this copy is ending: the silence of a closed socket would read as a
    // window presented, and that launch would end while this copy ends too.
    std::error_code ec;
    std::filesystem::remove(socket_path_, ec);
    answer_knocks_as_closing(listen_fd_);
    close(listen_fd_);
}

void SingleInstance::on_present(std::function<void()> present) {
    std::lock_guard lock(mutex_);
    present_ = std::move(present);
}

void SingleInstance::on_launch_address(std::function<std::optional<std::string>()> launch_address) {
    std::lock_guard lock(mutex_);
    launch_address_ = std::move(launch_address);
}

void SingleInstance::announce_closing() {
    std::lock_guard lock(mutex_);
    present_ = nullptr;
    launch_address_ = nullptr;
    closing_ = true;
}

InstanceHandover SingleInstance::keep_across_exec() {
    stop_listening();
    std::string proof = leave_restart_proof(socket_path_.parent_path());
    if (proof.empty()) return {};
    InstanceHandover handover{lock_->keep_across_exec(), std::exchange(listen_fd_, -1), std::move(proof)};
    if (handover.socket_fd >= 0) fcntl(handover.socket_fd, F_SETFD, 0);
    return handover;
}

// Without a socket the program still runs; later launches are then refused as "in use".
void SingleInstance::listen() {
    std::error_code ec;
    std::filesystem::remove(socket_path_, ec);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    auto addr = socket_address(socket_path_);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0) {
        close(fd);
        return;
    }
    start_listening(fd);
}

// The listening socket at this folder's socket path that the process before kept across its exec;
// false when `fd` is none (it is then left as it is).
bool SingleInstance::adopt_socket(int fd) {
    int listening = 0;
    socklen_t length = sizeof listening;
    sockaddr_un addr{};
    socklen_t size = sizeof addr;
    const auto expected = socket_address(socket_path_);
    const bool ours = fd > STDERR_FILENO && getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) == 0 &&
                      listening && getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) == 0 &&
                      addr.sun_family == AF_UNIX && std::strcmp(addr.sun_path, expected.sun_path) == 0;
    if (!ours) return false;
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    start_listening(fd);
    return true;
}

void SingleInstance::start_listening(int fd) {
    wake_fd_ = eventfd(0, EFD_CLOEXEC);
    if (wake_fd_ < 0) {
        close(fd);
        return;
    }
    listen_fd_ = fd;
    listener_ = std::thread([this] { serve(); });
}

void SingleInstance::stop_listening() {
    if (!listener_.joinable()) return;
    const std::uint64_t one = 1;
    (void)!write(wake_fd_, &one, sizeof one);
    listener_.join();
    close(wake_fd_);
    wake_fd_ = -1;
}

void SingleInstance::serve() {
    while (true) {
        pollfd ready[] = {{listen_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
        if (poll(ready, 2, -1) < 0 && errno != EINTR) return;
        // Asked to end: a launch that knocked before is still answered first.
        if (ready[1].revents && !(ready[0].revents & POLLIN)) return;
        // Not non-blocking: a client's read waits for its request (at most its timeout).
        int client = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (errno == EAGAIN || errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        // A caller that connects and says nothing must not hold the thread (and the exit) up.
        timeval timeout{2, 0};
        setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        char buffer[16];
        ssize_t n = read(client, buffer, sizeof buffer);
        if (n <= 0) {
            close(client);
            continue;
        }
        std::function<void()> present;
        std::function<std::optional<std::string>()> launch_address;
        bool closing = false;
        {
            std::lock_guard lock(mutex_);
            present = present_;
            launch_address = launch_address_;
            closing = closing_;
        }
        const auto address = launch_address ? launch_address() : std::nullopt;
        if (present && !address) present();
        const std::string reply = closing   ? kClosing
                                  : address ? std::string(kLaunchAddress) + *address + "\n"
                                            : kPresented;
        (void)send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
        close(client);
    }
}

}  // namespace tdm::shell
