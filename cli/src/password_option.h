// --password on the commands that read PDF files, and the question on the terminal when a file
// needs a password that was not given.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "args.h"
#include "tallyvale/pdf_password.h"
#include "tallyvale/result.h"
#include "terminal_password.h"

namespace tallyvale::cli {

inline constexpr std::string_view kPasswordOption = "--password";

// The password of --password, if given.
PdfOpenOptions pdf_open_options(const Args& args);

// "Password for 'statement.pdf': "
std::string password_prompt(std::string_view file_name);

// After a failure for want of a password, a line on standard error that says how to give one;
// nothing after any other failure.
void explain_password_failure(std::string_view message);

// `read(open)` with the password of --password. When the file needs a password, none was given
// and standard input is a terminal, the password is asked for there and the file read once more
// with the answer; an answer that does not open it fails with kPasswordIncorrect. The password
// lives only as long as this call.
template <class T, class Read>
Result<T> read_with_password(const Args& args, std::string_view file_name,
                             const std::atomic<bool>* cancel, const Read& read) {
  PdfOpenOptions open = pdf_open_options(args);
  Result<T> result = read(open);
  if (result || open.password || password_problem(result.error()) != PasswordProblem::kRequired) {
    return result;
  }
  open.password = read_terminal_password(password_prompt(file_name), cancel);
  if (!open.password) return result;
  return read(open);
}

}  // namespace tallyvale::cli
