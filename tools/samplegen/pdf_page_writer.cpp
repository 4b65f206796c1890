// Serialises placed text into content-stream operators and writes pages through QPDF.
#include "pdf_page_writer.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace samplegen {
namespace {

// Width a statement reader assumes for a run it cannot measure: 0.52 of the size per character.
constexpr double kEstimatedWidthFactor = 0.52;
// Cells closer than this may be merged by a reader (its limit is 12 pt for any font size).
constexpr double kMinimumCellGap = 12.5;
// Baselines closer than this but not equal may be grouped into one line by a reader.
constexpr double kMinimumLineDistance = 8;

// Positions and sizes are kept to 1/100 pt so that equal baselines compare equal and serialised
// numbers match stored ones; 72.346 becomes 72.35.
double round_hundredths(double value) {
  return std::round(value * 100) / 100;
}

const char* font_resource(Font font) {
  return font == Font::kHelvetica ? "/F1" : "/F2";
}

std::string pdf_string(std::string_view text) {
  std::string out = "(";
  for (char c : text) {
    // Every piece of shown text passes through here, so a byte outside printable ASCII throws from
    // glyph_width before any content is produced; the escaping covers the three characters a PDF
    // literal string reserves, so a(b) is written as (a\(b\)).
    glyph_width(Font::kHelvetica, c);  // refuses anything but printable ASCII
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  out += ')';
  return out;
}

// A TJ array: pair kerning as positive adjustments and each space as a -278 adjustment, which
// moves the pen exactly as far as Helvetica's space glyph (both fonts' spaces are 278 wide).
std::string kerned_array(std::string_view text) {
  // Traced for "Ta b": 'T' and 'a' kern by -120, so (T) is flushed and 120 written; the space
  // flushes (a) and writes -278; the end flushes (b), giving [(T) 120 (a) -278 (b)]. A positive TJ
  // number moves the next glyph left, hence the flipped sign; pairs across a space are never
  // kerned.
  std::string out = "[";
  std::string piece;
  auto flush = [&] {
    if (!piece.empty()) out += pdf_string(piece);
    piece.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') {
      flush();
      out += " -278 ";
      continue;
    }
    piece += text[i];
    if (i + 1 < text.size() && text[i + 1] != ' ') {
      const int kern = kerning(text[i], text[i + 1]);
      if (kern != 0) {
        flush();
        out += ' ' + std::to_string(-kern) + ' ';
      }
    }
  }
  flush();
  out += "]";
  return out;
}

// PDF y runs up from the bottom edge, so a baseline 72 pt below the top sits at y 720.
double pdf_y(double top) {
  return kPageHeight - top;
}

std::string font_operator(const TextRun& run, double size) {
  return std::string(font_resource(run.font)) + ' ' + pdf_number(size) + " Tf ";
}

std::string matrix_content(const std::vector<TextRun>& runs) {
  std::string out;
  for (const TextRun& run : runs) {
    out += "BT " + font_operator(run, run.size) + "1 0 0 1 " + pdf_number(run.x) + ' ' +
           pdf_number(pdf_y(run.top)) + " Tm " + pdf_string(run.text) + " Tj ET\n";
  }
  return out;
}

std::string scaled_kerned_content(const std::vector<TextRun>& runs) {
  std::string out;
  for (const TextRun& run : runs) {
    // The font is set at size 1 and the matrix scales by the run's size, so TJ adjustments,
    // counted in thousandths of text space, grow with the size exactly as glyph widths do.
    const std::string size = pdf_number(run.size);
    out += "BT " + font_operator(run, 1) + size + " 0 0 " + size + ' ' + pdf_number(run.x) + ' ' +
           pdf_number(pdf_y(run.top)) + " Tm " + kerned_array(run.text) + " TJ ET\n";
  }
  return out;
}

// Td moves relative to the start of the previous run, which showing text does not change.
std::string relative_content(const std::vector<TextRun>& runs) {
  std::string out;
  for (size_t i = 0; i < runs.size(); ++i) {
    const TextRun& run = runs[i];
    // A new BT block starts whenever the baseline differs from the previous run's, so the runs of
    // one line share a block only if they are adjacent in runs_.
    const bool new_line = i == 0 || runs[i - 1].top != run.top;
    if (new_line) {
      if (i > 0) out += "ET\n";
      out += "BT " + font_operator(run, run.size) + pdf_number(run.x) + ' ' +
             pdf_number(pdf_y(run.top)) + " Td ";
    } else {
      const TextRun& previous = runs[i - 1];
      if (previous.font != run.font || previous.size != run.size) {
        out += font_operator(run, run.size);
      }
      // Offsets are taken from the previous run's start: runs at x 72 and x 400 give "328 0 Td".
      out += pdf_number(run.x - previous.x) + " 0 Td ";
    }
    out += pdf_string(run.text) + " Tj ";
  }
  if (!runs.empty()) out += "ET\n";
  return out;
}

// One text block for the page: a line at the current leading below the previous one is reached
// with T*, any other distance with TD (which also makes it the new leading).
std::string leading_content(const std::vector<TextRun>& runs) {
  if (runs.empty()) return {};
  // The usual row distance of 11 pt is set as the leading up front, so rows 11 pt apart need only
  // T*.
  std::string out = "BT 11 TL\n";
  double leading = 11;
  const TextRun* previous = nullptr;
  for (const TextRun& run : runs) {
    if (previous == nullptr || previous->font != run.font || previous->size != run.size) {
      out += font_operator(run, run.size);
    }
    if (previous == nullptr) {
      out += pdf_number(run.x) + ' ' + pdf_number(pdf_y(run.top)) + " Td ";
    } else if (previous->top == run.top) {
      out += pdf_number(run.x - previous->x) + " 0 Td ";
    } else {
      // Both offsets are rounded so floating-point noise cannot turn an 11 pt step into a TD; a
      // previous run at top 100, x 72 and this one at top 125, x 90 give "18 -25 TD" and a leading
      // of 25.
      const double down = round_hundredths(run.top - previous->top);
      const double across = round_hundredths(run.x - previous->x);
      if (down == leading) {
        out += "T* ";
        // T* goes to the start of the previous run's line, so a run starting at another x still
        // needs a horizontal Td after it.
        if (across != 0) out += pdf_number(across) + " 0 Td ";
      } else {
        out += pdf_number(across) + ' ' + pdf_number(-down) + " TD ";
        leading = down;
      }
    }
    out += pdf_string(run.text) + " Tj\n";
    previous = &run;
  }
  out += "ET\n";
  return out;
}

// An unembedded standard Type1 font, made indirect once so that every page's resources point at
// the same object.
QPDFObjectHandle standard_font(QPDF& pdf, const std::string& base_font) {
  return pdf.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /Font /Subtype /Type1 /BaseFont /" + base_font + " /Encoding /WinAnsiEncoding >>"));
}

// A deterministic /ID and no object streams keep the bytes stable for the same pages; only image
// PDFs ask for compressed streams.
void write_reproducibly(QPDF& pdf, const std::string& path, bool compress) {
  QPDFWriter writer(pdf, path.c_str());
  writer.setDeterministicID(true);
  writer.setCompressStreams(compress);
  writer.setObjectStreamMode(qpdf_o_disable);
  writer.write();
}

}  // namespace

std::string pdf_number(double value) {
  double rounded = round_hundredths(value);
  // -0.001 rounds to -0, which compares equal to 0; assigning 0 drops the sign so "%.2f" cannot
  // print "-0.00".
  if (rounded == 0) rounded = 0;  // no "-0"
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", rounded);
  std::string out = buffer;
  // Trailing zeros and then a bare point are removed: 12.50 gives "12.5" and 3.00 gives "3";
  // "%.2f" always writes a point, so integer digits are never removed.
  while (out.back() == '0')
    out.pop_back();
  if (out.back() == '.') out.pop_back();
  return out;
}

void Page::text(double x, double top, Font font, double size, std::string_view text, Align align) {
  // The rule applies whatever the operator set, so the same rows stay valid under every layout;
  // kerned_array turns each single space into one -278 adjustment.
  if (text.empty() || text.front() == ' ' || text.back() == ' ' ||
      text.find("  ") != std::string_view::npos) {
    throw std::invalid_argument("sample text needs single inner spaces only: '" +
                                std::string(text) + "'");
  }
  // Only the kerned operator set draws kerned text, so right alignment measures exactly what will
  // be drawn.
  const bool kerned = operators_ == TextOperators::kScaledKerned;
  const double width = text_width(font, size, text, kerned);  // also refuses non-ASCII text
  // Right alignment at x 540 with a measured width of 30.51 puts the left edge at 509.49.
  const double left = align == Align::kLeft ? x : x - width;
  runs_.push_back(TextRun{.x = round_hundredths(left),
                          .top = round_hundredths(top),
                          .font = font,
                          .size = size,
                          .text = std::string(text)});
}

void Page::rule(double x0, double x1, double top, double line_width) {
  graphics_ += pdf_number(line_width) + " w " + pdf_number(x0) + ' ' + pdf_number(pdf_y(top)) +
               " m " + pdf_number(x1) + ' ' + pdf_number(pdf_y(top)) + " l S\n";
}

void Page::shade(double x, double top, double width, double height, double gray) {
  // re takes the lower-left corner, hence pdf_y(top + height); the fill colour is set back to
  // black so later content is not painted grey.
  graphics_ += pdf_number(gray) + " g " + pdf_number(x) + ' ' + pdf_number(pdf_y(top + height)) +
               ' ' + pdf_number(width) + ' ' + pdf_number(height) + " re f 0 g\n";
}

void Page::check_separation() const {
  for (size_t i = 0; i < runs_.size(); ++i) {
    const TextRun& a = runs_[i];
    for (size_t j = i + 1; j < runs_.size(); ++j) {
      const TextRun& b = runs_[j];
      const double distance = std::fabs(a.top - b.top);
      // Equal baselines count as one line and are checked as cells below; any other distance under
      // 8 pt is refused outright.
      if (distance > 0 && distance < kMinimumLineDistance) {
        throw std::logic_error("baselines too close: '" + a.text + "' and '" + b.text + "'");
      }
      if (distance > 0) continue;
      const TextRun& left = a.x <= b.x ? a : b;
      const TextRun& right = a.x <= b.x ? b : a;
      const double drawn_end = left.x + text_width(left.font, left.size, left.text);
      const double estimated_end =
          left.x + static_cast<double>(left.text.size()) * left.size * kEstimatedWidthFactor;
      // The wider of the measured and estimated widths counts: "Deposit" at 9 pt measures 30.51
      // but is estimated at 7 × 9 × 0.52 = 32.76, so the next cell on that baseline must start at
      // least 45.26 pt to its right.
      if (right.x - std::max(drawn_end, estimated_end) < kMinimumCellGap) {
        throw std::logic_error("cells too close: '" + left.text + "' and '" + right.text + "'");
      }
    }
  }
}

std::string Page::text_content() const {
  switch (operators_) {
    case TextOperators::kMatrix:
      return matrix_content(runs_);
    case TextOperators::kRelative:
      return relative_content(runs_);
    case TextOperators::kLeading:
      return leading_content(runs_);
    case TextOperators::kScaledKerned:
      return scaled_kerned_content(runs_);
  }
  // Reached only if operators_ holds a value outside the four enumerators.
  return {};
}

void write_text_pdf(const std::vector<Page>& pages, const std::string& path, bool contents_array) {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
  fonts.replaceKey("/F1", standard_font(pdf, "Helvetica"));
  fonts.replaceKey("/F2", standard_font(pdf, "Helvetica-Bold"));
  QPDFPageDocumentHelper document(pdf);
  for (const Page& page : pages) {
    // Every page is checked before the writer is created at the end, so a separation error means
    // no file is written at all.
    page.check_separation();
    QPDFObjectHandle dictionary =
        QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>");
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/Font", fonts);
    resources.replaceKey("/ProcSet", QPDFObjectHandle::parse("[/PDF /Text]"));
    dictionary.replaceKey("/Resources", resources);
    // Graphics come first in both forms, so shading is painted beneath the text.
    if (contents_array) {
      QPDFObjectHandle streams = QPDFObjectHandle::newArray();
      streams.appendItem(pdf.newStream(page.graphics_content()));
      streams.appendItem(pdf.newStream(page.text_content()));
      dictionary.replaceKey("/Contents", streams);
    } else {
      dictionary.replaceKey("/Contents",
                            pdf.newStream(page.graphics_content() + page.text_content()));
    }
    document.addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(dictionary)), false);
  }
  write_reproducibly(pdf, path, false);
}

void write_image_pdf(uint32_t width, uint32_t height, const std::string& grey_pixels,
                     const std::string& path) {
  // The pixel data must hold exactly one byte per sample, width × height in all.
  if (grey_pixels.size() != static_cast<size_t>(width) * height) {
    throw std::invalid_argument("image data does not match its size");
  }
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle image = pdf.newStream(grey_pixels);
  QPDFObjectHandle image_dictionary = image.getDict();
  image_dictionary.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  image_dictionary.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
  image_dictionary.replaceKey("/Width", QPDFObjectHandle::newInteger(width));
  image_dictionary.replaceKey("/Height", QPDFObjectHandle::newInteger(height));
  image_dictionary.replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceGray"));
  image_dictionary.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
  QPDFObjectHandle dictionary =
      QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>");
  QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
  xobjects.replaceKey("/Im1", image);
  QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
  resources.replaceKey("/XObject", xobjects);
  dictionary.replaceKey("/Resources", resources);
  // The cm matrix stretches the unit image square over the full 612 × 792 page, whatever the
  // image's own proportions.
  dictionary.replaceKey("/Contents", pdf.newStream("q 612 0 0 792 0 0 cm /Im1 Do Q\n"));
  QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(dictionary)),
                                      false);
  write_reproducibly(pdf, path, true);
}

}  // namespace samplegen
