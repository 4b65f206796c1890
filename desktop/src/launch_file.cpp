// The file given at launch, and the command that hands it to the page.
#include "launch_file.h"

#include "commands.h"
#include "tallyvale/text.h"

namespace tallyvale::desktop {

std::optional<LaunchFile> launch_file_of(const std::optional<std::string>& argument,
                                         const std::filesystem::path& current_dir) {
  if (!argument) return std::nullopt;
  const std::filesystem::path given(*argument);
  const std::filesystem::path path = given.is_absolute() ? given : current_dir / given;
  std::string name = text::decode_utf8_lossy(path.filename().native());
  std::string text = text::decode_utf8_lossy(path.native());
  // "statements/" names a folder; the page still needs a name to show for its failure.
  if (name.empty()) name = text;
  return LaunchFile{.path = std::move(text), .name = std::move(name)};
}

void give_launch_file(CommandContext& context, std::optional<LaunchFile> file) {
  if (file) context.chosen_paths.choose_read(file->path);
  context.launch_file = std::move(file);
}

Result<OrderedJson> native_launch_file(const nlohmann::json&, CommandContext& context) {
  if (!context.launch_file) return OrderedJson(nullptr);
  OrderedJson file = OrderedJson::object();
  file["filePath"] = context.launch_file->path;
  file["fileName"] = context.launch_file->name;
  return file;
}

}  // namespace tallyvale::desktop
