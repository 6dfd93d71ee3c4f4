// Backups across the life of real processes: a script run leaves its start-up backup checked and
// listed, and checks what a killed start left; a launch while the program closes (its window or
// port gone, its backups still being checked) waits for it and then serves; each termination
// signal runs the close, which signals sent meanwhile do not cut short; and a reader of standard
// output that went away ends neither the program nor a script.
#include <gtest/gtest.h>

#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <thread>

#include "db/damaged_file.h"
#include "services/backup/backup_files.h"
#include "support/child_process.h"
#include "support/folder_files.h"
#include "support/loopback_port.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

namespace fs = std::filesystem;
using Moment = std::chrono::steady_clock::time_point;

// Runs tdm-script on `data` with `lines` and waits for its end; answers its exit code. Unless
// `read_answers`, the reader of its output is gone from the start.
int run_script(const TempDir& dir, const fs::path& data, const std::vector<std::string>& lines,
               bool read_answers = true) {
    const fs::path input = dir.path() / "lines";
    {
        std::ofstream out(input, std::ios::binary);
        for (const auto& line : lines) out << line << "\n";
    }
    ChildProcess script({"/bin/sh", "-c", "exec \"$0\" --data \"$1\" < \"$2\"", TDM_SCRIPT_PATH, data.string(),
                         input.string()},
                        {});
    if (!read_answers) script.close_output();
    while (read_answers && !script.read_line().empty()) {
    }
    return script.wait();
}

std::vector<std::string> listed(const fs::path& backups) {
    std::vector<std::string> names;
    const auto list = backup::list_backup_files(backups).value();
    for (const auto& b : list) names.push_back(b.fileName);
    return names;
}

const std::string kMorning = R"({"clock": "2026-10-09T08:15:00.000Z"})";
const std::string kStatus = R"({"cmd": "app_status"})";

TEST(ScriptModeBackups, one_start_leaves_its_backup_checked_and_listed) {
    TempDir dir;
    const fs::path data = dir.path() / "data";
    ASSERT_EQ(run_script(dir, data, {kMorning, kStatus}), 0);
    EXPECT_EQ(names_in(data / "backups"), std::vector<std::string>{"tdm-2026-10-09-1315.db"});
    EXPECT_EQ(listed(data / "backups"), std::vector<std::string>{"tdm-2026-10-09-1315.db"});
    const std::string log = read_file(data / "logs" / "Tandoma.log");
    EXPECT_NE(log.find("backup checked and named " + (data / "backups" / "tdm-2026-10-09-1315.db").string()),
              std::string::npos)
        << log;
}

TEST(ScriptModeBackups, a_copy_a_killed_start_left_unchecked_is_checked_and_listed_at_the_next_start) {
    TempDir dir;
    const fs::path data = dir.path() / "data";
    ASSERT_EQ(run_script(dir, data, {kMorning, kStatus}), 0);
    // What a start killed between its copy and its check leaves.
    const fs::path checked = data / "backups" / "tdm-2026-10-09-1315.db";
    if (fs::exists(checked)) fs::rename(checked, data / "backups" / "tdm-2026-10-09-1315.db.unchecked");
    ASSERT_EQ(names_in(data / "backups"), std::vector<std::string>{"tdm-2026-10-09-1315.db.unchecked"});

    ASSERT_EQ(run_script(dir, data, {R"({"clock": "2026-10-09T08:25:00.000Z"})", kStatus}), 0);
    EXPECT_EQ(names_in(data / "backups"), std::vector<std::string>{"tdm-2026-10-09-1315.db"});
    EXPECT_EQ(listed(data / "backups"), std::vector<std::string>{"tdm-2026-10-09-1315.db"});
}

std::map<std::string, std::string> folders(const TempDir& dir) {
    return {{"XDG_DATA_HOME", (dir.path() / "data").string()}, {"XDG_STATE_HOME", (dir.path() / "state").string()}};
}

// Reads the program's lines up to its launch address; answers the port (0 when none came) and
// keeps the lines before it.
int read_to_address(ChildProcess& app, std::vector<std::string>& before) {
    while (true) {
        const std::string line = app.read_line();
        if (line.empty()) return 0;
        const auto at = line.find("http://127.0.0.1:");
        if (at != std::string::npos) return std::stoi(line.substr(at + 17));
        before.push_back(line);
    }
}

// A shop whose copy on close and its check take a moment.
void make_shop_of_some_size(const TempDir& dir, const fs::path& data) {
    ASSERT_EQ(run_script(dir, data, {kStatus}), 0);
    auto db = open_db(data / "tdm.db");
    ASSERT_TRUE(db->exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
                         "INSERT INTO customers (uuid, kind, name, created_at, updated_at) "
                         "SELECT lower(hex(randomblob(16))), 'individual', 'Customer ' || hex(randomblob(120)), "
                         "'2026-10-09T08:15:00.000Z', '2026-10-09T08:15:00.000Z' FROM n"));
}

fs::path program_log(const TempDir& dir) { return dir.path() / "state" / "pk.tandoma.app" / "logs" / "Tandoma.log"; }

// Waits until the program's log holds `text`; false when it has not within a minute (a guard
// against a hang, wide enough for a busy machine).
bool log_shows(const TempDir& dir, const std::string& text) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (read_file(program_log(dir)).find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

void expect_close_backup_checked(const TempDir& dir, const fs::path& data) {
    EXPECT_NE(read_file(program_log(dir)).find("automatic backup (app close)"), std::string::npos);
    for (const auto& name : names_in(data / "backups")) {
        EXPECT_FALSE(name.ends_with(".unchecked")) << name << " was left unchecked";
    }
}

double ms_between(Moment from, Moment to) { return std::chrono::duration<double, std::milli>(to - from).count(); }

// Browser mode ends on a termination signal as the window's close does; a launch meanwhile used
// to be told the program was running and end, leaving the user with nothing.
TEST(RelaunchDuringClose, a_launch_while_the_program_closes_waits_for_it_and_then_serves) {
    TempDir dir;
    const fs::path data = dir.path() / "data" / "pk.tandoma.app";
    ASSERT_NO_FATAL_FAILURE(make_shop_of_some_size(dir, data));
    ChildProcess first({TDM_APP_PATH, "--browser"}, folders(dir));
    std::vector<std::string> ignored;
    const int first_port = read_to_address(first, ignored);
    ASSERT_GT(first_port, 0);

    ASSERT_EQ(::kill(first.pid(), SIGTERM), 0);
    while (loopback_port_answers(first_port)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ChildProcess second({TDM_APP_PATH, "--browser"}, folders(dir));
    Moment first_ended;
    int first_exit = -1;
    std::thread waiting([&] {
        first_exit = first.wait();
        first_ended = std::chrono::steady_clock::now();
    });
    std::vector<std::string> said;
    const int second_port = read_to_address(second, said);
    const Moment listening = std::chrono::steady_clock::now();
    waiting.join();
    ASSERT_GT(second_port, 0) << "the second launch never served";
    httplib::Client client("127.0.0.1", second_port);
    ASSERT_TRUE(client.Get("/"));
    const Moment answered = std::chrono::steady_clock::now();

    EXPECT_EQ(first_exit, 0);
    EXPECT_NE(std::find(said.begin(), said.end(), "Finishing the last backup..."), said.end());
    EXPECT_EQ(std::find(said.begin(), said.end(), "Tandoma is already running; its window was brought to the front."),
              said.end());
    // Not a budget check (benches time those): the figure for the record.
    std::cout << "relaunch during a close: listening " << ms_between(first_ended, listening) << " ms, first answer "
              << ms_between(first_ended, answered) << " ms after the closing process ended\n";
    RecordProperty("relaunch_answer_ms", static_cast<int>(ms_between(first_ended, answered)));

    // The first's close copy was checked and named before it ended.
    for (const auto& name : names_in(data / "backups")) {
        EXPECT_FALSE(name.ends_with(".unchecked")) << name << " was left unchecked";
    }
    EXPECT_EQ(second.terminate(), 0);
}

// A session's end, Ctrl+C and a closed terminal all close the program as its window's close does;
// Ctrl+C pressed again while the close seems slow, or any signal meanwhile, used to kill it and
// lose the close's backup.
TEST(TerminationSignals, each_runs_the_close_and_signals_while_it_closes_are_ignored) {
    for (const int first : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(first));
        TempDir dir;
        const fs::path data = dir.path() / "data" / "pk.tandoma.app";
        ASSERT_NO_FATAL_FAILURE(make_shop_of_some_size(dir, data));
        ChildProcess app({TDM_APP_PATH, "--browser"}, folders(dir));
        std::vector<std::string> ignored;
        ASSERT_GT(read_to_address(app, ignored), 0);

        ASSERT_EQ(::kill(app.pid(), first), 0);
        ASSERT_TRUE(log_shows(dir, "closing: backup on close"));
        for (const int later : {SIGINT, SIGTERM, SIGHUP}) ASSERT_EQ(::kill(app.pid(), later), 0);
        EXPECT_EQ(app.wait(), 0);
        EXPECT_EQ(count_of(read_file(program_log(dir)), " ignored: the program is closing"), 3U);
        expect_close_backup_checked(dir, data);
    }
}

// The launcher or pipe that read the launch address has gone: the log lines that still go to
// standard output used to end the program with SIGPIPE at the first of them.
TEST(TerminationSignals, the_program_closes_as_usual_once_the_reader_of_its_output_has_gone) {
    TempDir dir;
    const fs::path data = dir.path() / "data" / "pk.tandoma.app";
    ChildProcess app({TDM_APP_PATH, "--browser"}, folders(dir));
    std::vector<std::string> ignored;
    ASSERT_GT(read_to_address(app, ignored), 0);
    app.close_output();
    EXPECT_EQ(app.terminate(), 0);
    expect_close_backup_checked(dir, data);
}

TEST(ScriptModeBackups, a_script_whose_reader_has_gone_runs_its_lines_to_the_end) {
    TempDir dir;
    const fs::path data = dir.path() / "data";
    EXPECT_EQ(run_script(dir, data, {kMorning, kStatus, kStatus}, /*read_answers=*/false), 0);
    EXPECT_EQ(names_in(data / "backups"), std::vector<std::string>{"tdm-2026-10-09-1315.db"});
}

}  // namespace
}  // namespace tdm::testing
