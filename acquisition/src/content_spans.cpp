#include "tallyvale/content_spans.h"

#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDFTokenizer.hh>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "content_interpreter.h"
#include "page_paint.h"
#include "tallyvale/extraction_limits.h"
#include "tallyvale/pdf_text.h"
#include "tallyvale/text.h"

namespace tallyvale {

namespace {

using Token = QPDFTokenizer::Token;

constexpr double kInitialFontSize = 9.0;
constexpr double kInitialLeading = 12.0;
constexpr double kWordGapAdjustment = -180.0;  // TJ moves beyond this (thousandths) are spaces
constexpr double kSmallestReadableSize = 1.0;  // points: glyphs smaller than this are specks
constexpr double kInvisibleAlpha = 0.02;

// Glyph boxes in ems. Ink is where the glyphs of most fonts fall, so that paint around it hides
// the text; reach is beyond where any glyph falls, so that a clip or a page edge that misses it
// misses the text.
constexpr double kInkAdvance = 0.55;
constexpr double kInkBottom = -0.25;
constexpr double kInkTop = 0.9;
constexpr double kReachAdvance = 1.0;
constexpr double kReachBottom = -0.5;
constexpr double kReachTop = 1.2;
constexpr double kReachSide = 0.2;

// Saved graphics states beyond this are counted, not kept: a few bytes of "q" each would
// otherwise cost a whole state.
constexpr std::size_t kMaxSavedStates = 1024;

constexpr std::size_t kNoSpan = static_cast<std::size_t>(-1);

bool is_inline_image_data_start(const std::string& op) {
  return op.size() == 2 && op[0] == 'I' && op[1] == 'D';
}

bool is_number(const Token& token) {
  return token.getType() == QPDFTokenizer::tt_integer || token.getType() == QPDFTokenizer::tt_real;
}

// Numbers are converted only when an operator of the table uses them.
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

// A name operand without its slash.
std::string_view name_of(const Token& token) {
  if (token.getType() != QPDFTokenizer::tt_name) return {};
  std::string_view name = token.getValue();
  if (!name.empty() && name.front() == '/') name.remove_prefix(1);
  return name;
}

struct TextState {
  double char_spacing = 0;
  double word_spacing = 0;
  double horizontal_scale = 1;
  double leading = kInitialLeading;
  double font_size = kInitialFontSize;
  double rise = 0;
  int render_mode = 0;
  FontFacts font;
};

struct GraphicsState {
  Matrix ctm;
  std::optional<Box> clip;  // around the clipping region; none: nothing clipped
  bool clip_exact = true;   // the region is its box
  ColourSpace fill_space = ColourSpace::kGray;
  ColourSpace stroke_space = ColourSpace::kGray;
  Colour fill = initial_colour(ColourSpace::kGray);
  Colour stroke = initial_colour(ColourSpace::kGray);
  double fill_alpha = 1;
  double stroke_alpha = 1;
  bool plain = true;  // painted over what is under it, not blended with it
  double line_width = 1;
  TextState text;
};

// The path being built, in page space: its box and, while it is one, the rectangles it is.
struct Path {
  bool empty = true;
  Box box;
  std::vector<Box> rectangles;  // from re, each exactly painted
  int orientation = 0;          // the common turning of the rectangles; 0 when they differ
  bool only_rectangles = true;
  std::vector<Point> polygon;  // the corners of a single straight subpath
  int subpaths = 0;
  bool straight = true;
};

// The tokens of one operation, gathered until its operator comes; every content stream (a
// page's, a form's) has its own.
struct Operation {
  std::vector<char> open;  // '[' or '<' for every array or dictionary not yet closed
  std::vector<Token> operands;
  std::vector<Token> items;  // direct elements of array operands, one array after the other
  std::vector<std::size_t> array_starts;  // where each array operand's elements begin in items
};

// One text-showing operation with text in it.
struct Piece {
  std::size_t span = kNoSpan;  // its span, or kNoSpan when hidden as it was drawn
  std::size_t drawn = 0;       // its number among the texts of the page's paint
  Box ink;
  bool hidden = false;
  std::string text{};  // hidden pieces only: the others' text is their span's
};

enum class Outcome { kRead, kUndecodable, kStopped };

// Operands are kept as the tokenizer's tokens: building QPDF object handles for each of them
// costs about three times the whole interpretation.
class ContentInterpreter {
 public:
  ContentInterpreter(const ContentPage& page, std::vector<PageSpan>& spans, uint64_t& comparisons)
      : page_(page),
        spans_(spans),
        paint_(comparisons, kMaxPaintComparisons),
        states_(1),
        resources_(page.resources) {}

  Outcome run(std::string_view content) {
    // BufferInputSource only reads; the cast satisfies its non-const constructor.
    Buffer buffer(reinterpret_cast<unsigned char*>(const_cast<char*>(content.data())),
                  content.size());
    const std::shared_ptr<InputSource> input =
        std::make_shared<BufferInputSource>(context_, &buffer);
    QPDFTokenizer tokenizer;
    tokenizer.allowEOF();
    Operation op;
    for (;;) {
      Token token = tokenizer.readToken(input, context_, true);
      switch (token.getType()) {
        case QPDFTokenizer::tt_eof:
          return op.open.empty() ? Outcome::kRead : Outcome::kUndecodable;
        case QPDFTokenizer::tt_bad:
          return Outcome::kUndecodable;
        case QPDFTokenizer::tt_array_open:
        case QPDFTokenizer::tt_dict_open: {
          const char opener = token.getType() == QPDFTokenizer::tt_array_open ? '[' : '<';
          if (op.open.empty()) {
            if (!room_for_operand(op)) return Outcome::kStopped;
            if (opener == '[') op.array_starts.push_back(op.items.size());
            op.operands.push_back(std::move(token));  // stands for the whole array or dictionary
          }
          op.open.push_back(opener);
          break;
        }
        case QPDFTokenizer::tt_array_close:
        case QPDFTokenizer::tt_dict_close: {
          const char opener = token.getType() == QPDFTokenizer::tt_array_close ? '[' : '<';
          if (op.open.empty() || op.open.back() != opener) return Outcome::kUndecodable;
          op.open.pop_back();
          break;
        }
        case QPDFTokenizer::tt_word: {
          if (!op.open.empty()) break;  // an operator inside an array or dictionary is a value
          if (is_inline_image_data_start(token.getValue()) &&
              !skip_inline_image_data(tokenizer, input)) {
            return Outcome::kUndecodable;
          }
          const Outcome outcome = apply(token.getValue(), op);
          if (outcome != Outcome::kRead) return outcome;
          op.operands.clear();
          op.items.clear();
          op.array_starts.clear();
          break;
        }
        default:  // numbers, strings, names, booleans, null, braces
          if (op.open.empty()) {
            if (!room_for_operand(op)) return Outcome::kStopped;
            op.operands.push_back(std::move(token));
          } else if (op.open.size() == 1 && op.open.front() == '[') {
            if (!room_for_item(op)) return Outcome::kStopped;
            op.items.push_back(std::move(token));
          }
          break;
      }
    }
  }

  // Text covered by paint drawn after it is known only once the page is drawn: its spans go,
  // and what was drawn is reported when anything was hidden.
  void finish(std::size_t start, ContentReading& reading) {
    uint64_t hidden = 0;
    for (Piece& piece : pieces_) {
      if (!piece.hidden && paint_.covered(piece.drawn)) piece.hidden = true;
      if (piece.hidden) ++hidden;
    }
    if (hidden == 0) return;
    reading.hidden += hidden;
    std::vector<bool> removed(spans_.size() - start, false);
    for (Piece& piece : pieces_) {
      const bool had_span = piece.span != kNoSpan;
      if (had_span && piece.hidden) removed[piece.span - start] = true;
      DrawnText drawn{.page = page_.number,
                      .box = SourceBox{.x0 = piece.ink.x0,
                                       .y0 = page_.height - piece.ink.y1,
                                       .x1 = piece.ink.x1,
                                       .y1 = page_.height - piece.ink.y0},
                      .text = had_span ? spans_[piece.span].text : std::move(piece.text),
                      .hidden = piece.hidden};
      reading.drawn.push_back(std::move(drawn));
    }
    std::size_t kept = start;
    for (std::size_t i = start; i < spans_.size(); ++i) {
      if (removed[i - start]) continue;
      if (kept != i) spans_[kept] = std::move(spans_[i]);
      ++kept;
    }
    spans_.resize(kept);
  }

  // What the content exceeded when run gave up on a bound, or nothing.
  const std::string& over_limit() const { return over_limit_; }

 private:
  GraphicsState& state() { return states_.back(); }

  // Operands and array items pile up until an operator comes, and a few bytes of content make
  // each: without a bound a small compressed stream fills the memory.
  bool room_for_operand(const Operation& op) {
    if (op.operands.size() < kMaxContentOperands) return true;
    over_limit_ = "more than " + std::to_string(kMaxContentOperands) +
                  " operands in one operation on page " + std::to_string(page_.number);
    return false;
  }

  bool room_for_item(const Operation& op) {
    if (op.items.size() < kMaxContentArrayItems) return true;
    over_limit_ = "more than " + std::to_string(kMaxContentArrayItems) +
                  " array items in one operation on page " + std::to_string(page_.number);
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

  static std::optional<double> number_at(const Operation& op, std::size_t index) {
    return number_of(op.operands[index]);
  }

  // The first `count` operands as numbers, or nothing when one is not a number.
  static std::optional<std::array<double, 6>> numbers(const Operation& op, std::size_t count) {
    if (op.operands.size() < count) return std::nullopt;
    std::array<double, 6> out{};
    for (std::size_t i = 0; i < count; ++i) {
      const auto value = number_at(op, i);
      if (!value) return std::nullopt;
      out[i] = *value;
    }
    return out;
  }

  Outcome apply(const std::string& op, const Operation& operation) {
    if (op.empty() || op.size() > 3) return Outcome::kRead;
    Outcome outcome = Outcome::kRead;
    if (op == "'" || op == "\"" || op[0] == 'T' || op == "BT" || op == "ET") {
      outcome = apply_text(op, operation);
    } else if (op == "Do") {
      if (!operation.operands.empty()) outcome = draw_xobject(operation.operands[0]);
    } else {
      apply_graphics(op, operation);
    }
    if (outcome == Outcome::kRead && paint_.over_limit()) {
      over_limit_ = "more than " + std::to_string(kMaxPaintComparisons) +
                    " comparisons of text with the paint around it";
      return Outcome::kStopped;
    }
    return outcome;
  }

  void apply_graphics(const std::string& op, const Operation& operation) {
    const std::size_t count = operation.operands.size();
    GraphicsState& gs = state();
    if (op == "q") {
      if (states_.size() >= kMaxSavedStates) {
        ++unsaved_states_;
      } else {
        states_.push_back(gs);
      }
    } else if (op == "Q") {
      if (unsaved_states_ > 0) {
        --unsaved_states_;
      } else if (states_.size() > base_state_) {
        states_.pop_back();
      }
    } else if (op == "cm") {
      if (const auto m = numbers(operation, 6)) {
        gs.ctm = multiply(Matrix{(*m)[0], (*m)[1], (*m)[2], (*m)[3], (*m)[4], (*m)[5]}, gs.ctm);
      }
    } else if (op == "w") {
      if (count >= 1) gs.line_width = std::fabs(number_at(operation, 0).value_or(gs.line_width));
    } else if (op == "gs") {
      if (count >= 1 && resources_ != nullptr) apply_graphics_state(operation.operands[0]);
    } else if (apply_colour(op, operation)) {
      // done
    } else if (op == "m" || op == "l" || op == "c" || op == "v" || op == "y" || op == "h" ||
               op == "re") {
      build_path(op, operation);
    } else if (op == "f" || op == "F" || op == "f*" || op == "B" || op == "B*" || op == "b" ||
               op == "b*" || op == "S" || op == "s" || op == "n") {
      paint_path(op);
    } else if (op == "W" || op == "W*") {
      clip_pending_ = true;
      clip_even_odd_ = op == "W*";
    } else if (op == "sh") {
      paint_.add(Paint{.box = clipped(gs.clip.value_or(kEverywhere)),
                       .colour = {.space = ColourSpace::kUnknown},
                       .solid = false});
    } else if (op == "EI") {
      paint_.add(Paint{.box = clipped(transform(gs.ctm, kUnitSquare)),
                       .colour = {.space = ColourSpace::kUnknown},
                       .solid = false});
    }
  }

  void apply_graphics_state(const Token& name) {
    const GraphicsStateFacts facts = resources_->graphics_state(name_of(name));
    GraphicsState& gs = state();
    if (facts.fill_alpha) gs.fill_alpha = *facts.fill_alpha;
    if (facts.stroke_alpha) gs.stroke_alpha = *facts.stroke_alpha;
    if (facts.plain) gs.plain = *facts.plain;
  }

  ColourSpace named_space(std::string_view name) {
    if (name == "DeviceGray" || name == "G") return ColourSpace::kGray;
    if (name == "DeviceRGB" || name == "RGB") return ColourSpace::kRgb;
    if (name == "DeviceCMYK" || name == "CMYK") return ColourSpace::kCmyk;
    if (name.empty() || name == "Pattern" || resources_ == nullptr) return ColourSpace::kUnknown;
    return resources_->colour_space(name);
  }

  // The colour operators; false for any other operator.
  bool apply_colour(const std::string& op, const Operation& operation) {
    GraphicsState& gs = state();
    const bool stroking = std::isupper(static_cast<unsigned char>(op[0])) != 0;
    ColourSpace& space = stroking ? gs.stroke_space : gs.fill_space;
    Colour& colour = stroking ? gs.stroke : gs.fill;
    std::string lower = op;
    for (char& c : lower)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "g" || lower == "rg" || lower == "k") {
      space = lower == "g" ? ColourSpace::kGray
                           : (lower == "rg" ? ColourSpace::kRgb : ColourSpace::kCmyk);
      set_colour(space, colour, operation);
    } else if (lower == "cs") {
      space = operation.operands.empty() ? ColourSpace::kUnknown
                                         : named_space(name_of(operation.operands[0]));
      colour = initial_colour(space);
    } else if (lower == "sc" || lower == "scn") {
      set_colour(space, colour, operation);
    } else {
      return false;
    }
    return true;
  }

  static void set_colour(ColourSpace space, Colour& colour, const Operation& operation) {
    double components[4] = {};
    const std::size_t count = operation.operands.size();
    if (count > 4) {
      colour = Colour{.space = ColourSpace::kUnknown};
      return;
    }
    for (std::size_t i = 0; i < count; ++i) {
      const auto value = number_at(operation, i);
      if (!value) {  // a pattern's name
        colour = Colour{.space = ColourSpace::kUnknown};
        return;
      }
      components[i] = *value;
    }
    colour = colour_of(space, components, count);
  }

  void extend_path(const Point& point) {
    if (path_.empty) {
      path_.box = Box{.x0 = point.x, .y0 = point.y, .x1 = point.x, .y1 = point.y};
      path_.empty = false;
      return;
    }
    path_.box.x0 = std::min(path_.box.x0, point.x);
    path_.box.y0 = std::min(path_.box.y0, point.y);
    path_.box.x1 = std::max(path_.box.x1, point.x);
    path_.box.y1 = std::max(path_.box.y1, point.y);
  }

  void build_path(const std::string& op, const Operation& operation) {
    const Matrix& ctm = state().ctm;
    if (op == "re") {
      const auto r = numbers(operation, 4);
      if (!r) return;
      const double x = (*r)[0];
      const double y = (*r)[1];
      const double w = (*r)[2];
      const double h = (*r)[3];
      const Box box = transform(ctm, box_of(x, y, x + w, y + h));
      extend_path(Point{box.x0, box.y0});
      extend_path(Point{box.x1, box.y1});
      const double turning = w * h * (ctm.a * ctm.d - ctm.b * ctm.c);
      const int orientation = turning > 0 ? 1 : (turning < 0 ? -1 : 0);
      if (path_.rectangles.empty()) path_.orientation = orientation;
      if (orientation != path_.orientation) path_.orientation = 0;
      if (!keeps_rectangles(ctm)) path_.only_rectangles = false;
      path_.rectangles.push_back(box);
      ++path_.subpaths;
      return;
    }
    if (op == "h") return;
    path_.only_rectangles = false;
    const std::size_t pairs = op == "c" ? 3 : (op == "v" || op == "y" ? 2 : 1);
    const auto points = numbers(operation, pairs * 2);
    if (!points) return;
    if (op == "m") ++path_.subpaths;
    if (pairs > 1) path_.straight = false;
    for (std::size_t i = 0; i < pairs; ++i) {
      const Point point = tallyvale::apply(ctm, (*points)[2 * i], (*points)[2 * i + 1]);
      extend_path(point);
      if (pairs == 1 && path_.polygon.size() < 6) path_.polygon.push_back(point);
    }
  }

  // The single rectangle a straight path of four corners is, when its sides run along the axes.
  std::optional<Box> polygon_rectangle() const {
    if (path_.subpaths != 1 || !path_.straight || !path_.rectangles.empty()) return std::nullopt;
    std::vector<Point> corners = path_.polygon;
    if (corners.size() == 5 && corners[4].x == corners[0].x && corners[4].y == corners[0].y) {
      corners.pop_back();
    }
    if (corners.size() != 4) return std::nullopt;
    for (std::size_t i = 0; i < 4; ++i) {
      const Point& a = corners[i];
      const Point& b = corners[(i + 1) % 4];
      if (a.x != b.x && a.y != b.y) return std::nullopt;
    }
    const Box box = path_.box;
    for (const Point& p : corners) {
      if ((p.x != box.x0 && p.x != box.x1) || (p.y != box.y0 && p.y != box.y1)) return std::nullopt;
    }
    return box;
  }

  // The rectangles the path paints exactly, or nothing when it is not made of rectangles alone.
  std::optional<std::vector<Box>> exact_rectangles(bool even_odd) const {
    if (const auto rectangle = polygon_rectangle()) return std::vector<Box>{*rectangle};
    if (!path_.only_rectangles || path_.rectangles.empty()) return std::nullopt;
    if (path_.rectangles.size() > 1 && (even_odd || path_.orientation == 0)) return std::nullopt;
    return path_.rectangles;
  }

  Box clipped(const Box& box) {
    const GraphicsState& gs = state();
    return gs.clip ? intersection(box, *gs.clip) : box;
  }

  void paint_path(const std::string& op) {
    GraphicsState& gs = state();
    const bool fills = op != "S" && op != "s" && op != "n";
    const bool strokes = op == "S" || op == "s" || op[0] == 'B' || op[0] == 'b';
    const bool even_odd = op.size() == 2 && op[1] == '*';
    if (!path_.empty && fills && gs.fill_alpha >= kInvisibleAlpha) {
      const bool opaque = gs.plain && gs.fill_alpha >= 1;
      const Colour colour = opaque ? gs.fill : Colour{.space = ColourSpace::kUnknown};
      const auto rectangles = exact_rectangles(even_odd);
      if (rectangles) {
        for (const Box& rectangle : *rectangles)
          paint_.add(
              Paint{.box = clipped(rectangle), .colour = colour, .solid = opaque && gs.clip_exact});
      } else {
        paint_.add(Paint{.box = clipped(path_.box), .colour = colour, .solid = false});
      }
    }
    if (!path_.empty && strokes && gs.stroke_alpha >= kInvisibleAlpha) {
      const double half = std::max(gs.line_width * std::max(x_scale(gs.ctm), y_scale(gs.ctm)), 1.0);
      const Box box{path_.box.x0 - half, path_.box.y0 - half, path_.box.x1 + half,
                    path_.box.y1 + half};
      const Colour colour =
          gs.plain && gs.stroke_alpha >= 1 ? gs.stroke : Colour{.space = ColourSpace::kUnknown};
      paint_.add(Paint{.box = clipped(box), .colour = colour, .solid = false});
    }
    // An empty path clips nothing here: a path this reading failed to follow must not hide text.
    if (clip_pending_ && !path_.empty) {
      const Box box = path_.box;
      const auto rectangles = exact_rectangles(clip_even_odd_);
      const bool exact = rectangles && rectangles->size() == 1;
      gs.clip = gs.clip ? intersection(*gs.clip, box) : box;
      gs.clip_exact = gs.clip_exact && exact;
    }
    clip_pending_ = false;
    path_ = Path{};
  }

  Outcome draw_xobject(const Token& name) {
    if (resources_ == nullptr) return Outcome::kRead;
    XObjectFacts facts = resources_->xobject(name_of(name));
    if (facts.over_budget) return Outcome::kStopped;  // the caller names the budget
    GraphicsState& gs = state();
    if (facts.kind == XObjectKind::kImage) {
      const bool solid = facts.opaque && gs.plain && gs.fill_alpha >= 1 && gs.clip_exact &&
                         keeps_rectangles(gs.ctm);
      paint_.add(Paint{.box = clipped(transform(gs.ctm, kUnitSquare)),
                       .colour = {.space = ColourSpace::kUnknown},
                       .solid = solid});
      return Outcome::kRead;
    }
    if (facts.kind != XObjectKind::kForm) return Outcome::kRead;
    if (std::find(active_forms_.begin(), active_forms_.end(), facts.id) != active_forms_.end()) {
      return Outcome::kRead;  // a form that draws itself is drawn once
    }
    if (active_forms_.size() >= kMaxFormDepth) {
      over_limit_ = "more than " + std::to_string(kMaxFormDepth) +
                    " forms inside one another on page " + std::to_string(page_.number);
      return Outcome::kStopped;
    }
    return draw_form(facts);
  }

  // A form is drawn where it stands: in its own saved graphics state, through its matrix,
  // clipped to its box, its names looked up in its own resources. A form that does not decode
  // leaves nothing of its text.
  Outcome draw_form(const XObjectFacts& form) {
    const std::size_t spans_before = spans_.size();
    const std::size_t pieces_before = pieces_.size();
    const uint64_t hidden_before = hidden_pieces_;
    const std::size_t base_before = base_state_;
    const std::size_t unsaved_before = unsaved_states_;
    const bool in_text = in_text_;
    const Matrix tm = tm_;
    const Matrix tlm = tlm_;
    ContentResources* resources = resources_;

    states_.push_back(state());
    base_state_ = states_.size();
    unsaved_states_ = 0;
    GraphicsState& gs = state();
    gs.ctm = multiply(form.matrix, gs.ctm);
    if (form.bbox) {
      const Box box = transform(gs.ctm, *form.bbox);
      gs.clip = gs.clip ? intersection(*gs.clip, box) : box;
      gs.clip_exact = gs.clip_exact && keeps_rectangles(gs.ctm);
    }
    in_text_ = false;
    if (form.resources) resources_ = form.resources.get();
    active_forms_.push_back(form.id);
    Path path = std::move(path_);
    path_ = Path{};

    Outcome outcome = Outcome::kUndecodable;
    try {
      outcome = form.content ? run(*form.content) : Outcome::kRead;
    } catch (const std::exception&) {
      outcome = Outcome::kUndecodable;  // the tokenizer gave up on the form
    }

    path_ = std::move(path);
    active_forms_.pop_back();
    resources_ = resources;
    tlm_ = tlm;
    tm_ = tm;
    in_text_ = in_text;
    states_.resize(base_state_ - 1);
    base_state_ = base_before;
    unsaved_states_ = unsaved_before;
    if (outcome == Outcome::kUndecodable) {
      spans_.resize(spans_before);
      pieces_.resize(pieces_before);
      hidden_pieces_ = hidden_before;
      return Outcome::kRead;
    }
    return outcome;
  }

  Outcome apply_text(const std::string& op, const Operation& operation) {
    const std::size_t count = operation.operands.size();
    TextState& ts = state().text;
    if (op == "BT") {
      tm_ = Matrix{};
      tlm_ = Matrix{};
      in_text_ = true;
    } else if (op == "ET") {
      in_text_ = false;
    } else if (op == "Tf" && count >= 2) {
      if (const auto size = number_at(operation, 1)) {
        ts.font_size = *size;
        ts.font =
            resources_ != nullptr ? resources_->font(name_of(operation.operands[0])) : FontFacts{};
      }
    } else if (op == "TL" && count >= 1) {
      if (const auto leading = number_at(operation, 0)) ts.leading = *leading;
    } else if (op == "Tc" && count >= 1) {
      ts.char_spacing = number_at(operation, 0).value_or(ts.char_spacing);
    } else if (op == "Tw" && count >= 1) {
      ts.word_spacing = number_at(operation, 0).value_or(ts.word_spacing);
    } else if (op == "Tz" && count >= 1) {
      if (const auto scale = number_at(operation, 0)) ts.horizontal_scale = *scale / 100;
    } else if (op == "Ts" && count >= 1) {
      ts.rise = number_at(operation, 0).value_or(ts.rise);
    } else if (op == "Tr" && count >= 1) {
      if (const auto mode = number_at(operation, 0); mode && *mode >= 0 && *mode <= 7) {
        ts.render_mode = static_cast<int>(*mode);
      }
    } else if (op == "Tm" && count >= 6) {
      // A component that is not a number keeps its value.
      const double current[6] = {tlm_.a, tlm_.b, tlm_.c, tlm_.d, tlm_.e, tlm_.f};
      double m[6];
      for (std::size_t i = 0; i < 6; ++i)
        m[i] = number_at(operation, i).value_or(current[i]);
      tlm_ = Matrix{m[0], m[1], m[2], m[3], m[4], m[5]};
      tm_ = tlm_;
    } else if ((op == "Td" || op == "TD") && count >= 2) {
      const double tx = number_at(operation, 0).value_or(0);
      const double ty = number_at(operation, 1).value_or(0);
      if (op == "TD") ts.leading = -ty;
      next_line(tx, ty);
    } else if (op == "T*") {
      next_line(0, -ts.leading);
    } else if (op == "Tj" && count >= 1 && in_text_ && is_string(operation.operands[0])) {
      return show(operation.operands[0].getValue());
    } else if (op == "'" && count >= 1 && in_text_ && is_string(operation.operands[0])) {
      next_line(0, -ts.leading);
      return show(operation.operands[0].getValue());
    } else if (op == "\"" && count >= 3 && in_text_ && is_string(operation.operands[2])) {
      ts.word_spacing = number_at(operation, 0).value_or(ts.word_spacing);
      ts.char_spacing = number_at(operation, 1).value_or(ts.char_spacing);
      next_line(0, -ts.leading);
      return show(operation.operands[2].getValue());
    } else if (op == "TJ" && count >= 1 && in_text_ &&
               operation.operands[0].getType() == QPDFTokenizer::tt_array_open) {
      return show_array(operation);
    }
    return Outcome::kRead;
  }

  static bool is_string(const Token& token) { return token.getType() == QPDFTokenizer::tt_string; }

  void next_line(double tx, double ty) {
    tlm_ = multiply(Matrix{.e = tx, .f = ty}, tlm_);
    tm_ = tlm_;
  }

  Outcome show(const std::string& bytes) {
    text_.clear();
    append_pdf_text_string(text_, bytes);
    return draw_text(static_cast<double>(bytes.size()),
                     static_cast<double>(std::count(bytes.begin(), bytes.end(), ' ')), 0);
  }

  // The text of the first operand, an array: its direct elements are the items up to where the
  // next array operand's begin.
  Outcome show_array(const Operation& operation) {
    text_.clear();
    double bytes = 0;
    double spaces = 0;
    double adjustment = 0;
    const std::size_t end =
        operation.array_starts.size() > 1 ? operation.array_starts[1] : operation.items.size();
    for (std::size_t i = 0; i < end; ++i) {
      const Token& item = operation.items[i];
      if (item.getType() == QPDFTokenizer::tt_string) {
        const std::string& value = item.getValue();
        append_pdf_text_string(text_, value);
        bytes += static_cast<double>(value.size());
        spaces += static_cast<double>(std::count(value.begin(), value.end(), ' '));
      } else if (const auto number = number_of(item)) {
        adjustment += *number;
        if (*number < kWordGapAdjustment) text_ += ' ';
      }
    }
    return draw_text(bytes, spaces, adjustment);
  }

  // The span of the text just shown goes where its line starts (showing text does not move the
  // next span), unless no reader can see the text. The span list is the document's, so its
  // bound holds across pages.
  Outcome draw_text(double bytes, double spaces, double adjustment) {
    const GraphicsState& gs = state();
    const TextState& ts = gs.text;
    const double em = std::fabs(ts.font_size) * ts.font.size_scale;
    const double codes = bytes / std::max(ts.font.bytes_per_code, 1.0);
    const double spacing = codes * ts.char_spacing + spaces * ts.word_spacing;
    const double shift = -adjustment / 1000 * em;
    const double ink_advance = (codes * kInkAdvance * em + spacing + shift) * ts.horizontal_scale;
    const double reach_advance =
        (codes * kReachAdvance * em + std::fabs(spacing) + std::fabs(shift)) *
        std::fabs(ts.horizontal_scale);
    const Matrix text_to_page = multiply(tm_, gs.ctm);
    const Box ink = transform(
        text_to_page, box_of(0, ts.rise + kInkBottom * em, ink_advance, ts.rise + kInkTop * em));
    const Box reach =
        transform(text_to_page, box_of(-kReachSide * em, ts.rise + kReachBottom * em,
                                       reach_advance + kReachSide * em, ts.rise + kReachTop * em));
    tm_ = multiply(Matrix{.e = ink_advance}, tm_);
    if (text::trim(text_).empty() || !is_finite(reach) || !is_finite(ink)) return Outcome::kRead;

    if (hidden(ink, reach, em, text_to_page)) {
      pieces_.push_back(Piece{.ink = ink, .hidden = true, .text = std::string(text::trim(text_))});
      ++hidden_pieces_;
      return within_span_bound();
    }
    const Point origin = tallyvale::apply(multiply(tlm_, gs.ctm), 0, 0);
    const double size = em * y_scale(text_to_page);
    const std::size_t before = spans_.size();
    push_text_span(spans_, page_.number, origin.x, page_.height - origin.y, size, text_);
    if (spans_.size() == before) return Outcome::kRead;
    pieces_.push_back(Piece{.span = before, .drawn = paint_.add_text(ink), .ink = ink});
    paint_.add(Paint{.box = clipped(ink), .colour = text_colour(), .solid = false});
    return within_span_bound();
  }

  Outcome within_span_bound() {
    // Hidden pieces are kept until the page is drawn, so they count as spans do.
    if (spans_.size() + page_.earlier_hidden + hidden_pieces_ <= kMaxDocumentSpans) {
      return Outcome::kRead;
    }
    over_limit_ = "more than " + std::to_string(kMaxDocumentSpans) + " text spans";
    return Outcome::kStopped;
  }

  // The colour the text is painted in: its fill, its outline, or unknown when they differ.
  Colour text_colour() {
    const GraphicsState& gs = state();
    const int mode = gs.text.render_mode % 4;
    if (mode == 0) return gs.fill;
    if (mode == 1) return gs.stroke;
    return same_colour(gs.fill, gs.stroke) ? gs.fill : Colour{.space = ColourSpace::kUnknown};
  }

  // True when no reader can see text drawn with this box: not painted at all, too small, off the
  // page, clipped away, or painted in the colour of everything under it. When unsure, the text
  // is seen.
  bool hidden(const Box& ink, const Box& reach, double em, const Matrix& text_to_page) {
    const GraphicsState& gs = state();
    const int mode = gs.text.render_mode;
    if (mode == 3 || mode == 7) return true;
    if (em * y_scale(text_to_page) < kSmallestReadableSize ||
        em * std::fabs(gs.text.horizontal_scale) * x_scale(text_to_page) < kSmallestReadableSize) {
      return true;
    }
    if (page_.crop && !meets(*page_.crop, reach)) return true;
    if (gs.clip && !meets(*gs.clip, reach)) return true;
    const bool fills = mode % 4 == 0 || mode % 4 == 2;
    const bool strokes = mode % 4 == 1 || mode % 4 == 2;
    const auto seen = [&](const Colour& colour, double alpha) {
      if (alpha < kInvisibleAlpha) return false;
      return !gs.plain || !paint_.blends_in(ink, colour);
    };
    return !(fills && seen(gs.fill, gs.fill_alpha)) &&
           !(strokes && seen(gs.stroke, gs.stroke_alpha));
  }

  static constexpr Box kUnitSquare{.x0 = 0, .y0 = 0, .x1 = 1, .y1 = 1};
  static constexpr Box kEverywhere{.x0 = -1e12, .y0 = -1e12, .x1 = 1e12, .y1 = 1e12};

  const std::string context_ = "content";
  const ContentPage& page_;
  std::vector<PageSpan>& spans_;
  PagePaint paint_;
  std::vector<GraphicsState> states_;
  std::size_t base_state_ = 1;  // states below this belong to whoever drew the running form
  std::size_t unsaved_states_ = 0;
  ContentResources* resources_;
  std::vector<uint64_t> active_forms_;
  Path path_;
  bool clip_pending_ = false;
  bool clip_even_odd_ = false;
  bool in_text_ = false;
  Matrix tm_;
  Matrix tlm_;
  std::vector<Piece> pieces_;
  uint64_t hidden_pieces_ = 0;
  std::string text_;  // the text being shown, reused from one operator to the next
  std::string over_limit_;
};

}  // namespace

bool interpret_page_content(std::string_view content, const ContentPage& page,
                            std::vector<PageSpan>& spans, ContentReading& reading) {
  const std::size_t start = spans.size();
  uint64_t own_comparisons = 0;
  ContentInterpreter interpreter(page, spans,
                                 page.comparisons != nullptr ? *page.comparisons : own_comparisons);
  Outcome outcome = Outcome::kUndecodable;
  try {
    outcome = interpreter.run(content);
  } catch (const std::exception&) {
    outcome = Outcome::kUndecodable;  // the tokenizer gave up on the content
  }
  reading.over_limit = interpreter.over_limit();
  if (outcome != Outcome::kRead) {
    spans.resize(start);
    return false;
  }
  interpreter.finish(start, reading);
  return true;
}

bool append_content_spans(std::string_view content, uint32_t page, double page_height,
                          std::vector<PageSpan>& spans, std::string* over_limit) {
  ContentReading reading;
  const bool decoded = interpret_page_content(
      content, ContentPage{.number = page, .height = page_height}, spans, reading);
  if (over_limit != nullptr) *over_limit = reading.over_limit;
  return decoded;
}

}  // namespace tallyvale
