// Writes the seed corpus of every fuzz target from the sample statements: the PDFs themselves
// and small generated ones, the spans and statements the engine makes of them, and texts cut
// from them. Generated at build time, so nothing large is committed.
// Usage: make-fuzz-seeds <samples folder> <seeds folder>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "glyph_code_font.h"
#include "tallyvale/entry.h"
#include "tallyvale/records_json.h"
#include "tallyvale/sha256.h"
#include "tallyvale/vector_spans.h"
#include "test_pdf.h"

namespace {

namespace fs = std::filesystem;

// The fuzz targets' -max_len for PDFs and JSON: libFuzzer cuts longer inputs short.
constexpr std::size_t kMaxSeedBytes = std::size_t{1} << 20;
using tallyvale::testing::GlyphCodeFont;
using tallyvale::testing::TestPdf;

// One folder per fuzz target, named as the target without its "_fuzzer".
class Seeds {
 public:
  // root is the seeds folder, which main empties before constructing this.
  explicit Seeds(fs::path root) : root_(std::move(root)) {}

  void add(const std::string& target, const std::string& name, std::string_view bytes) {
    // Each target's folder is created the first time something is added to it.
    const fs::path folder = root_ / target;
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open or write throws. main reports it and exits with 1.
    if (!out) throw std::runtime_error("cannot write " + (folder / name).string());
  }

  // Short texts named by their content's hash, so that duplicates collapse.
  void add_text(const std::string& target, std::string_view text) {
    // The first 16 hex digits of the SHA-256 become the file name. Equal texts map to the same
    // file, so a repeat only overwrites it.
    add(target, tallyvale::to_hex(tallyvale::sha256(text)).substr(0, 16), text);
  }

 private:
  fs::path root_;
};

// Nothing is checked here: a file that cannot be opened reads as an empty string.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The same document with every stream decoded and left uncompressed: a mutation of the content
// then reaches the content interpreter instead of breaking a Flate stream.
std::string uncompressed(const std::string& pdf_bytes) {
  QPDF pdf;
  // Warnings about a damaged sample would only clutter the build output.
  pdf.setSuppressWarnings(true);
  pdf.processMemoryFile("sample", pdf_bytes.data(), pdf_bytes.size());
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  writer.setCompressStreams(false);
  // The generalized decode level strips the common filters such as Flate, and disabling object
  // streams writes each object on its own. Together they leave the content readable as plain
  // bytes.
  writer.setDecodeLevel(qpdf_dl_generalized);
  writer.setObjectStreamMode(qpdf_o_disable);
  // A static ID makes the output identical on every build, so the seeds do not change from one run
  // to the next.
  writer.setStaticID(true);
  writer.write();
  const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
  return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

// Small PDFs, each showing one way text reaches a page.
std::map<std::string, std::string> generated_pdfs() {
  std::map<std::string, std::string> pdfs;
  // Builds a one-page document from raw content-stream text.
  const auto one_page = [](std::string_view content) {
    TestPdf pdf;
    pdf.add_page(content);
    return pdf.bytes();
  };
  // Exercises the text operators Tf, TL, Td, Tj, T*, TD, Tm, and TJ with its kerning numbers, plus
  // the ' and " operators that move to the next line before showing text. The amounts use
  // parentheses, a trailing minus, and thousands separators.
  pdfs["operators.pdf"] = one_page(
      "BT /F1 10 Tf 12 TL 72 720 Td (Statement Period: 01/01/2026 through 01/31/2026) Tj "
      "T* (Beginning Balance $1,000.00) Tj 0 -14 TD (01/05 Deposit 250.00) Tj "
      "1 0 0 1 72 650 Tm [(01/09) -2000 (Card purchase) -3000 (\\(45.10\\))] TJ "
      "(01/12 Fee 5.00-) ' 2 0 (01/31 Ending Balance 1,199.90) \" ET");
  // Hex-string operands, one of them opening with the FEFF byte-order mark, and a literal string
  // with octal, newline and parenthesis escapes.
  pdfs["strings.pdf"] = one_page(
      "BT /F1 9 Tf 72 720 Td <30312F3135> Tj 60 0 Td <FEFF00440065006200690074> Tj "
      "60 0 Td (\\101\\102\\n\\) esc) Tj 60 0 Td (100.00 CR) Tj ET");
  // A graphics-state save and restore with cm, a scaled text matrix, and the Tz, Tc, Tw and Ts
  // settings. An inline image sits between two text blocks, so the reader has to skip its data to
  // reach "after image".
  pdfs["scaled.pdf"] = one_page(
      "q 1 0 0 1 0 0 cm BT 2 0 0 2 36 700 Tm /F1 7 Tf 150 Tz 3 Tc 1 Tw 2 Ts (Total 12.00) Tj ET Q "
      "BI /W 1 /H 1 /BPC 8 /CS /G ID \x7f EI BT 72 600 Td (after image) Tj ET");
  {
    TestPdf pdf;
    QPDFObjectHandle contents = QPDFObjectHandle::newArray();
    // One page's content is split across three streams, raw, Flate and raw, with the break falling
    // inside the string "Deposit". The word only reads whole if the streams are joined in order.
    // The next two pages pass null contents and an empty third argument to add_page.
    contents.appendItem(pdf.raw_stream("BT 72 720 Td (Depo"));
    contents.appendItem(pdf.flate_stream("sit 10.00) Tj"));
    contents.appendItem(pdf.raw_stream(" ET"));
    pdf.add_page(contents);
    pdf.add_page(QPDFObjectHandle::newNull());
    pdf.add_page(pdf.raw_stream("BT 0 700 Td (no box) Tj ET"), "");
    pdfs["pages.pdf"] = pdf.bytes();
  }
  {
    TestPdf pdf;
    QPDFObjectHandle form = pdf.raw_stream("BT 72 700 Td (In the form) Tj ET");
    // A form XObject drawn through Do, so its text is reached only by following the page's
    // resources. The page is also rotated 90 degrees.
    form.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    QPDFObjectHandle page = pdf.add_page("/Fm1 Do BT 72 720 Td (On the page) Tj ET");
    page.getKey("/Resources").replaceKey("/XObject", QPDFObjectHandle::parse("<< >>"));
    page.getKey("/Resources").getKey("/XObject").replaceKey("/Fm1", form);
    page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(90));
    pdfs["form.pdf"] = pdf.bytes();
  }
  {
    TestPdf pdf;
    pdf.add_page(pdf.flate_stream("BT 72 720 Td (Balance 12.00) Tj ET"));
    // Saved with an empty first argument and "owner" as the second, as the name encrypted.pdf
    // suggests.
    pdfs["encrypted.pdf"] = pdf.bytes("", "owner");
  }
  {
    // Two-byte glyph codes: the plain reading is garbage, so the fonts are read (Poppler).
    TestPdf pdf;
    const std::u16string text = u"01/05 Deposit 250.00";
    const GlyphCodeFont font(text);
    QPDFObjectHandle page = pdf.add_page("BT /F2 10 Tf 72 720 Td " + font.hex(text) + " Tj ET");
    // The font is registered under /F2, the name the content stream selects.
    GlyphCodeFont::add_to_page(page, "/F2", font.make(pdf.qpdf(), true));
    pdfs["glyph-codes.pdf"] = pdf.bytes();
  }
  return pdfs;
}

// Tesseract's TSV for the spans, as if the page had been scanned at 300 dots per inch.
std::string as_tesseract_tsv(const std::vector<tallyvale::PageSpan>& spans) {
  // The header row, then a page-level row (level 1) sized 2550 by 3300 pixels, which is 8.5 by 11
  // inches at 300 dots per inch.
  std::string tsv =
      "level\tpage_num\tblock_num\tpar_num\tline_num\tword_num\tleft\ttop\twidth\theight\tconf"
      "\ttext\n1\t1\t0\t0\t0\t0\t0\t0\t2550\t3300\t-1\t\n";
  int word = 0;
  for (const tallyvale::PageSpan& span : spans) {
    // Only page 1 is written. The loop stops at the first span from another page, so spans are
    // expected to arrive page by page.
    if (span.page != 1) break;
    // At 300 dpi a pixel is 72/300 = 0.24 points, so 72 points becomes 300 pixels.
    const auto px = [](double points) { return std::to_string(std::lround(points / 0.24)); };
    tsv += "5\t1\t1\t1\t1\t" + std::to_string(++word) + "\t" + px(span.x) + "\t" + px(span.y) +
           "\t" + px(span.width) + "\t" + px(span.height) + "\t96.5\t" + span.text + "\n";
  }
  return tsv;
}

// Standard base64 with "=" padding, used to make a valid seed for the decoder.
std::string base64(std::string_view bytes) {
  constexpr std::string_view kLetters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // n is the number of real bytes in this group of three. With one byte left, k <= 1 emits two
    // letters followed by two "=", giving four characters for one byte.
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    uint32_t group = 0;
    for (std::size_t k = 0; k < 3; ++k)
      group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    for (std::size_t k = 0; k < 4; ++k)
      out += k <= n ? kLetters[(group >> (18 - 6 * k)) & 63] : '=';
  }
  return out;
}

void write_seeds(const fs::path& samples, Seeds& seeds) {
  std::vector<fs::path> pdfs;
  for (const auto& entry : fs::directory_iterator(samples))
    if (entry.path().extension() == ".pdf") pdfs.push_back(entry.path());
  // Sorting makes the seed set and the order of statements the same on every run, and
  // statements[0] and statements[1] below depend on that order.
  std::sort(pdfs.begin(), pdfs.end());

  std::vector<std::string> statements;
  std::set<std::string> texts;
  for (const fs::path& path : pdfs) {
    const std::string name = path.stem().string();
    const std::string bytes = read_file(path);
    seeds.add("vector_spans", name + ".pdf", bytes);
    // Only where it differs and stays within the targets' input limit (the scanned page's
    // image decodes to megabytes).
    const std::string plain = uncompressed(bytes);
    // The uncompressed copy is kept only if it differs from the original and fits under the
    // targets' -max_len.
    if (plain != bytes && plain.size() <= kMaxSeedBytes) {
      seeds.add("vector_spans", name + "-uncompressed.pdf", plain);
    }

    const tallyvale::Result<tallyvale::SpanExtraction> extraction =
        tallyvale::extract_vector_spans(path.string());
    // A sample that cannot be read aborts the whole run rather than leaving a target with fewer
    // seeds.
    if (!extraction) throw std::runtime_error(extraction.error());
    const std::vector<tallyvale::PageSpan>& spans = extraction.value().spans;
    if (spans.empty()) continue;  // the scanned sample has no text layer
    const std::string spans_json = tallyvale::write_json(tallyvale::array_of(spans));
    seeds.add("parse_statement_spans", name + ".json", spans_json);
    seeds.add("tesseract_tsv", name + ".tsv", as_tesseract_tsv(spans));

    // The span JSON is parsed into a statement under the sample's file name. The same statement
    // then seeds reconciliation, the exports and merging.
    const tallyvale::Result<std::string> statement =
        tallyvale::parse_statement_spans(spans_json, path.filename().string());
    if (!statement) throw std::runtime_error(statement.error());
    seeds.add("reconcile_statement_json", name + ".json", statement.value());
    seeds.add("exports", name + ".json", statement.value());
    statements.push_back(statement.value());
    // Short span texts are gathered into a set, which removes duplicates and sorts them before
    // they become amount and date seeds.
    for (const tallyvale::PageSpan& span : spans)
      if (span.text.size() <= 64) texts.insert(span.text);
  }
  // pair.json below needs at least two statements.
  if (statements.size() < 2) throw std::runtime_error("fewer than two sample statements read");

  // Joins JSON texts that are already serialised into one array. out.size() > 1 means an item
  // already follows the "[", so a comma is needed.
  const auto array = [](const std::vector<std::string>& items) {
    std::string out = "[";
    for (const std::string& item : items)
      out += (out.size() > 1 ? "," : "") + item;
    return out + "]";
  };
  seeds.add("merge_statements_json", "all.json", array(statements));
  seeds.add("merge_statements_json", "pair.json", array({statements[0], statements[1]}));
  // An empty array covers merging with nothing to merge.
  seeds.add("merge_statements_json", "empty.json", "[]");

  for (const std::string& text : texts)
    seeds.add_text("amount_date", text);
  // Hand-written forms next to the ones found in the samples: signs shown by a minus, parentheses
  // or CR, a decimal comma, several date layouts, a leap day, and period lines, one of which
  // crosses a year end.
  for (const std::string_view text :
       {"$1,234.56", "(12.00)", "45.00-", "100.00 CR", "-$0.01", "1.234,56", "12/15/26",
        "2026-12-15", "Dec 15, 2026", "sept 3", "02/29/2028",
        "Statement Period: 12/01/2026 through 01/31/2027", "November 1 - November 30, 2026"})
    seeds.add_text("amount_date", text);

  // The length is given explicitly because the literal contains NUL bytes, which would otherwise
  // end the string early. It puts binary image-file header bytes in front of one valid word row.
  seeds.add("tesseract_tsv", "png-header.tsv",
            std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x09\xf6\0\0\x0c\xe4", 24) +
                "\n5\t1\t1\t1\t1\t1\t300\t600\t100\t20\t96\tDeposit\n");

  // A minimal config, a full one, one with nulls and a poll interval of 2^64 - 1, and a wrongly
  // shaped array.
  for (const std::string_view config :
       {R"({"inboxDir":"in","outputDir":"out"})",
        R"({"inboxDir":"in","outputDir":"out","exportFormats":["qbo","iif","csv","xero","xlsx"],)"
        R"("tesseractPath":"/usr/bin/tesseract","pollIntervalMs":2500})",
        R"({"inboxDir":"i","outputDir":"o","exportFormats":null,"tesseractPath":null,)"
        R"("pollIntervalMs":18446744073709551615})",
        R"([{"inboxDir":[[[[]]]]}])"})
    seeds.add_text("watch_folder_config", config);

  const std::map<std::string, std::string> generated = generated_pdfs();
  for (const auto& [name, bytes] : generated)
    seeds.add("vector_spans", name, bytes);
  // The base64 of a real document gives the decoder one long valid input.
  seeds.add_text("base64", base64(generated.at("operators.pdf")));
  // Short cases for the strict decoder: empty, padded, an exact group, a trailing newline, "="
  // inside a group, and a length that is not a multiple of four.
  for (const std::string_view text : {"", "AA==", "QUI=", "QUJD", "QUJD\n", "QU=D", "Q"})
    seeds.add_text("base64", text);
}

}  // namespace

// Exits with 2 on wrong usage, 1 when any step throws, and 0 on success.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make-fuzz-seeds <samples folder> <seeds folder>\n";
    return 2;
  }
  try {
    // The seeds folder is emptied first, so seeds left from an earlier run cannot linger in the
    // corpus.
    fs::remove_all(argv[2]);
    Seeds seeds{fs::path(argv[2])};
    write_seeds(argv[1], seeds);
  } catch (const std::exception& e) {
    std::cerr << "make-fuzz-seeds: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
