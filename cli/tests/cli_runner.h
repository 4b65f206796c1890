// Runs the tallyvale-cli under test (TALLYVALE_CLI) with arguments and standard input.
#pragma once

#include <string>
#include <vector>

#include "run_process.h"

namespace tallyvale::testing {

inline ProcessResult cli(std::vector<std::string> args, const std::string& input = "") {
  args.insert(args.begin(), TALLYVALE_CLI);
  return run_process(args, input);
}

}  // namespace tallyvale::testing
