// print_window hands the page to the print hook: no guard, null on success, the failure text as
// an internal error (logged as "print: ..."). Printing without a dialog writes to a file address
// that must name the print folder whatever characters its name holds.
#include <gtest/gtest.h>

#include <glib.h>

#include "commands/printing.h"
#include "services/print_hook.h"
#include "shell/print_paper.h"
#include "shell/print_target.h"

namespace tdm::testing {
namespace {

TEST(PrintWindow, answers_through_the_hook_once_it_exists) {
    // Before the window exists nothing is printed and the call still succeeds.
    ASSERT_TRUE(commands::printing_commands::print_window());

    static std::optional<std::string> next_failure;
    static int calls = 0;
    print_hook::install([] {
        ++calls;
        return next_failure;
    });
    print_hook::install([] { return std::optional<std::string>("a second hook is ignored"); });

    EXPECT_TRUE(commands::printing_commands::print_window());
    next_failure = "main window not found";
    auto failed = commands::printing_commands::print_window();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().display(), "internal: print: main window not found");
    EXPECT_EQ(calls, 2);
}

TEST(PrintFile, the_address_names_the_print_folder_whatever_its_name) {
    for (std::string folder : {"/srv/prints", "/srv/shop prints", "/srv/50% off #2", "/srv/caf\u00e9?x=1"}) {
        std::string uri = shell::print_file_uri(folder, 3, "a4l");
        char* named = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
        ASSERT_NE(named, nullptr) << uri;
        EXPECT_EQ(std::string(named), folder + "/print-3-a4l.pdf") << uri;
        g_free(named);
    }
    // A relative folder is taken from the working folder.
    std::string uri = shell::print_file_uri("prints", 1, "a4");
    char* named = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
    ASSERT_NE(named, nullptr) << uri;
    EXPECT_EQ(std::string(named), (std::filesystem::current_path() / "prints" / "print-1-a4.pdf").string());
    g_free(named);
}

// The roll's paper is as long as the printout the page measured; a missing or unusable length
// falls back to an A4 sheet's length, and other sizes ignore it. Each paper keeps the margins of
// the page's own rule for it, not the print setup's default ones.
TEST(PrintPaper, the_paper_takes_the_measured_length_and_the_page_margins) {
    struct Case {
        const char* root;
        double width_mm;
        double height_mm;
        double top_bottom_mm;
        double left_right_mm;
    };
    const double roll_side = 2.958;  // 80 mm less 280 CSS pixels, halved
    const Case cases[] = {
        {"thermal80:105", 80, 105, 2, roll_side},
        {"thermal80", 80, 297, 2, roll_side},
        {"thermal80:abc", 80, 297, 2, roll_side},
        {"thermal80:-5", 80, 297, 2, roll_side},
        {"thermal80:9000", 80, 297, 2, roll_side},
        {"a5:105", 148, 210, 8, 8},
        {"a4", 210, 297, 10, 10},
        {"a4l", 297, 210, 8, 8},
        {"a6", 105, 148, 5, 5},
        {"sticker", 70, 50, 2, 2},
        {"label", 50, 30, 1, 1},
        {"legal", 210, 297, 10, 10},
    };
    for (const auto& c : cases) {
        const auto [size, length] = shell::split_print_size(c.root);
        GtkPageSetup* setup = shell::page_setup_for(size, length);
        EXPECT_NEAR(gtk_page_setup_get_paper_width(setup, GTK_UNIT_MM), c.width_mm, 0.01) << c.root;
        EXPECT_NEAR(gtk_page_setup_get_paper_height(setup, GTK_UNIT_MM), c.height_mm, 0.01) << c.root;
        EXPECT_NEAR(gtk_page_setup_get_top_margin(setup, GTK_UNIT_MM), c.top_bottom_mm, 0.01) << c.root;
        EXPECT_NEAR(gtk_page_setup_get_bottom_margin(setup, GTK_UNIT_MM), c.top_bottom_mm, 0.01) << c.root;
        EXPECT_NEAR(gtk_page_setup_get_left_margin(setup, GTK_UNIT_MM), c.left_right_mm, 0.01) << c.root;
        EXPECT_NEAR(gtk_page_setup_get_right_margin(setup, GTK_UNIT_MM), c.left_right_mm, 0.01) << c.root;
        g_object_unref(setup);
    }
}

}  // namespace
}  // namespace tdm::testing
