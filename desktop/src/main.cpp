// tallyvale: the desktop workbench. Process entry only; the modes live in app.cpp.
#include <string>
#include <vector>

#include "app.h"

int main(int argc, char** argv) {
  return tallyvale::desktop::run_app(std::vector<std::string>(argv, argv + argc));
}
