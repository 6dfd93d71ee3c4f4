#include "commands/scale.h"

#include <utility>

#include "commands/command.h"
#include "services/invoice/scale_labels.h"

namespace tdm::commands::scale_commands {

Result<std::optional<ScaleHit>> resolve_scale(AppState& state, const Caller& caller, std::string code) {
    auto item = TRY(invoice::resolve_scale_label(state, caller.user, code));
    if (!item) return std::optional<ScaleHit>{};
    return std::optional<ScaleHit>(ScaleHit{std::move(item->row), item->qtyMilli});
}

// The family's entries of the command table (commands/command_table.h), in the order the page's
// bindings list them.
std::vector<CommandEntry> bindings() {
    return {
        bind_command<&resolve_scale>("resolve_scale", kSession, {"code"}).reads(),
    };
}

}  // namespace tdm::commands::scale_commands
