// Holds the threads of reads apart before they read, until let go: what a busy computer does to
// a thread at lowered priority, without a clock. Kept in the test's body, it lets them go when the
// body ends, whichever way, before the fixture's shop (whose end waits for its reads) is closed.
#pragma once

#include <functional>
#include <future>

namespace tdm::testing {

class HeldReads {
public:
    HeldReads() : gate_(let_go_.get_future().share()) {}
    ~HeldReads() { let_go(); }
    HeldReads(const HeldReads&) = delete;
    HeldReads& operator=(const HeldReads&) = delete;

    // What a read's thread runs first: it returns once the reads are let go.
    std::function<void()> hold() const {
        return [gate = gate_] { gate.wait(); };
    }
    void let_go() {
        if (!held_) return;
        held_ = false;
        let_go_.set_value();
    }

private:
    std::promise<void> let_go_;
    std::shared_future<void> gate_;
    bool held_ = true;
};

}  // namespace tdm::testing
