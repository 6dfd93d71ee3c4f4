#include "shell/window_bridge.h"

#include <glib.h>

#include <memory>
#include <utility>

#include "commands/dispatcher.h"
#include "services/memory_release.h"
#include "util/answer_text.h"

namespace tdm::shell {

namespace {

using SteadyClock = std::chrono::steady_clock;

std::string answer_text(const commands::Reply& reply) {
    switch (reply.outcome) {
        case commands::Outcome::ok: return to_answer_text("ok", reply.body);
        case commands::Outcome::error: return to_answer_text("error", reply.body);
        case commands::Outcome::refused: return to_answer_text("refused", reply.body);
    }
    return to_answer_text(Json{{"refused", "bad reply"}});
}

// The command's answer as the page receives it, written on whichever thread runs it.
std::string run_command(AppState& state, const std::string& name, const Json& args) {
    memory_release::CommandWatch watch(state);  // its release, if any, follows the answer's text
    return answer_text(commands::invoke_dispatcher(&state, name, args));
}

}  // namespace

std::optional<BridgeMessage> read_bridge_message(JSCValue* value) {
    char* text = jsc_value_to_json(value, 0);
    auto parsed = parse_json_strict(text ? text : "null");
    g_free(text);
    if (!parsed.value || !parsed.value->is_object() || !(*parsed.value)["name"].is_string()) return std::nullopt;
    Json& message = *parsed.value;
    return BridgeMessage{message["name"].get<std::string>(),
                         message.contains("args") ? std::move(message["args"]) : Json::object()};
}

void send_bridge_reply(WebKitScriptMessageReply* reply, JSCContext* context, const std::string& text) {
    JSCValue* value = jsc_value_new_string(context, text.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
}

PageReply::PageReply(WebKitScriptMessageReply* reply, JSCContext* context)
    : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}

PageReply::~PageReply() {
    webkit_script_message_reply_unref(reply_);
    g_object_unref(context_);
}

// An answer on its way from the worker back to the main thread.
struct WindowBridge::Delivery {
    WindowBridge* bridge;
    std::string name;
    Answer answer;
    std::string text;
    Duration took{};
};

WindowBridge::WindowBridge(AppState& state, Duration at_once_budget)
    : state_(state), at_once_budget_(at_once_budget) {}

void WindowBridge::close() {
    closed_ = true;
    queue_.close();
}

bool WindowBridge::may_run_at_once(const std::string& name) {
    if (closed_ || in_flight_ > 0 || !queue_.idle()) return false;
    auto last = last_run_.find(name);
    return last != last_run_.end() && last->second < at_once_budget_;
}

void WindowBridge::call(const std::string& name, Json args, Answer answer) {
    if (running_at_once_) {
        held_.push_back(HeldCall{name, std::move(args), std::move(answer)});
        return;
    }
    if (may_run_at_once(name)) {
        run_at_once(name, args, answer);
        return;
    }
    post(name, std::move(args), std::move(answer));
}

void WindowBridge::run_at_once(const std::string& name, const Json& args, const Answer& answer) {
    running_at_once_ = true;
    auto start = SteadyClock::now();
    std::string text = run_command(state_, name, args);
    last_run_[name] = SteadyClock::now() - start;
    running_at_once_ = false;
    answer(text);
    // Calls that came while it ran (a print turns the main loop) follow it, in order, on the worker.
    for (HeldCall& held : std::exchange(held_, {})) post(held.name, std::move(held.args), std::move(held.answer));
}

void WindowBridge::post(const std::string& name, Json args, Answer answer) {
    auto* delivery = new Delivery{this, name, std::move(answer), {}, {}};
    AppState& state = state_;
    bool queued = queue_.post([delivery, &state, args = std::move(args)] {
        auto start = SteadyClock::now();
        delivery->text = run_command(state, delivery->name, args);
        delivery->took = SteadyClock::now() - start;
        // At the main loop's default priority, beside WebKit's own messages: an idle source would
        // wait behind every redraw and layout of the page.
        g_idle_add_full(G_PRIORITY_DEFAULT, deliver, delivery, nullptr);
    });
    if (!queued) {
        std::unique_ptr<Delivery> refused(delivery);
        refused->answer(to_answer_text(Json{{"refused", "the program is closing"}}));
        return;
    }
    ++in_flight_;
}

gboolean WindowBridge::deliver(gpointer data) {
    std::unique_ptr<Delivery> delivery(static_cast<Delivery*>(data));
    WindowBridge& bridge = *delivery->bridge;
    --bridge.in_flight_;
    bridge.last_run_[delivery->name] = delivery->took;
    delivery->answer(delivery->text);
    return G_SOURCE_REMOVE;
}

}  // namespace tdm::shell
