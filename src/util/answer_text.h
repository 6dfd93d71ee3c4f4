// An answer wrapped under its outcome's key ({"ok": value}) written as text straight from the
// value: wrapping it in a new object first would copy every node (a year's report has millions).
#pragma once

#include <string>
#include <string_view>

#include "util/json.h"

namespace tdm {

// The same text as to_answer_text(Json{{key, value}}). `key` is written as it is: plain ASCII only.
std::string to_answer_text(std::string_view key, const Json& value);

}  // namespace tdm
