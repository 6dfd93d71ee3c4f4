// The paper of a print job, from the page's print size.
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace tdm::shell {

// a4, a4l (landscape), a5, a6, thermal80 (80 mm roll), sticker (70 x 50 mm), label (50 x 30 mm);
// anything else prints on A4. The caller owns the answer.
GtkPageSetup* page_setup_for(const std::string& size);

}  // namespace tdm::shell
