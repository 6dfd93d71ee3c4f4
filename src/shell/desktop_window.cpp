#include "shell/desktop_window.h"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "services/app_state.h"
#include "services/print_hook.h"
#include "shell/assets.h"
#include "shell/desktop_smoke.h"
#include "shell/folder_listing.h"
#include "shell/main_thread.h"
#include "shell/print_paper.h"
#include "shell/print_target.h"
#include "shell/shell_call_records.h"
#include "shell/shell_calls.h"
#include "shell/single_instance.h"
#include "shell/termination_signals.h"
#include "shell/window_bridge.h"
#include "startup/open_shop.h"
#include "util/answer_text.h"
#include "util/log.h"

namespace tdm::shell {

namespace {

constexpr const char* kScheme = "tdm";
constexpr const char* kStartPage = "tdm://app/index.html";
constexpr const char* kTarget = "tdm_lib::shell";

// Debug builds write the page's console and its uncaught errors to the log, so that a fault of the
// page is never silent; release builds leave the page's console to itself.
#ifdef NDEBUG
constexpr bool kPageConsoleToLog = false;
#else
constexpr bool kPageConsoleToLog = true;
#endif
constexpr const char* kConsoleTarget = "tdm_lib::shell::page";

// Forwards every console call, uncaught error, unhandled rejection, failed load and policy
// refusal of the page to the "tdmConsole" message handler.
constexpr const char* kConsoleScript = R"js(
(function () {
  function text(value) {
    if (value instanceof Error) return value.stack ? value + '\n' + value.stack : String(value);
    if (typeof value === 'string') return value;
    try { return JSON.stringify(value); } catch (e) { return String(value); }
  }
  function post(level, message) {
    window.webkit.messageHandlers.tdmConsole.postMessage({ level: level, text: message });
  }
  ['error', 'warn', 'info', 'log', 'debug'].forEach(function (level) {
    var original = console[level];
    console[level] = function () {
      post(level, Array.prototype.map.call(arguments, text).join(' '));
      return original.apply(console, arguments);
    };
  });
  // Capturing: a file that fails to load fires "error" on its element, which does not bubble.
  window.addEventListener('error', function (event) {
    var source = event.target && (event.target.src || event.target.href);
    post('error', source ? 'cannot load ' + source
                         : text(event.error || event.message) + ' at ' + event.filename + ':' + event.lineno);
  }, true);
  window.addEventListener('unhandledrejection', function (event) {
    post('error', 'unhandled rejection: ' + text(event.reason));
  });
  document.addEventListener('securitypolicyviolation', function (event) {
    post('error', 'the policy refused ' + event.blockedURI + ' (' + event.violatedDirective + ')');
  });
})();
)js";

struct FreeEvent {
    void operator()(GdkEvent* event) const { gdk_event_free(event); }
};
using HeldEvent = std::unique_ptr<GdkEvent, FreeEvent>;

// Read and written on the main thread only, except `state`.
struct Desktop {
    Desktop(AppState& app_state, const DesktopOptions& desktop_options) : state(app_state), options(desktop_options) {}

    AppState& state;
    DesktopOptions options;
    WindowBridge bridge{state};
    // Null from the moment the window is destroyed: nothing touches the window or the page after.
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    bool ui_started = false;
    bool printing = false;
    // The view's input that came while a print ran, in order (see hold_input_while_printing).
    std::vector<HeldEvent> held_input;
    int print_count = 0;
    bool restart = false;
    // The page's calls sent once the restart began: left unanswered, so that nothing on the page
    // changes while its busy text stands until the window goes with the process.
    std::vector<std::shared_ptr<PageReply>> held;
    // The dialogs whose own loops run now (file choosers, the print dialog), and the file choosers
    // among them. GTK refuses to close a window while a dialog over it holds the input, so a close
    // a signal asks for ends them first and closes the window once the last loop has returned.
    int dialog_loops = 0;
    std::vector<GtkNativeDialog*> choosers;
    bool close_asked = false;
};

Desktop* g_desktop = nullptr;

void run_page_drawn() {
    if (auto page_drawn = std::exchange(g_desktop->options.page_drawn, nullptr)) page_drawn();
}

void on_window_destroyed(GtkWidget*, gpointer) {
    g_desktop->window = nullptr;
    g_desktop->view = nullptr;
    // The window leaves the screen now, not at the next turn of a main loop: what follows (the
    // calls still running, the backup on close) happens after it is gone.
    gdk_display_flush(gdk_display_get_default());
    gtk_main_quit();
}

void serve_scheme(WebKitURISchemeRequest* request, gpointer) {
    const char* path = webkit_uri_scheme_request_get_path(request);
    auto asset = serve_asset(path ? path : "/");
    if (!asset) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    gsize size = asset->body.size();
    gpointer bytes = g_memdup2(asset->body.data(), size);
    GInputStream* stream = g_memory_input_stream_new_from_data(bytes, static_cast<gssize>(size), g_free);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
    webkit_uri_scheme_response_set_content_type(response, asset->mime_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // With "nosniff" WebKit takes a stylesheet only when the Content-Type header says text/css; the
    // content type set above never becomes that header.
    soup_message_headers_append(headers, "Content-Type", asset->media_type.c_str());
    soup_message_headers_append(headers, "Content-Security-Policy", content_security_policy("tdm-ipc:").c_str());
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

void reply_json(WebKitScriptMessageReply* reply, JSCContext* context, const Json& body) {
    send_bridge_reply(reply, context, to_answer_text(body));
}

std::optional<std::string> print_page();
void close_window();

gboolean close_window_when_idle(gpointer) {
    close_window();
    return G_SOURCE_REMOVE;
}

// Marks a dialog's own loop as running for as long as it lives: a close asked for meanwhile comes
// once the last such loop has returned.
struct DialogLoop {
    DialogLoop() { ++g_desktop->dialog_loops; }
    ~DialogLoop() {
        if (--g_desktop->dialog_loops == 0 && g_desktop->close_asked) g_idle_add(close_window_when_idle, nullptr);
    }
    DialogLoop(const DialogLoop&) = delete;
    DialogLoop& operator=(const DialogLoop&) = delete;
};

// Runs a file chooser until it is answered, or ended by a close; once the program closes none is
// shown.
gint run_chooser(GtkFileChooserNative* chooser) {
    if (g_desktop->close_asked) return GTK_RESPONSE_CANCEL;
    DialogLoop loop;
    auto* dialog = GTK_NATIVE_DIALOG(chooser);
    g_desktop->choosers.push_back(dialog);
    const gint response = gtk_native_dialog_run(dialog);
    std::erase(g_desktop->choosers, dialog);
    return response;
}

// A file dialog over the window, opening where every dialog of the program opens: left to itself
// GTK opens in the working folder, which may be the data folder, or at "Recent".
GtkFileChooserNative* new_file_chooser(const char* title, GtkFileChooserAction action, bool multiple) {
    GtkFileChooserNative* chooser =
        gtk_file_chooser_native_new(title, GTK_WINDOW(g_desktop->window), action, nullptr, nullptr);
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser), multiple);
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), dialog_start_folder().c_str());
    return chooser;
}

// A save dialog is asked with the open dialog's options less `directory` and `multiple`.
Json pick_file(bool save, const OpenDialogOptions& options) {
    bool multiple = options.multiple;
    GtkFileChooserAction action =
        save ? GTK_FILE_CHOOSER_ACTION_SAVE
             : (options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN);
    std::string title = !options.title.empty() ? options.title : save ? "Save" : "Open";
    GtkFileChooserNative* chooser = new_file_chooser(title.c_str(), action, multiple && !save);
    if (save) gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser), TRUE);
    if (!options.defaultPath.empty()) {
        gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), options.defaultPath.c_str());
    }
    Json result = nullptr;
    if (run_chooser(chooser) == GTK_RESPONSE_ACCEPT) {
        GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(chooser));
        Json paths = Json::array();
        for (GSList* f = files; f; f = f->next) {
            paths.push_back(static_cast<char*>(f->data));
            g_free(f->data);
        }
        g_slist_free(files);
        result = multiple && !save ? paths : (paths.empty() ? Json(nullptr) : paths[0]);
    }
    g_object_unref(chooser);
    return result;
}

// A file box of the page (a logo, a bill's photo): the same dialog as the shell's, offering the
// kinds of file the box accepts.
gboolean on_file_box(WebKitWebView*, WebKitFileChooserRequest* request, gpointer) {
    GtkFileChooserNative* chooser = new_file_chooser("Open", GTK_FILE_CHOOSER_ACTION_OPEN,
                                                     webkit_file_chooser_request_get_select_multiple(request));
    if (GtkFileFilter* kinds = webkit_file_chooser_request_get_mime_types_filter(request)) {
        gtk_file_chooser_set_filter(GTK_FILE_CHOOSER(chooser), kinds);
    }
    if (run_chooser(chooser) == GTK_RESPONSE_ACCEPT) {
        GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(chooser));
        std::vector<const char*> names;
        for (GSList* f = files; f; f = f->next) names.push_back(static_cast<const char*>(f->data));
        names.push_back(nullptr);
        webkit_file_chooser_request_select_files(request, names.data());
        g_slist_free_full(files, g_free);
    } else {
        webkit_file_chooser_request_cancel(request);
    }
    g_object_unref(chooser);
    return TRUE;
}

// The call's arguments as its record (shell_call_records.h), or the refusal that names the fault.
template <typename Args>
std::variant<Args, Json> read_shell_args(const std::string& name, const Json& args) {
    Args read;
    std::string fault = wire::read(args.is_null() ? Json::object() : args, read);
    if (!fault.empty()) return Json{{"refused", name + ": " + fault}};
    return read;
}

// A facility call of the page: granted ones run here, on the main thread.
Json run_shell_call(const std::string& name, const Json& args) {
    if (name == kDialogOpen) {
        auto read = read_shell_args<OpenDialogArgs>(name, args);
        if (auto* refusal = std::get_if<Json>(&read)) return *refusal;
        return Json{{"ok", pick_file(false, std::get<OpenDialogArgs>(read).options)}};
    }
    if (name == kDialogSave) {
        auto read = read_shell_args<SaveDialogArgs>(name, args);
        if (auto* refusal = std::get_if<Json>(&read)) return *refusal;
        const SaveDialogOptions& o = std::get<SaveDialogArgs>(read).options;
        return Json{{"ok", pick_file(true, {.filters = o.filters, .defaultPath = o.defaultPath, .title = o.title})}};
    }
    if (name == kRestart) {
        // The window stays on the screen through the close, with the page's busy text, until the
        // process runs afresh (run_desktop).
        g_desktop->restart = true;
        gtk_main_quit();
        return Json{{"ok", nullptr}};
    }
    if (name == kOpenUrl) {
        auto read = read_shell_args<OpenUrlArgs>(name, args);
        if (auto* refusal = std::get_if<Json>(&read)) return *refusal;
        const std::string& url = std::get<OpenUrlArgs>(read).url;
        if (!url_allowed(url)) return Json{{"refused", "shell_open_url refused " + url + ": not on the allow-list"}};
        GError* error = nullptr;
        if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
            std::string text = error ? error->message : "cannot open";
            if (error) g_error_free(error);
            return Json{{"refused", text}};
        }
        return Json{{"ok", nullptr}};
    }
    return Json{{"refused", refused_shell_call_text(name)}};
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
    JSCContext* context = jsc_value_get_context(value);
    if (g_desktop->restart) {
        g_desktop->held.push_back(std::make_shared<PageReply>(reply, context));
        return TRUE;
    }
    auto message = read_bridge_message(value);
    if (!message) {
        reply_json(reply, context, Json{{"refused", "malformed bridge message"}});
        return TRUE;
    }
    if (message->name.rfind(kShellPrefix, 0) == 0) {
        reply_json(reply, context, run_shell_call(message->name, message->args));
        return TRUE;
    }
    // The page's first status call means it has started; the command logs that itself.
    if (message->name == "app_status" && !g_desktop->ui_started) {
        g_desktop->ui_started = true;
        if (g_desktop->options.smoke) {
            start_smoke_check(SmokeWindow{[] { return g_desktop ? g_desktop->view : nullptr; }, print_page,
                                          close_window, g_desktop->bridge.queue()},
                              g_desktop->options.print_to);
        }
    }
    // An answer that comes after the window closed has no page to go to: dropped.
    auto page = std::make_shared<PageReply>(reply, context);
    g_desktop->bridge.call(message->name, std::move(message->args), [page](const std::string& text) {
        if (g_desktop && g_desktop->window) page->send(text);
    });
    return TRUE;
}

// A console message of the page, {level, text}, into the log at the nearest level.
void on_console_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
    char* json = jsc_value_to_json(webkit_javascript_result_get_js_value(result), 0);
    auto parsed = parse_json_strict(json ? json : "null");
    g_free(json);
    if (!parsed.value || !parsed.value->is_object()) return;
    std::string level = parsed.value->value("level", std::string());
    std::string text = parsed.value->value("text", std::string());
    if (level == "error")
        log::error(kConsoleTarget, text);
    else if (level == "warn")
        log::warn(kConsoleTarget, text);
    else
        log::info(kConsoleTarget, text);
}

void log_page_console(WebKitUserContentManager* content, WebKitSettings* settings) {
    WebKitUserScript* script = webkit_user_script_new(kConsoleScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
    g_signal_connect(content, "script-message-received::tdmConsole", G_CALLBACK(on_console_message), nullptr);
    webkit_user_content_manager_register_script_message_handler(content, "tdmConsole");
    // What WebKit itself says (a refused stylesheet, say) reaches no script: it goes to standard output.
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
}

// What a print operation reports. The operation owns it and its signal handlers write only here,
// so a "failed" or "finished" that comes late never writes into a print call that has returned.
struct PrintJob {
    bool finished = false;
    std::optional<std::string> failure;
};

PrintJob* watch_print(WebKitPrintOperation* operation) {
    auto* job = new PrintJob;
    g_object_set_data_full(G_OBJECT(operation), "tdm-print-job", job,
                           [](gpointer data) { delete static_cast<PrintJob*>(data); });
    g_signal_connect(operation, "failed", G_CALLBACK(+[](WebKitPrintOperation*, GError* error, gpointer data) {
                         auto* job = static_cast<PrintJob*>(data);
                         job->failure = error ? error->message : "print failed";
                         job->finished = true;
                     }),
                     job);
    g_signal_connect(operation, "finished", G_CALLBACK(+[](WebKitPrintOperation*, gpointer data) {
                         static_cast<PrintJob*>(data)->finished = true;
                     }),
                     job);
    return job;
}

// Turns the main loop until `done` answers true or the window is gone, whichever comes first.
template <typename Done>
void wait_on_main_loop(Done done) {
    while (!done() && g_desktop->window) g_main_context_iteration(nullptr, TRUE);
}

// The print root names its size ("a4", "a5", "thermal80", ...), a roll also its measured length in
// mm ("thermal80:105"); a4 when it names none.
std::string read_print_size(WebKitWebView* view) {
    auto answer = std::make_shared<std::optional<std::string>>();
    webkit_web_view_evaluate_javascript(
        view,
        "(function(){const r=document.querySelector('[data-testid=print-root]');if(!r)return 'a4';"
        "const s=r.dataset.size||'a4';return r.dataset.lengthMm?s+':'+r.dataset.lengthMm:s;})()",
        -1, nullptr, nullptr, nullptr,
        [](GObject* object, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::shared_ptr<std::optional<std::string>>> slot(
                static_cast<std::shared_ptr<std::optional<std::string>>*>(data));
            GError* error = nullptr;
            JSCValue* v = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(object), result, &error);
            if (error) {
                log::warn(kTarget, std::string("cannot read the page's print size: ") + error->message);
                g_error_free(error);
            }
            std::string size = "a4";
            if (v && jsc_value_is_string(v)) {
                char* s = jsc_value_to_string(v);
                size = s;
                g_free(s);
            }
            if (v) g_object_unref(v);
            **slot = size;
        },
        new std::shared_ptr<std::optional<std::string>>(answer));
    wait_on_main_loop([&] { return answer->has_value(); });
    return answer->value_or("a4");
}

// Sends the page to a PDF file in the print folder, without a dialog.
std::optional<std::string> print_to_file(WebKitPrintOperation* operation, const std::string& size) {
    std::string uri = print_file_uri(g_desktop->options.print_to, ++g_desktop->print_count, size);
    if (uri.empty()) return "cannot name a print file in " + g_desktop->options.print_to.string();
    GtkPrintSettings* settings = gtk_print_settings_new();
    gtk_print_settings_set_printer(settings, "Print to File");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri.c_str());
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    webkit_print_operation_set_print_settings(operation, settings);
    g_object_unref(settings);
    PrintJob* job = watch_print(operation);
    webkit_print_operation_print(operation);
    wait_on_main_loop([job] { return job->finished; });
    if (!job->finished) return std::string("the window closed before the print finished");
    return job->failure;
}

// Asks the user for a printer; a cancelled dialog prints nothing and is no failure. "Print to
// File" proposes a file where the program's other dialogs open, not in the working folder.
std::optional<std::string> print_with_dialog(WebKitPrintOperation* operation, const std::string& size) {
    GtkPrintSettings* settings = gtk_print_settings_new();
    std::string uri = print_file_uri(dialog_start_folder(), ++g_desktop->print_count, size);
    if (!uri.empty()) gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri.c_str());
    webkit_print_operation_set_print_settings(operation, settings);
    g_object_unref(settings);
    PrintJob* job = watch_print(operation);
    if (g_desktop->close_asked) return std::string("the window closed before the print finished");
    WebKitPrintOperationResponse response = WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL;
    {
        DialogLoop loop;
        response = webkit_print_operation_run_dialog(operation, GTK_WINDOW(g_desktop->window));
    }
    if (response != WEBKIT_PRINT_OPERATION_RESPONSE_PRINT) return std::nullopt;
    wait_on_main_loop([job] { return job->finished; });
    if (!job->finished) return std::string("the window closed before the print finished");
    return job->failure;
}

// Gives the view the input held while the print ran, in order. Input that comes while another
// print has started meanwhile is held again, behind it.
gboolean give_held_input(gpointer) {
    if (!g_desktop) return G_SOURCE_REMOVE;
    auto held = std::move(g_desktop->held_input);
    g_desktop->held_input.clear();
    for (const auto& event : held) {
        if (g_desktop && g_desktop->window) gtk_main_do_event(event.get());
    }
    return G_SOURCE_REMOVE;
}

// While a print runs the page is laid out for paper, so a click or a key then finds what the paper
// shows, not the buttons on the screen: three paper buttons pressed at once lost a print, and the
// click that fell outside the dialog closed it. The view takes no input while a print runs; what
// comes is held and given to it once the print has ended.
gboolean hold_input_while_printing(GtkWidget*, GdkEvent* event, gpointer) {
    switch (gdk_event_get_event_type(event)) {
        case GDK_MOTION_NOTIFY:
        case GDK_BUTTON_PRESS:
        case GDK_2BUTTON_PRESS:
        case GDK_3BUTTON_PRESS:
        case GDK_BUTTON_RELEASE:
        case GDK_KEY_PRESS:
        case GDK_KEY_RELEASE:
        case GDK_SCROLL:
        case GDK_TOUCH_BEGIN:
        case GDK_TOUCH_UPDATE:
        case GDK_TOUCH_END:
        case GDK_TOUCH_CANCEL: break;
        default: return FALSE;
    }
    // Input that comes after the print but before the held input is given waits behind it.
    if (!g_desktop->printing && g_desktop->held_input.empty()) return FALSE;
    g_desktop->held_input.emplace_back(gdk_event_copy(event));
    return TRUE;
}

// Marks a print as running for as long as it lives; the input held meanwhile goes to the view after.
struct PrintingFlag {
    PrintingFlag() { g_desktop->printing = true; }
    ~PrintingFlag() {
        g_desktop->printing = false;
        // Before the window's next events: those come after.
        if (!g_desktop->held_input.empty()) g_idle_add_full(G_PRIORITY_HIGH, give_held_input, nullptr, nullptr);
    }
    PrintingFlag(const PrintingFlag&) = delete;
    PrintingFlag& operator=(const PrintingFlag&) = delete;
};

// Prints the page with the paper of its print root. One print at a time: the waits below turn the
// main loop, and a second print started from there is refused rather than nested in the first.
std::optional<std::string> print_page() {
    return on_main_thread([]() -> std::optional<std::string> {
        if (!g_desktop || !g_desktop->window) return std::string("main window not found");
        if (g_desktop->printing) return std::string("another print is still running");
        PrintingFlag printing;

        const auto [size, roll_length_mm] = split_print_size(read_print_size(g_desktop->view));
        if (!g_desktop->window) return std::string("the window closed before the print finished");
        WebKitPrintOperation* operation = webkit_print_operation_new(g_desktop->view);
        GtkPageSetup* setup = page_setup_for(size, roll_length_mm);
        webkit_print_operation_set_page_setup(operation, setup);
        g_object_unref(setup);
        auto failure =
            g_desktop->options.print_to.empty() ? print_with_dialog(operation, size) : print_to_file(operation, size);
        g_object_unref(operation);
        return failure;
    });
}

// Answers once the page's root holds something and a frame has been drawn since: its first paint.
constexpr const char* kFirstPaintScript = R"js(
return new Promise(function (painted) {
  const root = document.getElementById('root');
  const frames = () => requestAnimationFrame(() => requestAnimationFrame(() => painted(true)));
  if (!root || root.childElementCount) return frames();
  new MutationObserver(function (changes, watch) {
    if (!root.childElementCount) return;
    watch.disconnect();
    frames();
  }).observe(root, { childList: true });
});
)js";

// The view's next draw has put the page's frame into the window: the page stands drawn once the
// display has it.
gboolean on_drawn_after_paint(GtkWidget* view, cairo_t*, gpointer) {
    g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_drawn_after_paint), nullptr);
    g_idle_add(
        [](gpointer) -> gboolean {
            if (!g_desktop) return G_SOURCE_REMOVE;
            gdk_display_sync(gdk_display_get_default());
            run_page_drawn();
            return G_SOURCE_REMOVE;
        },
        nullptr);
    return FALSE;
}

void on_first_paint(GObject* view, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
    if (value) g_object_unref(value);
    if (error) {
        log::warn(kTarget, std::string("cannot wait for the page's first paint: ") + error->message);
        g_error_free(error);
    }
    if (!g_desktop || !g_desktop->view) return;
    g_signal_connect_after(g_desktop->view, "draw", G_CALLBACK(on_drawn_after_paint), nullptr);
    gtk_widget_queue_draw(GTK_WIDGET(g_desktop->view));
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_FINISHED || !g_desktop->options.page_drawn) return;
    webkit_web_view_call_async_javascript_function(view, kFirstPaintScript, -1, nullptr, nullptr, nullptr, nullptr,
                                                   on_first_paint, nullptr);
}

// A window of the program's that stands as the window opens (the start's notice of a restore) stays
// over it until the page has drawn: else the window, empty for seconds, would hide it. Raised at
// once after the window, which its showing raised over it.
void keep_above(GtkWidget* window) {
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next) {
        auto* other = static_cast<GtkWidget*>(w->data);
        if (other == window || !gtk_widget_get_visible(other)) continue;
        gtk_window_set_transient_for(GTK_WINDOW(other), GTK_WINDOW(window));
        gdk_window_raise(gtk_widget_get_window(other));
    }
    g_list_free(windows);
}

// No GPU render node: OpenGL here is the software renderer, and compositing through it costs the
// page's process more than half its memory for no speed.
bool renders_in_software() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        if (entry.path().filename().string().starts_with("renderD")) return false;
    }
    return true;
}

// The page lays out its printouts by the widths of its letters. With no desktop naming a hint
// style (a bare X server, some desktops) the engine hints text fully, which rounds each letter's
// width to whole pixels: a line of serial numbers came out 2.8% wider than in a browser, so the
// same bill broke onto other pages. Slight hinting keeps the font's own widths, whatever the
// desktop says. The engine reads it from the program's GTK settings; the desktop's dialogs (the
// file chooser, the print dialog) keep the screen's font options as they were.
void keep_letter_widths() {
    GdkScreen* screen = gdk_screen_get_default();
    const cairo_font_options_t* desktops = gdk_screen_get_font_options(screen);
    cairo_font_options_t* kept = desktops ? cairo_font_options_copy(desktops) : nullptr;
    g_object_set(gtk_settings_get_default(), "gtk-xft-hinting", 1, "gtk-xft-hintstyle", "hintslight", nullptr);
    gdk_screen_set_font_options(screen, kept);
    if (kept) cairo_font_options_destroy(kept);
}

WebKitWebView* make_view() {
    WebKitWebContext* context = webkit_web_context_new();
    webkit_web_context_register_uri_scheme(context, kScheme, serve_scheme, nullptr, nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), kScheme);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    WebKitUserScript* bridge = webkit_user_script_new(kWindowBridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, bridge);
    webkit_user_script_unref(bridge);
    g_signal_connect(content, "script-message-with-reply-received::tdm", G_CALLBACK(on_message), nullptr);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "tdm", nullptr);

    auto* view = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_enable_javascript(settings, TRUE);
    webkit_settings_set_javascript_can_access_clipboard(settings, FALSE);
    if (renders_in_software()) {
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }
    if (kPageConsoleToLog) log_page_console(content, settings);
    // No context menu, no browser zoom keys.
    g_signal_connect(view, "context-menu", G_CALLBACK(+[]() -> gboolean { return TRUE; }), nullptr);
    g_signal_connect(view, "run-file-chooser", G_CALLBACK(on_file_box), nullptr);
    g_signal_connect(view, "event", G_CALLBACK(hold_input_while_printing), nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    g_object_unref(content);
    g_object_unref(context);
    return view;
}

void close_window() {
    if (g_desktop && g_desktop->window) gtk_window_close(GTK_WINDOW(g_desktop->window));
}

// A signal closes the window whatever stands over it: a file chooser or the print dialog (and a
// dialog of its own, such as the question before replacing a file) is cancelled, and the window
// closes once the last dialog's loop has returned. Left standing, a dialog's grab refused the
// window's close for good.
gboolean close_on_signal(gpointer) {
    if (!g_desktop) return G_SOURCE_REMOVE;
    g_desktop->close_asked = true;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next) g_object_ref(w->data);
    for (GList* w = windows; w; w = w->next) {
        if (GTK_IS_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data))) {
            gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_CANCEL);
        }
    }
    g_list_free_full(windows, g_object_unref);
    // A chooser of the desktop's own (through its portal) is no window of the program's.
    for (GtkNativeDialog* chooser : g_desktop->choosers) gtk_native_dialog_hide(chooser);
    if (g_desktop->dialog_loops == 0) close_window();
    return G_SOURCE_REMOVE;
}

// After the window has closed: runs the calls the page had already sent and joins the worker. The
// main loop keeps turning meanwhile, since a call may be waiting for it (a print). The last job
// queues a mark behind every answer already on its way; those answers are dropped.
void finish_calls() {
    bool drained = false;
    bool queued = g_desktop->bridge.queue().post([&drained] {
        g_idle_add(
            [](gpointer data) -> gboolean {
                *static_cast<bool*>(data) = true;
                return G_SOURCE_REMOVE;
            },
            &drained);
    });
    g_desktop->bridge.close();
    while (queued && !drained) g_main_context_iteration(nullptr, TRUE);
    g_desktop->bridge.queue().stop();
}

gboolean swallow_zoom_keys(GtkWidget*, GdkEventKey* event, gpointer) {
    bool ctrl = (event->state & GDK_CONTROL_MASK) != 0;
    switch (event->keyval) {
        case GDK_KEY_plus:
        case GDK_KEY_minus:
        case GDK_KEY_equal:
        case GDK_KEY_0:
        case GDK_KEY_KP_Add:
        case GDK_KEY_KP_Subtract: return ctrl ? TRUE : FALSE;
        default: return FALSE;
    }
}

// While a restart is under way the window cannot be closed: the page says the program restarts,
// and the close already runs.
gboolean keep_while_restarting(GtkWidget*, GdkEvent*, gpointer) { return g_desktop->restart ? TRUE : FALSE; }

// Runs `work` on a thread of its own while this one keeps the window drawn and its events handled.
void run_beside_window(const std::function<void()>& work) {
    std::atomic<bool> done = false;
    std::thread worker([&] {
        work();
        done = true;
        g_main_context_wakeup(nullptr);
    });
    while (!done) g_main_context_iteration(nullptr, TRUE);
    worker.join();
}

}  // namespace

DesktopEnd run_desktop(AppState& state, SingleInstance& instance, const DesktopOptions& options, int argc, char** argv,
                       const std::function<void(DesktopEnd)>& close) {
    gtk_init(&argc, &argv);
    Desktop desktop{state, options};
    g_desktop = &desktop;

    desktop.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_name(desktop.window, "main");
    gtk_window_set_title(GTK_WINDOW(desktop.window), kProductName);
    gtk_window_set_default_size(GTK_WINDOW(desktop.window), 1366, 768);
    GdkGeometry hints{};
    hints.min_width = 1280;
    hints.min_height = 720;
    gtk_window_set_geometry_hints(GTK_WINDOW(desktop.window), nullptr, &hints, GDK_HINT_MIN_SIZE);
    gtk_window_maximize(GTK_WINDOW(desktop.window));
    keep_letter_widths();
    desktop.view = make_view();
    gtk_container_add(GTK_CONTAINER(desktop.window), GTK_WIDGET(desktop.view));
    g_signal_connect(desktop.window, "key-press-event", G_CALLBACK(swallow_zoom_keys), nullptr);
    g_signal_connect(desktop.window, "delete-event", G_CALLBACK(keep_while_restarting), nullptr);
    g_signal_connect(desktop.window, "destroy", G_CALLBACK(on_window_destroyed), nullptr);
    webkit_web_view_load_uri(desktop.view, kStartPage);
    gtk_widget_show_all(desktop.window);
    keep_above(desktop.window);

    // A session that ends (log-out, shutdown), Ctrl+C and a closed terminal close the window the
    // ordinary way, exit hook included; held until the close has ended.
    TerminationSignals signals([] { g_idle_add(close_on_signal, nullptr); });
    print_hook::install(print_page);
    instance.on_present([] {
        g_idle_add(
            [](gpointer) -> gboolean {
                if (g_desktop && g_desktop->window) {
                    gtk_window_deiconify(GTK_WINDOW(g_desktop->window));
                    gtk_window_present(GTK_WINDOW(g_desktop->window));
                }
                return G_SOURCE_REMOVE;
            },
            nullptr);
    });

    gtk_main();
    // A window closed before its page drew: the notice over it goes too.
    run_page_drawn();
    instance.announce_closing();
    finish_calls();
    const DesktopEnd end = desktop.restart ? DesktopEnd::restart : DesktopEnd::closed;
    if (end == DesktopEnd::restart) {
        run_beside_window([&close] { close(DesktopEnd::restart); });
        // Left on the screen as last drawn, for the caller to keep across its exec.
        gdk_display_sync(gdk_display_get_default());
        desktop.held.clear();
    } else {
        close(DesktopEnd::closed);
    }
    g_desktop = nullptr;
    return end;
}

}  // namespace tdm::shell
