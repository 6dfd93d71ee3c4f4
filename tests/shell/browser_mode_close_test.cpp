// Ending browser mode closes its port before run_browser_mode answers: the page stops answering
// (what the user sees of a close) before serve_browser_mode goes on to the backup on close.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "shell/browser_server.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

bool connects(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

using BrowserModeClose = ShopFixture;

TEST_F(BrowserModeClose, the_port_refuses_connections_once_browser_mode_has_ended) {
    int port = 0;
    const auto ended = shell::run_browser_mode(*state, {}, [&](const std::string& address) {
        port = std::atoi(address.c_str() + std::strlen("http://127.0.0.1:"));
        EXPECT_TRUE(connects(port));
        std::raise(SIGTERM);  // as Ctrl+C or the end of the session ends it
    });
    EXPECT_EQ(ended.exit_code, 0);
    EXPECT_FALSE(ended.restart);
    ASSERT_GT(port, 0);
    EXPECT_FALSE(connects(port));
}

}  // namespace
}  // namespace tdm::testing
