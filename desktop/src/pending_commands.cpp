// The save command until the export writers are built in: it answers that it is not available
// rather than pretending to work.
#include "commands.h"

namespace tallyvale::desktop {

namespace {

Failure not_available(std::string_view command) {
  return Failure{std::string(command) + " is not available yet in this build"};
}

}  // namespace

Result<OrderedJson> native_save_export(const nlohmann::json&, CommandContext&) {
  return not_available("native_save_export");
}

}  // namespace tallyvale::desktop
