// The statement PDF named on the command line: the path the page is given, the command that
// gives it, and the parse that reads it as if it had been chosen in the open dialog.
#include "launch_file.h"

#include <gtest/gtest.h>

#include "commands.h"

namespace tallyvale::desktop {
namespace {

const std::string kRefusal = "': the app reads only a PDF chosen in its open dialog";

TEST(LaunchFile, MadeAbsoluteFromTheFolderTheAppStartedIn) {
  struct Case {
    std::optional<std::string> argument;
    std::optional<std::string> path;
    std::string name = "";
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt},
      {"/home/a/March statement.pdf", "/home/a/March statement.pdf", "March statement.pdf"},
      {"march.pdf", "/start/march.pdf", "march.pdf"},
      {"in/march.pdf", "/start/in/march.pdf", "march.pdf"},
      // A folder has no last part; the page still gets a name to show its failure with.
      {"in/", "/start/in/", "/start/in/"},
      // Not UTF-8: a name that is no file, rather than a reply that cannot be written.
      {"m\xFF.pdf", "/start/m\xEF\xBF\xBD.pdf", "m\xEF\xBF\xBD.pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument.value_or("(none)"));
    const std::optional<LaunchFile> file = launch_file_of(c.argument, "/start");
    ASSERT_EQ(file.has_value(), c.path.has_value());
    if (!file) continue;
    EXPECT_EQ(file->path, *c.path);
    EXPECT_EQ(file->name, c.name);
  }
}

TEST(LaunchFile, TheCommandAnswersWithTheFileOrNull) {
  CommandContext context;
  const auto reply = [&context] {
    const Result<OrderedJson> result =
        dispatch("native_launch_file", std::string_view("{}"), context);
    return result.ok() ? write_json(result.value()) : "error: " + result.error();
  };
  EXPECT_EQ(reply(), "null");
  give_launch_file(context,
                   LaunchFile{.path = "/home/a/M\xC3\xA4rz.pdf", .name = "M\xC3\xA4rz.pdf"});
  EXPECT_EQ(reply(), R"({"filePath":"/home/a/M)"
                     "\xC3\xA4"
                     R"(rz.pdf","fileName":"M)"
                     "\xC3\xA4"
                     R"(rz.pdf"})");
}

// Naming the file on the command line is the user's choice: the parse reads it, and still no
// other file; a file that is not there fails with the reading's own message, never the refusal.
TEST(LaunchFile, IsReadLikeAFileChosenInTheOpenDialog) {
  const std::string samples = std::string(TALLYVALE_SOURCE_DIR) + "/apps/web/public/samples/";
  const std::string chase = samples + "chase-business-3p.pdf";
  const std::string tampered = samples + "tampered-discrepancy.pdf";
  const auto parse = [](CommandContext& context, const std::string& path) {
    return dispatch("native_parse_and_reconcile",
                    nlohmann::json{{"filePath", path}, {"fileName", "statement.pdf"}}, context);
  };

  CommandContext context;
  give_launch_file(context, launch_file_of(chase, "/elsewhere"));
  const Result<OrderedJson> read = parse(context, chase);
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read.value()["statement"]["transactions"].size(), 44u);
  const Result<OrderedJson> other = parse(context, tampered);
  ASSERT_FALSE(other.ok());
  EXPECT_EQ(other.error(), "Refused to read '" + tampered + kRefusal);

  CommandContext missing_context;
  const std::string missing = samples + "no-such-statement.pdf";
  give_launch_file(missing_context, launch_file_of(missing, "/elsewhere"));
  const Result<OrderedJson> missing_read = parse(missing_context, missing);
  ASSERT_FALSE(missing_read.ok());
  EXPECT_NE(missing_read.error().find(missing), std::string::npos) << missing_read.error();
  EXPECT_EQ(missing_read.error().find(kRefusal), std::string::npos) << missing_read.error();
}

}  // namespace
}  // namespace tallyvale::desktop
