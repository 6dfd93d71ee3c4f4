// The program's start as a user meets it: the fatal path, one process per data folder, folders
// and files private to the shop's account, and the page served in browser mode.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <httplib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "startup/open_shop.h"
#include "support/child_process.h"
#include "support/folder_files.h"
#include "support/shop_fixture.h"
#include "support/small_disk.h"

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

struct Finished {
    int exit_code = -1;
    std::string output;  // standard output and standard error
};

// Runs a shell command to its end (at most 20 s).
Finished run_to_end(const std::string& command) {
    Finished finished;
    FILE* pipe = popen(("timeout 20 " + command + " 2>&1 </dev/null").c_str(), "r");
    if (!pipe) return finished;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) finished.output.append(buffer, n);
    int status = pclose(pipe);
    finished.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return finished;
}

std::string app_command(const TempDir& dir, const std::string& args) {
    std::string command = "env ";
    for (const auto& [name, value] : folders(dir)) command += name + "='" + value + "' ";
    return command + TDM_APP_PATH + " " + args;
}

// The fatal path: the message on the screen (here standard error), exit code 1, the reason in
// the log, and the data folder as it was.
TEST(Startup, a_database_file_that_cannot_be_used_ends_the_start_untouched) {
    struct Case {
        const char* name;
        std::string contents;
        const char* logged;
    };
    const Case cases[] = {
        {"not a database", std::string(8192, 'j'), "cannot open database: database: file is not a database"},
        {"empty (a failed copy, a full disk)", "", "cannot open database: io: database file is empty: "},
    };
    for (const auto& c : cases) {
        TempDir dir;
        fs::path data = dir.path() / "data" / "pk.tandoma.app";
        fs::create_directories(data);
        {
            std::ofstream file(data / "tdm.db");
            file << c.contents;
        }
        auto before = listing(data);
        auto app = run_to_end(app_command(dir, "--browser"));
        EXPECT_EQ(app.exit_code, 1) << c.name;
        EXPECT_NE(app.output.find(tdm::fatal_message(AppError::database(""), data / "tdm.db")), std::string::npos)
            << c.name << app.output;
        EXPECT_EQ(listing(data), before) << c.name;
        std::ifstream log(dir.path() / "state" / "pk.tandoma.app" / "logs" / "Tandoma.log");
        std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find(std::string("[tdm_lib][ERROR] ") + c.logged), std::string::npos) << c.name << text;
    }
}

// Runs tdm-script on `data` with one app_status line; answers what it printed and its exit code.
Finished run_script_status(const TempDir& dir, const fs::path& data) {
    const fs::path input = dir.path() / "status-line";
    std::ofstream(input) << "{\"cmd\": \"app_status\"}\n";
    ChildProcess script({"/bin/sh", "-c", "exec \"$0\" --data \"$1\" < \"$2\"", TDM_SCRIPT_PATH, data.string(),
                         input.string()},
                        {});
    Finished finished;
    for (std::string line = script.read_line(); !line.empty(); line = script.read_line())
        finished.output += line + "\n";
    finished.exit_code = script.wait();
    return finished;
}

// What a folder holds, links as links: "name -> target" or "name:size".
std::vector<std::string> entries_of(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (e.is_symlink()) {
            names.push_back(name + " -> " + fs::read_symlink(e.path()).string());
        } else {
            names.push_back(name + ":" + (e.is_regular_file() ? std::to_string(e.file_size()) : "folder"));
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A tdm.db that links to a disk not mounted is the shop out of reach, never a new shop: the start
// ends naming the link's target (the program's message, the runner's fatal answer) and leaves the
// link as it was. A link to a shop's file opens that shop.
TEST(Startup, a_database_link_to_nothing_ends_the_start_and_a_link_to_a_shop_opens_it) {
    TempDir dir;
    const fs::path data = dir.path() / "data" / "pk.tandoma.app";
    fs::create_directories(data);
    const fs::path target = dir.path() / "not-mounted" / "shop" / "tdm.db";
    fs::create_symlink(target, data / "tdm.db");
    const auto before = entries_of(data);

    auto app = run_to_end(app_command(dir, "--browser"));
    EXPECT_EQ(app.exit_code, 1);
    const std::string message = tdm::fatal_message(AppError::io(""), data / "tdm.db");
    EXPECT_NE(message.find("is a link to " + target.string() + ", which cannot be found"), std::string::npos)
        << message;
    EXPECT_NE(app.output.find(message), std::string::npos) << app.output;
    EXPECT_EQ(entries_of(data), before);

    auto script = run_script_status(dir, data);
    EXPECT_EQ(script.exit_code, 1);
    EXPECT_NE(script.output.find("{\"fatal\":\"io: the shop database " + (data / "tdm.db").string() + " is a link to " +
                                 target.string()),
              std::string::npos)
        << script.output;
    EXPECT_FALSE(fs::exists(target.parent_path()));

    // The same link once its disk is there: the shop on it opens, and is written through the link.
    fs::create_directories(target.parent_path());
    auto first = run_script_status(dir, target.parent_path());
    ASSERT_EQ(first.exit_code, 0) << first.output;
    fs::remove_all(target.parent_path() / "backups");
    auto through_link = run_script_status(dir, data);
    EXPECT_EQ(through_link.exit_code, 0) << through_link.output;
    EXPECT_NE(through_link.output.find("\"setupComplete\":false"), std::string::npos) << through_link.output;
    EXPECT_TRUE(fs::is_symlink(data / "tdm.db"));
    EXPECT_EQ(fs::read_symlink(data / "tdm.db"), target);
    EXPECT_FALSE(fs::exists(data / "tdm.db.new"));
    EXPECT_FALSE(fs::is_empty(data / "backups")) << "the start took its backup of the linked shop";
}

// A start on a full disk, of a new shop or of one already there, says that the disk is full and
// names the data folder (it does not ask for a log file, which could not be written either), and
// leaves the folder as it was: no database made, no companion of a few bytes.
TEST(Startup, a_start_on_a_full_disk_says_so_and_leaves_the_folder_as_it_was) {
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "a shop already there" : "a new shop");
        TempDir dir;
        SmallDisk disk(dir.path() / "data", 4 << 20);
        if (!disk.mounted()) GTEST_SKIP() << disk.why();
        const fs::path data = dir.path() / "data" / "pk.tandoma.app";
        fs::create_directories(data);
        if (existing) {
            auto made = run_script_status(dir, data);
            ASSERT_EQ(made.exit_code, 0) << made.output;
            fs::remove_all(data / "backups");
            fs::remove_all(data / "logs");
        }
        disk.fill();
        const auto before = entries_of(data);

        auto app = run_to_end(app_command(dir, "--browser"));
        EXPECT_EQ(app.exit_code, 1);
        const std::string message = tdm::fatal_message(AppError(ErrorKind::DiskFull), data / "tdm.db");
        EXPECT_NE(message.find("The disk that holds the shop's data is full"), std::string::npos) << message;
        EXPECT_NE(message.find("Data folder: " + data.string()), std::string::npos) << message;
        EXPECT_EQ(message.find("log file"), std::string::npos) << message;
        EXPECT_NE(app.output.find(message), std::string::npos) << app.output;
        EXPECT_EQ(entries_of(data), before);
        const std::string log = read_file(dir.path() / "state" / "pk.tandoma.app" / "logs" / "Tandoma.log");
        EXPECT_NE(log.find("cannot open database: disk full: "), std::string::npos) << log;
    }
}

// A start on a data folder that cannot be written (a disk turned read-only, a folder the shop's
// account may not write) says so and names the folder, where it used to ask for the log file;
// the log gives the reason.
TEST(Startup, a_start_on_a_read_only_data_folder_says_so) {
    TempDir dir;
    SmallDisk disk(dir.path() / "data", 16 << 20);
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    const fs::path data = dir.path() / "data" / "pk.tandoma.app";
    fs::create_directories(data);
    auto made = run_script_status(dir, data);
    ASSERT_EQ(made.exit_code, 0) << made.output;
    if (!disk.make_read_only()) GTEST_SKIP() << disk.why();
    const auto before = entries_of(data);

    auto app = run_to_end(app_command(dir, "--browser"));
    EXPECT_EQ(app.exit_code, 1);
    const std::string message = tdm::fatal_message(AppError(ErrorKind::DiskReadOnly), data / "tdm.db");
    EXPECT_NE(message.find("The shop's data cannot be written"), std::string::npos) << message;
    EXPECT_NE(message.find("Data folder: " + data.string()), std::string::npos) << message;
    EXPECT_EQ(message.find("contact support"), std::string::npos) << message;
    EXPECT_NE(app.output.find(message), std::string::npos) << app.output;
    EXPECT_EQ(entries_of(data), before);
    const std::string log = read_file(dir.path() / "state" / "pk.tandoma.app" / "logs" / "Tandoma.log");
    EXPECT_NE(log.find("cannot open database: disk read-only: database folder cannot be written: "), std::string::npos)
        << log;
}

// The first start of a new shop where the data folder cannot be made (its disk read-only) asked
// for support and the log file: it gives the read-only folder's plain text, and makes nothing.
TEST(Startup, a_new_shops_start_on_a_read_only_disk_says_so) {
    TempDir dir;
    SmallDisk disk(dir.path() / "data", 16 << 20);
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    if (!disk.make_read_only()) GTEST_SKIP() << disk.why();
    const fs::path data = dir.path() / "data" / "pk.tandoma.app";

    auto app = run_to_end(app_command(dir, "--browser"));
    EXPECT_EQ(app.exit_code, 1);
    const std::string message = tdm::fatal_message(AppError(ErrorKind::DiskReadOnly), data / "tdm.db");
    EXPECT_NE(app.output.find(message), std::string::npos) << app.output;
    EXPECT_EQ(app.output.find("contact support"), std::string::npos) << app.output;
    EXPECT_FALSE(fs::exists(data));
    const std::string log = read_file(dir.path() / "state" / "pk.tandoma.app" / "logs" / "Tandoma.log");
    EXPECT_NE(log.find("cannot open database: disk read-only: cannot create " + data.string()), std::string::npos)
        << log;
}

// Starts the program in browser mode and waits for its launch address.
std::unique_ptr<ChildProcess> start_browser_mode(const TempDir& dir) {
    auto app = std::make_unique<ChildProcess>(std::vector<std::string>{TDM_APP_PATH, "--browser"}, folders(dir));
    while (true) {
        std::string line = app->read_line();
        if (line.empty()) {
            ADD_FAILURE() << "no launch address";
            return app;
        }
        if (line.find("http://127.0.0.1:") != std::string::npos) return app;
    }
}

// A close whose backup could not be written (its disk turned read-only under the running program)
// ends with a failing exit code and says why in the log, never as a clean close.
TEST(Startup, a_close_whose_backup_failed_ends_with_a_failing_exit_code) {
    TempDir dir;
    const fs::path data = dir.path() / "data" / "pk.tandoma.app";
    SmallDisk disk(data / "backups", 16 << 20);
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    auto app = start_browser_mode(dir);
    if (!disk.make_read_only()) GTEST_SKIP() << disk.why();

    EXPECT_EQ(app->terminate(), 1);
    const std::string log = read_file(dir.path() / "state" / "pk.tandoma.app" / "logs" / "Tandoma.log");
    EXPECT_NE(log.find("backup on close failed: disk read-only: "), std::string::npos) << log;
}

TEST(OneProcessPerDataFolder, a_script_on_the_folder_of_the_running_program_is_refused) {
    TempDir dir;
    fs::path data = dir.path() / "data" / "pk.tandoma.app";
    auto app = start_browser_mode(dir);

    auto script = run_to_end(std::string(TDM_SCRIPT_PATH) + " --data " + data.string());
    EXPECT_EQ(script.exit_code, 1);
    EXPECT_EQ(script.output, "Another copy of the program is using " + data.string() + "\n");

    // A second launch of the program hands over to the first and ends well.
    auto second = run_to_end(app_command(dir, "--browser"));
    EXPECT_EQ(second.exit_code, 0);
    EXPECT_NE(second.output.find("Tandoma is already running"), std::string::npos) << second.output;
}

TEST(OneProcessPerDataFolder, the_program_does_not_start_on_a_folder_a_script_is_using) {
    TempDir dir;
    fs::path data = dir.path() / "data" / "pk.tandoma.app";
    fs::path input = dir.path() / "script-input";
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    ChildProcess script({"/bin/sh", "-c", "exec \"$0\" --data \"$1\" < \"$2\"", TDM_SCRIPT_PATH, data.string(),
                         input.string()},
                        {});
    int to_script = open(input.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(to_script, 0);
    std::string clock_line = "{\"clock\": \"2026-10-09T08:15:00.000Z\"}\n";
    ASSERT_EQ(write(to_script, clock_line.data(), clock_line.size()), static_cast<ssize_t>(clock_line.size()));
    ASSERT_EQ(script.read_line(), R"({"ok":null})");  // the script runs and holds the folder

    auto app = run_to_end(app_command(dir, "--browser"));
    EXPECT_EQ(app.exit_code, 1);
    EXPECT_EQ(app.output, "Another copy of the program is using " + data.string() + "\n");

    close(to_script);
    EXPECT_EQ(script.wait(), 0);
}

// The permission bits of a path in octal, or "missing".
std::string mode_of(const fs::path& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return "missing";
    char text[8];
    std::snprintf(text, sizeof text, "%o", static_cast<unsigned>(st.st_mode & 07777));
    return text;
}

TEST(PrivateFiles, folders_and_files_the_program_writes_are_private_to_its_account) {
    TempDir dir;
    fs::path data = dir.path() / "data" / "pk.tandoma.app";
    fs::path state = dir.path() / "state" / "pk.tandoma.app";
    const std::pair<fs::path, std::string> expected[] = {
        {data, "700"},
        {data / "tdm.db", "600"},
        {data / "tdm.db-wal", "600"},
        {data / "tdm.db-shm", "600"},
        {state, "700"},
        {state / "logs", "700"},
        {state / "logs" / "Tandoma.log", "600"},
    };
    // The first start makes them. The second finds them open to everyone, as an earlier version
    // left them, and the database's companions still there after the first was killed.
    for (int start = 1; start <= 2; ++start) {
        auto app = start_browser_mode(dir);
        for (const auto& [path, mode] : expected) {
            EXPECT_EQ(mode_of(path), mode) << path << " at start " << start;
        }
        app->kill_now();
        for (const auto& [path, mode] : expected) fs::permissions(path, fs::perms(mode == "700" ? 0755 : 0644));
    }
}

// Ending browser mode with Ctrl+C or a termination signal closes the shop as closing the window
// does: the exit code is 0 and the backup on close is written.
TEST(BrowserModeEnd, a_termination_signal_ends_well_with_the_backup_on_close) {
    TempDir dir;
    auto app = start_browser_mode(dir);
    EXPECT_EQ(app->terminate(), 0);
    std::ifstream log(dir.path() / "state" / "pk.tandoma.app" / "logs" / "Tandoma.log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("automatic backup (app close) written"), std::string::npos) << text;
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
