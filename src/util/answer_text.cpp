/*
 * Puts the key and braces around the text that the one-argument to_answer_text makes.
 */
#include "util/answer_text.h"

namespace tdm {

std::string to_answer_text(std::string_view key, const Json& value) {
    std::string text = "{\"";
    text += key;
    text += "\":";
    text += to_answer_text(value);
    text += '}';
    return text;
}

}  // namespace tdm
