// One entry of the command table and the machinery that binds a typed command function to it.
//
// A command is one function `Result<T> name(AppState&, Args...)`, `Result<T> name(AppState&,
// const Caller&, Args...)` when the body needs the signed-in user, or without the state for the
// two commands that take none. `bind_command<&name>("name", guard, {"key1", "key2"})` binds it,
// with exactly one key per wire argument (a command without arguments takes no list): a list of
// the wrong length does not compile. The binding becomes the command's entry only once it says
// what the command does to stored data, `.reads()` or `.writing({...})`: the table holds entries,
// so a binding that says neither does not compile. The arguments are decoded from the call's JSON
// object in declaration order by the wire rules (the first refusal ends the call before any of
// the body runs), the guard runs, the body runs, and its result is written as JSON or its error
// turned into the error record.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "commands/guard.h"
#include "core/error.h"
#include "core/result.h"
#include "core/type_registry.h"
#include "core/wire.h"
#include "services/app_state.h"
#include "util/json.h"

namespace tdm::commands {

// How a call ended: resolved with a result, rejected with the error record, or rejected with a
// plain refusal text (a bad argument, an unknown command).
enum class Outcome { ok, error, refused };

struct Reply {
    Outcome outcome;
    Json body;  // the result; the error record {code, messageKey}; or the refusal text
};

struct ArgSpec {
    std::string key;
    std::string type;
};

// Key families of the page's query cache (frontend/src/bridge/queryKeys.ts), each the first
// element of the keys of one kind of answer.
using PageFamilies = std::vector<std::string>;

struct CommandEntry {
    std::string name;
    std::vector<ArgSpec> args;
    std::string result_type;
    std::string docs;  // as the catalogue stores it (see command_catalog::stored_doc)
    Guard guard;
    // Changes stored data. The catalogue carries both fields to the page, which makes `stale`
    // stale after each successful call.
    bool writes = false;
    PageFamilies stale;
    bool takes_state = true;
    std::function<Reply(AppState*, const Json&)> run;
    std::function<void(::tdm::command_catalog::TypeRegistry&)> describe;
};

// A command bound to its name, guard and keys that has not yet said whether it writes.
class Binding {
public:
    explicit Binding(CommandEntry entry) : entry_(std::move(entry)) {}

    // The command changes no stored data.
    CommandEntry reads() && { return std::move(entry_); }

    // The command is a writer whose successful call changes the answers of `families`, on any
    // screen. An empty list: the writer's own flow reloads what it changed, at a step of its
    // choosing.
    CommandEntry writing(PageFamilies families) && {
        entry_.writes = true;
        entry_.stale = std::move(families);
        return std::move(entry_);
    }

private:
    CommandEntry entry_;
};

Reply refused(std::string text);
Reply failed(const AppError& error);
std::string missing_key_text(std::string_view name, std::string_view key);
std::string bad_value_text(std::string_view name, std::string_view key, std::string_view fault);
std::string no_state_text(std::string_view name);

namespace detail {

// Splits a command's parameters into the state (when the first is AppState&), the caller (when
// the second is const Caller&) and the wire arguments.
template <typename... A>
struct SplitState {
    static constexpr bool takes_state = false;
    static constexpr bool takes_caller = false;
    using wire = std::tuple<std::decay_t<A>...>;
};
template <typename... A>
struct SplitState<AppState&, A...> {
    static constexpr bool takes_state = true;
    static constexpr bool takes_caller = false;
    using wire = std::tuple<std::decay_t<A>...>;
};
template <typename... A>
struct SplitState<AppState&, const Caller&, A...> {
    static constexpr bool takes_state = true;
    static constexpr bool takes_caller = true;
    using wire = std::tuple<std::decay_t<A>...>;
};

template <typename T>
struct FunctionTraits;
template <typename R, typename... A>
struct FunctionTraits<Result<R> (*)(A...)> : SplitState<A...> {
    using result = R;
};

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Reads one argument; an empty text means success.
template <typename T>
std::string read_arg(std::string_view name, const Json& args, const std::string& key, T& out) {
    const Json* value = nullptr;
    if (args.is_object()) {
        auto it = args.find(key);
        if (it != args.end()) value = &*it;
    }
    if (!value) {
        if constexpr (IsOptional<T>::value) {
            out.reset();
            return {};
        } else {
            return missing_key_text(name, key);
        }
    }
    auto fault = wire::read(*value, out);
    if (!fault.empty()) return bad_value_text(name, key, fault);
    return {};
}

// `name` goes unread for a command that takes no arguments.
template <typename Tuple, typename Keys, std::size_t... I>
std::string read_args([[maybe_unused]] std::string_view name, const Json& args, const Keys& keys, Tuple& out,
                      std::index_sequence<I...>) {
    std::string fault;
    // Stops at the first refusal: later arguments are not read.
    ((fault.empty() ? (fault = read_arg(name, args, keys[I], std::get<I>(out)), 0) : 0), ...);
    return fault;
}

template <typename Tuple, typename Keys, std::size_t... I>
std::vector<ArgSpec> arg_specs(const Keys& keys, std::index_sequence<I...>) {
    return {ArgSpec{keys[I], wire::type_name<std::tuple_element_t<I, Tuple>>()}...};
}

template <typename Tuple, std::size_t... I>
void describe_args(::tdm::command_catalog::TypeRegistry& r, std::index_sequence<I...>) {
    (wire::describe<std::tuple_element_t<I, Tuple>>(r), ...);
}

template <auto Fn>
using WireArgsOf = typename FunctionTraits<decltype(Fn)>::wire;

// How many arguments a command reads from the call's JSON object.
template <auto Fn>
inline constexpr std::size_t kArity = std::tuple_size_v<WireArgsOf<Fn>>;

template <auto Fn>
CommandEntry make_entry(std::string name, Guard guard, std::array<std::string, kArity<Fn>> keys,
                        const std::string& docs) {
    using Traits = FunctionTraits<decltype(Fn)>;
    using R = typename Traits::result;
    constexpr bool kTakesState = Traits::takes_state;
    constexpr bool kTakesCaller = Traits::takes_caller;
    using WireArgs = WireArgsOf<Fn>;
    constexpr std::size_t kCount = kArity<Fn>;
    static_assert(kCount <= 16, "too many arguments");

    CommandEntry entry;
    entry.name = name;
    entry.args = arg_specs<WireArgs>(keys, std::make_index_sequence<kCount>{});
    entry.result_type = wire::type_name<R>();
    entry.docs = ::tdm::command_catalog::stored_doc(docs);
    entry.guard = guard;
    entry.takes_state = kTakesState;
    entry.describe = [](::tdm::command_catalog::TypeRegistry& r) {
        describe_args<WireArgs>(r, std::make_index_sequence<kCount>{});
        wire::describe<R>(r);
    };
    entry.run = [name, keys = std::move(keys), guard](AppState* state, const Json& args) -> Reply {
        if (kTakesState && !state) return refused(no_state_text(name));
        WireArgs values;
        auto fault = read_args(name, args, keys, values, std::make_index_sequence<kCount>{});
        if (!fault.empty()) return refused(std::move(fault));
        Caller caller;
        if constexpr (kTakesState) {
            caller.now = state->now();
            auto user = run_guard(*state, caller.now, guard);
            if (!user) return failed(user.error());
            if (*user) caller.user = std::move(**user);
        } else {
            static_cast<void>(guard);  // a command without the shop's state has no one to check
        }
        Result<R> result = [&]() -> Result<R> {
            if constexpr (kTakesCaller) {
                return std::apply([&](auto&&... a) { return Fn(*state, caller, std::move(a)...); }, std::move(values));
            } else if constexpr (kTakesState) {
                return std::apply([&](auto&&... a) { return Fn(*state, std::move(a)...); }, std::move(values));
            } else {
                return std::apply([&](auto&&... a) { return Fn(std::move(a)...); }, std::move(values));
            }
        }();
        if (!result) return failed(result.error());
        return Reply{Outcome::ok, wire::write(*result)};
    };
    return entry;
}

}  // namespace detail

// A command with arguments: one key per wire argument, in declaration order.
template <auto Fn, std::size_t N>
Binding bind_command(std::string name, Guard guard, const char* const (&keys)[N], const std::string& docs = {}) {
    static_assert(N == detail::kArity<Fn>, "the key list names each argument of the command once, in order");
    std::array<std::string, N> owned;
    for (std::size_t i = 0; i < N; ++i) owned[i] = keys[i];
    return Binding(detail::make_entry<Fn>(std::move(name), guard, std::move(owned), docs));
}

// A command without arguments.
template <auto Fn>
Binding bind_command(std::string name, Guard guard, const std::string& docs = {}) {
    static_assert(detail::kArity<Fn> == 0, "a command with arguments names their keys");
    return Binding(detail::make_entry<Fn>(std::move(name), guard, {}, docs));
}

}  // namespace tdm::commands
