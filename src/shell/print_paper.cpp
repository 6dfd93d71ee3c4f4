#include "shell/print_paper.h"

#include <charconv>
#include <system_error>

namespace tdm::shell {

namespace {

constexpr double kLongestRollMm = 5000;
// The roll's side margins leave its printout's 280 CSS pixels of the 80 mm: the engine scales a
// page by its printable width over the printout's width in whole pixels, so the two must agree.
constexpr double kRollSideMarginMm = (80 - 280 * 25.4 / 96) / 2;

GtkPaperSize* paper(const std::string& size, double roll_length_mm) {
    if (size == "a5") return gtk_paper_size_new(GTK_PAPER_NAME_A5);
    if (size == "a6") return gtk_paper_size_new("iso_a6");
    // A roll has no fixed length: the page is as long as the printout the page measured, else as
    // long as an A4 sheet, and the roll is cut after it.
    if (size == "thermal80") {
        return gtk_paper_size_new_custom("tdm_thermal80", "80 mm roll", 80, roll_length_mm > 0 ? roll_length_mm : 297,
                                         GTK_UNIT_MM);
    }
    if (size == "sticker") return gtk_paper_size_new_custom("tdm_sticker", "70 x 50 mm sticker", 70, 50, GTK_UNIT_MM);
    if (size == "label") return gtk_paper_size_new_custom("tdm_label", "50 x 30 mm label", 50, 30, GTK_UNIT_MM);
    return gtk_paper_size_new(GTK_PAPER_NAME_A4);
}

struct Margins {
    double top_bottom_mm;
    double left_right_mm;
};

// The margins of the page's own `@page` rule for the size: the engine leaves that rule's margins
// to the print setup, whose default margins would shrink every printout.
Margins margins(const std::string& size) {
    if (size == "a4l" || size == "a5") return {8, 8};
    if (size == "a6") return {5, 5};
    if (size == "thermal80") return {2, kRollSideMarginMm};
    if (size == "sticker") return {2, 2};
    if (size == "label") return {1, 1};
    return {10, 10};
}

}  // namespace

GtkPageSetup* page_setup_for(const std::string& size, double roll_length_mm) {
    GtkPageSetup* setup = gtk_page_setup_new();
    GtkPaperSize* p = paper(size, roll_length_mm);
    gtk_page_setup_set_paper_size(setup, p);
    gtk_paper_size_free(p);
    gtk_page_setup_set_orientation(setup,
                                   size == "a4l" ? GTK_PAGE_ORIENTATION_LANDSCAPE : GTK_PAGE_ORIENTATION_PORTRAIT);
    const auto [top_bottom, left_right] = margins(size);
    gtk_page_setup_set_top_margin(setup, top_bottom, GTK_UNIT_MM);
    gtk_page_setup_set_bottom_margin(setup, top_bottom, GTK_UNIT_MM);
    gtk_page_setup_set_left_margin(setup, left_right, GTK_UNIT_MM);
    gtk_page_setup_set_right_margin(setup, left_right, GTK_UNIT_MM);
    return setup;
}

std::pair<std::string, double> split_print_size(const std::string& text) {
    const auto colon = text.find(':');
    if (colon == std::string::npos) return {text, 0};
    double length = 0;
    const std::string number = text.substr(colon + 1);
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), length);
    const bool good =
        error == std::errc() && end == number.data() + number.size() && length > 0 && length <= kLongestRollMm;
    return {text.substr(0, colon), good ? length : 0};
}

}  // namespace tdm::shell
