/*
 * Typed text is trimmed before it is measured, so outer blanks use up no part of a limit, and
 * callers should keep the returned text instead of their input. The LIKE helpers and the date
 * check stand apart from this and report no length errors.
 */
#include "core/text_checks.h"

#include <date/date.h>

#include <sstream>

#include "util/text.h"

namespace tdm {

bool contains_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

Result<std::string> require_text(std::string_view s, std::size_t max_chars, std::string_view key) {
    std::string trimmed = text::trim(s);
    if (trimmed.empty() || contains_nul(trimmed) || text::char_count(trimmed) > max_chars) {
        return AppError::validation(key);
    }
    return trimmed;
}

Result<std::string> require_max_len(std::string_view s, std::size_t max_chars) {
    std::string trimmed = text::trim(s);
    if (contains_nul(trimmed) || text::char_count(trimmed) > max_chars) return AppError::validation("errors.tooLong");
    return trimmed;
}

Result<void> require_search_text(std::string_view text) {
    // TRY passes the error on; the trimmed text is dropped, so the caller still holds the
    // untrimmed one.
    TRY(require_max_len(text, text_limits::kSearchText));
    return {};
}

Result<std::string> require_reason(std::string_view s) {
    std::string trimmed = text::trim(s);
    auto n = text::char_count(trimmed);
    if (n < 3 || n > 200 || contains_nul(trimmed)) return AppError::validation("errors.reasonRequired");
    return trimmed;
}

std::string escape_like(std::string_view search) {
    std::string trimmed = text::trim(search);
    std::string out = "%";
    for (char c : trimmed) {
        // The backslash is the escape character itself and needs escaping too. "5%" becomes
        // "%5\%%", and an empty search becomes "%%", which matches any text.
        if (c == '\\' || c == '%' || c == '_') out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('%');
    return out;
}

std::string strip_like_wildcards(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c != '%' && c != '_') out.push_back(c);
    }
    return out;
}

Result<std::string> stored_date(std::string_view s) {
    std::istringstream in{std::string(s)};
    date::year_month_day ymd{};
    in >> date::parse("%F", ymd);
    // The length test refuses what parsing would leave unread, as in "2024-01-31x".
    if (s.size() != 10 || in.fail() || !ymd.ok()) return AppError::internal("bad date");
    return std::string(s);
}

}  // namespace tdm
