// samplegen: writes the bundled sample statements, the page the scanned sample is printed from,
// and wraps a scanned page image into an image-only PDF.
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>

#include "pdf_page_writer.h"
#include "sample_definitions.h"
#include "statement_layout.h"

namespace {

// Printed to standard error with exit status 2 whenever the arguments fit none of the three forms
// that main accepts.
constexpr const char* kUsage =
    "usage: samplegen OUTPUT_DIR              write the seven text samples\n"
    "       samplegen --scan-source FILE      write the page scanned-chase-image.pdf is made from\n"
    "       samplegen --image-pdf PGM FILE    wrap an 8-bit grey PGM page image into a PDF\n";

// Lays the whole statement out before anything is written, then reports what was written; the
// statement's layout alone decides whether each page's graphics and text become one content stream
// or two.
void write_statement(const samplegen::StatementData& statement, const std::string& path) {
  const auto pages = samplegen::lay_out(statement);
  samplegen::write_text_pdf(pages, path, samplegen::uses_contents_array(statement.layout));
  std::cout << "samplegen: wrote " << path << " (" << pages.size()
            << (pages.size() == 1 ? " page, " : " pages, ")
            << samplegen::transaction_count(statement) << " transactions)\n";
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read '" + path + "'");
  // Reads the whole file as it is; binary mode stops any newline translation from changing pixel
  // bytes.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Binary PGM ("P5"), as `pdftoppm -gray` writes it: header fields separated by white space,
// one white-space byte, then width x height bytes.
void write_image_pdf_from_pgm(const std::string& pgm_path, const std::string& pdf_path) {
  const std::string data = read_file(pgm_path);
  std::istringstream header(data);
  std::string magic;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t max_value = 0;
  header >> magic >> width >> height >> max_value;
  // A failed extraction, any other magic or a maximum other than 255 stops here, because the PDF
  // image is written with 8 bits per sample.
  if (!header || magic != "P5" || max_value != 255 || width == 0 || height == 0) {
    throw std::runtime_error("'" + pgm_path + "' is not an 8-bit binary PGM image");
  }
  // After the maximum value field the stream sits on the single separator byte, which the +1
  // skips: for the header "P5\n4 2\n255\n" tellg gives 10 and the pixels start at 11.
  const auto offset = static_cast<size_t>(header.tellg()) + 1;
  // The cast keeps width times height from wrapping in 32 bits; bytes after the pixels are
  // ignored, and only a short file is refused.
  const size_t size = static_cast<size_t>(width) * height;
  if (data.size() < offset + size) throw std::runtime_error("'" + pgm_path + "' is truncated");
  samplegen::write_image_pdf(width, height, data.substr(offset, size), pdf_path);
  std::cout << "samplegen: wrote " << pdf_path << " (" << width << "x" << height << " image)\n";
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() == 2 && args[0] == "--scan-source") {
      write_statement(samplegen::scanned_chase_source(), args[1]);
    } else if (args.size() == 3 && args[0] == "--image-pdf") {
      write_image_pdf_from_pgm(args[1], args[2]);
    } else if (args.size() == 1 && !args[0].starts_with("-")) {
      std::filesystem::create_directories(args[0]);
      for (const auto& statement : samplegen::text_samples()) {
        write_statement(statement, (std::filesystem::path(args[0]) / statement.file_name).string());
      }
    } else {
      std::cerr << kUsage;
      return 2;
    }
  } catch (const std::exception& error) {
    std::cerr << "samplegen: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
