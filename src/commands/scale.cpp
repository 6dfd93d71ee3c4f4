#include "commands/scale.h"

#include <utility>

#include "services/invoice/scale_labels.h"

namespace tdm::commands::scale_commands {

Result<std::optional<ScaleHit>> resolve_scale(AppState& state, const Caller& caller, std::string code) {
    auto item = TRY(invoice::resolve_scale_label(state, caller.user, code));
    if (!item) return std::optional<ScaleHit>{};
    return std::optional<ScaleHit>(ScaleHit{std::move(item->row), item->qtyMilli});
}

}  // namespace tdm::commands::scale_commands
