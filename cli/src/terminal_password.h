// A password asked for on the terminal at standard input, never shown as it is typed.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

namespace tallyvale::cli {

// True when standard input is a terminal, where a password can be asked for.
bool stdin_is_terminal();

// Writes `prompt` to standard error and reads one line from the terminal at standard input with
// echo off, then ends the prompt's line. The terminal reads key by key meanwhile, so that Ctrl-C
// still works: the terminal is restored first, then the process gets its SIGINT as from the
// keyboard. Backspace and Ctrl-U edit the line. Nothing when standard input is no terminal,
// input ends (Ctrl-D) before Enter, Ctrl-C was pressed, or `cancel` (not owned, may be null) is
// set. The terminal's settings are restored on every way out.
std::optional<std::string> read_terminal_password(std::string_view prompt,
                                                  const std::atomic<bool>* cancel);

}  // namespace tallyvale::cli
