// The URL opener's allow-list: the maker's site and what lies under it, nothing else.
#include <gtest/gtest.h>

#include "shell/shell_calls.h"

namespace tdm::shell {
namespace {

TEST(ShellCalls, url_opener_allows_only_the_makers_site) {
    struct Case {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://tandoma.pk", true},
        {"https://tandoma.pk/", true},
        {"https://tandoma.pk/help/backups", true},
        {"https://tandoma.pk.evil.example/", false},
        {"https://tandoma.pkx", false},
        {"http://tandoma.pk/", false},
        {"https://example.com/", false},
        {"file:///etc/passwd", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(url_allowed(c.url), c.allowed) << c.url;
}

}  // namespace
}  // namespace tdm::shell
