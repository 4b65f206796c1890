// The web-view shell as the rest of the app sees it: one window on the embedded page, the
// command channel, native dialogs and a way back to the window's thread. A backend (WebKitGTK
// now, WebView2 later) implements it in one file under shell/; the commands never see it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tallyvale/result.h"

namespace tallyvale::desktop {

// One filter of a file dialog: its visible name and the single extension it lets through
// (without the full stop; the backend matches it in either letter case).
struct FileFilter {
  std::string name;
  std::string extension;
};

// Native dialogs. Each blocks until the user closes it and gives the chosen path as UTF-8 text,
// or nothing when the dialog was cancelled. Called on the window's thread only.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual std::optional<std::string> open_file(std::string_view title,
                                               const FileFilter& filter) = 0;
  // No title: the dialog's default.
  virtual std::optional<std::string> choose_folder(std::optional<std::string_view> title) = 0;
  virtual std::optional<std::string> save_file(std::string_view title,
                                               std::string_view suggested_name,
                                               const FileFilter& filter) = 0;
};

// The reply to one command call: compact JSON text, or the message that rejects the call.
using CommandReply = Result<std::string>;
using ReplyFn = std::function<void(CommandReply)>;

// Receives every call the page makes, on the window's thread; `reply` may be called later, but
// on the window's thread too.
using CommandHandler = std::function<void(std::string name, std::string args_json, ReplyFn reply)>;

struct ShellOptions {
  bool automation = false;  // let WebKitWebDriver (or another automation client) drive the window
  // A test facility: every dialog is answered from this file and none is shown (see
  // answer_file_dialogs.h). Never implied by `automation`.
  std::optional<std::string> dialog_answers;
};

class Shell {
 public:
  virtual ~Shell() = default;

  // The native dialogs, or the answers file's when the options name one.
  virtual Dialogs& dialogs() = 0;

  // Queues `task` to run on the window's thread; callable from any thread. Tasks queued after
  // the window closed never run.
  virtual void post_to_window_thread(std::function<void()> task) = 0;

  // Opens the main window on the embedded page and runs the event loop until the window
  // closes. Fails only when the web view cannot be created or the loop cannot run.
  virtual Result<bool> run(CommandHandler on_command) = 0;
};

// Implemented by the backend source file that is built into the executable.
std::unique_ptr<Shell> make_shell(const ShellOptions& options);

}  // namespace tallyvale::desktop
