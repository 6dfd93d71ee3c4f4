// The program's start as a user meets it: the fatal path and the page served in browser mode.
#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>

#include "support/child_process.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> folders(const TempDir& dir) {
    return {{"XDG_DATA_HOME", (dir.path() / "data").string()}, {"XDG_STATE_HOME", (dir.path() / "state").string()}};
}

std::vector<std::string> listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) {
        names.push_back(e.path().filename().string() + ":" + std::to_string(fs::file_size(e.path())));
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Startup, a_file_that_is_not_a_database_ends_the_start_untouched) {
    TempDir dir;
    fs::path data = dir.path() / "data" / "pk.tandoma.app";
    fs::create_directories(data);
    {
        std::ofstream junk(data / "tdm.db");
        junk << std::string(8192, 'j');
    }
    auto before = listing(data);
    ChildProcess app({TDM_APP_PATH, "--browser"}, folders(dir));
    EXPECT_EQ(app.wait(), 1);
    EXPECT_EQ(listing(data), before);
    std::ifstream log(dir.path() / "state" / "pk.tandoma.app" / "logs" / "Tandoma.log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("[tdm_lib][ERROR] cannot open database: database: file is not a database"), std::string::npos)
        << text;
}

class BrowserMode : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<ChildProcess>(std::vector<std::string>{TDM_APP_PATH, "--browser"}, folders(dir));
        // The log's console lines come first on standard output.
        std::string line;
        auto at = std::string::npos;
        while (at == std::string::npos) {
            line = app->read_line();
            ASSERT_FALSE(line.empty()) << "no launch address";
            at = line.find("http://127.0.0.1:");
        }
        launch = line.substr(at);
        auto port_end = launch.find('/', 17);
        origin = launch.substr(0, port_end);
        path_and_code = launch.substr(port_end);
        port = std::stoi(origin.substr(17));
    }

    httplib::Result invoke(const std::string& name, const httplib::Headers& headers) {
        httplib::Client client("127.0.0.1", port);
        return client.Post(("/invoke/" + name).c_str(), headers, "{}", "application/json");
    }

    std::string take_cookie() {
        httplib::Client client("127.0.0.1", port);
        auto res = client.Get(path_and_code.c_str());
        EXPECT_TRUE(res);
        if (!res) return {};
        EXPECT_EQ(res->status, 302);
        auto cookie = res->get_header_value("Set-Cookie");
        EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
        return cookie.substr(0, cookie.find(';'));
    }

    TempDir dir;
    std::unique_ptr<ChildProcess> app;
    std::string launch, origin, path_and_code;
    int port = 0;
};

TEST_F(BrowserMode, invoke_needs_the_launch_token_and_its_own_origin) {
    auto without = invoke("industry_catalog", {{"Origin", origin}});
    ASSERT_TRUE(without);
    EXPECT_EQ(without->status, 403);

    std::string cookie = take_cookie();
    auto foreign = invoke("industry_catalog", {{"Origin", "http://evil.example"}, {"Cookie", cookie}});
    ASSERT_TRUE(foreign);
    EXPECT_EQ(foreign->status, 403);

    auto good = invoke("no_such_command", {{"Origin", origin}, {"Cookie", cookie}});
    ASSERT_TRUE(good);
    EXPECT_EQ(good->status, 200);
    EXPECT_EQ(good->body, R"({"refused":"Command no_such_command not found"})");
    EXPECT_TRUE(good->get_header_value("Access-Control-Allow-Origin").empty());

    // The launch code works once.
    httplib::Client client("127.0.0.1", port);
    auto again = client.Get(path_and_code.c_str());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 403);
}

TEST_F(BrowserMode, serves_the_page_with_its_policy_and_refuses_foreign_hosts) {
    httplib::Client client("127.0.0.1", port);
    auto page = client.Get("/some/route");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("id=\"root\""), std::string::npos);
    EXPECT_NE(page->body.find("/__tdm/bridge.js"), std::string::npos);
    auto csp = page->get_header_value("Content-Security-Policy");
    EXPECT_EQ(csp.rfind("default-src 'self'; ", 0), 0u) << csp;
    EXPECT_NE(csp.find("connect-src " + origin + "/invoke/;"), std::string::npos) << csp;
    EXPECT_NE(csp.find("'sha256-"), std::string::npos) << csp;

    auto rebound = client.Get("/", {{"Host", "attacker.example:" + std::to_string(port)}});
    ASSERT_TRUE(rebound);
    EXPECT_EQ(rebound->status, 403);
}

}  // namespace
}  // namespace tdm::testing
