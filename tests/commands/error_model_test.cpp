// The error record the front end receives, and which errors reach the log.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "commands/command.h"
#include "support/shop_fixture.h"
#include "util/log.h"

namespace tdm::testing {
namespace {

// An absent file and an empty one both come back as an empty string, so the cases that expect no
// log text pass either way.
std::string read_all(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Legend: the error, the code and key on the wire, whether the log gains the display text.
struct ErrorCase {
    // The error is handed as it is to commands::failed, which makes both the reply and any log
    // line.
    AppError error;
    const char* code;
    const char* key;
    const char* logged;  // nullptr: nothing logged
};

// Each case is answered on an emptied log, so whatever text is found belongs to that one error.
TEST(ErrorModel, maps_kinds_to_codes_and_logs_only_internal_faults) {
    TempDir dir;
    const ErrorCase cases[] = {
        {AppError::validation("errors.dayClosed"), "validation", "errors.dayClosed", nullptr},
        {AppError::database("no such table: x"), "internal", "errors.internal",
         "[tdm_lib::error][ERROR] database: no such table: x"},
        {AppError::internal("bad date"), "internal", "errors.internal", "[tdm_lib::error][ERROR] internal: bad date"},
        {AppError::not_found(), "not_found", "errors.notFound", nullptr},
        {AppError(ErrorKind::Clock), "clock", "errors.clockNeedsConfirm", nullptr},
        {AppError(ErrorKind::SessionExpired), "session_expired", "errors.sessionExpired", nullptr},
        {AppError(ErrorKind::ModuleOff), "module_off", "errors.moduleOff", nullptr},
    };
    for (const auto& c : cases) {
        log::init(dir.path(), /*console=*/false);
        // Removed between two inits, because the line left by the database case could otherwise
        // still be there when a later case expects an empty log.
        std::filesystem::remove(dir.path() / log::kFileName);
        log::init(dir.path(), /*console=*/false);
        auto reply = commands::failed(c.error);
        // The whole body is compared as text, so a field added to the record fails here as surely
        // as a wrong one.
        EXPECT_EQ(reply.body.dump(), Json({{"code", c.code}, {"messageKey", c.key}}).dump());
        std::string logged = read_all(dir.path() / log::kFileName);
        if (c.logged) {
            // Searched for, not compared, because the line starts with a date and time.
            EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
        } else {
            EXPECT_EQ(logged, "") << c.key;
        }
    }
    // Takes the log off the temporary folder while that folder still exists.
    log::init({}, false);
}

TEST(Log, line_form_and_size_rule) {
    TempDir dir;
    auto file = dir.path() / log::kFileName;
    {
        std::ofstream full(file);
        // Filled exactly to the limit, so even one short line no longer fits behind it.
        full << std::string(log::kMaxFileBytes, 'x');
    }
    log::init(dir.path(), /*console=*/false);
    log::info("tdm_lib", "opening database at /tmp/x/tdm.db");
    log::debug("tdm_lib", "never written");
    std::string text = read_all(file);
    // [YYYY-MM-DD][HH:MM:SS][target][LEVEL] message
    ASSERT_EQ(text.size(), 72u) << text;
    EXPECT_EQ(text[0], '[');
    EXPECT_EQ(text.substr(11, 1), "]");
    // The date takes 12 characters and the time 10, so the target starts at 22; the remaining 50
    // with the newline make the 72 above, which leaves no room for the debug line.
    EXPECT_EQ(text.substr(22), "[tdm_lib][INFO] opening database at /tmp/x/tdm.db\n");

    // A write that would take the file past the limit begins it afresh.
    std::string big(100'000, 'y');
    // These are 2.5 million bytes of message text; a limit raised above that would let the size
    // check pass without the file ever starting afresh.
    for (int i = 0; i < 25; ++i) log::warn("tdm_lib", big);
    auto size = std::filesystem::file_size(file);
    EXPECT_LE(size, log::kMaxFileBytes);
    // The message that started the file afresh must itself be in it.
    EXPECT_GT(size, 0u);
    log::init({}, false);
}

}  // namespace
}  // namespace tdm::testing
