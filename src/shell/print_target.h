// Where a print without a dialog (--print-to DIR) writes, one PDF file per print, numbered; and the
// file the print dialog's "Print to File" proposes.
#pragma once

#include <filesystem>
#include <string>

namespace tdm::shell {

// "<folder>/print-<number>-<size>.pdf" as a file URI for the print settings. The URI is made by
// GLib, so a folder name with spaces, '#' or '%' still names that folder; a relative folder is
// taken from the working folder. Empty when no URI can be made.
std::string print_file_uri(const std::filesystem::path& folder, int number, const std::string& size);

}  // namespace tdm::shell
