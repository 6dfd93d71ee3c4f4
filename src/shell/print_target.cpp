/*
 * Turns a print's folder, number and size into a file URI.
 */
#include "shell/print_target.h"

#include <glib.h>

namespace tdm::shell {

std::string print_file_uri(const std::filesystem::path& folder, int number, const std::string& size) {
    // Made absolute first, because g_filename_to_uri fails on a relative path.
    auto file = std::filesystem::absolute(folder) / ("print-" + std::to_string(number) + "-" + size + ".pdf");
    char* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
    if (!uri) return {};
    std::string text = uri;
    g_free(uri);
    return text;
}

}  // namespace tdm::shell
