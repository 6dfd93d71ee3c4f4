// A restart's proof that the descriptors its command line names (the data folder's lock, the
// socket later launches knock on, browser mode's pipe) are the program's own, kept across its
// exec. A launcher that passes the same options, or descriptors it inherited, must neither make
// two programs serve one folder nor have the program take or close a descriptor that is not its
// own: without the proof the start takes the folder afresh, as any launch does.
//
// Just before its exec the restarting process leaves a private file beside the instance socket
// that names its process (which the exec keeps) and a one-time random token, and passes the token
// on the new command line. The new process trusts the descriptors only when the file names its
// own process and that token, and removes the file as it reads it: the token serves once, and a
// token seen on a command line is spent.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tdm::shell {

// In the restarting process, in the instance socket's `folder`: answers the token to pass, empty
// when the proof could not be left (the restart then hands nothing over).
std::string leave_restart_proof(const std::filesystem::path& folder);

// In a started process given `token`: whether `folder` holds the proof that this process's own
// restart left with it. A proof that names this process is used up here.
bool take_restart_proof(const std::filesystem::path& folder, std::string_view token);

}  // namespace tdm::shell
