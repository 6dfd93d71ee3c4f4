/*
 * Takes a page's script message from a JavaScript value to a command name and JSON arguments, runs
 * it on the queue's worker and brings the answer text back through the GLib main loop. One
 * heap-allocated Delivery carries the callback and the text across the threads. Whichever side
 * ends the call frees it: deliver() after a run, call() itself when the queue refuses.
 */
#include "shell/window_bridge.h"

#include <glib.h>

#include <memory>
#include <utility>

#include "commands/dispatcher.h"
#include "services/memory_release.h"
#include "shell/shell_calls.h"
#include "util/answer_text.h"

namespace tdm::shell {

namespace {

std::string answer_text(const commands::Reply& reply) {
    switch (reply.outcome) {
        case commands::Outcome::ok: return to_answer_text("ok", reply.body);
        case commands::Outcome::error: return to_answer_text("error", reply.body);
        case commands::Outcome::refused: return to_answer_text("refused", reply.body);
    }
    // Reached only by an outcome outside the three cases, so the page still gets a refusal it can
    // parse.
    return to_answer_text(Json{{"refused", "bad reply"}});
}

}  // namespace

std::optional<BridgeMessage> read_bridge_message(JSCValue* value) {
    char* text = jsc_value_to_json(value, 0);
    // A null text is parsed as JSON null, which the object test below turns into nullopt.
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

// Takes its own references, so both objects outlive the message handler that passed them in.
PageReply::PageReply(WebKitScriptMessageReply* reply, JSCContext* context)
    : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}

PageReply::~PageReply() {
    webkit_script_message_reply_unref(reply_);
    g_object_unref(context_);
}

// An answer on its way from the worker back to the main thread.
struct WindowBridge::Delivery {
    Answer answer;
    std::string text;
};

WindowBridge::WindowBridge(AppState& state) : state_(state) {}

void WindowBridge::close() { queue_.close(); }

void WindowBridge::call(const std::string& name, Json args, Answer answer) {
    auto* delivery = new Delivery{std::move(answer), {}};
    AppState& state = state_;
    bool queued = queue_.post([delivery, &state, name, args = std::move(args)] {
        memory_release::CommandWatch watch(state);  // its release, if any, follows the handing over
        // The text must be complete before the idle source is added: from then on the main thread
        // may free the delivery at any moment.
        delivery->text = answer_text(commands::invoke_dispatcher(&state, name, args));
        // At the main loop's default priority, beside WebKit's own messages: an idle source would
        // wait behind every redraw and layout of the page.
        g_idle_add_full(G_PRIORITY_DEFAULT, deliver, delivery, nullptr);
    });
    // The queued work will not run, so the delivery is still owned here and the answer runs before
    // call() returns.
    if (!queued) {
        std::unique_ptr<Delivery> refused(delivery);
        refused->answer(to_answer_text(Json{{"refused", kClosingRefusal}}));
    }
}

gboolean WindowBridge::deliver(gpointer data) {
    std::unique_ptr<Delivery> delivery(static_cast<Delivery*>(data));
    delivery->answer(delivery->text);
    // Runs once per delivery; a repeat would use freed memory.
    return G_SOURCE_REMOVE;
}

}  // namespace tdm::shell
