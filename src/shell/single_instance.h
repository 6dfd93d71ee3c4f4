// One running copy per data folder: the first launch holds a lock file and listens on a local
// socket; a second launch finds the lock taken, asks the first to present its window, and exits.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

namespace tdm::shell {

class SingleInstance {
public:
    // Answers null when another copy already runs on `folder` (it has been asked to present
    // itself).
    static std::unique_ptr<SingleInstance> acquire(const std::filesystem::path& folder);
    ~SingleInstance();

    // Starts listening; `on_present` runs on the listening thread for each later launch.
    void listen(std::function<void()> on_present);

private:
    SingleInstance(int lock_fd, std::filesystem::path socket_path) : lock_fd_(lock_fd), socket_path_(std::move(socket_path)) {}
    int lock_fd_;
    int listen_fd_ = -1;
    std::filesystem::path socket_path_;
};

}  // namespace tdm::shell
