/*
 * Runs as a chain: start_smoke_check sends the probe into the page, on_probe_done stores its
 * answer on the main loop, and print_sizes then works on the call queue's thread. One Smoke object
 * carries the window's functions and the growing report through these steps. They follow one
 * another, so the report needs no lock.
 */
#include "shell/desktop_smoke.h"

#include <fstream>
#include <memory>

#include "shell/main_thread.h"
#include "util/json.h"

namespace tdm::shell {

namespace {

// Runs in the page; answers what the policy let through.
constexpr const char* kProbe = R"js(
const foreignScript = new Promise((resolve) => {
  const s = document.createElement('script');
  s.src = 'http://127.0.0.1:9/foreign.js';
  s.onload = () => resolve('loaded');
  s.onerror = () => resolve('refused');
  document.head.appendChild(s);
});
const network = fetch('http://127.0.0.1:9/').then(() => 'sent', () => 'refused');
const inline = (() => { const s = document.createElement('script'); s.textContent = 'window.__inline = 1'; document.head.appendChild(s); return window.__inline === 1 ? 'ran' : 'refused'; })();
const refusal = (name, args) => window.__TDM_IPC__.invoke(name, args).then(() => 'ran', (e) => String(e));
return {
  foreignScript: await foreignScript,
  network: await network,
  inline,
  closeWindow: await refusal('shell_close_window', {}),
  foreignUrl: await refusal('shell_open_url', { url: 'https://example.com/' }),
};
)js";

// Each name serves twice in the mounted root: "a4l" gives the class print-a4l and the data-size
// a4l that the printer reads.
constexpr const char* kSizes[] = {"a4", "a4l", "a5", "a6", "thermal80", "sticker", "label"};

// A print root as the page mounts one: the print rules draw nothing else on paper.
std::string mount_print_root(const std::string& size) {
    // Earlier roots go first, since the printer takes the first match: an a4 root left behind
    // would make the a5 print come out as a4. The size is pasted in as it stands, so it must hold
    // no quote.
    return "(() => { document.querySelectorAll('[data-testid=print-root]').forEach((e) => e.remove());"
           "const root = document.createElement('div');"
           "root.className = 'print-root print-" +
           size +
           "';"
           "root.dataset.testid = 'print-root'; root.dataset.size = '" +
           size +
           "';"
           "root.textContent = 'Smoke print " +
           size +
           "';"
           "document.body.appendChild(root); return 'ok'; })()";
}

struct Smoke {
    SmokeWindow window;
    std::filesystem::path folder;
    Json report = Json::object();
};

// Runs on the window's worker: the print function and the page work hop to the main thread.
void print_sizes(const std::shared_ptr<Smoke>& smoke) {
    Json printed = Json::array();
    for (const char* size : kSizes) {
        // Scripts reach the page in the order they are sent, so the root is in place before the
        // printer asks the page for its size.
        on_main_thread([&] {
            // With the window gone no root is mounted, and the print below answers an error that
            // is recorded for this size.
            if (WebKitWebView* view = smoke->window.view()) {
                webkit_web_view_evaluate_javascript(view, mount_print_root(size).c_str(), -1, nullptr, nullptr, nullptr,
                                                    nullptr, nullptr);
            }
            return 0;
        });
        auto failure = smoke->window.print();
        printed.push_back(Json{{"size", size}, {"error", failure ? Json(*failure) : Json(nullptr)}});
    }
    smoke->report["printed"] = printed;
    std::ofstream out(smoke->folder / "smoke.json");
    out << smoke->report.dump(2) << "\n";
    // Closed before the window is, so the report is written out by the time the main loop ends.
    out.close();
    on_main_thread([&] {
        smoke->window.close();
        return 0;
    });
}

void on_probe_done(GObject* object, GAsyncResult* result, gpointer data) {
    // Takes ownership of the object that start_smoke_check allocated, so it is freed on every
    // path.
    std::shared_ptr<Smoke> smoke(static_cast<Smoke*>(data));
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(object), result, &error);
    if (value) {
        char* json = jsc_value_to_json(value, 0);
        auto parsed = parse_json_strict(json ? json : "null");
        smoke->report["policy"] = parsed.value ? *parsed.value : Json(nullptr);
        g_free(json);
        g_object_unref(value);
    } else {
        // A failed probe leaves its message as a plain string where the page's answer would be an
        // object, and the prints still run.
        smoke->report["policy"] = error ? error->message : "no answer";
        if (error) g_error_free(error);
    }
    // A queue already closed drops the job, and then no report is written.
    smoke->window.calls.post([smoke] { print_sizes(smoke); });
}

}  // namespace

void start_smoke_check(const SmokeWindow& window, const std::filesystem::path& folder) {
    WebKitWebView* view = window.view();
    auto* smoke = new Smoke{window, folder};
    webkit_web_view_call_async_javascript_function(view, kProbe, -1, nullptr, nullptr, nullptr, nullptr, on_probe_done,
                                                   smoke);
}

}  // namespace tdm::shell
