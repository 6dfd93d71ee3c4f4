// The process-wide print hook: how the print command reaches the window's page without knowing
// anything about windows. The desktop shell stores its print function once at start; later
// attempts to store another are ignored. Before that (and in browser mode) there is none.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tdm::print_hook {

// Answers nothing on success, or the failure text.
using PrintFunction = std::function<std::optional<std::string>()>;

void install(PrintFunction function);
// The installed function, or an empty one.
PrintFunction get();

}  // namespace tdm::print_hook
