// The background thread's boundary: whatever a task throws is logged and answered as a failed
// run, never carried on to std::terminate.
#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <system_error>

#include "services/background.h"

namespace tdm::testing {
namespace {

TEST(BackgroundBoundary, a_task_that_throws_anything_is_caught_and_reported) {
    const std::function<void()> throwing[] = {
        [] { throw std::filesystem::filesystem_error("copy", std::make_error_code(std::errc::no_space_on_device)); },
        [] { throw std::bad_alloc(); },
        [] { throw 42; },
    };
    for (const auto& task : throwing) EXPECT_FALSE(background::run_guarded("test task", task));

    int runs = 0;
    EXPECT_TRUE(background::run_guarded("test task", [&] { ++runs; }));
    EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace tdm::testing
