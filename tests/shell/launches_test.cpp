// Launches of the real program as outside programs and users make them: a launcher that passes
// descriptors as if it were the program's own restart, a second launch while browser mode runs,
// and a stop that comes while the program is still starting.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <httplib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "db/damaged_file.h"
#include "services/backup/staged_restore.h"
#include "support/child_process.h"
#include "support/folder_files.h"
#include "support/loopback_port.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> folders(const TempDir& dir) {
    return {{"XDG_DATA_HOME", (dir.path() / "data").string()}, {"XDG_STATE_HOME", (dir.path() / "state").string()}};
}

fs::path shop_folder(const TempDir& dir) { return dir.path() / "data" / "pk.tandoma.app"; }

fs::path program_log(const TempDir& dir) { return dir.path() / "state" / "pk.tandoma.app" / "logs" / "Tandoma.log"; }

std::string log_text(const TempDir& dir) { return read_file(program_log(dir)); }

// Reads the program's lines until one holds a loopback address; answers that line ("" when the
// output ended first) and keeps the lines before it.
std::string read_to_address(ChildProcess& app, std::vector<std::string>* before = nullptr) {
    while (true) {
        const std::string line = app.read_line();
        if (line.empty() || line.find("http://127.0.0.1:") != std::string::npos) return line;
        if (before) before->push_back(line);
    }
}

std::string address_in(const std::string& line) { return line.substr(line.find("http://127.0.0.1:")); }

int port_in(const std::string& line) { return std::stoi(address_in(line).substr(17)); }

// Whether the process `pid` has its own handler for `signal` (its SigCgt mask in /proc).
bool catches(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigCgt:", 0) != 0) continue;
        const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
        return (mask >> (signal - 1)) & 1U;
    }
    return false;
}

// Waits until `ready` holds; false when it has not within a minute (a guard against a hang, wide
// enough for a busy machine).
template <class Ready>
bool within_a_minute(Ready ready) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// What a launcher passes as a restart's: descriptors it holds itself, inherited by the program.
struct ForgedHandover {
    int folder_fd = -1;  // the data folder, opened by the launcher
    int file_fd = -1;    // one of the launcher's files, named by the pipe as the listening socket
    int pipe_read = -1;  // the pipe "--handover" names, holding "<file_fd> <token>"
    int pipe_write = -1;

    ForgedHandover(const fs::path& data, const fs::path& file) {
        // Without O_CLOEXEC: the program inherits them.
        folder_fd = ::open(data.c_str(), O_RDONLY | O_DIRECTORY);
        file_fd = ::open(file.c_str(), O_RDWR | O_CREAT, 0600);
        int fds[2];
        if (::pipe(fds) == 0) {
            pipe_read = fds[0];
            pipe_write = fds[1];
            const std::string message = std::to_string(file_fd) + " " + std::string(64, 'a');
            EXPECT_EQ(::write(pipe_write, message.data(), message.size()), static_cast<ssize_t>(message.size()));
        }
    }
    ~ForgedHandover() {
        for (int fd : {folder_fd, file_fd, pipe_read, pipe_write}) ::close(fd);
    }

    std::vector<std::string> arguments(const std::string& instance_tail) const {
        return {TDM_APP_PATH, "--browser",
                "--handover", std::to_string(pipe_read),
                "--instance", std::to_string(folder_fd) + "," + std::to_string(file_fd) + instance_tail};
    }

    int unread_bytes() const {
        int unread = -1;
        ::ioctl(pipe_read, FIONREAD, &unread);
        return unread;
    }
};

// The target of descriptor `fd` in process `pid`; "" when it is not open.
std::string descriptor_target(pid_t pid, int fd) {
    std::error_code ec;
    return fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), ec).string();
}

// A launcher that passed one data-folder descriptor it inherited to two launches as a restart's
// "--instance" got two programs serving one folder, and the pipe it named as "--handover" had the
// program close a descriptor named there that was no listening socket (the shop's own descriptor
// of tdm.db, had it been opened). Only the program's own restart hands the folder over: both
// launches take the folder afresh, the second finds the first, and nothing named is read or closed.
TEST(ForgedHandover, descriptors_a_launcher_names_are_never_used_and_the_folder_is_taken_afresh) {
    // As an earlier restart's option looked, and as the present one looks with a guessed token.
    for (const std::string& tail : {std::string(), "," + std::string(64, 'b')}) {
        SCOPED_TRACE(tail.empty() ? "--instance L,S" : "--instance L,S,<token>");
        TempDir dir;
        fs::create_directories(shop_folder(dir));
        ForgedHandover forged(shop_folder(dir), dir.path() / "launcher-file");
        ASSERT_GE(forged.pipe_read, 0);

        ChildProcess first(forged.arguments(tail), folders(dir));
        const std::string serving = read_to_address(first);
        ASSERT_FALSE(serving.empty()) << "the first launch never served";
        EXPECT_NE(serving.find("Tandoma is running in browser mode: open "), std::string::npos) << serving;
        EXPECT_NE(serving.find("/launch?code="), std::string::npos) << "a fresh start hands out its launch code";
        EXPECT_EQ(forged.unread_bytes(), static_cast<int>(std::to_string(forged.file_fd).size() + 65))
            << "the pipe was read";
        EXPECT_EQ(descriptor_target(first.pid(), forged.file_fd), (dir.path() / "launcher-file").string());
        EXPECT_NE(log_text(dir).find("the descriptors named on the command line are not from a restart"),
                  std::string::npos);

        ChildProcess second(forged.arguments(tail), folders(dir));
        std::vector<std::string> said;
        const std::string answered = read_to_address(second, &said);
        EXPECT_EQ(second.wait(), 0);
        EXPECT_NE(answered.find("Tandoma is already running in browser mode: open "), std::string::npos) << answered;
        EXPECT_TRUE(loopback_port_answers(port_in(serving))) << "the first copy still serves";
        EXPECT_EQ(first.terminate(), 0);
    }
}

// A second launch while browser mode runs used to say the window was brought to the front, though
// there is none and the first launch address was spent: it now prints an address of its own,
// good once, and the program goes on serving.
TEST(BrowserModeRelaunch, a_second_launch_prints_a_fresh_launch_address_that_opens_once) {
    TempDir dir;
    ChildProcess first({TDM_APP_PATH, "--browser"}, folders(dir));
    const std::string first_line = read_to_address(first);
    ASSERT_FALSE(first_line.empty());
    const int port = port_in(first_line);
    httplib::Client client("127.0.0.1", port);
    const auto path_of = [](const std::string& line) { return address_in(line).substr(address_in(line).find('/', 7)); };
    auto used = client.Get(path_of(first_line));
    ASSERT_TRUE(used);
    ASSERT_EQ(used->status, 302) << "the first address opens";

    for (int launch = 0; launch < 2; ++launch) {
        ChildProcess again({TDM_APP_PATH, "--browser"}, folders(dir));
        std::vector<std::string> said;
        const std::string line = read_to_address(again, &said);
        EXPECT_EQ(again.wait(), 0);
        ASSERT_EQ(line.rfind("Tandoma is already running in browser mode: open http://127.0.0.1:" +
                                 std::to_string(port) + "/launch?code=",
                             0),
                  0U)
            << line;
        EXPECT_TRUE(said.empty()) << said.front();
        auto opened = client.Get(path_of(line));
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->status, 302);
        EXPECT_NE(opened->get_header_value("Set-Cookie").find("tdm_token="), std::string::npos);
        auto again_opened = client.Get(path_of(line));
        ASSERT_TRUE(again_opened);
        EXPECT_EQ(again_opened->status, 403) << "an address opens once";
    }
    EXPECT_EQ(first.terminate(), 0);
}

// A shop that the start takes a moment to check, with a restore staged: the backup holds the
// customers, the shop's own file has none.
void make_shop_with_a_staged_restore(const TempDir& dir) {
    const fs::path data = shop_folder(dir);
    fs::create_directories(data);
    ChildProcess script({"/bin/sh", "-c", "echo '{\"cmd\": \"app_status\"}' | \"$0\" --data \"$1\"", TDM_SCRIPT_PATH,
                         data.string()},
                        {});
    script.close_output();
    ASSERT_EQ(script.wait(), 0);
    const fs::path chosen = dir.path() / "chosen.db";
    {
        auto db = open_db(data / "tdm.db");
        ASSERT_TRUE(db->exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
                             "INSERT INTO customers (uuid, kind, name, created_at, updated_at) "
                             "SELECT lower(hex(randomblob(16))), 'individual', 'Customer ' || hex(randomblob(120)), "
                             "'2026-10-09T08:15:00.000Z', '2026-10-09T08:15:00.000Z' FROM n"));
        ASSERT_TRUE(db->exec("VACUUM INTO '" + chosen.string() + "'"));
        ASSERT_TRUE(db->exec("DELETE FROM customers"));
    }
    auto staged = backup::stage_restore(chosen, data, {chosen.string(), 1, "2026-10-09T08:15:00.000Z", ""},
                                        Instant{1'791'540'900'000});
    ASSERT_TRUE(staged) << staged.error().display();
}

std::int64_t customers_in(const TempDir& dir) {
    auto db = open_db(shop_folder(dir) / "tdm.db");
    return db->query_int("SELECT COUNT(*) FROM customers").value().value_or(-1);
}

// A stop while the program starts (before its server is up, also while it applies a staged
// restore) used to kill it by the signal: no close, no log line. The start ends at its next step
// as a close ends, exit code 0 and the reason in the log, and the next start does what was owed.
TEST(StopDuringStart, a_stop_at_any_step_of_the_start_ends_it_as_a_close_and_the_next_start_does_what_was_owed) {
    struct Moment {
        const char* legend;
        int signal;
        std::function<bool(const TempDir&, pid_t)> reached;
    };
    const auto log_says = [](const char* text) {
        return [text](const TempDir& dir, pid_t) { return log_text(dir).find(text) != std::string::npos; };
    };
    const Moment moments[] = {
        {"as soon as the program catches the signal", SIGTERM,
         [](const TempDir&, pid_t pid) { return catches(pid, SIGTERM); }},
        {"once the staged restore is applied", SIGTERM, log_says("restored database from")},
        {"once the database is being opened", SIGINT, log_says("opening database at")},
    };
    for (const auto& moment : moments) {
        SCOPED_TRACE(moment.legend);
        TempDir dir;
        ASSERT_NO_FATAL_FAILURE(make_shop_with_a_staged_restore(dir));

        ChildProcess app({TDM_APP_PATH, "--browser"}, folders(dir));
        ASSERT_TRUE(within_a_minute([&] { return moment.reached(dir, app.pid()); }));
        ASSERT_EQ(::kill(app.pid(), moment.signal), 0);
        EXPECT_EQ(app.wait(), 0);
        const std::string stopped = log_text(dir);
        const std::string name = moment.signal == SIGTERM ? "SIGTERM" : "SIGINT";
        // Where the start had already ended, the ordinary close says so instead.
        const bool said = stopped.find(name + " during the start: closing") != std::string::npos ||
                          stopped.find(name + ": closing") != std::string::npos;
        EXPECT_TRUE(said) << stopped;
        std::cout << moment.legend << ": "
                  << (stopped.find("during the start") != std::string::npos ? "stopped during the start"
                                                                            : "stopped once serving")
                  << "\n";
        for (const auto& file : names_in(shop_folder(dir) / "backups")) {
            EXPECT_FALSE(file.ends_with(".unchecked")) << file << " was left unchecked";
        }

        ChildProcess next({TDM_APP_PATH, "--browser"}, folders(dir));
        ASSERT_FALSE(read_to_address(next).empty()) << "the next start never served";
        EXPECT_EQ(next.terminate(), 0);
        EXPECT_FALSE(fs::exists(shop_folder(dir) / backup::kStagedCopy)) << "the staged restore was never applied";
        EXPECT_EQ(customers_in(dir), 10000) << "the shop is not the restored one";
    }
}

}  // namespace
}  // namespace tdm::testing
