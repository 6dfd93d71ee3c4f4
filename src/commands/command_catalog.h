// The catalogue's JSON form: {"commands": [...], "types": [...], "textLimits": {name: characters}},
// the input of the front end's bindings generator.
#pragma once

#include "util/json.h"

namespace tdm::commands {

Json describe_commands();

}  // namespace tdm::commands
