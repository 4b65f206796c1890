// The web-view backend for Linux: GTK 3 and WebKitGTK 4.1. It serves the embedded page from
// the app's own scheme, carries command calls over a script message handler with replies,
// shows native dialogs (or answers them from a file, for tests), and keeps the view on the app's
// own origin.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <csignal>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "answer_file_dialogs.h"
#include "app_identity.h"
#include "embedded_files.h"
#include "origin_policy.h"
#include "page_server.h"
#include "platform.h"
#include "tallyvale/text.h"

namespace tallyvale::desktop {

namespace {

constexpr char kChannelName[] = "tallyvale";
// The script world that alone holds the channel's message handler. Only kChannelBridgeBody
// runs in it, and only in the top frame: no frame of the page, and no script of the page, can
// post to the handler themselves.
constexpr char kChannelWorld[] = "tallyvale-channel";

// The page's world and the channel's world share the document, so a call crosses as an event on
// it, with its data as text. Call: "[id,command]" as JSON, a line break, the arguments' JSON.
// Reply: the id, "value" or "error", and the reply's JSON text or the failure's message, each
// after a line break. Both scripts do nothing outside the app's page in the top frame.
constexpr std::string_view kChannelPrelude = R"js(
  const kCall = "tallyvale-channel-call";
  const kReply = "tallyvale-channel-reply";
  if (window.top !== window || location.protocol !== "tallyvale:" ||
      location.host !== "localhost") return;
  const target = document;
)js";

// In the channel's world: carries each call to the handler and its reply back.
constexpr std::string_view kChannelBridgeBody = R"js(
  const handler = window.webkit && window.webkit.messageHandlers &&
    window.webkit.messageHandlers.tallyvale;
  if (!handler) return;
  const post = handler.postMessage.bind(handler);
  target.addEventListener(kCall, (event) => {
    const detail = String(event.detail);
    const split = detail.indexOf("\n");
    let id, command;
    try {
      [id, command] = JSON.parse(detail.slice(0, split));
    } catch {
      return;
    }
    const answer = (kind, text) => target.dispatchEvent(
      new CustomEvent(kReply, { detail: `${Number(id)}\n${kind}\n${text}` }));
    post([String(command), detail.slice(split + 1)]).then(
      (reply) => answer("value", String(reply)),
      (error) => answer("error", error instanceof Error ? error.message : String(error)));
  });
)js";

// In the page's world: the app's own page gets its channel,
// window.tallyvaleDesktop.invoke(command, args) -> Promise of the reply's value. A failed
// command rejects with an Error carrying its message.
constexpr std::string_view kChannelPageBody = R"js(
  const waiting = new Map();
  let next = 0;
  target.addEventListener(kReply, (event) => {
    const detail = String(event.detail);
    const first = detail.indexOf("\n");
    const second = detail.indexOf("\n", first + 1);
    const id = Number(detail.slice(0, first));
    const call = waiting.get(id);
    if (!call) return;
    waiting.delete(id);
    const text = detail.slice(second + 1);
    if (detail.slice(first + 1, second) !== "value") {
      call.reject(new Error(text));
      return;
    }
    try {
      call.resolve(JSON.parse(text));
    } catch (error) {
      call.reject(error);
    }
  });
  const invoke = (command, args) =>
    new Promise((resolve, reject) => {
      const text = JSON.stringify(args ?? {});
      const id = ++next;
      waiting.set(id, { resolve, reject });
      target.dispatchEvent(new CustomEvent(kCall, {
        detail: `${JSON.stringify([id, String(command)])}\n${text}`,
      }));
    });
  Object.defineProperty(window, "tallyvaleDesktop", {
    value: Object.freeze({ invoke }),
    enumerable: false, configurable: false, writable: false,
  });
)js";

// Runs once at document start, in the top frame only.
WebKitUserScript* channel_script(std::string_view body, const char* world) {
  const std::string source =
      "(() => {" + std::string(kChannelPrelude) + std::string(body) + "})();";
  return world == nullptr
             ? webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr)
             : webkit_user_script_new_for_world(
                   source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr, nullptr);
}

// GLib strings freed at the end of a scope.
struct GCharDeleter {
  void operator()(gchar* p) const { g_free(p); }
};
using GString_ = std::unique_ptr<gchar, GCharDeleter>;

void add_filter(GtkFileChooser* chooser, const FileFilter& filter) {
  if (filter.extension.empty()) return;
  GtkFileFilter* gtk_filter = gtk_file_filter_new();
  gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
  // Patterns are case-sensitive: "statement.PDF" must show too.
  const std::string lower = "*." + text::to_lower_ascii(filter.extension);
  const std::string upper = "*." + text::to_upper_ascii(filter.extension);
  gtk_file_filter_add_pattern(gtk_filter, lower.c_str());
  if (upper != lower) gtk_file_filter_add_pattern(gtk_filter, upper.c_str());
  gtk_file_chooser_add_filter(chooser, gtk_filter);  // takes the floating reference
}

class GtkDialogs final : public Dialogs {
 public:
  void set_parent(GtkWindow* parent) { parent_ = parent; }

  // Closes the dialog that is open, as if cancelled, so that a closing app does not wait for it.
  void cancel_open_dialog() {
    if (open_ != nullptr) gtk_native_dialog_hide(GTK_NATIVE_DIALOG(open_));
  }

  std::optional<std::string> open_file(std::string_view title, const FileFilter& filter) override {
    const std::string title_text(title);
    GtkFileChooserNative* native = gtk_file_chooser_native_new(
        title_text.c_str(), parent_, GTK_FILE_CHOOSER_ACTION_OPEN, "_Open", "_Cancel");
    add_filter(GTK_FILE_CHOOSER(native), filter);
    return run(native);
  }

  std::optional<std::string> choose_folder(std::optional<std::string_view> title) override {
    const std::string title_text(title.value_or("Select Folder"));
    GtkFileChooserNative* native = gtk_file_chooser_native_new(
        title_text.c_str(), parent_, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Select", "_Cancel");
    return run(native);
  }

  std::optional<std::string> save_file(std::string_view title, std::string_view suggested_name,
                                       const FileFilter& filter) override {
    const std::string title_text(title);
    const std::string name(suggested_name);
    GtkFileChooserNative* native = gtk_file_chooser_native_new(
        title_text.c_str(), parent_, GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel");
    gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(native), TRUE);
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(native), name.c_str());
    add_filter(GTK_FILE_CHOOSER(native), filter);
    return run(native);
  }

 private:
  // Every response but ACCEPT is a cancel; a path that is not valid UTF-8 cannot be handed to the
  // page and is treated as no choice.
  std::optional<std::string> run(GtkFileChooserNative* native) {
    std::optional<std::string> chosen;
    open_ = native;
    const gint response = gtk_native_dialog_run(GTK_NATIVE_DIALOG(native));
    open_ = nullptr;
    if (response == GTK_RESPONSE_ACCEPT) {
      GString_ filename(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(native)));
      if (filename) {
        GError* error = nullptr;
        GString_ utf8(g_filename_to_utf8(filename.get(), -1, nullptr, nullptr, &error));
        if (utf8) {
          chosen = std::string(utf8.get());
        } else {
          std::cerr << "Tallyvale Desktop: the chosen path is not valid UTF-8: " << error->message
                    << "\n";
          g_error_free(error);
        }
      }
    }
    g_object_unref(native);
    return chosen;
  }

  GtkWindow* parent_ = nullptr;
  GtkFileChooserNative* open_ = nullptr;
};

// WebKit runs its web processes in a bubblewrap sandbox; on a machine that cannot create the
// namespaces the web process would die at once, so the sandbox is tried out first.
bool sandbox_works(std::string& reason) {
  const gchar* argv[] = {"bwrap",
                         "--unshare-user-try",
                         "--unshare-pid",
                         "--unshare-ipc",
                         "--unshare-net",
                         "--unshare-uts",
                         "--unshare-cgroup-try",
                         "--die-with-parent",
                         "--ro-bind",
                         "/",
                         "/",
                         "true",
                         nullptr};
  gchar* err_text = nullptr;
  gint status = 0;
  GError* error = nullptr;
  const gboolean spawned =
      g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr,
                   static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL),
                   nullptr, nullptr, nullptr, &err_text, &status, &error);
  GString_ err_owner(err_text);
  if (!spawned) {
    reason = error->message;
    g_error_free(error);
    return false;
  }
  if (!g_spawn_check_wait_status(status, &error)) {
    reason = std::string(text::trim(err_text != nullptr ? err_text : "")).empty()
                 ? std::string(error->message)
                 : std::string(text::trim(err_text));
    g_error_free(error);
    return false;
  }
  return true;
}

class WebKitGtkShell final : public Shell {
 public:
  explicit WebKitGtkShell(const ShellOptions& options)
      : options_(options), window_open_(std::make_shared<std::atomic<bool>>(false)) {
    if (options_.dialog_answers) {
      answer_file_dialogs_ =
          std::make_unique<AnswerFileDialogs>(*options_.dialog_answers, std::cerr);
      std::cerr << "Tallyvale Desktop: dialogs are answered from the file '"
                << answer_file_dialogs_->answers_file().string()
                << "' and never shown (--dialog-answers, a test facility)\n";
    }
  }

  Dialogs& dialogs() override {
    if (answer_file_dialogs_) return *answer_file_dialogs_;
    return dialogs_;
  }

  void post_to_window_thread(std::function<void()> task) override {
    struct Posted {
      std::function<void()> task;
      std::shared_ptr<std::atomic<bool>> window_open;
    };
    auto* posted = new Posted{std::move(task), window_open_};
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto* p = static_cast<Posted*>(data);
          if (p->window_open->load()) p->task();
          return G_SOURCE_REMOVE;
        },
        posted, [](gpointer data) { delete static_cast<Posted*>(data); });
  }

  Result<bool> run(CommandHandler on_command) override {
    on_command_ = std::move(on_command);
    if (!gtk_init_check(nullptr, nullptr)) {
      const char* display = g_getenv("DISPLAY");
      return Failure{std::string("cannot open a display") +
                     (display != nullptr ? std::string(" (DISPLAY=") + display + ")" : "")};
    }
    g_set_prgname(kApplicationId.data());
    g_set_application_name(kProductName.data());

    GtkApplication* app = gtk_application_new(kApplicationId.data(), G_APPLICATION_NON_UNIQUE);
    g_signal_connect(app, "activate", G_CALLBACK(+[](GtkApplication* a, gpointer self) {
                       static_cast<WebKitGtkShell*>(self)->activate(a);
                     }),
                     this);
    // A polite end from outside closes like the window: the command in progress finishes.
    std::vector<guint> signal_sources;
    for (const int signal_number : {SIGINT, SIGTERM}) {
      signal_sources.push_back(g_unix_signal_add(
          signal_number,
          [](gpointer data) -> gboolean {
            auto* shell = static_cast<WebKitGtkShell*>(data);
            shell->dialogs_.cancel_open_dialog();
            if (GApplication* application = g_application_get_default()) {
              g_application_quit(application);
            }
            return G_SOURCE_CONTINUE;
          },
          this));
    }
    const int status = g_application_run(G_APPLICATION(app), 0, nullptr);
    for (const guint source : signal_sources)
      g_source_remove(source);
    window_open_->store(false);
    g_object_unref(app);
    if (context_ != nullptr) g_object_unref(context_);
    context_ = nullptr;
    drop_pending_replies();
    if (!failure_.empty()) return Failure{failure_};
    if (status != 0) return Failure{"the event loop ended with status " + std::to_string(status)};
    return true;
  }

 private:
  void activate(GtkApplication* app) {
    // The context holds WebKitWebDriver's automation session, which still answers the command
    // that closed the window after the view is gone: it lives until the event loop has ended.
    context_ = webkit_web_context_new_ephemeral();
    WebKitWebContext* context = context_;
    // One page whose files are all in the executable: WebKit's memory and page caches would
    // only hold copies of them.
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    std::string reason;
    if (sandbox_works(reason)) {
      webkit_web_context_set_sandbox_enabled(context, TRUE);
    } else {
      std::cerr << "Tallyvale Desktop: WebKit's process sandbox is unavailable on this machine ("
                << reason << "); running without it\n";
    }
    webkit_web_context_register_uri_scheme(
        context, kAppScheme.data(),
        +[](WebKitURISchemeRequest* request, gpointer) { serve(request); }, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kAppScheme.data());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAppScheme.data());
    g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), this);
    if (options_.automation) {
      webkit_web_context_set_automation_allowed(context, TRUE);
      g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), this);
    }

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    g_signal_connect(content, "script-message-with-reply-received::tallyvale",
                     G_CALLBACK(on_script_message), this);
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(
            content, kChannelName, kChannelWorld)) {
      fail("cannot register the command channel");
      return;
    }
    for (WebKitUserScript* script : {channel_script(kChannelBridgeBody, kChannelWorld),
                                     channel_script(kChannelPageBody, nullptr)}) {
      webkit_user_content_manager_add_script(content, script);
      webkit_user_script_unref(script);
    }

    WebKitSettings* settings = webkit_settings_new_with_settings(
        "javascript-can-open-windows-automatically", FALSE, "enable-developer-extras", FALSE,
        "allow-file-access-from-file-urls", FALSE, "allow-universal-access-from-file-urls", FALSE,
        nullptr);
    GtkWidget* view_widget = GTK_WIDGET(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, "settings",
        settings, "is-controlled-by-automation", options_.automation ? TRUE : FALSE, nullptr));
    g_object_unref(settings);
    g_object_unref(content);
    if (view_widget == nullptr) {
      fail("cannot create the web view");
      return;
    }
    view_ = WEBKIT_WEB_VIEW(view_widget);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
    g_signal_connect(view_, "close", G_CALLBACK(on_view_close), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);

    window_ = GTK_WINDOW(gtk_application_window_new(app));
    gtk_window_set_title(window_, kWindowTitle.data());
    gtk_window_set_default_size(window_, kWindowWidth, kWindowHeight);
    GdkGeometry hints{};
    hints.min_width = kWindowMinWidth;
    hints.min_height = kWindowMinHeight;
    gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
    gtk_container_add(GTK_CONTAINER(window_), view_widget);
    g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                       auto* shell = static_cast<WebKitGtkShell*>(self);
                       shell->window_open_->store(false);
                       shell->window_ = nullptr;
                       shell->view_ = nullptr;
                       shell->dialogs_.cancel_open_dialog();
                       shell->dialogs_.set_parent(nullptr);
                     }),
                     this);
    dialogs_.set_parent(window_);
    window_open_->store(true);

    webkit_web_view_load_uri(view_, kEntryUri.data());
    gtk_widget_show_all(GTK_WIDGET(window_));
  }

  void fail(std::string message) {
    failure_ = std::move(message);
    if (GApplication* app = g_application_get_default()) g_application_quit(app);
  }

  static void serve(WebKitURISchemeRequest* request) {
    const std::string_view uri = webkit_uri_scheme_request_get_uri(request);
    const PageResponse page =
        is_app_origin(uri)
            ? serve_page(embedded_files(), webkit_uri_scheme_request_get_path(request))
            : serve_page({}, "/");
    // The embedded bytes live as long as the process: no copy.
    GInputStream* stream = g_memory_input_stream_new_from_data(
        page.body.data(), static_cast<gssize>(page.body.size()), nullptr);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(page.body.size()));
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(page.status),
                                          page.status == 200 ? "OK" : "Not Found");
    // The type must sit among the headers: set apart, it is dropped once headers are set.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    const std::string content_type(page.content_type);
    const std::string policy(kContentSecurityPolicy);
    soup_message_headers_append(headers, "Content-Type", content_type.c_str());
    soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
  }

  // The signal does not name the sending frame, so the handler lives in a world that only the
  // top frame's bridge script enters (see kChannelWorld); the page's policy refuses frames
  // besides. The main frame must still show the app's page when the message arrives.
  static gboolean on_script_message(WebKitUserContentManager*, JSCValue* value,
                                    WebKitScriptMessageReply* reply, gpointer self) {
    auto* shell = static_cast<WebKitGtkShell*>(self);
    const gchar* page_uri = shell->view_ != nullptr ? webkit_web_view_get_uri(shell->view_) : "";
    if (page_uri == nullptr || !is_app_origin(page_uri)) {
      webkit_script_message_reply_return_error_message(
          reply, "Command refused: the caller is not the app's own page");
      return TRUE;
    }
    if (!jsc_value_is_array(value)) {
      webkit_script_message_reply_return_error_message(
          reply, "Command refused: a call is [command, argumentsJson]");
      return TRUE;
    }
    JSCValue* name_value = jsc_value_object_get_property_at_index(value, 0);
    JSCValue* args_value = jsc_value_object_get_property_at_index(value, 1);
    GString_ name(jsc_value_to_string(name_value));
    GString_ args(jsc_value_to_string(args_value));
    g_object_unref(name_value);
    g_object_unref(args_value);

    // The reply outlives this handler; the call itself starts from the loop, not inside this
    // signal, because a dialog command runs a nested loop.
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
    shell->pending_replies_.push_back(pending);
    std::weak_ptr<PendingReply> weak = pending;
    ReplyFn answer = [shell, weak](CommandReply result) {
      std::shared_ptr<PendingReply> target = weak.lock();
      if (!target) return;
      target->answer(result);
      shell->forget(target);
    };
    shell->post_to_window_thread([shell, name = std::string(name ? name.get() : ""),
                                  args = std::string(args ? args.get() : "{}"),
                                  answer = std::move(answer)]() mutable {
      shell->on_command_(std::move(name), std::move(args), std::move(answer));
    });
    return TRUE;
  }

  // One unanswered call: its reply handle and the JavaScript context its value comes from.
  class PendingReply {
   public:
    PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
        : reply_(webkit_script_message_reply_ref(reply)),
          context_(JSC_CONTEXT(g_object_ref(context))) {}
    ~PendingReply() {
      webkit_script_message_reply_unref(reply_);
      g_object_unref(context_);
    }
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;

    void answer(const CommandReply& result) {
      if (result.ok()) {
        JSCValue* text = jsc_value_new_string(context_, result.value().c_str());
        webkit_script_message_reply_return_value(reply_, text);
        g_object_unref(text);
      } else {
        webkit_script_message_reply_return_error_message(reply_, result.error().c_str());
      }
    }

   private:
    WebKitScriptMessageReply* reply_;
    JSCContext* context_;
  };

  void forget(const std::shared_ptr<PendingReply>& reply) { std::erase(pending_replies_, reply); }

  void drop_pending_replies() { pending_replies_.clear(); }

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer) {
    switch (type) {
      case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        if (uri != nullptr && is_allowed_navigation(uri)) {
          webkit_policy_decision_use(decision);
        } else {
          std::cerr << "Tallyvale Desktop: refused navigation to " << (uri ? uri : "(none)")
                    << "\n";
          webkit_policy_decision_ignore(decision);
        }
        return TRUE;
      }
      case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
        webkit_policy_decision_ignore(decision);  // nothing opens beside the one window
        return TRUE;
      case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        if (webkit_response_policy_decision_is_mime_type_supported(response)) {
          webkit_policy_decision_use(decision);
          return TRUE;
        }
        const gchar* uri =
            webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
        if (uri != nullptr && is_allowed_download(uri)) {
          webkit_policy_decision_download(decision);
        } else {
          webkit_policy_decision_ignore(decision);
        }
        return TRUE;
      }
      default:
        return FALSE;
    }
  }

  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
    return nullptr;  // no new windows
  }

  static void on_view_close(WebKitWebView*, gpointer self) {
    auto* shell = static_cast<WebKitGtkShell*>(self);
    if (shell->window_ != nullptr) gtk_widget_destroy(GTK_WIDGET(shell->window_));
  }

  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                        gpointer) {
    std::cerr << "Tallyvale Desktop: the page's web process ended ("
              << (reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "terminated") << ")\n";
  }

  // Downloads: only the app's own page may start one, and it is saved where the user chooses.
  static void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer self) {
    auto* shell = static_cast<WebKitGtkShell*>(self);
    const gchar* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
    const gchar* page_uri = shell->view_ != nullptr ? webkit_web_view_get_uri(shell->view_) : "";
    if (webkit_download_get_web_view(download) != shell->view_ || uri == nullptr ||
        !is_allowed_download(uri) || page_uri == nullptr || !is_app_origin(page_uri)) {
      webkit_download_cancel(download);
      return;
    }
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), self);
  }

  static gboolean on_decide_destination(WebKitDownload* download, const gchar* suggested,
                                        gpointer self) {
    auto* shell = static_cast<WebKitGtkShell*>(self);
    const std::string name = suggested != nullptr ? suggested : "export";
    const std::optional<std::string> path =
        shell->dialogs().save_file("Save Export", name, FileFilter{});
    if (!path) {
      webkit_download_cancel(download);
      return TRUE;
    }
    GString_ file_uri(g_filename_to_uri(path->c_str(), nullptr, nullptr));
    if (!file_uri) {
      webkit_download_cancel(download);
      return TRUE;
    }
    webkit_download_set_allow_overwrite(download, TRUE);  // the dialog asked already
    webkit_download_set_destination(download, file_uri.get());
    return TRUE;
  }

  // WebKitWebDriver drives the one window: the session gets the main view, which was created as
  // controlled by automation.
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                    gpointer self) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, kProductName.data());
    webkit_application_info_set_version(info, 0, 1, 0);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view",
                     G_CALLBACK(+[](WebKitAutomationSession*, gpointer data) -> WebKitWebView* {
                       return static_cast<WebKitGtkShell*>(data)->view_;
                     }),
                     self);
  }

  ShellOptions options_;
  GtkDialogs dialogs_;
  std::unique_ptr<AnswerFileDialogs> answer_file_dialogs_;  // replaces dialogs_ when present
  CommandHandler on_command_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitWebContext* context_ = nullptr;  // released once the event loop has ended
  std::string failure_;
  std::shared_ptr<std::atomic<bool>> window_open_;
  std::vector<std::shared_ptr<PendingReply>> pending_replies_;
};

}  // namespace

std::unique_ptr<Shell> make_shell(const ShellOptions& options) {
  return std::make_unique<WebKitGtkShell>(options);
}

}  // namespace tallyvale::desktop
