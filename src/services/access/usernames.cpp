/*
 * Reduces a username to its normalised form and checks that form; the check must come second, as
 * it refuses the capitals and outer spaces that normalising removes.
 */
#include "services/access/usernames.h"

#include "core/text_limits.h"
#include "util/text.h"

namespace tdm::access {

namespace {

constexpr std::size_t kShortestUsername = 3;

bool is_username_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
}

}  // namespace

std::string normalize_username(std::string_view text) { return text::to_lower(text::trim(text)); }

Result<void> validate_username(std::string_view normalized) {
    bool ok = normalized.size() >= kShortestUsername && normalized.size() <= text_limits::kUsername;
    // Tested byte by byte, so a non-ASCII letter fails.
    for (char c : normalized) ok = ok && is_username_char(c);
    if (!ok) return AppError::validation("errors.usernameFormat");
    return tdm::ok();
}

}  // namespace tdm::access
