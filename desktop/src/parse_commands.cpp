// The parse and OCR commands: spans from the page or from a PDF file, then the statement.
#include <chrono>

#include "base64.h"
#include "command_args.h"
#include "commands.h"
#include "file_io.h"
#include "tallyvale/acquire.h"
#include "tallyvale/careful_reading.h"
#include "tallyvale/ocr_spans.h"
#include "tallyvale/statement_file.h"
#include "tallyvale/statement_pdf.h"
#include "tallyvale/statement_reading.h"
#include "tallyvale/text.h"

namespace tallyvale::desktop {

namespace {

// The engine reported when the page supplied the spans and the careful reading was not used.
constexpr std::string_view kPageEngine = "native_core";
// Prefix of the temporary file that holds a base64 payload while OCR reads it.
constexpr std::string_view kOcrInputPrefix = "tallyvale-ocr-input-";

OrderedJson parse_response(const StatementResult& statement, std::string_view engine, bool used_ocr,
                           uint64_t span_count, std::chrono::steady_clock::time_point started) {
  const auto elapsed = std::chrono::steady_clock::now() - started;
  OrderedJson response = OrderedJson::object();
  response["statement"] = to_json(statement);
  response["extractionEngine"] = engine;
  response["usedOcr"] = used_ocr;
  response["spanCount"] = span_count;
  response["durationMs"] =
      static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
  return response;
}

// A missing value and a whitespace-only value count alike. A pdfPath of "  " therefore falls
// through to the base64 branch.
bool is_blank(const std::optional<std::string>& value) {
  return !value || text::trim(*value).empty();
}

}  // namespace

SpanSources local_span_sources() {
  return SpanSources{
      .acquire =
          [](const std::string& pdf_path, bool force_ocr,
             const std::optional<std::string>& tesseract_path, const PdfOpenOptions& open) {
            return acquire_statement_spans(pdf_path, force_ocr, tesseract_path, {}, open);
          },
      .careful =
          [](const std::string& pdf_path, const SpanExtraction& extraction,
             const PdfOpenOptions& open) {
            // If the file cannot be read again, the careful reading falls back to the spans
            // already extracted rather than failing the command.
            const Result<std::string> bytes =
                read_statement_file(pdf_path, StatementLinks::kFollow);
            return bytes ? careful_reading_spans(bytes.value(), extraction, open)
                         : extraction.spans;
          },
      .ocr = [](const std::string& pdf_path, const std::optional<std::string>& tesseract_path,
                const PdfOpenOptions& open) -> Result<SpanExtraction> {
        // Read as every statement file is, so a pipe or a huge file fails at once.
        Result<std::string> bytes = read_statement_file(pdf_path, StatementLinks::kFollow);
        if (!bytes) return Failure{bytes.error()};
        return ocr_statement_spans_from_bytes(bytes.value(), pdf_path, tesseract_path, {}, open);
      },
  };
}

Result<OrderedJson> native_parse_and_reconcile(const nlohmann::json& json_args,
                                               CommandContext& context) {
  const auto started = std::chrono::steady_clock::now();
  // Every argument is decoded before any decision is made. A malformed password or reading choice
  // fails the call even when usable spans were given.
  Result<CommandArgs> args = CommandArgs::of("native_parse_and_reconcile", json_args);
  if (!args) return Failure{args.error()};
  Result<std::optional<std::vector<PageSpan>>> spans = args.value().optional_spans("spans");
  if (!spans) return Failure{spans.error()};
  Result<std::optional<std::string>> file_path = args.value().optional_string("filePath");
  if (!file_path) return Failure{file_path.error()};
  Result<std::string> file_name = args.value().required_string("fileName");
  if (!file_name) return Failure{file_name.error()};
  Result<bool> force_ocr = args.value().optional_flag("forceOcr");
  if (!force_ocr) return Failure{force_ocr.error()};
  Result<std::optional<std::string>> tesseract_path = args.value().optional_string("tesseractPath");
  if (!tesseract_path) return Failure{tesseract_path.error()};
  // An encrypted file's password, for this reading only: never put in the answer or a message.
  // Without the right one the failure ends with kPasswordRequired or kPasswordIncorrect.
  Result<std::optional<std::string>> password = args.value().optional_string("password");
  if (!password) return Failure{password.error()};
  const PdfOpenOptions open{.password = std::move(password.value())};
  // How the user says to read the file (Read as…); absent members mean detect.
  Result<ReadingChoices> choices = args.value().reading_choices();
  if (!choices) return Failure{choices.error()};

  const std::optional<std::vector<PageSpan>>& given = spans.value();
  // Page spans are used only when they are present, non-empty and forceOcr is false. An empty
  // array, or forceOcr, sends the call to the file. This branch reads no file, so it needs no
  // chosen path, and it ignores tesseractPath and password.
  if (given && !given->empty() && !force_ocr.value()) {
    StatementReading reading = run_reading_chain(*given, file_name.value(), {}, choices.value());
    return parse_response(reading.statement, reading.careful ? kCarefulReadingEngine : kPageEngine,
                          false, given->size(), started);
  }
  // Neither usable spans nor a path leaves nothing to read.
  if (!file_path.value()) {
    return Failure{
        "native_parse_and_reconcile requires either non-empty spans or a local filePath"};
  }
  // Only a PDF the user chose in the open dialog is read: the page alone cannot name a file.
  if (!context.chosen_paths.may_read(*file_path.value())) {
    return Failure{refused_read_message(*file_path.value())};
  }
  // The path goes on exactly as received.
  Result<SpanExtraction> extraction =
      context.spans.acquire(*file_path.value(), force_ocr.value(), tesseract_path.value(), open);
  if (!extraction) return Failure{extraction.error()};
  const SpanExtraction& extracted = extraction.value();
  const std::string& path = *file_path.value();
  // The careful source is wrapped in a lambda so that the file is read again only if
  // read_extraction calls it. Its reference captures all live until this function returns.
  StatementReading reading = read_extraction(
      extracted, file_name.value(), [&] { return context.spans.careful(path, extracted, open); },
      choices.value());
  // When the careful reading is used, its engine name replaces the extraction's own.
  const std::string_view engine =
      reading.careful ? kCarefulReadingEngine : std::string_view(extracted.engine);
  return parse_response(reading.statement, engine, extracted.used_ocr, extracted.spans.size(),
                        started);
}

Result<OrderedJson> native_ocr_pdf_spans(const nlohmann::json& json_args, CommandContext& context) {
  Result<CommandArgs> args = CommandArgs::of("native_ocr_pdf_spans", json_args);
  if (!args) return Failure{args.error()};
  Result<std::optional<std::string>> pdf_path = args.value().optional_string("pdfPath");
  if (!pdf_path) return Failure{pdf_path.error()};
  Result<std::optional<std::string>> pdf_base64 = args.value().optional_string("pdfBytesBase64");
  if (!pdf_base64) return Failure{pdf_base64.error()};
  Result<std::optional<std::string>> tesseract_path = args.value().optional_string("tesseractPath");
  if (!tesseract_path) return Failure{tesseract_path.error()};
  Result<std::optional<std::string>> password = args.value().optional_string("password");
  if (!password) return Failure{password.error()};
  const PdfOpenOptions open{.password = std::move(password.value())};

  // A placeholder failure. Each branch below either assigns the extraction or returns first.
  Result<SpanExtraction> extraction = Failure{};
  // pdfPath wins when both are given; the base64 payload is then ignored.
  if (!is_blank(pdf_path.value())) {
    if (!context.chosen_paths.may_read(*pdf_path.value())) {
      return Failure{refused_read_message(*pdf_path.value())};
    }
    extraction = context.spans.ocr(*pdf_path.value(), tesseract_path.value(), open);
  } else if (!is_blank(pdf_base64.value())) {
    // The payload is decoded strictly before anything touches the disk, so a bad payload leaves no
    // file behind.
    Result<std::string> bytes = decode_base64_strict(*pdf_base64.value());
    if (!bytes) return Failure{"Invalid base64 PDF payload: " + bytes.error()};
    Result<std::filesystem::path> input =
        write_private_temp_file(kOcrInputPrefix, ".pdf", bytes.value());
    if (!input) return Failure{"Failed writing temporary OCR PDF: " + input.error()};
    // The guard's scope is this block, so the temporary file is removed only after OCR has
    // returned, whether it succeeded or not.
    const RemoveFileOnExit remove_input(input.value());
    extraction = context.spans.ocr(input.value().string(), tesseract_path.value(), open);
  } else {
    return Failure{"native_ocr_pdf_spans requires either pdfPath or pdfBytesBase64"};
  }
  if (!extraction) return Failure{extraction.error()};
  // The spans go back as they were extracted; unlike the parse command, no statement is read from
  // them.
  return to_json(extraction.value());
}

}  // namespace tallyvale::desktop
