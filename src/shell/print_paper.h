// The paper of a print job, from the page's print size.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <utility>

namespace tdm::shell {

// a4, a4l (landscape), a5, a6, thermal80 (80 mm roll), sticker (70 x 50 mm), label (50 x 30 mm);
// anything else prints on A4. A roll is `roll_length_mm` long when the page measured its printout
// (a positive length), else as long as an A4 sheet. The margins are those of the page's `@page`
// rule for the size (10 mm on A4, 2 mm top and bottom and 3 mm at the sides on the roll, ...).
// The caller owns the answer.
GtkPageSetup* page_setup_for(const std::string& size, double roll_length_mm = 0);

// The print root's "size" or "size:length" (the roll's measured length in mm) split apart; a
// length that is no positive number of at most 5 m is dropped.
std::pair<std::string, double> split_print_size(const std::string& text);

}  // namespace tdm::shell
