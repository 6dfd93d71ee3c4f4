#include "shell/single_instance.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "util/private_files.h"

namespace tdm::shell {

namespace {

sockaddr_un socket_address(const std::filesystem::path& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
    return addr;
}

// Answers whether a running copy took the request.
bool ask_to_present(const std::filesystem::path& socket_path) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    auto addr = socket_address(socket_path);
    bool sent = false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        const char message[] = "present\n";
        sent = write(fd, message, sizeof message - 1) == static_cast<ssize_t>(sizeof message - 1);
    }
    close(fd);
    return sent;
}

}  // namespace

InstanceClaim SingleInstance::acquire(const std::filesystem::path& data_dir,
                                      const std::filesystem::path& socket_folder) {
    auto socket_path = socket_folder / "instance.sock";
    auto lock = DataFolderLock::take(data_dir);
    if (!lock) return InstanceClaim{nullptr, ask_to_present(socket_path)};
    (void)files::make_private_folder(socket_folder);
    std::unique_ptr<SingleInstance> instance(new SingleInstance(std::move(lock), socket_path));
    instance->listen();
    return InstanceClaim{std::move(instance), false};
}

SingleInstance::SingleInstance(std::unique_ptr<DataFolderLock> lock, std::filesystem::path socket_path)
    : lock_(std::move(lock)), socket_path_(std::move(socket_path)) {}

SingleInstance::~SingleInstance() {
    if (listen_fd_ < 0) return;
    // Wakes the accept() of the listening thread, which then ends.
    shutdown(listen_fd_, SHUT_RDWR);
    listener_.join();
    close(listen_fd_);
    std::error_code ec;
    std::filesystem::remove(socket_path_, ec);
}

void SingleInstance::on_present(std::function<void()> present) {
    std::lock_guard lock(mutex_);
    present_ = std::move(present);
}

// Without a socket the program still runs; later launches are then refused as "in use".
void SingleInstance::listen() {
    std::error_code ec;
    std::filesystem::remove(socket_path_, ec);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    auto addr = socket_address(socket_path_);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0) {
        close(fd);
        return;
    }
    listen_fd_ = fd;
    listener_ = std::thread([this] { serve(); });
}

void SingleInstance::serve() {
    while (true) {
        int client = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        // A caller that connects and says nothing must not hold the thread (and the exit) up.
        timeval timeout{2, 0};
        setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        char buffer[16];
        ssize_t n = read(client, buffer, sizeof buffer);
        close(client);
        if (n <= 0) continue;
        std::function<void()> present;
        {
            std::lock_guard lock(mutex_);
            present = present_;
        }
        if (present) present();
    }
}

}  // namespace tdm::shell
