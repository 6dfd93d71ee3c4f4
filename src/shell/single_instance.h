// One running copy per data folder. The first launch holds the data folder's lock (see
// data_folder_lock.h) and listens on a local socket beside the logs; a second launch of the
// program finds the folder locked, asks the first to present its window, and exits. A folder held
// by a process that does not answer on the socket (a tdm-script run) refuses the launch.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "shell/data_folder_lock.h"

namespace tdm::shell {

class SingleInstance;

struct InstanceClaim {
    std::unique_ptr<SingleInstance> instance;  // set when this launch owns the folder
    bool handed_over = false;                  // else: the running copy was asked to present itself
};

class SingleInstance {
public:
    // Locks `data_dir` and listens on "instance.sock" in `socket_folder`.
    static InstanceClaim acquire(const std::filesystem::path& data_dir, const std::filesystem::path& socket_folder);
    // Stops listening (the listening thread is joined) and releases the folder.
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // `present` runs on the listening thread for each later launch. Launches before it is set are
    // answered and otherwise ignored: the window shows itself once it exists.
    void on_present(std::function<void()> present);

private:
    SingleInstance(std::unique_ptr<DataFolderLock> lock, std::filesystem::path socket_path);
    void listen();
    void serve();

    std::unique_ptr<DataFolderLock> lock_;
    std::filesystem::path socket_path_;
    int listen_fd_ = -1;
    std::mutex mutex_;
    std::function<void()> present_;
    std::thread listener_;
};

}  // namespace tdm::shell
