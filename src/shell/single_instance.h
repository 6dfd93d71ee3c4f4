// One running copy per data folder. The first launch holds the data folder's lock (see
// data_folder_lock.h) and listens on a local socket beside the logs; a second launch of the
// program finds the folder locked and asks the first to present its window. The first answers
// "presented", and the second exits; or, once its window is gone and it only finishes its backups
// before it ends, "closing", and the second waits for the folder (acquire_when_closed) and then
// opens as a first launch. A folder held by a process that does not answer on the socket (a
// tdm-script run) refuses the launch.
//
// A restart hands both the lock and the socket to the process it runs next across the exec
// ("--instance L,S,T", with the proof's token T: restart_proof.h): the folder is never free in
// between, so a launch meanwhile cannot take the shop from the restarted program, and its knock
// waits in the socket's queue for the new process.
//
// In browser mode a later launch is given a fresh one-time launch address instead, which it
// prints: there is no window to present, and the first address was spent.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "shell/data_folder_lock.h"

namespace tdm::shell {

class SingleInstance;

inline constexpr const char* kInstanceOption = "--instance";

// The descriptors a restart keeps open across its exec, and the token of its proof.
struct InstanceHandover {
    int lock_fd = -1;
    int socket_fd = -1;
    std::string proof;
};

// The option's value, "L,S,T", and back; nothing when the text is not two descriptor numbers and
// a token.
std::string instance_option_value(const InstanceHandover& handover);
std::optional<InstanceHandover> read_instance_option(std::string_view value);

struct InstanceClaim {
    std::unique_ptr<SingleInstance> instance;  // set when this launch owns the folder
    bool handed_over = false;                  // else: the running copy presented its window
    bool other_closing = false;                // else: the running copy is closing (no window)
    std::string launch_address;                // with handed_over: the browser-mode copy's, for this launch
};

class SingleInstance {
public:
    // Locks `data_dir` and listens on "instance.sock" in `socket_folder`.
    static InstanceClaim acquire(const std::filesystem::path& data_dir, const std::filesystem::path& socket_folder);
    // In a restarted process, once its proof is taken (restart_proof.h): takes over what the
    // process before it kept across its exec; what cannot be used is had afresh, as acquire() does.
    static InstanceClaim adopt(const InstanceHandover& handed, const std::filesystem::path& data_dir,
                               const std::filesystem::path& socket_folder);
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
    // In browser mode: `launch_address` runs on the listening thread for each later launch and
    // answers a fresh one-time launch address for it, or nothing while there is none to give (the
    // launch is then answered as on_present says).
    void on_launch_address(std::function<std::optional<std::string>()> launch_address);
    // The window is gone for good: later launches are told so and wait for this process to end.
    void announce_closing();
    // Just before the program runs itself afresh: stops answering launches (their knocks wait in
    // the socket's queue), leaves the restart's proof and keeps the lock and the socket open across
    // exec. Nothing is released when this object goes. Where the proof cannot be left nothing is
    // kept (the answer names no descriptor) and the folder is released as on a close.
    InstanceHandover keep_across_exec();

private:
    SingleInstance(std::unique_ptr<DataFolderLock> lock, std::filesystem::path socket_path);
    void listen();
    bool adopt_socket(int fd);
    void start_listening(int fd);
    void stop_listening();
    void serve();

    std::unique_ptr<DataFolderLock> lock_;
    std::filesystem::path socket_path_;
    int listen_fd_ = -1;
    int wake_fd_ = -1;  // wakes the listening thread to end
    std::mutex mutex_;
    std::function<void()> present_;
    std::function<std::optional<std::string>()> launch_address_;
    bool closing_ = false;
    std::thread listener_;
};

}  // namespace tdm::shell
