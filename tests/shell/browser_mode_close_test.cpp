// Ending browser mode closes its port before run_browser_mode answers: the page stops answering
// (what the user sees of a close) before serve_browser_mode goes on to the backup on close.

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "shell/browser_server.h"
#include "shell/termination_signals.h"
#include "support/loopback_port.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

using BrowserModeClose = ShopFixture;

TEST_F(BrowserModeClose, the_port_refuses_connections_once_browser_mode_has_ended) {
    int port = 0;
    shell::TerminationSignals signals(shell::stop_browser_mode);
    const auto ended = shell::run_browser_mode(*state, {}, [&](const std::string& address) {
        port = std::atoi(address.c_str() + std::strlen("http://127.0.0.1:"));
        EXPECT_TRUE(loopback_port_answers(port));
        std::raise(SIGTERM);  // as Ctrl+C or the end of the session ends it
    });
    EXPECT_EQ(ended.exit_code, 0);
    EXPECT_FALSE(ended.restart);
    ASSERT_GT(port, 0);
    EXPECT_FALSE(loopback_port_answers(port));
}

}  // namespace
}  // namespace tdm::testing
