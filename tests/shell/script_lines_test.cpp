// tdm-script answers every line exactly once, whatever the line holds, and keeps running.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/child_process.h"
#include "support/shop_fixture.h"
#include "util/json.h"

namespace tdm::testing {
namespace {

namespace fs = std::filesystem;

// A command line whose arrays and objects nest `levels` deep in all.
std::string line_nested(int levels) {
    // Needs levels of 2 or more, since a negative count turns into a huge string length. For 64 it
    // gives 62 arrays, which with the two objects makes 64, the deepest line the cases expect to
    // be accepted; 65 is refused.
    const int arrays = levels - 2;  // inside the line's object and its arguments' object
    return "{\"cmd\":\"app_status\",\"args\":{\"x\":" + std::string(arrays, '[') + std::string(arrays, ']') + "}}";
}

TEST(ScriptLines, hostile_lines_get_one_refusal_each_and_the_runner_goes_on) {
    // Legend: name, line, start of the expected answer.
    struct Case {
        const char* name;
        std::string line;
        std::string answer_starts;
    } cases[] = {
        {"a 0xFF byte in a string", "{\"cmd\":\"app_status\",\"args\":{\"x\":\"\xFF\"}}", "{\"refused\":\"not a JSON"},
        {"a bare 0xFF byte", "\xFF", "{\"refused\":\"not a JSON"},
        {"a lone surrogate escape", "{\"cmd\":\"app_status\",\"args\":{\"x\":\"\\ud800\"}}",
         "{\"refused\":\"not a JSON"},
        {"a lone surrogate in UTF-8", "{\"cmd\":\"app_status\",\"args\":{\"x\":\"\xED\xA0\x80\"}}",
         "{\"refused\":\"not a JSON"},
        {"a line nested 100,000 deep", line_nested(100'000), "{\"refused\":\"not a JSON object: nested deeper"},
        {"a line nested 65 deep", line_nested(65), "{\"refused\":\"not a JSON object: nested deeper"},
        {"a line nested 64 deep", line_nested(64), "{\"ok\":"},
        {"a good line after them", "{\"clock\":\"2026-10-09T08:15:00.000Z\"}", "{\"ok\":null}"},
    };
    TempDir dir;
    fs::path input = dir.path() / "lines";
    {
        // The inner block closes the stream, so every line is flushed to disk before the shell
        // opens the file.
        std::ofstream out(input, std::ios::binary);
        for (const auto& c : cases) out << c.line << "\n";
    }
    // The three paths reach the shell as $0, $1 and $2 and are quoted there, so spaces in them do
    // no harm; exec puts the runner in the shell's own process.
    ChildProcess script({"/bin/sh", "-c", "exec \"$0\" --data \"$1\" < \"$2\"", TDM_SCRIPT_PATH,
                         (dir.path() / "data").string(), input.string()},
                        {});
    for (const auto& c : cases) {
        // Answers are matched to cases by order alone, so a missing or doubled answer shifts every
        // later comparison.
        std::string answer = script.read_line();
        EXPECT_EQ(answer.rfind(c.answer_starts, 0), 0u) << c.name << ": " << answer;
        EXPECT_TRUE(parse_json_strict(answer).value) << c.name << ": the answer is not JSON: " << answer;
    }
    // An empty read after the last case shows that no line got a second answer.
    EXPECT_EQ(script.read_line(), "");
    EXPECT_EQ(script.wait(), 0);
}

}  // namespace
}  // namespace tdm::testing
