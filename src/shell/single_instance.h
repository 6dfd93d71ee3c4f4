// One running copy per data folder. The first launch holds the data folder's lock (see
// data_folder_lock.h) and listens on a local socket beside the logs; a second launch of the
// program finds the folder locked and asks the first to present its window. The first answers
// "presented", and the second exits; or, once its window is gone and it only finishes its backups
// before it ends, "closing", and the second waits for the folder (acquire_when_closed) and then
// opens as a first launch. A folder held by a process that does not answer on the socket (a
// tdm-script run) refuses the launch.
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
    bool handed_over = false;                  // else: the running copy presented its window
    bool other_closing = false;                // else: the running copy is closing (no window)
};

class SingleInstance {
public:
    // Locks `data_dir` and listens on "instance.sock" in `socket_folder`.
    static InstanceClaim acquire(const std::filesystem::path& data_dir, const std::filesystem::path& socket_folder);
    // After a claim that found the running copy closing: waits until the folder is free (asking
    // every 50 ms, so the wait ends within that of the copy's end) and answers the claim then. A
    // copy that opened meanwhile (another launch was quicker) is presented as usual; a folder held
    // for seconds by a process that does not answer refuses the launch.
    // `between_asks` runs after each ask (a waiting notice's window draws itself there).
    static InstanceClaim acquire_when_closed(const std::filesystem::path& data_dir,
                                             const std::filesystem::path& socket_folder,
                                             const std::function<void()>& between_asks);
    // Stops listening (the listening thread is joined) and releases the folder.
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // `present` runs on the listening thread for each later launch. Launches before it is set are
    // answered and otherwise ignored: the window shows itself once it exists.
    void on_present(std::function<void()> present);
    // The window is gone for good: later launches are told so and wait for this process to end.
    void announce_closing();

private:
    SingleInstance(std::unique_ptr<DataFolderLock> lock, std::filesystem::path socket_path);
    void listen();
    void serve();

    std::unique_ptr<DataFolderLock> lock_;
    std::filesystem::path socket_path_;
    int listen_fd_ = -1;
    std::mutex mutex_;
    std::function<void()> present_;
    bool closing_ = false;
    std::thread listener_;
};

}  // namespace tdm::shell
