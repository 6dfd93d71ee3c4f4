// The desktop window's command channel: a command the page sends as a script message runs through
// the dispatcher and its answer, as JSON text, goes back to the page on the main thread.
//
// Every command runs on the window's worker (call_queue.h), one at a time in the order sent; the
// answer's text is written there too, so the main thread only hands it over.
//
// Invariants:
//  1. Commands run in the order the page sent them, and answers reach the page in that order.
//  2. Every call's `answer` runs exactly once, on the main thread; after close() it runs at once
//     with a refusal.
//  3. A command's memory release (services/memory_release.h), if any, follows its answer on the worker,
//     beside the answer's handing over.
// REQUIRES: call(), close() and the answers run on the thread that turns the default GLib main
// context (the GTK main thread).
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>

#include "shell/call_queue.h"
#include "util/json.h"

namespace tdm {
class AppState;
}

namespace tdm::shell {

// Defined before the page's own scripts run; the page's command bridge calls it. An answer comes as
// its JSON text and is parsed here, in the page: handing WebKit the text costs one copy, where a
// value built on the native side is parsed there and then copied over field by field.
inline constexpr const char* kWindowBridgeScript = R"js(
window.__TDM_IPC__ = Object.freeze({
  invoke: function (name, args) {
    return window.webkit.messageHandlers.tdm
      .postMessage({ name: String(name), args: args === undefined ? {} : args })
      .then(function (text) {
        var reply = JSON.parse(text);
        if ('ok' in reply) return reply.ok;
        throw 'error' in reply ? reply.error : reply.refused;
      });
  },
});
)js";

// A script message of the page: {name, args}; args is {} when the page sent none.
struct BridgeMessage {
    std::string name;
    Json args;
};

// The message read from the page's value; nothing when it is not an object with a text name.
std::optional<BridgeMessage> read_bridge_message(JSCValue* value);

// Hands `text` to the page as the message's answer (a string, which the bridge script parses).
void send_bridge_reply(WebKitScriptMessageReply* reply, JSCContext* context, const std::string& text);

// The page's reply slot for one message, held (with its JavaScript context) until the answer is
// handed over.
class PageReply {
public:
    PageReply(WebKitScriptMessageReply* reply, JSCContext* context);
    ~PageReply();
    PageReply(const PageReply&) = delete;
    PageReply& operator=(const PageReply&) = delete;

    void send(const std::string& text) { send_bridge_reply(reply_, context_, text); }

private:
    WebKitScriptMessageReply* reply_;
    JSCContext* context_;
};

class WindowBridge {
public:
    using Answer = std::function<void(const std::string& text)>;

    explicit WindowBridge(AppState& state);
    WindowBridge(const WindowBridge&) = delete;
    WindowBridge& operator=(const WindowBridge&) = delete;

    // Runs the command `name(args)` and hands its answer's text to `answer` (see the invariants).
    void call(const std::string& name, Json args, Answer answer);

    // The worker, for work that must run behind the page's calls (the window's self-check).
    CallQueue& queue() { return queue_; }

    // Refuses calls from now on; those already sent still run (queue().stop() waits for them).
    void close();

private:
    struct Delivery;
    static gboolean deliver(gpointer data);

    AppState& state_;
    CallQueue queue_;
};

}  // namespace tdm::shell
