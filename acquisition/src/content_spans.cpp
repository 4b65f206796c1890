#include "tallyvale/content_spans.h"

#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDFTokenizer.hh>

#include <charconv>
#include <cmath>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "tallyvale/extraction_limits.h"
#include "tallyvale/pdf_text.h"

namespace tallyvale {

namespace {

using Token = QPDFTokenizer::Token;

constexpr double kInitialFontSize = 9.0;
constexpr double kInitialLeading = 12.0;
constexpr double kMinimumFontSize = 0.1;       // smaller Tf sizes are hidden-text tricks
constexpr double kWordGapAdjustment = -180.0;  // TJ moves beyond this (thousandths) are spaces

bool is_inline_image_data_start(const std::string& op) {
  return op.size() == 2 && op[0] == 'I' && op[1] == 'D';
}

bool is_number(const Token& token) {
  return token.getType() == QPDFTokenizer::tt_integer || token.getType() == QPDFTokenizer::tt_real;
}

// Numbers are converted only when an operator of the table uses them: most operands of a
// statement's content belong to path and colour operators and are never looked at.
std::optional<double> number_of(const Token& token) {
  if (!is_number(token)) return std::nullopt;
  std::string_view text = token.getValue();
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() ||
      !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// Operands are kept as the tokenizer's tokens: building QPDF object handles for each of them
// costs about three times the whole interpretation.
class ContentInterpreter {
 public:
  ContentInterpreter(uint32_t page, double page_height, std::vector<PageSpan>& spans)
      : page_(page), page_height_(page_height), spans_(spans) {}

  bool run(std::string_view content) {
    // BufferInputSource only reads; the cast satisfies its non-const constructor.
    Buffer buffer(reinterpret_cast<unsigned char*>(const_cast<char*>(content.data())),
                  content.size());
    const std::shared_ptr<InputSource> input =
        std::make_shared<BufferInputSource>(context_, &buffer);
    QPDFTokenizer tokenizer;
    tokenizer.allowEOF();
    for (;;) {
      Token token = tokenizer.readToken(input, context_, true);
      switch (token.getType()) {
        case QPDFTokenizer::tt_eof:
          return open_.empty();
        case QPDFTokenizer::tt_bad:
          return false;
        case QPDFTokenizer::tt_array_open:
        case QPDFTokenizer::tt_dict_open: {
          const char opener = token.getType() == QPDFTokenizer::tt_array_open ? '[' : '<';
          if (open_.empty()) {
            if (!room_for_operand()) return false;
            if (opener == '[') array_starts_.push_back(items_.size());
            operands_.push_back(std::move(token));  // stands for the whole array or dictionary
          }
          open_.push_back(opener);
          break;
        }
        case QPDFTokenizer::tt_array_close:
        case QPDFTokenizer::tt_dict_close: {
          const char opener = token.getType() == QPDFTokenizer::tt_array_close ? '[' : '<';
          if (open_.empty() || open_.back() != opener) return false;
          open_.pop_back();
          break;
        }
        case QPDFTokenizer::tt_word:
          if (!open_.empty()) break;  // an operator inside an array or dictionary is a value
          if (is_inline_image_data_start(token.getValue()) &&
              !skip_inline_image_data(tokenizer, input)) {
            return false;
          }
          if (!apply(token.getValue())) return false;
          operands_.clear();
          items_.clear();
          array_starts_.clear();
          break;
        default:  // numbers, strings, names, booleans, null, braces
          if (open_.empty()) {
            if (!room_for_operand()) return false;
            operands_.push_back(std::move(token));
          } else if (open_.size() == 1 && open_.front() == '[') {
            if (!room_for_item()) return false;
            items_.push_back(std::move(token));
          }
          break;
      }
    }
  }

  // What the content exceeded when run gave up on a bound, or nothing.
  const std::string& over_limit() const { return over_limit_; }

 private:
  // Operands and array items pile up until an operator comes, and a few bytes of content make
  // each: without a bound a small compressed stream fills the memory.
  bool room_for_operand() {
    if (operands_.size() < kMaxContentOperands) return true;
    over_limit_ = "more than " + std::to_string(kMaxContentOperands) +
                  " operands in one operation on page " + std::to_string(page_);
    return false;
  }

  bool room_for_item() {
    if (items_.size() < kMaxContentArrayItems) return true;
    over_limit_ = "more than " + std::to_string(kMaxContentArrayItems) +
                  " array items in one operation on page " + std::to_string(page_);
    return false;
  }

  // The binary data after ID runs up to EI and must never be read as operators.
  bool skip_inline_image_data(QPDFTokenizer& tokenizer,
                              const std::shared_ptr<InputSource>& input) const {
    char separator = 0;
    if (input->read(&separator, 1) != 1) return false;  // the single white space after ID
    tokenizer.expectInlineImage(input);
    return tokenizer.readToken(input, context_, true).getType() == QPDFTokenizer::tt_inline_image;
  }

  std::optional<double> number_at(std::size_t index) const { return number_of(operands_[index]); }

  bool is_string_at(std::size_t index) const {
    return operands_[index].getType() == QPDFTokenizer::tt_string;
  }

  // False when a bound stops the content.
  bool apply(const std::string& op) {
    if (op.size() != 2) return true;  // ' and " are not followed either
    const std::size_t count = operands_.size();
    const char a = op[0];
    const char b = op[1];
    if (a == 'B' && b == 'T') {
      x_ = 0;
      y_ = 0;
      in_text_ = true;
    } else if (a == 'E' && b == 'T') {
      in_text_ = false;
    } else if (a != 'T') {
      return true;
    } else if (b == 'f' && count >= 2) {
      if (const auto size = number_at(1); size && std::fabs(*size) > kMinimumFontSize) {
        font_size_ = std::fabs(*size);
      }
    } else if (b == 'L' && count >= 1) {
      if (const auto leading = number_at(0)) leading_ = *leading;
    } else if (b == 'm' && count >= 6) {
      if (const auto scale = number_at(0); scale && std::fabs(*scale) > 1) {
        font_size_ = std::fabs(*scale);
      }
      if (const auto x = number_at(4)) x_ = *x;
      if (const auto y = number_at(5)) y_ = *y;
    } else if ((b == 'd' || b == 'D') && count >= 2) {
      const double tx = number_at(0).value_or(0);
      const double ty = number_at(1).value_or(0);
      if (b == 'D') leading_ = -ty;
      x_ += tx;
      y_ += ty;
    } else if (b == '*') {
      y_ -= leading_;
    } else if (b == 'j' && count >= 1 && in_text_ && is_string_at(0)) {
      text_.clear();
      append_pdf_text_string(text_, operands_[0].getValue());
      return show();
    } else if (b == 'J' && count >= 1 && in_text_ &&
               operands_[0].getType() == QPDFTokenizer::tt_array_open) {
      build_array_text();
      return show();
    }
    return true;
  }

  // The text of the first operand, an array: its direct elements are the items up to where the
  // next array operand's begin.
  void build_array_text() {
    text_.clear();
    const std::size_t end = array_starts_.size() > 1 ? array_starts_[1] : items_.size();
    for (std::size_t i = 0; i < end; ++i) {
      const Token& item = items_[i];
      if (item.getType() == QPDFTokenizer::tt_string) {
        append_pdf_text_string(text_, item.getValue());
      } else if (const auto number = number_of(item); number && *number < kWordGapAdjustment) {
        text_ += ' ';
      }
    }
  }

  // Showing text leaves the position alone: the next span starts at the same point. The span
  // list is the document's, so its bound holds across pages.
  bool show() {
    push_text_span(spans_, page_, x_, page_height_ - y_, font_size_, text_);
    if (spans_.size() <= kMaxDocumentSpans) return true;
    over_limit_ = "more than " + std::to_string(kMaxDocumentSpans) + " text spans";
    return false;
  }

  const std::string context_ = "content";
  const uint32_t page_;
  const double page_height_;
  std::vector<PageSpan>& spans_;
  bool in_text_ = false;
  double x_ = 0;
  double y_ = 0;
  double font_size_ = kInitialFontSize;
  double leading_ = kInitialLeading;
  std::vector<char> open_;  // '[' or '<' for every array or dictionary not yet closed
  std::vector<Token> operands_;
  std::vector<Token> items_;  // direct elements of array operands, one array after the other
  std::vector<std::size_t> array_starts_;  // where each array operand's elements begin in items_
  std::string text_;  // the text being shown, reused from one operator to the next
  std::string over_limit_;
};

}  // namespace

bool append_content_spans(std::string_view content, uint32_t page, double page_height,
                          std::vector<PageSpan>& spans, std::string* over_limit) {
  const std::size_t start = spans.size();
  bool decoded = false;
  ContentInterpreter interpreter(page, page_height, spans);
  try {
    decoded = interpreter.run(content);
  } catch (const std::exception&) {
    decoded = false;  // the tokenizer gave up on the content
  }
  if (!decoded) spans.resize(start);
  if (over_limit != nullptr) *over_limit = interpreter.over_limit();
  return decoded;
}

}  // namespace tallyvale
