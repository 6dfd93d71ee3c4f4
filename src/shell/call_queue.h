// The desktop window's bridge calls run here, one at a time on one worker thread, in the order the
// page sent them: a later call never overtakes an earlier one (a sale saved and then printed is
// printed after it is saved). The window stops the queue before the application state goes away.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace tdm::shell {

class CallQueue {
public:
    using Job = std::function<void()>;

    CallQueue();
    ~CallQueue();
    CallQueue(const CallQueue&) = delete;
    CallQueue& operator=(const CallQueue&) = delete;

    // Queues `job` behind those already posted; answers false (and drops the job) once closed.
    bool post(Job job);
    // Refuses new jobs from now on; those already queued still run, then the worker ends.
    void close();
    // Closes, waits for the queued jobs, and joins the worker. Safe to call twice.
    void stop();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool closed_ = false;
    std::thread worker_;  // last: it starts once the members above exist
};

}  // namespace tdm::shell
