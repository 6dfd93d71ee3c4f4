/*
 * Builds the two kinds of unsuccessful reply and the refusal texts: refused carries plain text for
 * a call stopped before its guard and body, while failed carries the error record of a guard or
 * body that ended in an error.
 */
#include "commands/command.h"

#include "services/app_state.h"

namespace tdm::commands {

Reply refused(std::string text) { return Reply{Outcome::refused, Json(std::move(text))}; }

Reply failed(const AppError& error) {
    ApiError api = to_api_error(error);
    return Reply{Outcome::error, Json{{"code", api.code}, {"messageKey", api.messageKey}}};
}

std::string missing_key_text(std::string_view name, std::string_view key) {
    // For add_tip without staffId the text ends "command add_tip missing required key staffId".
    std::string n(name), k(key);
    return "invalid args `" + k + "` for command `" + n + "`: command " + n + " missing required key " + k;
}

std::string bad_value_text(std::string_view name, std::string_view key, std::string_view fault) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(name) + "`: " + std::string(fault);
}

std::string no_state_text(std::string_view name) {
    return "state not managed for field `state` on command `" + std::string(name) +
           "`. You must call `.manage()` before using this command";
}

}  // namespace tdm::commands
