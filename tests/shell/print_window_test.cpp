// print_window hands the page to the print hook: no guard, null on success, the failure text as
// an internal error (logged as "print: ...").
#include <gtest/gtest.h>

#include "commands/printing.h"
#include "services/print_hook.h"

namespace tdm::testing {
namespace {

TEST(PrintWindow, answers_through_the_hook_once_it_exists) {
    // Before the window exists nothing is printed and the call still succeeds.
    ASSERT_TRUE(commands::printing::print_window());

    static std::optional<std::string> next_failure;
    static int calls = 0;
    print_hook::install([] {
        ++calls;
        return next_failure;
    });
    print_hook::install([] { return std::optional<std::string>("a second hook is ignored"); });

    EXPECT_TRUE(commands::printing::print_window());
    next_failure = "main window not found";
    auto failed = commands::printing::print_window();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().display(), "internal: print: main window not found");
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace tdm::testing
