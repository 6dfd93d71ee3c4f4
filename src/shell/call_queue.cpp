/*
 * Passes jobs from posting threads to one worker through a deque and a closed flag, both guarded
 * by the mutex.
 */
#include "shell/call_queue.h"

#include <utility>

namespace tdm::shell {

CallQueue::CallQueue() : worker_([this] { run(); }) {}

CallQueue::~CallQueue() { stop(); }

bool CallQueue::post(Job job) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return false;
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
    return true;
}

void CallQueue::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    wake_.notify_one();
}

void CallQueue::stop() {
    close();
    if (worker_.joinable()) worker_.join();
}

void CallQueue::run() {
    while (true) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return closed_ || !jobs_.empty(); });
            // Reached with no jobs only once closed; a queue closed with two jobs waiting runs
            // both first.
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Runs outside the lock, so a job may itself post.
        job();
    }
}

}  // namespace tdm::shell
