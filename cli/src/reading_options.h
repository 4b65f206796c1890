// The options that say how a statement is to be read when detection guesses wrong, as parse,
// convert and watch take them.
#pragma once

#include <string_view>

#include "args.h"
#include "tallyvale/reading_choices.h"

namespace tallyvale::cli {

// Which of the options a command takes: --account only where one PDF's accounts are read.
enum class AccountOption { kTaken, kNotTaken };

// "--locale L", "--statement-type T", "--profile NAME" and, when taken, "--account N". A value
// the engine does not take is a usage error with its message ("Invalid locale 'x': expected
// ...").
ReadingChoices reading_choices_of(const Args& args, AccountOption account);

}  // namespace tallyvale::cli
