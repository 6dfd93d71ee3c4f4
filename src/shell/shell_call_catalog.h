// The shell's own calls in the catalogue's JSON form, beside the commands: the page's call names
// and their argument and answer types are generated from it (frontend/scripts/gen-bindings.mjs),
// from the same records the shell reads and writes (shell_call_records.h).
#pragma once

#include "core/type_registry.h"
#include "util/json.h"

namespace tdm::shell {

// [{name, docs, args, answer}], with every record they reach added to `registry`; `args` is the
// type of the one argument object, or null for a call that takes none.
Json describe_shell_calls(command_catalog::TypeRegistry& registry);

// The whole catalogue `tdm-script --catalog` prints: the commands' (commands/command_catalog.h)
// with "shellCalls" added and their records among the types.
Json describe_catalog();

}  // namespace tdm::shell
