// What the command channel refuses before a command does any work: arguments nested too deep,
// texts beyond their limits, and statement files that are not regular files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "command_args.h"
#include "commands.h"
#include "scratch.h"

namespace tallyvale::desktop {
namespace {

using testing::ScratchFolder;

std::string repeated(std::string_view text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i)
    out += text;
  return out;
}

TEST(CommandBounds, ArgumentsNestedMoreThan64DeepAreRefused) {
  struct Case {
    std::string name;
    std::string args;
    std::string place;
  };
  const std::string config = R"({"config":)";
  const Case cases[] = {
      {"start_watch_folder", config + std::string(64, '[') + std::string(64, ']') + "}",
       "config" + repeated("[0]", 63)},
      {"native_parse_and_reconcile", std::string(std::size_t{1} << 20, '['), repeated("[0]", 64)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CommandContext context;
    const Result<OrderedJson> reply = dispatch(c.name, std::string_view(c.args), context);
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error(), "Command " + c.name + ": arguments are not valid JSON: " + c.place +
                                 ": values nested more than 64 deep");
  }
}

// A statement as JSON stays far below 256 MiB; only pdfBytesBase64 may carry more, up to the
// base64 form of the largest PDF that is read at all.
TEST(CommandBounds, TextArgumentsHaveALimitTheMessageNames) {
  EXPECT_EQ(kMaxPdfBase64Bytes, 4 * ((kMaxStatementFileBytes + 2) / 3));
  nlohmann::json args = nlohmann::json::object();
  args["statementJson"] = std::string(kMaxTextArgumentBytes + 1, ' ');
  args["pdfBytesBase64"] = std::string(kMaxTextArgumentBytes + 1, 'A');
  const Result<CommandArgs> read = CommandArgs::of("native_save_export", args);
  ASSERT_TRUE(read);

  const Result<std::string> statement = read.value().required_string("statementJson");
  ASSERT_FALSE(statement);
  EXPECT_EQ(statement.error(),
            "Command native_save_export: argument 'statementJson' is longer than the limit of "
            "256 MiB");
  EXPECT_TRUE(read.value().optional_string("pdfBytesBase64"));

  args["statementJson"].get_ref<std::string&>().pop_back();
  EXPECT_TRUE(read.value().required_string("statementJson"));
}

// A pipe named as a statement would block its reader until a writer came; it is refused at once,
// also when only OCR is asked for.
TEST(CommandBounds, APipeIsNeverReadAsAStatement) {
  const ScratchFolder scratch;
  const std::string pipe = (scratch / "y.pdf").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const SpanSources sources = local_span_sources();
  const std::string expected = "Failed to load PDF '" + pipe + "': not a regular file";
  const Result<SpanExtraction> acquired = sources.acquire(pipe, false, std::nullopt, {});
  ASSERT_FALSE(acquired);
  EXPECT_EQ(acquired.error(), expected);
  const Result<SpanExtraction> ocr = sources.ocr(pipe, std::nullopt, {});
  ASSERT_FALSE(ocr);
  EXPECT_EQ(ocr.error(), expected);
}

}  // namespace
}  // namespace tallyvale::desktop
