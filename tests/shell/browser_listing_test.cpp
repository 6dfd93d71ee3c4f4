// The folder listing as browser mode serves it: behind the launch cookie like every call, and
// known to no other door (the command catalogue, and so the window, answer it with a refusal).
#include <httplib.h>

#include <fstream>
#include <thread>

#include "shell/browser_server.h"
#include "shell/shell_calls.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

// Runs a real server on its own thread and calls it over loopback HTTP. SetUp spends the launch
// address once to get the cookie, and list() then posts to the folder call with or without it, so
// access and the shape of the answers are checked from outside. The last test skips HTTP and puts
// the same name through the fixture's run(), which must refuse it.
class BrowserListingTest : public ShopFixture {
protected:
    void SetUp() override {
        ShopFixture::SetUp();
        server = shell::BrowserServer::listen(*state, {});
        ASSERT_TRUE(server);
        serving = std::thread([this] { server->serve(); });
        const std::string& launch = server->launch_address();
        size_t path = launch.find('/', std::string("http://").size());
        origin = launch.substr(0, path);
        port = std::stoi(origin.substr(origin.rfind(':') + 1));
        httplib::Client client("127.0.0.1", port);
        auto res = client.Get(launch.substr(path).c_str());
        ASSERT_TRUE(res);
        std::string cookie = res->get_header_value("Set-Cookie");
        cookie_header = cookie.substr(0, cookie.find(';'));
    }

    void TearDown() override {
        // googletest runs TearDown even when SetUp failed; without a server no thread was started,
        // and joining it would throw.
        if (server) {
            server->stop();
            serving.join();
        }
        ShopFixture::TearDown();
    }

    httplib::Result list(const std::string& body, bool with_cookie = true) {
        httplib::Client client("127.0.0.1", port);
        // The origin goes along even without the cookie, so a refusal then can only come from the
        // missing cookie.
        httplib::Headers headers{{"Origin", origin}};
        if (with_cookie) headers.emplace("Cookie", cookie_header);
        return client.Post(("/invoke/" + std::string(shell::kListFolder)).c_str(), headers, body, "application/json");
    }

    std::unique_ptr<shell::BrowserServer> server;
    std::thread serving;
    std::string origin, cookie_header;
    int port = 0;
};

TEST_F(BrowserListingTest, the_page_lists_a_folder_and_a_stranger_does_not) {
    TempDir folder;
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // folder is listed.
    std::ofstream(folder.path() / "backup.tdmbak") << "x";
    Json body = {{"path", folder.path().string()}};

    auto res = list(body.dump());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    auto answer = parse_json_strict(res->body).value.value();
    EXPECT_EQ(answer["ok"]["entries"][0]["name"], "backup.tdmbak") << res->body;

    auto missing = parse_json_strict(list(Json{{"path", "/no/such/folder"}}.dump())->body).value.value();
    EXPECT_EQ(missing["error"]["code"], "not_found");

    auto start = parse_json_strict(list("{}")->body).value.value();
    EXPECT_TRUE(start["ok"]["folder"].is_string()) << "an empty path answers the start folder";

    auto stranger = list(body.dump(), false);
    ASSERT_TRUE(stranger);
    EXPECT_EQ(stranger->status, 403);
}

TEST_F(BrowserListingTest, no_command_answers_the_listing) {
    auto reply = run(shell::kListFolder, {{"path", "/"}});
    EXPECT_EQ(reply.outcome, commands::Outcome::refused);
}

}  // namespace
}  // namespace tdm::testing
