// The dispatcher without a window: each command's arguments, failures and replies. Dialogs and
// span sources are stand-ins; the real acquisition runs where a test says so.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "commands.h"
#include "desktop_test_support.h"
#include "forged_statement.h"
#include "runtime_info.h"
#include "tallyvale/pdf_password.h"
#include "test_pdf.h"

namespace tallyvale::desktop {
namespace {

using testing::choose_in_open_dialog;
using testing::choose_in_save_dialog;
using testing::ScopedTmpdir;
using testing::ScratchFolder;
using testing::ScriptedDialogs;

// The arguments are passed as text, so the dispatcher parses them as the channel would. Other
// tests call dispatch with an nlohmann::json directly.
Result<OrderedJson> call(std::string_view name, const std::string& args, CommandContext& context) {
  return dispatch(name, std::string_view(args), context);
}

// Both outcomes become one string: a success as the written JSON, a failure behind an "error: "
// prefix. A single EXPECT_EQ can then compare either kind.
std::string reply_text(const Result<OrderedJson>& reply) {
  return reply.ok() ? write_json(reply.value()) : "error: " + reply.error();
}

TEST(Commands, TheTableHasTheTwelveNames) {
  std::vector<std::string> names;
  for (const CommandSpec& spec : command_table())
    names.emplace_back(spec.name);
  // The vector is compared as a whole, so the table's order is part of what is checked.
  EXPECT_EQ(names, (std::vector<std::string>{
                       "desktop_runtime_info", "pick_pdf_file", "pick_directory", "pick_save_path",
                       "native_parse_and_reconcile", "native_ocr_pdf_spans", "native_save_export",
                       "watch_folder_process_once", "start_watch_folder", "stop_watch_folder",
                       "get_watch_folder_status", "native_launch_file"}));
  // Dialogs stay on the window's thread; everything that may take long goes to the worker.
  for (const CommandSpec& spec : command_table()) {
    SCOPED_TRACE(spec.name);
    // Six commands belong on the window's thread: runtime info, the three pick_ dialogs and
    // native_launch_file. The other nine must be kWorker.
    const bool window = spec.name == "desktop_runtime_info" || spec.name.starts_with("pick_") ||
                        spec.name == "native_launch_file";
    EXPECT_EQ(spec.thread, window ? CommandThread::kWindow : CommandThread::kWorker);
  }
}

TEST(Commands, RuntimeInfoNamesTheBuild) {
  CommandContext context;
  // The whole reply is compared as text, including the order of its keys. The architecture comes
  // from target_arch(), so the expectation holds on any build machine.
  const std::string expected =
      std::string(R"x({"appName":"Tallyvale","version":"0.1.0",)x") +
      R"x("engineVersion":"statement-core/0.1.0 (Native Desktop)","os":"linux","arch":")x" +
      std::string(target_arch()) + R"x(","ocrEngine":"Local Tesseract TSV (Configurable Path)"})x";
  EXPECT_EQ(reply_text(call("desktop_runtime_info", "{}", context)), expected);
}

TEST(Commands, ChannelFailuresNameTheCommandAndTheArgument) {
  struct Case {
    std::string name;
    std::string args;
    std::string message;
  };
  // A null title is accepted for pick_directory, but a null extension for pick_save_path is
  // reported as missing. So "required" here refuses null as well as absence.
  const Case cases[] = {
      {"open_everything", "{}", "Unrecognised command 'open_everything'"},
      {"pick_directory", "[]",
       "Command pick_directory: arguments must be a JSON object, found array"},
      {"pick_directory", R"({"title":7})",
       "Command pick_directory: argument 'title' must be a string or null, found number"},
      {"pick_save_path", R"({"extension":"qbo"})",
       "Command pick_save_path: missing required argument 'defaultFilename'"},
      {"pick_save_path", R"({"defaultFilename":"a.qbo","extension":null})",
       "Command pick_save_path: missing required argument 'extension'"},
      {"native_parse_and_reconcile", R"({"spans":[]})",
       "Command native_parse_and_reconcile: missing required argument 'fileName'"},
      {"native_parse_and_reconcile", R"({"fileName":"a.pdf","forceOcr":"yes"})",
       "Command native_parse_and_reconcile: argument 'forceOcr' must be a boolean or null, found "
       "string"},
      {"native_parse_and_reconcile", R"({"fileName":"a.pdf","spans":{}})",
       "Command native_parse_and_reconcile: argument 'spans' must be an array of PageSpan or "
       "null, found object"},
      {"native_parse_and_reconcile",
       R"({"fileName":"a.pdf","spans":[{"page":1,"x":"1","y":2,"width":3,"height":4,"text":"a"}]})",
       "Command native_parse_and_reconcile: argument 'spans' is not a list of PageSpan: [0].x: "
       "expected a number, found string"},
      {"native_parse_and_reconcile", R"({"fileName":"a.pdf","filePath":3})",
       "Command native_parse_and_reconcile: argument 'filePath' must be a string or null, found "
       "number"},
      {"native_ocr_pdf_spans", R"({"pdfBytesBase64":false})",
       "Command native_ocr_pdf_spans: argument 'pdfBytesBase64' must be a string or null, found "
       "boolean"},
      {"native_save_export", R"({"format":"qbo","outputPath":"/tmp/x.qbo"})",
       "Command native_save_export: missing required argument 'statementJson'"},
      {"native_save_export", R"({"statementJson":"{}","format":1,"outputPath":"/tmp/x.qbo"})",
       "Command native_save_export: argument 'format' must be a string, found number"},
      {"start_watch_folder", "{}",
       "Command start_watch_folder: missing required argument 'config'"},
      {"start_watch_folder", R"({"config":{"outputDir":"/tmp/o"}})",
       "Command start_watch_folder: config.inboxDir: required key is missing"},
      {"watch_folder_process_once",
       R"({"config":{"inboxDir":"i","outputDir":"o","pollIntervalMs":"5"}})",
       "Command watch_folder_process_once: config.pollIntervalMs: expected an integer, found "
       "string"},
      {"watch_folder_process_once", R"({"config":[]})",
       "Command watch_folder_process_once: argument 'config' must be an object, found array"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + c.args);
    int acquired = 0;
    CommandContext context;
    context.spans.acquire = [&](const std::string&, bool, const std::optional<std::string>&,
                                const PdfOpenOptions&) {
      ++acquired;
      return Result<SpanExtraction>(Failure{"not expected"});
    };
    EXPECT_EQ(reply_text(call(c.name, c.args, context)), "error: " + c.message);
    EXPECT_EQ(acquired, 0);  // argument errors stop the call before any extraction
  }
}

TEST(Commands, ArgumentsAreReadStrictly) {
  CommandContext context;
  // A repeated key is refused rather than resolved to either value. Only the prefix is checked
  // because the parser's detail follows it.
  const Result<OrderedJson> reply = call("pick_directory", R"({"title":"a","title":"b"})", context);
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error().rfind("Command pick_directory: arguments are not valid JSON: ", 0), 0u)
      << reply.error();
}

TEST(Commands, DialogsAskWithTheirTextsAndReplyPathOrNull) {
  struct Case {
    std::string name;
    std::string args;
    std::optional<std::string> answer;
    ScriptedDialogs::Request request;
    std::string reply;
  };
  // The extension is read leniently: ".qbo" and "qbo" both give the filter "qbo", and "..csv"
  // gives "csv" with the filter name "CSV File". A cancelled dialog replies null. A null or absent
  // title reaches the dialog as no title at all.
  const Case cases[] = {
      {"pick_pdf_file",
       "{}",
       "/home/u/jan.pdf",
       {"open", "Select Local Bank Statement PDF", "", {"PDF Bank Statement", "pdf"}},
       R"("/home/u/jan.pdf")"},
      {"pick_pdf_file",
       "{}",
       std::nullopt,
       {"open", "Select Local Bank Statement PDF", "", {"PDF Bank Statement", "pdf"}},
       "null"},
      {"pick_directory",
       R"({"title":"Select Output Folder"})",
       "/srv/out",
       {"folder", "Select Output Folder", "", {}},
       R"("/srv/out")"},
      {"pick_directory",
       R"({"title":null})",
       std::nullopt,
       {"folder", std::nullopt, "", {}},
       "null"},
      {"pick_directory", "{}", std::nullopt, {"folder", std::nullopt, "", {}}, "null"},
      {"pick_save_path",
       R"({"defaultFilename":"jan.qbo","extension":".qbo"})",
       "/home/u/jan_final.qbo",
       {"save", "Save Reconciled Accounting Export", "jan.qbo", {"QBO File", "qbo"}},
       R"("/home/u/jan_final.qbo")"},
      {"pick_save_path",
       R"({"defaultFilename":"jan.qbo","extension":"qbo"})",
       std::nullopt,
       {"save", "Save Reconciled Accounting Export", "jan.qbo", {"QBO File", "qbo"}},
       "null"},
      {"pick_save_path",
       R"({"defaultFilename":"jan.csv","extension":"..csv"})",
       "/x.CSV",  // the chosen path is not altered
       {"save", "Save Reconciled Accounting Export", "jan.csv", {"CSV File", "csv"}},
       R"("/x.CSV")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + c.args);
    ScriptedDialogs dialogs;
    dialogs.answer = c.answer;
    CommandContext context;
    context.dialogs = &dialogs;
    EXPECT_EQ(reply_text(call(c.name, c.args, context)), c.reply);
    // Exactly one dialog request is expected per command, so a command that asked twice would fail
    // here.
    ASSERT_EQ(dialogs.requests.size(), 1u);
    const ScriptedDialogs::Request& asked = dialogs.requests.front();
    EXPECT_EQ(asked.kind, c.request.kind);
    EXPECT_EQ(asked.title, c.request.title);
    EXPECT_EQ(asked.suggested_name, c.request.suggested_name);
    EXPECT_EQ(asked.filter.name, c.request.filter.name);
    EXPECT_EQ(asked.filter.extension, c.request.filter.extension);
  }
}

// native_parse_and_reconcile with stand-in acquisition: which spans are used, and what the
// acquisition receives.
struct AcquireCall {
  std::string path;
  bool force_ocr = false;
  std::optional<std::string> tesseract;
};

// Three spans in the shape the page sends. A non-empty list makes the file path unneeded.
constexpr std::string_view kThreeSpans =
    R"([{"page":1,"x":40,"y":60,"width":80,"height":10,"text":"Chase"},)"
    R"({"page":1,"x":40,"y":80,"width":80,"height":10,"text":"01/05"},)"
    R"({"page":1,"x":140,"y":80,"width":80,"height":10,"text":"Coffee"}])";

TEST(Commands, ParseTakesTheGivenSpansOrTheFile) {
  struct Case {
    std::string name;
    std::string args;
    std::optional<AcquireCall> acquired;  // none: the acquisition must not run
    std::string engine;
    bool used_ocr;
    uint64_t span_count;
  };
  const std::string spans(kThreeSpans);
  const Case cases[] = {
      {"three spans win over a file path",
       R"({"spans":)" + spans + R"(,"filePath":"/s/a.pdf","fileName":"jan.pdf","forceOcr":false})",
       std::nullopt, "native_core", false, 3},
      {"null forceOcr is false",
       R"({"spans":)" + spans + R"(,"fileName":"jan.pdf","forceOcr":null})", std::nullopt,
       "native_core", false, 3},
      {"absent forceOcr is false", R"({"spans":)" + spans + R"(,"fileName":"jan.pdf"})",
       std::nullopt, "native_core", false, 3},
      {"an empty list reads the file", R"({"spans":[],"filePath":"/s/a.pdf","fileName":"jan.pdf"})",
       AcquireCall{"/s/a.pdf", false, std::nullopt}, "pdf_vector", false, 2},
      {"forced OCR discards the spans",
       R"({"spans":)" + spans +
           R"(,"filePath":" /s/a.pdf ","fileName":"jan.pdf","forceOcr":true,"tesseractPath":"/opt/t"})",
       AcquireCall{" /s/a.pdf ", true, "/opt/t"}, "pdf_vector", false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<AcquireCall> seen;
    CommandContext context;
    context.spans.acquire = [&](const std::string& path, bool force_ocr,
                                const std::optional<std::string>& tesseract,
                                const PdfOpenOptions&) {
      seen = AcquireCall{path, force_ocr, tesseract};
      SpanExtraction extraction;
      extraction.spans = {
          PageSpan{.page = 1, .x = 1, .y = 1, .width = 5, .height = 9, .text = "a"},
          PageSpan{.page = 1, .x = 9, .y = 1, .width = 5, .height = 9, .text = "b"}};
      extraction.page_count = 1;
      extraction.vector_span_count = 2;
      return Result<SpanExtraction>(extraction);
    };
    // The file is read only once the user chose it in the open dialog; the given spans need
    // no choice.
    if (c.acquired) choose_in_open_dialog(context, c.acquired->path);
    const Result<OrderedJson> reply = call("native_parse_and_reconcile", c.args, context);
    ASSERT_TRUE(reply.ok()) << reply.error();
    const OrderedJson& json = reply.value();
    EXPECT_EQ(json["extractionEngine"], c.engine);
    EXPECT_EQ(json["usedOcr"], c.used_ocr);
    EXPECT_EQ(json["spanCount"], c.span_count);
    // Only the type of durationMs is checked, because its value depends on the run.
    EXPECT_TRUE(json["durationMs"].is_number_unsigned());
    // The statement carries the given file name, never one taken from the path.
    EXPECT_EQ(json["statement"]["metadata"]["fileName"], "jan.pdf");
    // The order of the keys is part of the reply. OrderedJson keeps the order in which the members
    // were inserted.
    std::vector<std::string> keys;
    for (const auto& item : json.items())
      keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"statement", "extractionEngine", "usedOcr",
                                              "spanCount", "durationMs"}));
    // The acquisition must have run exactly in the cases that expect it, and with the path, OCR
    // flag and tesseract path given.
    ASSERT_EQ(seen.has_value(), c.acquired.has_value());
    if (seen) {
      EXPECT_EQ(seen->path, c.acquired->path);
      EXPECT_EQ(seen->force_ocr, c.acquired->force_ocr);
      EXPECT_EQ(seen->tesseract, c.acquired->tesseract);
    }
  }
}

// A card statement printed from a browser's reading view: one run of text a line.
std::vector<PageSpan> reading_view_card() {
  // The lines balance: 10.00 + 25.00 = 35.00, the new balance, so a reading that finds the one
  // purchase reconciles. The rows sit 12 points apart, at y 60, 72, 84 and 96.
  const std::vector<std::string> lines = {"Previous Balance $10.00", "New Balance $35.00",
                                          "Date Description Amount", "01/03 HARDWARE STORE 25.00"};
  std::vector<PageSpan> spans;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    spans.push_back(PageSpan{.page = 1,
                             .x = 34,
                             .y = 60 + 12.0 * static_cast<double>(i),
                             .width = 150,
                             .height = 9,
                             .text = lines[i]});
  }
  return spans;
}

TEST(Commands, AStatementOnlyTheCarefulReadingReadsNamesThatReading) {
  OrderedJson given = OrderedJson::array();
  for (const PageSpan& span : reading_view_card())
    given.push_back(to_json(span));
  CommandContext context;
  const Result<OrderedJson> page =
      call("native_parse_and_reconcile",
           R"({"spans":)" + given.dump() + R"(,"fileName":"card.pdf"})", context);
  ASSERT_TRUE(page.ok()) << page.error();
  EXPECT_EQ(page.value()["extractionEngine"], "pdf_text_layout");
  EXPECT_EQ(page.value()["statement"]["reconciliation"]["reconciled"], true);

  // From a file, the careful reading asks for the file's font-aware words once.
  std::vector<std::string> careful_asked;
  // The acquisition alone yields a single "?" span from which no statement could reconcile. A
  // reconciled reply therefore shows that the careful reading's spans were used.
  context.spans.acquire = [](const std::string&, bool, const std::optional<std::string>&,
                             const PdfOpenOptions&) {
    SpanExtraction extraction;
    extraction.spans = {
        PageSpan{.page = 1, .x = 34, .y = 60, .width = 9, .height = 9, .text = "?"}};
    return Result<SpanExtraction>(extraction);
  };
  context.spans.careful = [&](const std::string& path, const SpanExtraction&,
                              const PdfOpenOptions&) {
    careful_asked.push_back(path);
    return reading_view_card();
  };
  choose_in_open_dialog(context, "/s/card.pdf");
  const Result<OrderedJson> file = call(
      "native_parse_and_reconcile", R"({"filePath":"/s/card.pdf","fileName":"card.pdf"})", context);
  ASSERT_TRUE(file.ok()) << file.error();
  EXPECT_EQ(file.value()["extractionEngine"], "pdf_text_layout");
  EXPECT_EQ(file.value()["statement"]["reconciliation"]["reconciled"], true);
  // The careful reading ran once, for the chosen path.
  EXPECT_EQ(careful_asked, std::vector<std::string>{"/s/card.pdf"});
}

TEST(Commands, ParseFailures) {
  struct Case {
    std::string args;
    std::string message;
  };
  const std::string spans(kThreeSpans);
  // forceOcr with spans but no filePath fails, because forcing discards the spans. The "loan" case
  // names bad.pdf, whose acquisition would fail, yet the reply names the statement type: the
  // reading choices are checked before any file is read. An account of 0 is refused; counting
  // starts at 1.
  const Case cases[] = {
      {R"({"spans":)" + spans + R"(,"fileName":"jan.pdf","forceOcr":true})",
       "native_parse_and_reconcile requires either non-empty spans or a local filePath"},
      {R"({"spans":[],"fileName":"jan.pdf"})",
       "native_parse_and_reconcile requires either non-empty spans or a local filePath"},
      {R"({"fileName":"jan.pdf","filePath":null})",
       "native_parse_and_reconcile requires either non-empty spans or a local filePath"},
      // The acquisition's message is passed on unchanged.
      {R"({"fileName":"jan.pdf","filePath":"/s/bad.pdf"})",
       "Failed to load PDF '/s/bad.pdf': file is damaged"},
      // A reading choice is checked before anything is read.
      {R"({"spans":)" + spans + R"(,"fileName":"jan.pdf","locale":"fr"})",
       "Command native_parse_and_reconcile: Invalid locale 'fr': expected us, day-first-dot, "
       "day-first-comma or india"},
      {R"({"fileName":"jan.pdf","filePath":"/s/bad.pdf","statementType":"loan"})",
       "Command native_parse_and_reconcile: Invalid statement type 'loan': expected bank or card"},
      {R"({"spans":)" + spans + R"(,"fileName":"jan.pdf","profile":["chase"]})",
       "Command native_parse_and_reconcile: profile must be a string or null"},
      {R"({"spans":)" + spans + R"(,"fileName":"jan.pdf","account":0})",
       "Command native_parse_and_reconcile: account must be a number from 1 or null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    CommandContext context;
    // Every acquisition here fails with a message that names its path, so any case that read the
    // file would show that message.
    context.spans.acquire = [](const std::string& path, bool, const std::optional<std::string>&,
                               const PdfOpenOptions&) {
      return Result<SpanExtraction>(Failure{"Failed to load PDF '" + path + "': file is damaged"});
    };
    choose_in_open_dialog(context, "/s/bad.pdf");
    EXPECT_EQ(reply_text(call("native_parse_and_reconcile", c.args, context)),
              "error: " + c.message);
  }
}

// Read as…: the page's choices reach the reading of its spans and of a file, and the statement's
// warnings name them; absent or null members mean detect.
TEST(Commands, ReadingChoicesReachTheReading) {
  OrderedJson given = OrderedJson::array();
  for (const PageSpan& span : reading_view_card())
    given.push_back(to_json(span));
  struct Case {
    std::string name;
    std::string args;
    std::optional<std::string> warning;  // the last warning, when choices were made
  };
  // Both prefixes are left unclosed so each case can append its own members and the closing brace.
  const std::string spans = R"({"spans":)" + given.dump() + R"(,"fileName":"card.pdf")";
  const std::string file = R"({"filePath":"/s/card.pdf","fileName":"card.pdf")";
  // The warning lists only the choices that were made, in the order locale, statement type,
  // profile, account, as far as these cases show. Null members count as no choice.
  const Case cases[] = {
      {"spans, detected", spans + "}", std::nullopt},
      {"spans, null choices", spans + R"(,"locale":null,"statementType":null,"profile":null})",
       std::nullopt},
      {"spans as a card of amex", spans + R"(,"statementType":"card","profile":"amex"})",
       "Read as chosen: statement type card; profile amex."},
      {"a file, day first", file + R"(,"locale":"day-first-dot","account":1})",
       "Read as chosen: locale day-first-dot; account 1."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CommandContext context;
    context.spans.acquire = [](const std::string&, bool, const std::optional<std::string>&,
                               const PdfOpenOptions&) {
      SpanExtraction extraction;
      extraction.spans = reading_view_card();
      return Result<SpanExtraction>(extraction);
    };
    context.spans.careful = [](const std::string&, const SpanExtraction&, const PdfOpenOptions&) {
      return reading_view_card();
    };
    choose_in_open_dialog(context, "/s/card.pdf");
    const Result<OrderedJson> reply = call("native_parse_and_reconcile", c.args, context);
    ASSERT_TRUE(reply.ok()) << reply.error();
    const OrderedJson& warnings = reply.value()["statement"]["warnings"];
    // Any warning that starts with the prefix counts as a chosen reading. When one is expected it
    // must also be the last warning, with the exact text.
    bool chosen = false;
    for (const auto& warning : warnings)
      chosen = chosen || warning.get<std::string>().starts_with("Read as chosen");
    EXPECT_EQ(chosen, c.warning.has_value());
    if (c.warning) {
      ASSERT_FALSE(warnings.empty());
      EXPECT_EQ(warnings.back(), *c.warning);
    }
  }
}

// The password the page passes goes to every reading of the file, as given, and is never part
// of the answer; without one the sources hear of none.
TEST(Commands, ThePasswordReachesEveryReadingOfTheFile) {
  struct Seen {
    std::optional<std::string> acquire, careful, ocr;
  };
  // The run goes once without a password and once with one that has blanks around it and a
  // non-ASCII letter. Each source must receive it byte for byte.
  for (const std::optional<std::string>& password :
       {std::optional<std::string>(), std::optional<std::string>(" s\u00E9same ")}) {
    SCOPED_TRACE(password.value_or("(none)"));
    Seen seen;
    CommandContext context;
    context.spans.acquire = [&](const std::string&, bool, const std::optional<std::string>&,
                                const PdfOpenOptions& open) {
      seen.acquire = open.password;
      SpanExtraction extraction;
      extraction.spans = {
          PageSpan{.page = 1, .x = 34, .y = 60, .width = 9, .height = 9, .text = "?"}};
      return Result<SpanExtraction>(extraction);
    };
    context.spans.careful = [&](const std::string&, const SpanExtraction&,
                                const PdfOpenOptions& open) {
      seen.careful = open.password;
      return reading_view_card();
    };
    context.spans.ocr = [&](const std::string&, const std::optional<std::string>&,
                            const PdfOpenOptions& open) {
      seen.ocr = open.password;
      return Result<SpanExtraction>(Failure{"not read"});
    };
    choose_in_open_dialog(context, "/s/card.pdf");
    nlohmann::json parse_args = {{"filePath", "/s/card.pdf"}, {"fileName", "card.pdf"}};
    nlohmann::json ocr_args = {{"pdfPath", "/s/card.pdf"}};
    // Without a password the key is left out entirely, and every source must then see
    // std::nullopt.
    if (password) {
      parse_args["password"] = *password;
      ocr_args["password"] = *password;
    }
    const Result<OrderedJson> reply = dispatch("native_parse_and_reconcile", parse_args, context);
    ASSERT_TRUE(reply.ok()) << reply.error();
    EXPECT_EQ(reply_text(dispatch("native_ocr_pdf_spans", ocr_args, context)), "error: not read");
    EXPECT_EQ(seen.acquire, password);
    EXPECT_EQ(seen.careful, password);
    EXPECT_EQ(seen.ocr, password);
    // dump() keeps non-ASCII characters as UTF-8 by default, so this search for the password's
    // text finds it if the reply carries it anywhere.
    EXPECT_EQ(reply.value().dump().find("s\u00e9same"), std::string::npos);
  }
  CommandContext context;
  // A password of the wrong type is refused as an argument error before any reading.
  EXPECT_EQ(reply_text(call("native_parse_and_reconcile",
                            R"({"filePath":"/s/a.pdf","fileName":"a.pdf","password":7})", context)),
            "error: Command native_parse_and_reconcile: argument 'password' must be a string or "
            "null, found number");
}

// The real acquisition of an encrypted file: it reads with its password, and without it the
// failure ends with the reason the page looks for.
TEST(Commands, AnEncryptedFileAsksForItsPassword) {
  // The default context uses the real acquisition. The test PDF is encrypted with distinct user
  // and owner passwords and carries one text run.
  ScratchFolder folder;
  const std::string path = (folder / "locked.pdf").string();
  testing::TestPdf pdf;
  pdf.add_page("BT /F1 10 Tf 72 720 Td (Opening balance 10.00) Tj ET");
  pdf.write(path, "user-secret", "owner-secret");
  struct Case {
    std::optional<std::string> password;
    std::string reply;  // "" when it reads
  };
  // A password that differs in the case of one letter counts as incorrect. Each failure ends with
  // the shared constant that the page matches against.
  const Case cases[] = {
      {std::nullopt, "error: Failed to load PDF '" + path + "': " + std::string(kPasswordRequired)},
      {"user-secreT",
       "error: Failed to load PDF '" + path + "': " + std::string(kPasswordIncorrect)},
      {"user-secret", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.password.value_or("(none)"));
    CommandContext context;
    choose_in_open_dialog(context, path);
    nlohmann::json args = {{"filePath", path}, {"fileName", "locked.pdf"}};
    if (c.password) args["password"] = *c.password;
    const Result<OrderedJson> reply = dispatch("native_parse_and_reconcile", args, context);
    if (!c.reply.empty()) {
      EXPECT_EQ(reply_text(reply), c.reply);
      continue;
    }
    ASSERT_TRUE(reply.ok()) << reply.error();
    EXPECT_EQ(reply.value()["extractionEngine"], "pdf_vector");
    // The page holds one text run, so one span is expected. The password must not appear anywhere
    // in the reply.
    EXPECT_EQ(reply.value()["spanCount"], 1u);
    EXPECT_EQ(reply.value().dump().find("user-secret"), std::string::npos);
  }
}

// The window gives a forged statement the verdict every other path gives: a row no one can see
// is not counted, so the statement whose closing balance includes it needs review.
TEST(Commands, ParsingAFileGivesTheEnginesOneVerdict) {
  ScratchFolder folder;
  struct Case {
    std::string name;
    testing::Drawn drawn;
    bool reconciled;
  };
  const Case cases[] = {{"plain.pdf", testing::Drawn::kPlain, true},
                        {"hidden.pdf", testing::Drawn::kInvisible, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The two cases differ only in how the third row is drawn. When it is invisible it must not
    // count, so the stated closing balance no longer reconciles.
    testing::ForgedStatement forged =
        testing::forged_with({{"01/05", "Square Deposit", 184220},
                              {"01/09", "ACH Debit Pacific Power", -31862},
                              {"01/14", "Square Deposit", 92575}});
    forged.rows[2].drawn = c.drawn;
    const std::string path = (folder / c.name).string();
    testing::TestPdf::write_file(path, testing::forged_statement_pdf(forged));
    CommandContext context;
    choose_in_open_dialog(context, path);
    const Result<OrderedJson> reply =
        dispatch("native_parse_and_reconcile",
                 nlohmann::json{{"filePath", path}, {"fileName", c.name}}, context);
    ASSERT_TRUE(reply.ok()) << reply.error();
    EXPECT_EQ(reply.value()["statement"]["reconciliation"]["reconciled"], c.reconciled)
        << reply.value()["statement"]["reconciliation"].dump();
  }
}

// The page names a file path in the parse and OCR calls, but only a PDF the user chose in the
// open dialog of this run is read: a path that the page alone names (a key file, a FIFO that
// would block the worker, a save target) is refused before anything opens it.
TEST(Commands, OnlyAPdfChosenInTheOpenDialogIsRead) {
  ScratchFolder folder;
  // A FIFO stands at a path named like a statement. Opening it would block, so a zero count of
  // opens shows it was refused beforehand. Neither jan.pdf nor the key file is ever created.
  const std::string fifo = (folder / "statement.pdf").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string chosen = (folder / "jan.pdf").string();
  const std::string key = (folder / ".ssh" / "id_ed25519").string();
  struct Case {
    std::string name;
    std::string command;
    nlohmann::json args;
    std::string message;
  };
  const Case cases[] = {
      {"a key file",
       "native_parse_and_reconcile",
       {{"filePath", key}, {"fileName", "k.pdf"}},
       "Refused to read '" + key + "': the app reads only a PDF chosen in its open dialog"},
      {"a FIFO, forced OCR",
       "native_parse_and_reconcile",
       {{"filePath", fifo}, {"fileName", "s.pdf"}, {"forceOcr", true}},
       "Refused to read '" + fifo + "': the app reads only a PDF chosen in its open dialog"},
      {"the path chosen for a save",
       "native_parse_and_reconcile",
       {{"filePath", folder.path().string() + "/out.qbo"}, {"fileName", "o.pdf"}},
       "Refused to read '" + folder.path().string() +
           "/out.qbo': the app reads only a PDF chosen in its open dialog"},
      {"the chosen path with a blank after it",
       "native_parse_and_reconcile",
       {{"filePath", chosen + " "}, {"fileName", "jan.pdf"}},
       "Refused to read '" + chosen + " ': the app reads only a PDF chosen in its open dialog"},
      {"an empty path",
       "native_parse_and_reconcile",
       {{"filePath", ""}, {"fileName", "jan.pdf"}},
       "Refused to read '': the app reads only a PDF chosen in its open dialog"},
      {"OCR of a key file",
       "native_ocr_pdf_spans",
       {{"pdfPath", key}},
       "Refused to read '" + key + "': the app reads only a PDF chosen in its open dialog"},
      {"OCR of a FIFO",
       "native_ocr_pdf_spans",
       {{"pdfPath", fifo}, {"pdfBytesBase64", "JVBERi0xLjQK"}},
       "Refused to read '" + fifo + "': the app reads only a PDF chosen in its open dialog"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int opened = 0;
    CommandContext context;
    context.spans.acquire = [&](const std::string&, bool, const std::optional<std::string>&,
                                const PdfOpenOptions&) {
      ++opened;
      return Result<SpanExtraction>(Failure{"not expected"});
    };
    context.spans.ocr = [&](const std::string&, const std::optional<std::string>&,
                            const PdfOpenOptions&) {
      ++opened;
      return Result<SpanExtraction>(Failure{"not expected"});
    };
    // jan.pdf is chosen for reading and out.qbo for saving. A cancelled open dialog then adds no
    // choice. None of the asked paths matches the read choice exactly; the save target is refused
    // because a write choice never allows a read.
    choose_in_open_dialog(context, chosen);
    choose_in_save_dialog(context, folder.path().string() + "/out.qbo");
    ScriptedDialogs cancelled;  // a cancelled dialog chooses nothing
    context.dialogs = &cancelled;
    ASSERT_EQ(reply_text(call("pick_pdf_file", "{}", context)), "null");
    EXPECT_EQ(reply_text(dispatch(c.command, c.args, context)), "error: " + c.message);
    // Every refusal must come before either source is called.
    EXPECT_EQ(opened, 0);
  }
}

// The real acquisition: the Chase sample parses once it was chosen, and not before.
TEST(Commands, TheSampleIsReadOnceChosen) {
  const std::string sample =
      std::string(TALLYVALE_SOURCE_DIR) + "/apps/web/public/samples/chase-business-3p.pdf";
  const nlohmann::json args = {{"filePath", sample}, {"fileName", "chase-business-3p.pdf"}};
  CommandContext context;
  // The same context refuses the sample first and reads it after the choice, so the choice alone
  // makes the difference. A full real parse is expected to give 44 transactions.
  EXPECT_EQ(reply_text(dispatch("native_parse_and_reconcile", args, context)),
            "error: Refused to read '" + sample +
                "': the app reads only a PDF chosen in its open dialog");
  choose_in_open_dialog(context, sample);
  const Result<OrderedJson> reply = dispatch("native_parse_and_reconcile", args, context);
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(reply.value()["extractionEngine"], "pdf_vector");
  EXPECT_EQ(reply.value()["statement"]["transactions"].size(), 44u);
}

// native_ocr_pdf_spans: a path, or the content written to a private temporary file that is gone
// afterwards, whatever OCR answered.
struct OcrCall {
  std::string path;
  std::string bytes;  // content of the file at the time of the call
  // Only the permission bits of the file, taken with a 0777 mask.
  unsigned mode = 0;
};

TEST(Commands, OcrTakesAPathOrTheBytes) {
  struct Case {
    std::string name;
    std::string args;
    bool ocr_fails;
    std::string expected_path;  // "temp": the private temporary file
    std::string expected_bytes;
    std::string reply;
  };
  const std::string ocr_reply =
      R"({"spans":[{"page":1,"x":1.0,"y":2.0,"width":3.0,"height":4.0,"text":"a"}],)"
      R"("pageCount":1,"engine":"tesseract_tsv","usedOcr":true,"vectorSpanCount":0})";
  // A non-blank path wins and no temporary file is made. A blank or null path falls back to the
  // bytes. The base64 is read strictly, so a newline after the 12-character payload is refused at
  // offset 12. A tab as the only bytes counts as nothing given, not as invalid base64.
  const Case cases[] = {
      {"the path wins", R"({"pdfPath":"/s/scan.pdf","pdfBytesBase64":"JVBERg=="})", false,
       "/s/scan.pdf", "", ocr_reply},
      {"a path of spaces falls through to the bytes",
       R"({"pdfPath":"   ","pdfBytesBase64":"JVBERi0xLjQK"})", false, "temp", "%PDF-1.4\n",
       ocr_reply},
      {"null path and the bytes", R"({"pdfPath":null,"pdfBytesBase64":"JVBERi0xLjQK"})", false,
       "temp", "%PDF-1.4\n", ocr_reply},
      {"OCR fails on the bytes", R"({"pdfBytesBase64":"JVBERi0xLjQK"})", true, "temp", "%PDF-1.4\n",
       "error: pdftoppm failed to rasterize PDF: broken"},
      {"a line break after the payload", R"({"pdfBytesBase64":"JVBERi0xLjQK\n"})", false, "", "",
       "error: Invalid base64 PDF payload: invalid byte 0x0A at offset 12"},
      {"nothing given", "{}", false, "", "",
       "error: native_ocr_pdf_spans requires either pdfPath or pdfBytesBase64"},
      {"both blank", R"({"pdfPath":" ","pdfBytesBase64":"\t"})", false, "", "",
       "error: native_ocr_pdf_spans requires either pdfPath or pdfBytesBase64"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder tmp;
    // The temporary folder is redirected to a fresh scratch folder, so the test can see where the
    // input file went and check that nothing stays behind.
    ScopedTmpdir tmpdir(tmp.path());
    std::optional<OcrCall> seen;
    CommandContext context;
    context.spans.ocr = [&](const std::string& path, const std::optional<std::string>&,
                            const PdfOpenOptions&) {
      // The file is examined inside the callback because the temporary input exists only while OCR
      // runs.
      struct stat info {};
      ::stat(path.c_str(), &info);
      seen = OcrCall{path, testing::read_file(path), info.st_mode & 0777};
      if (c.ocr_fails)
        return Result<SpanExtraction>(Failure{"pdftoppm failed to rasterize PDF: broken"});
      SpanExtraction extraction;
      extraction.spans = {
          PageSpan{.page = 1, .x = 1, .y = 2, .width = 3, .height = 4, .text = "a"}};
      extraction.page_count = 1;
      extraction.engine = "tesseract_tsv";
      extraction.used_ocr = true;
      return Result<SpanExtraction>(extraction);
    };
    // /s/scan.pdf is chosen so the path case passes the check. The temporary file made from the
    // bytes is read without any choice.
    choose_in_open_dialog(context, "/s/scan.pdf");
    EXPECT_EQ(reply_text(call("native_ocr_pdf_spans", c.args, context)), c.reply);
    // OCR runs only when a path or valid bytes were found. The base64 and "nothing given" failures
    // stop before it.
    ASSERT_EQ(seen.has_value(), !c.expected_path.empty());
    if (c.expected_path == "temp") {
      const std::string name = std::filesystem::path(seen->path).filename().string();
      EXPECT_EQ(std::filesystem::path(seen->path).parent_path(), tmp.path());
      EXPECT_EQ(name.rfind("tallyvale-ocr-input-", 0), 0u) << name;
      EXPECT_TRUE(name.ends_with(".pdf")) << name;
      EXPECT_EQ(seen->bytes, c.expected_bytes);
      // The temporary input is private to the user, with mode 0600.
      EXPECT_EQ(seen->mode, 0600u);
    } else if (seen) {
      EXPECT_EQ(seen->path, c.expected_path);
    }
    // The temporary input is removed whether OCR succeeded or failed.
    EXPECT_TRUE(tmp.entries().empty());  // no input file left behind
  }
}

TEST(Commands, OcrReportsATemporaryFolderItCannotWriteTo) {
  ScratchFolder tmp;
  // The temporary folder names a directory that does not exist, so writing the input fails. Only
  // the prefix is checked, since the system's reason follows it.
  ScopedTmpdir tmpdir(tmp / "missing");
  CommandContext context;
  const Result<OrderedJson> reply =
      call("native_ocr_pdf_spans", R"({"pdfBytesBase64":"JVBERi0xLjQK"})", context);
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error().rfind("Failed writing temporary OCR PDF: ", 0), 0u) << reply.error();
}

TEST(Commands, RealOcrOfBrokenBytesFailsAndLeavesNothing) {
  ScratchFolder tmp;
  ScopedTmpdir tmpdir(tmp.path());
  CommandContext context;  // the acquisition library
  const Result<OrderedJson> reply =
      call("native_ocr_pdf_spans", R"({"pdfBytesBase64":"bm90IGEgcGRm"})", context);
  ASSERT_FALSE(reply.ok());
  EXPECT_TRUE(tmp.entries().empty());
}

// The inbox name can be changed so a test may point at a folder that does not exist. The config is
// wrapped under the "config" key the watch commands require.
std::string watch_config(const ScratchFolder& folder, std::string_view inbox = "inbox") {
  OrderedJson config = {{"inboxDir", (folder / std::string(inbox)).string()},
                        {"outputDir", (folder / "out").string()},
                        {"exportFormats", {"qbo"}},
                        {"pollIntervalMs", 60000}};
  return write_json(OrderedJson{{"config", config}});
}

TEST(Commands, WatchFolderStatusStartsEmpty) {
  CommandContext context;
  // Before any start, the status reports the export formats qbo and xlsx with no folders set.
  // Stopping a watcher that never started is not an error and returns the same status.
  const std::string initial =
      R"({"running":false,"inboxDir":null,"outputDir":null,"exportFormats":["qbo","xlsx"],)"
      R"("lastRunUnix":null,"totalRuns":0,"lastReport":null,"lastError":null})";
  EXPECT_EQ(reply_text(call("get_watch_folder_status", "{}", context)), initial);
  EXPECT_EQ(reply_text(call("stop_watch_folder", "{}", context)), initial);
}

TEST(Commands, WatchFolderStartFailureLeavesTheStatus) {
  ScratchFolder folder;
  CommandContext context;
  EXPECT_EQ(reply_text(call("start_watch_folder", watch_config(folder), context)),
            "error: Inbox directory does not exist: " + (folder / "inbox").string());
  // A failed start leaves the watcher's status equal to a default WatchFolderStatus.
  EXPECT_EQ(context.watch_folder->status(), WatchFolderStatus{});
}

TEST(Commands, WatchFolderRunsOnceWithoutTouchingTheWatcher) {
  ScratchFolder folder;
  std::filesystem::create_directories(folder / "inbox");
  CommandContext context;
  const Result<OrderedJson> started = call("start_watch_folder", watch_config(folder), context);
  ASSERT_TRUE(started.ok()) << started.error();
  // A start processes the inbox once at once, so the reply already counts one run.
  EXPECT_EQ(started.value()["running"], true);
  EXPECT_EQ(started.value()["totalRuns"], 1);

  // A one-off run writes its manifest to the output folder and reports 0 files for the empty
  // inbox. It leaves the running watcher's run count at 1.
  const Result<OrderedJson> once = call("watch_folder_process_once", watch_config(folder), context);
  ASSERT_TRUE(once.ok()) << once.error();
  EXPECT_EQ(once.value()["manifestPath"],
            (folder / "out" / "reconciliation-manifest.json").string());
  EXPECT_EQ(once.value()["manifest"]["totalFiles"], 0);
  EXPECT_EQ(context.watch_folder->status().total_runs, 1u);

  // Stopping reports running false and keeps the count of runs made.
  const Result<OrderedJson> stopped = call("stop_watch_folder", "{}", context);
  ASSERT_TRUE(stopped.ok());
  EXPECT_EQ(stopped.value()["running"], false);
  EXPECT_EQ(stopped.value()["totalRuns"], 1);
}

}  // namespace
}  // namespace tallyvale::desktop
