// The in-page file dialog's folder listing: what a folder offers (folders to enter, files of the
// dialog's kind, nothing the window's dialog would not show) and the refusals of paths that are no
// readable folder.
#include <gtest/gtest.h>

#include <glib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "shell/folder_listing.h"
#include "shell/shell_call_records.h"
#include "support/shop_fixture.h"

namespace tdm::testing {
namespace {

namespace fs = std::filesystem;

// The temporary stream closes at the end of the statement, so the bytes are on disk before the
// caller lists the folder.
void write_file(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Keeps the answer's own order, so comparing with a list checks the sorting as well as the
// content. Meant for answers that hold "ok".
std::vector<std::string> names(const Json& answer) {
    std::vector<std::string> out;
    for (const auto& e : answer["ok"]["entries"]) out.push_back(e["name"].get<std::string>());
    return out;
}

// The "(no error)" text equals none of the expected codes, so a path accepted by mistake shows up
// as an ordinary mismatch.
std::string error_code(const Json& answer) {
    return answer.contains("error") ? answer["error"]["code"].get<std::string>() : "(no error)";
}

class FolderListingTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = dir.path();
        fs::create_directories(root / "Backups");
        fs::create_directories(root / "archive");
        // The capital extension shows whether filtering ignores case.
        write_file(root / "sales.CSV", "a,b\n");
        write_file(root / "stock.xlsx", "0123456789");
        write_file(root / "notes.txt", "x");
        write_file(root / ".hidden.csv", "x");
        fs::create_directory_symlink(root / "Backups", root / "linked-backups");
        // The target gone.csv is never created, so this link leads nowhere.
        fs::create_symlink(root / "gone.csv", root / "broken.csv");
        fs::create_symlink("/dev/null", root / "device.csv");
        // Nothing ever writes to this pipe, so a listing that opened it for reading in the usual
        // blocking way would hang; its kind has to be told without opening it.
        mkfifo((root / "pipe.csv").c_str(), 0600);
        socket_fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::string socket_path = (root / "socket.csv").string();
        // copy() adds no terminating zero; the zeroed address and the byte held back provide it.
        socket_path.copy(address.sun_path, sizeof address.sun_path - 1);
        // Binding is what creates the socket.csv entry in the folder.
        bind(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    void TearDown() override { close(socket_fd); }

    // SetUp does not create the start folder; a test that relies on it makes it first.
    Json list(const Json& args) { return shell::list_folder(args, root / "start"); }

    TempDir dir;
    fs::path root;
    int socket_fd = -1;
};

TEST_F(FolderListingTest, a_folder_offers_its_folders_then_its_files_and_nothing_else) {
    // No extensions are given, so files of every type are offered. The expected order puts
    // "archive" before "Backups", which plain byte order would reverse, since capitals sort first
    // there.
    Json answer = list({{"path", root.string()}});
    ASSERT_TRUE(answer.contains("ok")) << answer.dump();
    shell::FolderListing described;  // the answer is the record the page's type is generated from
    EXPECT_EQ(wire::read(answer["ok"], described), "");
    // Links are followed as the window's dialog follows them; devices, pipes, sockets, broken
    // links and hidden entries are left out.
    EXPECT_EQ(names(answer), (std::vector<std::string>{"archive", "Backups", "linked-backups", "notes.txt", "sales.CSV",
                                                       "stock.xlsx"}));
    EXPECT_EQ(answer["ok"]["folder"], root.string());
    EXPECT_EQ(answer["ok"]["parent"], root.parent_path().string());
    EXPECT_FALSE(answer["ok"]["more"].get<bool>());
    // These checks run only for names that are met; the comparison of names above is what proves
    // both entries are present.
    for (const auto& e : answer["ok"]["entries"]) {
        if (e["name"] == "stock.xlsx") {
            EXPECT_FALSE(e["folder"].get<bool>());
            EXPECT_EQ(e["size"], 10);
            // Only a lower bound, since the exact time depends on when the test runs; a zero or
            // negative time fails.
            EXPECT_GT(e["modified"].get<int64_t>(), 1'600'000'000);
        }
        if (e["name"] == "Backups") {
            EXPECT_TRUE(e["folder"].get<bool>());
        }
    }
}

// The pipe, socket, device and broken link all end in .csv, so a matching extension alone must not
// let them in. An empty array lists no files, unlike leaving the key out, which lists them all.
TEST_F(FolderListingTest, extensions_keep_the_files_of_the_dialogs_kind_and_every_folder) {
    struct Case {
        Json extensions;
        std::vector<std::string> listed;
    } cases[] = {
        {Json::array({"csv"}), {"archive", "Backups", "linked-backups", "sales.CSV"}},
        {Json::array({"xlsx", "CSV"}), {"archive", "Backups", "linked-backups", "sales.CSV", "stock.xlsx"}},
        {Json::array(), {"archive", "Backups", "linked-backups"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(names(list({{"path", root.string()}, {"extensions", c.extensions}})), c.listed) << c.extensions;
    }
}

TEST_F(FolderListingTest, the_path_is_read_as_typed) {
    fs::create_directories(root / "start");
    write_file(root / "start" / "first.csv", "x");
    EXPECT_EQ(list({{"path", ""}})["ok"]["folder"], (root / "start").string())
        << "an empty path opens the start folder";
    EXPECT_EQ(list(Json::object())["ok"]["folder"], (root / "start").string());
    // The path typed is Backups/../start/ and the answer must be the plain start folder, without
    // the ".." or the closing slash.
    EXPECT_EQ(list({{"path", (root / "Backups" / ".." / "start" / "").string()}})["ok"]["folder"],
              (root / "start").string());
    EXPECT_EQ(names(list({{"path", (root / "linked-backups").string()}})), std::vector<std::string>{});
    // The top folder has no parent, so the answer is null, although parent_path() of "/" gives "/"
    // again.
    EXPECT_EQ(list({{"path", "/"}})["ok"]["parent"], nullptr);

    const char* home = std::getenv("HOME");
    // Copied because setenv may invalidate the pointer getenv returned.
    std::string saved = home ? home : "";
    setenv("HOME", root.c_str(), 1);
    // The checks while HOME is changed are EXPECTs, which carry on after a failure, so the line
    // that puts HOME back is still reached.
    EXPECT_EQ(list({{"path", "~/start"}})["ok"]["folder"], (root / "start").string());
    EXPECT_EQ(list({{"path", "~"}})["ok"]["folder"], root.string());
    setenv("HOME", saved.c_str(), 1);
}

// The first folder of a dialog is the user's, never the data folder, where a file saved under a
// taken name could replace the shop's own.
TEST_F(FolderListingTest, the_start_folder_is_the_documents_folder_else_home) {
    if (const char* named = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS); named && fs::is_directory(named)) {
        GTEST_SKIP() << "this account names a documents folder of its own (" << named << "), which comes first";
    }
    const char* home = std::getenv("HOME");
    std::string saved = home ? home : "";
    setenv("HOME", root.c_str(), 1);
    // Documents does not exist yet, so home is the answer. Once it is created the next call must
    // find it, so the result cannot be remembered between calls.
    EXPECT_EQ(shell::dialog_start_folder(), root);
    fs::create_directories(root / "Documents");
    EXPECT_EQ(shell::dialog_start_folder(), root / "Documents");
    setenv("HOME", saved.c_str(), 1);
}

TEST_F(FolderListingTest, a_path_that_is_no_readable_folder_is_refused_with_its_reason) {
    // The length 7 keeps the zero byte and what follows it: 4 bytes of "/tmp", the zero, then
    // "/x". Without it the string would end at "/tmp", a real folder, and the case would test
    // nothing.
    struct Case {
        Json path;
        const char* code;
    } cases[] = {
        {(root / "missing").string(), "not_found"},
        {(root / "notes.txt" / "below").string(), "not_found"},
        {(root / "notes.txt").string(), "not_a_folder"},
        {(root / "pipe.csv").string(), "not_a_folder"},
        {"/dev/null", "not_a_folder"},
        {"relative/folder", "bad_path"},
        {std::string("/tmp\0/x", 7), "bad_path"},
        {42, "bad_path"},
    };
    for (const auto& c : cases) {
        Json answer = list({{"path", c.path}});
        EXPECT_EQ(error_code(answer), c.code) << c.path;
        if (answer.contains("error")) {
            // rfind with position 0 looks only at the start, so 0 means the key begins with the
            // prefix.
            EXPECT_EQ(answer["error"]["messageKey"].get<std::string>().rfind("fileDialog.", 0), 0u);
        }
    }
    if (geteuid() != 0) {  // the superuser reads every folder
        fs::create_directories(root / "closed");
        fs::permissions(root / "closed", fs::perms::none);
        EXPECT_EQ(error_code(list({{"path", (root / "closed").string()}})), "unreadable");
        // Access is given back so that a recursive clean-up can open the folder.
        fs::permissions(root / "closed", fs::perms::owner_all);
    }
}

TEST_F(FolderListingTest, a_crowded_folder_answers_its_first_entries_and_says_there_are_more) {
    fs::create_directories(root / "crowded");
    // The <= makes one file more than the limit, the smallest number that must set "more".
    for (size_t i = 0; i <= shell::kMaxListedEntries; ++i) {
        // Starting at 100000 keeps the numbers equally long, so text order is number order;
        // otherwise f10 would come before f2.
        write_file(root / "crowded" / ("f" + std::to_string(100000 + i) + ".csv"), "");
    }
    Json answer = list({{"path", (root / "crowded").string()}});
    EXPECT_EQ(answer["ok"]["entries"].size(), shell::kMaxListedEntries);
    EXPECT_TRUE(answer["ok"]["more"].get<bool>());
    // Folders are read from disk in no set order, so sorting has to come before the cut for the
    // first name to be sure of its place.
    EXPECT_EQ(answer["ok"]["entries"][0]["name"], "f100000.csv");
}

}  // namespace
}  // namespace tdm::testing
