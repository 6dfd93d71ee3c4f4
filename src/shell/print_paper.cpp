#include "shell/print_paper.h"

namespace tdm::shell {

namespace {

GtkPaperSize* paper(const std::string& size) {
    if (size == "a5") return gtk_paper_size_new(GTK_PAPER_NAME_A5);
    if (size == "a6") return gtk_paper_size_new("iso_a6");
    // A roll has no fixed length: the page is as long as an A4 sheet and the roll is cut after it.
    if (size == "thermal80") return gtk_paper_size_new_custom("tdm_thermal80", "80 mm roll", 80, 297, GTK_UNIT_MM);
    if (size == "sticker") return gtk_paper_size_new_custom("tdm_sticker", "70 x 50 mm sticker", 70, 50, GTK_UNIT_MM);
    if (size == "label") return gtk_paper_size_new_custom("tdm_label", "50 x 30 mm label", 50, 30, GTK_UNIT_MM);
    return gtk_paper_size_new(GTK_PAPER_NAME_A4);
}

}  // namespace

GtkPageSetup* page_setup_for(const std::string& size) {
    GtkPageSetup* setup = gtk_page_setup_new();
    GtkPaperSize* p = paper(size);
    gtk_page_setup_set_paper_size_and_default_margins(setup, p);
    gtk_paper_size_free(p);
    gtk_page_setup_set_orientation(setup, size == "a4l" ? GTK_PAGE_ORIENTATION_LANDSCAPE : GTK_PAGE_ORIENTATION_PORTRAIT);
    return setup;
}

}  // namespace tdm::shell
