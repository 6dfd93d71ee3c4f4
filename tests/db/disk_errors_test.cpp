// A disk that fills up or turns read-only while the shop works: the answer tells the user which,
// the log names it, and the shop goes on once the disk takes writes again.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "commands/command.h"
#include "db/connection.h"
#include "services/background.h"
#include "support/shop_fixture.h"
#include "support/small_disk.h"
#include "util/file_calls.h"
#include "util/log.h"

namespace tdm::testing {
namespace {

std::string read_all(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class DiskErrors : public ShopFixture {
protected:
    Json brand(int n) { return {{"id", nullptr}, {"name", "Brand " + std::to_string(n)}, {"isActive", true}}; }
};

TEST_F(DiskErrors, a_full_or_read_only_disk_gets_its_own_answer_and_log_line) {
    struct Case {
        const char* name;
        const char* limit;  // run after the page count is known: "{}" stands for it
        const char* lift;
        const char* code;
        const char* key;
        const char* logged;
    };
    const Case cases[] = {
        {"full", "PRAGMA max_page_count = {}", "PRAGMA max_page_count = 1073741823", "disk_full", "errors.diskFull",
         "[tdm_lib::error][ERROR] disk full: database or disk is full"},
        {"read-only", "PRAGMA query_only = 1", "PRAGMA query_only = 0", "disk_read_only", "errors.diskReadOnly",
         "[tdm_lib::error][ERROR] disk read-only: attempt to write a readonly database"},
    };
    sign_in_as(Role::admin);
    int saved = 0;
    for (const auto& c : cases) {
        auto log_dir = dir.path() / "logs" / c.name;
        log::init(log_dir, /*console=*/false);
        std::string limit = c.limit;
        if (auto at = limit.find("{}"); at != std::string::npos) {
            limit.replace(at, 2, std::to_string(count("PRAGMA page_count")));
        }
        exec(limit);
        // Sales go on until the disk refuses one; it takes a few saves to need a new page.
        commands::Reply refused{commands::Outcome::ok, {}};
        for (int i = 0; i < 2000 && refused.outcome == commands::Outcome::ok; ++i)
            refused = run("save_brand", brand(++saved));
        EXPECT_EQ(refused.body.dump(), Json({{"code", c.code}, {"messageKey", c.key}}).dump()) << c.name;
        EXPECT_NE(read_all(log_dir / log::kFileName).find(c.logged), std::string::npos) << c.name;

        exec(c.lift);
        ok("save_brand", brand(++saved));
    }
    log::init({}, false);
}

// The file calls in place, except that no file can be made in one folder: what a folder the
// shop's account may not write answers. (The tests run as root, whom the modes never refuse.)
class NoNewFilesIn final : public files::FileCalls {
public:
    explicit NoNewFilesIn(std::filesystem::path folder) : folder_(std::move(folder)) {}
    int open(const char* path, int flags, mode_t mode) override {
        if ((flags & O_CREAT) && std::filesystem::path(path).parent_path() == folder_) {
            errno = EACCES;
            return -1;
        }
        return calls_.open(path, flags, mode);
    }
    ssize_t write(int fd, const void* bytes, std::size_t size) override { return calls_.write(fd, bytes, size); }
    int sync(int fd) override { return calls_.sync(fd); }
    int close(int fd) override { return calls_.close(fd); }
    int rename(const char* from, const char* to) override { return calls_.rename(from, to); }
    int rename_no_replace(const char* from, const char* to) override { return calls_.rename_no_replace(from, to); }
    int remove(const char* path) override { return calls_.remove(path); }
    int make_folder(const char* path, mode_t mode) override { return calls_.make_folder(path, mode); }

private:
    std::filesystem::path folder_;
    files::FileCalls& calls_ = files::file_calls();
};

// A backups folder the program cannot write into, a folder not the shop's account's to write or a
// disk turned read-only: a backup is answered as such, never as an internal fault, the log says
// why, and the close tells its caller that its backup failed.
TEST_F(DiskErrors, a_backups_folder_that_cannot_be_written_gets_the_read_only_answer) {
    sign_in_as(Role::admin);
    const std::filesystem::path backups = dir.path() / "data" / "backups";
    auto expect_refused = [&](const char* way, const char* system_words) {
        const auto log_dir = dir.path() / "logs" / way;
        log::init(log_dir, /*console=*/false);
        EXPECT_EQ(run("backup_now").body.dump(),
                  Json({{"code", "disk_read_only"}, {"messageKey", "errors.diskReadOnly"}}).dump())
            << way;
        EXPECT_FALSE(background::on_exit(*state)) << way;
        const std::string log_text = read_all(log_dir / log::kFileName);
        EXPECT_NE(log_text.find("[tdm_lib::error][ERROR] disk read-only: cannot create " + backups.string()),
                  std::string::npos)
            << way << log_text;
        EXPECT_NE(log_text.find("backup on close failed: disk read-only: "), std::string::npos) << way << log_text;
        EXPECT_NE(log_text.find(system_words), std::string::npos) << way << log_text;
        log::init({}, false);
    };

    NoNewFilesIn not_ours(backups);
    files::use_file_calls(&not_ours);
    expect_refused("not the account's", "Permission denied");
    files::use_file_calls(nullptr);
    EXPECT_TRUE(run("backup_now").outcome == commands::Outcome::ok);
    EXPECT_TRUE(background::on_exit(*state));

    SmallDisk disk(backups, 16 << 20);
    if (!disk.mounted() || !disk.make_read_only()) GTEST_SKIP() << disk.why();
    expect_refused("read-only disk", "Read-only file system");
}

TEST(DiskErrorCodes, each_disk_code_has_its_answer_and_every_other_code_stays_internal) {
    struct Case {
        int sqlite_code;
        const char* code;
        const char* key;
    };
    const Case cases[] = {
        {SQLITE_FULL, "disk_full", "errors.diskFull"},
        {SQLITE_READONLY, "disk_read_only", "errors.diskReadOnly"},
        {SQLITE_READONLY_DBMOVED, "disk_read_only", "errors.diskReadOnly"},
        {SQLITE_IOERR_WRITE, "disk_error", "errors.diskError"},
        {SQLITE_IOERR_FSYNC, "disk_error", "errors.diskError"},
        {SQLITE_IOERR_NOMEM, "internal", "errors.internal"},
        {SQLITE_CONSTRAINT_UNIQUE, "internal", "errors.internal"},
        {SQLITE_CANTOPEN, "internal", "errors.internal"},
    };
    log::init({}, false);
    for (const auto& c : cases) {
        auto reply = commands::failed(db::sqlite_error(c.sqlite_code, "message"));
        EXPECT_EQ(reply.body.dump(), Json({{"code", c.code}, {"messageKey", c.key}}).dump()) << c.sqlite_code;
    }
}

}  // namespace
}  // namespace tdm::testing
