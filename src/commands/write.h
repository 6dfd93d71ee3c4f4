// The one road of every writing command: connection lock, BEGIN IMMEDIATE, the clock gate (and
// the module gate when the command belongs to a module), the body with its checks and the service
// calls that write (each with its own audit entry), then COMMIT. Any early return of the body
// rolls the transaction back.
// Sign-in, sign-out, first-run setup and the clock confirmation keep their own transactions:
// they run without a signed-in caller, and some of them must commit a refusal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "commands/guard.h"
#include "core/instant.h"
#include "core/result.h"
#include "db/connection.h"
#include "services/access/clock_guard.h"
#include "services/app_state.h"
#include "services/modules.h"

namespace tdm::commands {

// What a writing body works with: the locked connection inside its transaction and the instant
// of the call.
struct WriteScope {
    AppState& state;
    db::Db& db;
    Instant now;
    std::string at;  // instant_text(now), as every row of the write records it
    std::optional<std::int64_t> user_id;
};

// Which gate a write passes before its body: the clock (and a module, when given), or none for
// the settings an admin must be able to change while the clock awaits confirmation.
enum class WriteGate { clock, none };

// Runs `body(WriteScope&)`, which answers a Result, inside one write transaction. `module`, when
// given, must be switched on (checked inside the transaction, after the clock).
template <typename F>
auto run_write(AppState& state, Instant now, std::optional<std::int64_t> user_id, WriteGate gate,
               std::optional<Module> module, F&& body) -> std::invoke_result_t<F, WriteScope&> {
    auto conn = state.lock_db();
    auto tx = TRY(db::WriteTx::begin(*conn));
    if (module) {
        TRY(access::require_writable_module(*conn, state, now, *module));
    } else if (gate == WriteGate::clock) {
        TRY(access::require_writable(*conn, state, now));
    }
    WriteScope scope{state, *conn, now, instant_text(now), user_id};
    auto result = std::forward<F>(body)(scope);
    if (!result) return result;
    TRY(tx.commit());
    return result;
}

template <typename F>
auto run_write(AppState& state, const Caller& caller, F&& body) {
    return run_write(state, caller.now, caller.user.id, WriteGate::clock, std::nullopt, std::forward<F>(body));
}

template <typename F>
auto run_write(AppState& state, const Caller& caller, Module module, F&& body) {
    return run_write(state, caller.now, caller.user.id, WriteGate::clock, module, std::forward<F>(body));
}

template <typename F>
auto run_write(AppState& state, const Caller& caller, WriteGate gate, F&& body) {
    return run_write(state, caller.now, caller.user.id, gate, std::nullopt, std::forward<F>(body));
}

}  // namespace tdm::commands
