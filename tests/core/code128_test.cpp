// Code 128 in code set B: the symbol values with their check value, texts that cannot be encoded,
// the symbol table and the SVG text.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/code128.h"

namespace tdm::code128 {
namespace {

TEST(Code128Values, are_start_b_data_check_and_stop) {
    // Legend: text, expected values. The check value is (104 + sum of position x value) mod 103.
    struct Case {
        std::string text;
        std::vector<int> values;
    } cases[] = {
        {"A", {104, 33, 34, 106}},
        {"123", {104, 17, 18, 19, 8, 106}},
        {" ", {104, 0, 1, 106}},
        {"~", {104, 94, 95, 106}},
        // 104 + 40 + 2*69 + 3*76 + 4*76 + 5*79 = 1209 = 11*103 + 76: the sum wraps many times.
        {"Hello", {104, 40, 69, 76, 76, 79, 76, 106}},
        // 104 + 1 + 2*2 = 109: a sum just past the modulus.
        {"!\"", {104, 1, 2, 6, 106}},
        // 104 + 0 + 2*51 = 206 = 2*103: a check value of 0.
        {" S", {104, 0, 51, 0, 106}},
    };
    for (const auto& c : cases) EXPECT_EQ(code128_values(c.text), c.values) << '"' << c.text << '"';
}

TEST(Code128Values, are_none_for_a_text_outside_printable_ascii) {
    const std::string cases[] = {
        "",
        "\t",
        "A\tB",
        "AB\n",
        "caf\xC3\xA9",  // é in UTF-8
        "A\x7F",
        "\x1F",
        std::string("A\0B", 3),
    };
    for (const auto& text : cases) {
        EXPECT_EQ(code128_values(text), std::nullopt) << '"' << text << '"';
        EXPECT_EQ(code128_svg(text), std::nullopt) << '"' << text << '"';
    }
}

TEST(Code128Patterns, are_the_standard_table) {
    // Each value 0 to 105: six widths of 1 to 4 modules, eleven in all, bars summing to an even
    // count (the table's own parity rule), no two alike. A slip in one digit breaks one of these.
    std::set<std::string_view> seen;
    for (int value = 0; value <= 105; ++value) {
        auto pattern = code128_pattern(value);
        ASSERT_EQ(pattern.size(), 6u) << value;
        int modules = 0;
        int bar_modules = 0;
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            int width = pattern[i] - '0';
            EXPECT_TRUE(width >= 1 && width <= 4) << value;
            modules += width;
            if (i % 2 == 0) bar_modules += width;
        }
        EXPECT_EQ(modules, 11) << value;
        EXPECT_EQ(bar_modules % 2, 0) << value;
        EXPECT_TRUE(seen.insert(pattern).second) << value;
    }
    EXPECT_EQ(code128_pattern(0), "212222");
    EXPECT_EQ(code128_pattern(kStartB), "211214");
    EXPECT_EQ(code128_pattern(kStop), "2331112");
}

TEST(Code128Svg, of_a_known_text_is_exact) {
    EXPECT_EQ(code128_svg("A"),
              "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 66 40\" preserveAspectRatio=\"none\" "
              "shape-rendering=\"crispEdges\"><g fill=\"#000\">"
              "<rect x=\"10\" y=\"0\" width=\"2\" height=\"40\"/>"
              "<rect x=\"13\" y=\"0\" width=\"1\" height=\"40\"/>"
              "<rect x=\"16\" y=\"0\" width=\"1\" height=\"40\"/>"
              "<rect x=\"21\" y=\"0\" width=\"1\" height=\"40\"/>"
              "<rect x=\"23\" y=\"0\" width=\"1\" height=\"40\"/>"
              "<rect x=\"27\" y=\"0\" width=\"2\" height=\"40\"/>"
              "<rect x=\"32\" y=\"0\" width=\"1\" height=\"40\"/>"
              "<rect x=\"36\" y=\"0\" width=\"1\" height=\"40\"/>"
              "<rect x=\"38\" y=\"0\" width=\"2\" height=\"40\"/>"
              "<rect x=\"43\" y=\"0\" width=\"2\" height=\"40\"/>"
              "<rect x=\"48\" y=\"0\" width=\"3\" height=\"40\"/>"
              "<rect x=\"52\" y=\"0\" width=\"1\" height=\"40\"/>"
              "<rect x=\"54\" y=\"0\" width=\"2\" height=\"40\"/>"
              "</g></svg>");
}

TEST(Code128Svg, spans_the_quiet_zones_for_any_length) {
    const std::regex rect("<rect x=\"(\\d+)\" y=\"0\" width=\"(\\d+)\" height=\"40\"/>");
    const std::string texts[] = {"A", "123", "ABC-123/x", std::string(40, '~')};
    for (const auto& text : texts) {
        auto svg = code128_svg(text);
        ASSERT_TRUE(svg) << text;
        long width = 11 * static_cast<long>(text.size()) + 55;
        EXPECT_NE(svg->find("viewBox=\"0 0 " + std::to_string(width) + " 40\""), std::string::npos) << text;

        std::vector<std::pair<long, long>> bars;
        for (std::sregex_iterator it(svg->begin(), svg->end(), rect), end; it != end; ++it) {
            bars.emplace_back(std::stol((*it)[1]), std::stol((*it)[2]));
        }
        // Three bars per value, four in Stop: start, data, check, stop.
        ASSERT_EQ(bars.size(), 3 * (text.size() + 2) + 4) << text;
        EXPECT_EQ(bars.front().first, 10) << text;
        EXPECT_EQ(bars.back().first + bars.back().second, width - 10) << text;
    }
}

}  // namespace
}  // namespace tdm::code128
