// The shell facilities the page may call through the bridge, by name, and the URL opener's
// allow-list. Every other "shell_" call is refused with a text that names it. Their arguments and
// answers are the records of shell_call_records.h, described for the page by shell_call_catalog.h.
#pragma once

#include <string>
#include <string_view>

namespace tdm::shell {

inline constexpr std::string_view kShellPrefix = "shell_";
inline constexpr std::string_view kDialogOpen = "shell_open_dialog";
inline constexpr std::string_view kDialogSave = "shell_save_dialog";
inline constexpr std::string_view kRestart = "shell_restart";
inline constexpr std::string_view kOpenUrl = "shell_open_url";
// Browser mode only: the folder listing of the in-page file dialog (folder_listing.h).
inline constexpr std::string_view kListFolder = "shell_list_folder";

// What both modes answer a command sent once the program has begun to close.
inline constexpr std::string_view kClosingRefusal = "the program is closing";

// The maker's site and every address under it (a setting of the build).
bool url_allowed(std::string_view url);

// Inline: browser mode, built without the window's part of the shell, refuses with it too.
inline std::string refused_shell_call_text(std::string_view name) {
    return "shell call " + std::string(name) + " is not allowed";
}

}  // namespace tdm::shell
