/*
 * Builds the PdfOpenOptions from --password, the prompt text, and the hint shown when a PDF needs
 * a password that was not given.
 */
#include "password_option.h"

#include <iostream>

namespace tallyvale::cli {

PdfOpenOptions pdf_open_options(const Args& args) {
  return PdfOpenOptions{.password = args.option(kPasswordOption)};
}

std::string password_prompt(std::string_view file_name) {
  return "Password for '" + std::string(file_name) + "': ";
}

void explain_password_failure(std::string_view message) {
  // Any other failure, including a wrong password, prints nothing extra.
  if (password_problem(message) != PasswordProblem::kRequired) return;
  std::cerr << "tallyvale-cli: give the PDF's password with --password, or run the command at a "
               "terminal to be asked for it\n";
}

}  // namespace tallyvale::cli
