// A call as it arrives from the page: the input is a command's name, a line break and the JSON text
// of its arguments. The text goes through the strict reader; a few commands with the richest
// records are decoded, written back and decoded again; then the call runs through the dispatcher,
// body and all, on a small shop kept in memory (a data folder on /dev/shm), signed in as its admin.
// Any command of the catalogue can be named; a name not in the table is refused as the page's
// would be.
//
// A body may answer any refusal or validation key, but never "internal": bad input deserves a
// clear error. Paths in the arguments stay inside the shop's scratch folder (every "/" becomes
// "_" and each call runs with that folder as the working folder), and what a call writes there is
// removed after it.
// The shop itself carries every change from one input to the next, as a day at the counter would.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "commands/command_table.h"
#include "commands/dispatcher.h"
#include "commands/products.h"
#include "commands/purchases.h"
#include "commands/sales.h"
#include "commands/setup.h"
#include "commands/users.h"
#include "fuzz/fuzz_checks.h"
#include "fuzz/fuzz_entries.h"
#include "fuzz/small_shop.h"
#include "startup/open_shop.h"
#include "util/log.h"

namespace tdm::fuzz {
namespace {

namespace fs = std::filesystem;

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

void decode_rich_records(const Json& args) {
    decode_for<&commands::setup_commands::complete_setup>("complete_setup", args);
    decode_for<&commands::users_commands::create_user>("create_user", args);
    decode_for<&commands::products_commands::save_product>("save_product", args);
    decode_for<&commands::sales_commands::save_invoice>("save_invoice", args);
    decode_for<&commands::purchases_commands::stock_in>("stock_in", args);
}

// The shop every input runs on, made at the first input and removed when the process ends.
struct Shop {
    fs::path root;     // the data folder and the scratch folder lie in it
    fs::path scratch;  // the process's working folder: every path of a call lands here
    Clock clock;
    std::unique_ptr<AppState> state;
    Session admin;

    Shop() {
        const fs::path memory = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        root = memory / ("tdm-fuzz-shop-" + std::to_string(::getpid()));
        scratch = root / "scratch";
        fs::remove_all(root);
        fs::create_directories(scratch);
        log::init({}, /*console=*/false);
        clock.freeze(parse_instant(kSmallShopInstant).value());
        auto opened = init_app_state(root / "data", kAppVersion, clock);
        require(static_cast<bool>(opened), "the small shop opens");
        state = std::move(*opened);
        for (const auto& call : Json::parse(kSmallShopCalls)) {
            auto reply = commands::invoke_dispatcher(state.get(), call[0].get<std::string>(), call[1]);
            if (reply.outcome != commands::Outcome::ok) {
                std::fprintf(stderr, "%s: %s\n", call[0].get<std::string>().c_str(), reply.body.dump().c_str());
                fail("the small shop is made");
            }
        }
        require(state->session().has_value(), "the admin is signed in");
        admin = *state->session();
    }

    ~Shop() {
        state.reset();
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // What one call wrote into the scratch folder or the backups folder goes again, so that
    // exports and backups do not fill the memory over a long run.
    void sweep() {
        std::error_code ec;
        for (const fs::path& folder : {scratch, root / "data" / "backups"}) {
            for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
                fs::remove_all(it->path(), ec);
            }
        }
    }
};

Shop& small_shop() {
    static Shop shop;
    return shop;
}

// Every text of the arguments with "/" as "_", and a leading ".." as "__": no path can leave the
// scratch folder.
void keep_paths_in_scratch(Json& value) {
    if (value.is_string()) {
        std::string text = value.get<std::string>();
        for (char& c : text) {
            if (c == '/') c = '_';
        }
        if (text.rfind("..", 0) == 0) text.replace(0, 2, "__");
        value = text;
    } else if (value.is_structured()) {
        for (auto& item : value) keep_paths_in_scratch(item);
    }
}

}  // namespace

void json_args(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t line_end = input.find('\n');
    if (line_end == std::string_view::npos) return;
    const std::string name(input.substr(0, line_end));
    const std::string_view text = input.substr(line_end + 1);

    JsonParseResult parsed = parse_json_strict(text);
    if (!parsed.value) {
        require(!parsed.error.empty(), "a refused text says why");
        return;
    }
    // What the reader takes, the writer gives back as text that reads to the same value.
    JsonParseResult again = parse_json_strict(to_answer_text(*parsed.value));
    require(again.value.has_value() && *again.value == *parsed.value, "answer text reads back the same");
    decode_rich_records(*parsed.value);

    Shop& shop = small_shop();
    Json args = *parsed.value;
    keep_paths_in_scratch(args);
    shop.state->set_session(shop.admin);
    const fs::path working = fs::current_path();
    fs::current_path(shop.scratch);
    const commands::Reply reply = commands::invoke_dispatcher(shop.state.get(), name, args);
    fs::current_path(working);
    shop.sweep();
    if (reply.outcome == commands::Outcome::error && reply.body.value("code", "") == "internal") {
        std::fprintf(stderr, "%s answered internal: %s\n", name.c_str(), reply.body.dump().c_str());
        fail("a command answered internal");
    }
}

}  // namespace tdm::fuzz
