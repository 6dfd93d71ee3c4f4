// The error of a failed file call, told by its errno, so that the user hears what to mend.
#pragma once

#include <string>

#include "core/error.h"

namespace tdm {

// No room left, a disk or folder that may not be written (read-only, or not the shop's account's
// to write) and a failed read or write are the disk kinds; anything else is Io.
AppError file_call_error(int error_number, std::string message);

}  // namespace tdm
