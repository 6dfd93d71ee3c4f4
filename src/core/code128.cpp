#include "core/code128.h"

#include <array>
#include <cstdint>

#include "util/invariant_check.h"

namespace tdm::code128 {

namespace {

// Element widths in modules (bar, space, bar, ...) of symbol values 0 to 106, from the standard
// symbol table; every value spans 11 modules, Stop 13 with its closing bar.
constexpr std::array<std::string_view, 107> kPatterns = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213",  "122312", "132212", "221213",  //   0
    "221312", "231212", "112232", "122132", "122231", "113222", "123122",  "123221", "223211", "221132",  //  10
    "221231", "213212", "223112", "312131", "311222", "321122", "321221",  "312212", "322112", "322211",  //  20
    "212123", "212321", "232121", "111323", "131123", "131321", "112313",  "132113", "132311", "211313",  //  30
    "231113", "231311", "112133", "112331", "132131", "113123", "113321",  "133121", "313121", "211331",  //  40
    "231131", "213113", "213311", "213131", "311123", "311321", "331121",  "312113", "312311", "332111",  //  50
    "314111", "221411", "431111", "111224", "111422", "121124", "121421",  "141122", "141221", "112214",  //  60
    "112412", "122114", "122411", "142112", "142211", "241211", "221114",  "413111", "241112", "134111",  //  70
    "111242", "121142", "121241", "114212", "124112", "124211", "411212",  "421112", "421211", "212141",  //  80
    "214121", "412121", "111143", "111341", "131141", "114113", "114311",  "411113", "411311", "113141",  //  90
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112",                                // 100
};

constexpr int kFirstPrintable = 32;
constexpr int kLastPrintable = 126;
constexpr int kCheckModulus = 103;
constexpr int kModulesPerValue = 11;
// Start B, check value and Stop (two modules longer) around the data, plus both quiet zones.
constexpr int kFixedModules = 3 * kModulesPerValue + 2 + 2 * kQuietModules;

void append_rect(std::string& out, std::int64_t x, int width) {
    out += "<rect x=\"";
    out += std::to_string(x);
    out += "\" y=\"0\" width=\"";
    out += std::to_string(width);
    out += "\" height=\"";
    out += std::to_string(kHeightModules);
    out += "\"/>";
}

}  // namespace

std::optional<std::vector<int>> code128_values(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::vector<int> values;
    values.reserve(text.size() + 3);
    values.push_back(kStartB);
    // Reduced at every step, so no length of text can overflow the weighted sum.
    std::int64_t check = kStartB;
    std::int64_t position = 1;
    for (char c : text) {
        int code = static_cast<unsigned char>(c);
        if (code < kFirstPrintable || code > kLastPrintable) return std::nullopt;
        int value = code - kFirstPrintable;
        values.push_back(value);
        check = (check + position % kCheckModulus * value) % kCheckModulus;
        ++position;
    }
    values.push_back(static_cast<int>(check));
    values.push_back(kStop);
    return values;
}

std::string_view code128_pattern(int value) {
    TDM_ASSERT(value >= 0 && value <= 106, "a Code 128 value past its table");
    return kPatterns[static_cast<std::size_t>(value)];
}

std::optional<std::string> code128_svg(std::string_view text) {
    auto values = code128_values(text);
    if (!values) return std::nullopt;
    const std::int64_t width = kModulesPerValue * static_cast<std::int64_t>(text.size()) + kFixedModules;

    std::string out;
    // Three bars per value (four for Stop), each about 45 bytes.
    out.reserve(200 + values->size() * 3 * 45);
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ";
    out += std::to_string(width);
    out += ' ';
    out += std::to_string(kHeightModules);
    out += "\" preserveAspectRatio=\"none\" shape-rendering=\"crispEdges\"><g fill=\"#000\">";
    // Patterns follow one another without gaps, so bars and spaces alternate across the symbol.
    std::int64_t x = kQuietModules;
    bool bar = true;
    for (int value : *values) {
        for (char digit : code128_pattern(value)) {
            int element = digit - '0';
            if (bar) append_rect(out, x, element);
            x += element;
            bar = !bar;
        }
    }
    out += "</g></svg>";
    return out;
}

}  // namespace tdm::code128
