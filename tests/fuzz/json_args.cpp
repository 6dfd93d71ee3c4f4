// Strict JSON text as a call's arguments arrive, then the wire decoding of a few commands whose
// inputs are the richest records. Decoding runs exactly as the command table does it, keys taken
// from the table's own entries, but without a shop: the bodies never run.
#include <string_view>
#include <tuple>
#include <utility>

#include "commands/command_table.h"
#include "commands/products.h"
#include "commands/purchases.h"
#include "commands/sales.h"
#include "commands/setup.h"
#include "commands/users.h"
#include "fuzz/fuzz_checks.h"
#include "fuzz/fuzz_entries.h"

namespace tdm::fuzz {
namespace {

template <typename Tuple, std::size_t... I>
Json write_all(const Tuple& values, std::index_sequence<I...>) {
    Json out = Json::array();
    (out.push_back(wire::write(std::get<I>(values))), ...);
    return out;
}

// Decodes `args` for the command `name` bound to Fn. What decodes must write back to JSON that
// decodes again to the same values.
template <auto Fn>
void decode_for(std::string_view name, const Json& args) {
    using Wire = typename commands::detail::FunctionTraits<decltype(Fn)>::wire;
    constexpr auto kIndexes = std::make_index_sequence<std::tuple_size_v<Wire>>{};
    const commands::CommandEntry* entry = commands::find_command(name);
    require(entry != nullptr, "the command is in the table");
    std::vector<std::string> keys;
    for (const auto& arg : entry->args) keys.push_back(arg.key);
    require(keys.size() == std::tuple_size_v<Wire>, "the table's keys match the function");

    Wire values;
    if (!commands::detail::read_args(name, args, keys, values, kIndexes).empty()) return;
    Json written = write_all(values, kIndexes);
    Json again_args = Json::object();
    for (std::size_t i = 0; i < keys.size(); ++i) again_args[keys[i]] = written[i];
    Wire again;
    require(commands::detail::read_args(name, again_args, keys, again, kIndexes).empty(),
            "written arguments decode again");
    require(write_all(again, kIndexes) == written, "decoding is stable over writing");
}

}  // namespace

void json_args(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    JsonParseResult parsed = parse_json_strict(text);
    if (!parsed.value) {
        require(!parsed.error.empty(), "a refused text says why");
        return;
    }
    // What the reader takes, the writer gives back as text that reads to the same value.
    JsonParseResult again = parse_json_strict(to_answer_text(*parsed.value));
    require(again.value.has_value() && *again.value == *parsed.value, "answer text reads back the same");

    const Json& args = *parsed.value;
    decode_for<&commands::setup::complete_setup>("complete_setup", args);
    decode_for<&commands::users::create_user>("create_user", args);
    decode_for<&commands::products::save_product>("save_product", args);
    decode_for<&commands::sales::save_invoice>("save_invoice", args);
    decode_for<&commands::purchases::stock_in>("stock_in", args);
}

}  // namespace tdm::fuzz
