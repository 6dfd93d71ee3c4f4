// The browser-mode bridge: a script served beside the page that gives it the same command channel
// the desktop window gives (`window.__TDM_IPC__.invoke(name, args)`), over the loopback server.
// A call that reaches no program (it has closed) is refused with the closing program's words.
#pragma once

#include <string>
#include <string_view>

namespace tdm::shell {

inline constexpr std::string_view kBridgeScriptPath = "/__tdm/bridge.js";

inline constexpr std::string_view kBridgeScript = R"js(window.__BROWSER_BRIDGE__ = true;
window.__TDM_IPC__ = {
  invoke: async function (name, args) {
    let response;
    try {
      response = await fetch('/invoke/' + encodeURIComponent(name), {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(args === undefined ? {} : args),
        credentials: 'same-origin',
      });
    } catch (e) {
      // Nothing answers at the program's own address: it has ended. Said as the program says it
      // of a call that comes while it closes.
      throw 'the program is closing';
    }
    if (!response.ok) throw 'browser bridge: HTTP ' + response.status;
    const reply = await response.json();
    if ('ok' in reply) return reply.ok;
    if ('error' in reply) throw reply.error;
    throw reply.refused;
  },
};
)js";

// Puts the bridge script in front of the page's own scripts.
inline std::string with_bridge_script(const std::string& html) {
    std::string tag = "<script src=\"" + std::string(kBridgeScriptPath) + "\"></script>";
    auto head = html.find("<head>");
    if (head == std::string::npos) return tag + html;
    std::string out = html;
    out.insert(head + 6, tag);
    return out;
}

}  // namespace tdm::shell
