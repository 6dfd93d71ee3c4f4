#include "shell/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <thread>

namespace tdm::shell {

namespace {

sockaddr_un socket_address(const std::filesystem::path& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
    return addr;
}

void ask_to_present(const std::filesystem::path& socket_path) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return;
    auto addr = socket_address(socket_path);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        const char message[] = "present\n";
        (void)!write(fd, message, sizeof message - 1);
    }
    close(fd);
}

}  // namespace

std::unique_ptr<SingleInstance> SingleInstance::acquire(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    auto socket_path = folder / "instance.sock";
    int fd = open((folder / "instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return std::unique_ptr<SingleInstance>(new SingleInstance(-1, socket_path));
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        ask_to_present(socket_path);
        return nullptr;
    }
    return std::unique_ptr<SingleInstance>(new SingleInstance(fd, socket_path));
}

SingleInstance::~SingleInstance() {
    if (listen_fd_ >= 0) {
        shutdown(listen_fd_, SHUT_RDWR);
        close(listen_fd_);
        std::error_code ec;
        std::filesystem::remove(socket_path_, ec);
    }
    if (lock_fd_ >= 0) close(lock_fd_);
}

void SingleInstance::listen(std::function<void()> on_present) {
    std::error_code ec;
    std::filesystem::remove(socket_path_, ec);
    listen_fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0) return;
    auto addr = socket_address(socket_path_);
    if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_fd_, 4) != 0) {
        close(listen_fd_);
        listen_fd_ = -1;
        return;
    }
    int fd = listen_fd_;
    std::thread([fd, on_present = std::move(on_present)] {
        while (true) {
            int client = accept(fd, nullptr, nullptr);
            if (client < 0) return;
            char buffer[16];
            ssize_t n = read(client, buffer, sizeof buffer);
            close(client);
            if (n > 0) on_present();
        }
    }).detach();
}

}  // namespace tdm::shell
