/*
 * Drives a child process in lock step: each JSON line written to a FIFO is followed by reading one
 * line of the child's standard output. Closing the write end is what tells the child its input has
 * ended, so it happens before the wait for its exit.
 */
#include "support/live_script.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace tdm::testing {

namespace fs = std::filesystem;

LiveScript::LiveScript(const fs::path& data, const fs::path& input) {
    EXPECT_EQ(::mkfifo(input.c_str(), 0600), 0);
    // The shell opens the FIFO as standard input, then exec replaces it with the program, so the
    // pid that gets signalled or waited for is the program's own.
    script_ =
        std::make_unique<ChildProcess>(std::vector<std::string>{"/bin/sh", "-c", "exec \"$0\" --data \"$1\" < \"$2\"",
                                                                TDM_SCRIPT_PATH, data.string(), input.string()},
                                       std::map<std::string, std::string>{});
    // Opening for writing blocks until a reader has the FIFO open, so the child must be started
    // first. O_CLOEXEC keeps children started later from holding the write end and delaying end of
    // input.
    to_script_ = ::open(input.c_str(), O_WRONLY | O_CLOEXEC);
    EXPECT_GE(to_script_, 0);
}

LiveScript::~LiveScript() {
    if (to_script_ >= 0) ::close(to_script_);
}

Json LiveScript::send(const Json& line) {
    const std::string text = line.dump() + "\n";
    EXPECT_EQ(::write(to_script_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    const std::string answer = script_->read_line();
    auto parsed = parse_json_strict(answer);
    // A timeout or an ended child gives an empty line, which fails here and is answered as null.
    EXPECT_TRUE(parsed.value) << "not JSON: " << answer;
    return parsed.value ? *parsed.value : Json();
}

int LiveScript::finish() {
    ::close(std::exchange(to_script_, -1));
    return script_->wait();
}

// The quantity is in thousandths, so 1000 is one unit, and 650000 paisa is Rs. 6,500.
Json sale_draft(std::int64_t variant) {
    return Json{{"layout", "retail"},
                {"customerId", nullptr},
                {"walkinName", ""},
                {"walkinPhone", ""},
                {"gstInvoice", false},
                {"gstInvoiceNo", ""},
                {"lines", Json::array({Json{{"kind", "product"},
                                            {"variantId", variant},
                                            {"qtyMilli", 1000},
                                            {"unitPricePaisa", 650000},
                                            {"lineDiscountPaisa", 0}}})},
                {"invoiceDiscountKind", "none"},
                {"invoiceDiscountValue", 0},
                {"serviceChargesPaisa", 0},
                {"shippingPaisa", 0},
                {"payments", Json::array()},
                {"payInFull", true},
                {"collectPreviousPaisa", 0},
                {"serviceMen", Json::array()},
                {"additionalText", ""},
                {"notes", ""}};
}

}  // namespace tdm::testing
