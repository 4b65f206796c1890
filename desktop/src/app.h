// The process's modes: print the version, run the headless self-test, or open the window.
#pragma once

#include <string>
#include <vector>

namespace tallyvale::desktop {

// Runs the mode the arguments select and returns the process's exit status.
int run_app(const std::vector<std::string>& args);

}  // namespace tallyvale::desktop
