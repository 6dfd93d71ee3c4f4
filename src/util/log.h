// The one log facility: records of level INFO and above go to standard output (until a write to
// it fails) and to "<log folder>/Tandoma.log". The file holds at most 2,000,000 bytes: when it is found full at
// start-up, or the next write would take a non-empty file past the limit, it is deleted and begun
// afresh (no older copy is kept). Line form, in UTC:
//   [2026-10-09][08:15:00][tdm_lib][INFO] opening database at /path/tdm.db
// Targets are module paths such as "tdm_lib" or "tdm_lib::error".
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace tdm::log {

inline constexpr std::uintmax_t kMaxFileBytes = 2'000'000;
inline constexpr std::string_view kFileName = "Tandoma.log";

// Sets up the console target and, when log_dir is not empty, the file target.
// Safe to call again (tests do): the earlier targets are replaced.
void init(const std::filesystem::path& log_dir, bool console = true);

// The folder the file target writes to; empty before init or without a file target.
std::filesystem::path folder();

void error(std::string_view target, std::string_view message);
void warn(std::string_view target, std::string_view message);
void info(std::string_view target, std::string_view message);
// Dropped at the INFO level; kept so that callers can say what they would log.
void debug(std::string_view target, std::string_view message);

}  // namespace tdm::log
