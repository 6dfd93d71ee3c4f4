// Folders and files only the shop's own account can read. The database holds the users' PIN
// hashes, and a 4-digit PIN falls to an offline search in seconds once someone has a copy, so
// nothing the program writes may be readable by other accounts on the computer.
#pragma once

#include <filesystem>
#include <system_error>

namespace tdm::files {

// Creates `folder` and any missing parents with mode 0700, each synced into the folder that holds
// it; an existing `folder` loses every permission of group and others.
std::error_code make_private_folder(const std::filesystem::path& folder);

// Creates `file` empty with mode 0600 when it is missing (it is never wider, not even for a
// moment), and takes every permission of group and others from an existing one.
std::error_code make_private_file(const std::filesystem::path& file);

// Takes every permission of group and others from `file` when it exists; a missing file is no
// error. Never adds a permission: a file the owner made read-only stays read-only.
std::error_code tighten(const std::filesystem::path& file);

}  // namespace tdm::files
