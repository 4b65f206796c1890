// Line assembly: groups spans by page, rebuilds rows and cells from positions, and marks page
// furniture (page numbers, boilerplate, headers and footers repeated across pages) as noise.
#include "tallyvale/line_assembly.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tallyvale/amount.h"
#include "tallyvale/date.h"
#include "tallyvale/text.h"

namespace tallyvale {

namespace {

// Page furniture vocabulary, lower case and matched ignoring ASCII case. Each word carries
// the flag it reports, so that one pass over a text answers every question about it.
struct Needle {
  std::string_view word;
  uint8_t flag;
};

constexpr uint8_t kHeaderWord = 1;  // a span of the page header, for the orientation check
constexpr uint8_t kFooterWord = 2;  // a span of the page footer, for the orientation check
constexpr Needle kSpanNeedles[] = {
    {"statement", kHeaderWord},
    {"account summary", kHeaderWord},
    {"chase", kHeaderWord},
    {"wells fargo", kHeaderWord},
    {"bank of america", kHeaderWord},
    {"mercury", kHeaderWord},
    {"american express", kHeaderWord},
    {"member fdic", kFooterWord},
    {"continued on next", kFooterWord},
};

constexpr uint8_t kPageWord = 1;     // " page " inside a line
constexpr uint8_t kPageOfWord = 2;   // what follows a page number: " of " or "/"
constexpr uint8_t kBoilerplate = 4;  // legal and service notes printed on every page
constexpr Needle kLineNeedles[] = {
    {" page ", kPageWord},
    {" of ", kPageOfWord},
    {"/", kPageOfWord},
    {"member fdic", kBoilerplate},
    {"equal housing lender", kBoilerplate},
    {"please examine this statement", kBoilerplate},
    {"customer service:", kBoilerplate},
    {"this page intentionally left blank", kBoilerplate},
};

constexpr std::string_view kPagePrefix = "page ";
constexpr std::string_view kContinuationPrefixes[] = {"continued on next page",
                                                      "continued from previous page"};

constexpr double kMinPageHeight = 792;  // US Letter in points
constexpr double kFlipMargin = 40;
constexpr double kDefaultHeight = 10;
constexpr double kMinGivenHeight = 0.5;
constexpr double kWidthPerByte = 0.55;
constexpr double kEdgePerByte = 0.45;
constexpr double kToleranceFactor = 0.45;
constexpr double kMinTolerance = 2.5;
constexpr double kMaxTolerance = 6.5;
constexpr double kMergeGapFactor = 0.85;
constexpr double kMinMergeGap = 6;
constexpr double kMaxMergeGap = 12;
constexpr double kTopBandEnd = 0.16;
constexpr double kBottomBandStart = 0.86;
constexpr std::size_t kInsertionSortLimit = 32;
// How far glyphs reach below their baseline, as a share of the span's height.
constexpr double kDescentFactor = 0.25;

// One non-empty span with its effective sizes; `text` is trimmed and points into the input.
struct PlacedSpan {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  std::string_view text;
  double source_y = 0;  // y as the producer gave it, which orientation correction leaves alone
};

// Non-finite positions sort after every finite one and equal to each other: mapping them all
// to +infinity keeps the order strict and weak, so that a NaN cannot derail a sort.
double sort_key(double position) {
  return std::isfinite(position) ? position : std::numeric_limits<double>::infinity();
}

bool left_to_right_less(const PlacedSpan& a, const PlacedSpan& b) {
  return sort_key(a.x) < sort_key(b.x);
}

// A span's place in reading order; the input position breaks ties, which keeps the sort stable.
struct ReadingKey {
  double y = 0;
  double x = 0;
  uint32_t index = 0;

  bool operator<(const ReadingKey& other) const {
    if (y != other.y) return y < other.y;
    if (x != other.x) return x < other.x;
    return index < other.index;
  }
};

// Needles indexed by their first two bytes, in either case, so that a scan skips nearly every
// position at the cost of two table reads.
struct NeedleSet {
  std::span<const Needle> needles;
  std::array<uint32_t, 256> by_first_byte{};   // bit i: needle i starts with this byte
  std::array<uint32_t, 256> by_second_byte{};  // bit i: needle i has this second byte
  uint32_t single_bytes = 0;                   // needles of one byte, which have no second
};

// Inline and constant on purpose: they run for every byte of every span and build the tables.
constexpr char lower_byte(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char upper_byte(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr NeedleSet make_needle_set(std::span<const Needle> needles) {
  NeedleSet set{needles, {}, {}, 0};
  auto mark = [](std::array<uint32_t, 256>& table, char c, uint32_t bit) {
    table[static_cast<unsigned char>(lower_byte(c))] |= bit;
    table[static_cast<unsigned char>(upper_byte(c))] |= bit;
  };
  for (std::size_t i = 0; i < needles.size(); ++i) {
    const std::string_view word = needles[i].word;
    const uint32_t bit = uint32_t{1} << i;
    mark(set.by_first_byte, word[0], bit);
    if (word.size() == 1) {
      set.single_bytes |= bit;
      for (uint32_t& second : set.by_second_byte)
        second |= bit;
    } else {
      mark(set.by_second_byte, word[1], bit);
    }
  }
  return set;
}

constexpr NeedleSet kSpanNeedleSet = make_needle_set(kSpanNeedles);
constexpr NeedleSet kLineNeedleSet = make_needle_set(kLineNeedles);
static_assert(std::size(kSpanNeedles) <= 32 && std::size(kLineNeedles) <= 32);

// Whether the lower-case `word` stands in `text` at `pos`, ignoring ASCII case.
bool word_at(std::string_view text, std::size_t pos, std::string_view word) {
  if (text.size() - pos < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k) {
    if (lower_byte(text[pos + k]) != word[k]) return false;
  }
  return true;
}

// The flags of every needle that occurs in `text`.
uint8_t find_needles(std::string_view text, const NeedleSet& set) {
  uint8_t found = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const uint32_t second = i + 1 < text.size()
                                ? set.by_second_byte[static_cast<unsigned char>(text[i + 1])]
                                : set.single_bytes;
    uint32_t candidates = set.by_first_byte[static_cast<unsigned char>(text[i])] & second;
    while (candidates != 0) {
      const Needle& needle = set.needles[static_cast<std::size_t>(std::countr_zero(candidates))];
      candidates &= candidates - 1;
      if ((found & needle.flag) == 0 && word_at(text, i, needle.word)) found |= needle.flag;
    }
  }
  return found;
}

bool starts_with_any(std::string_view text, std::span<const std::string_view> prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(),
                     [text](std::string_view prefix) { return word_at(text, 0, prefix); });
}

// A line starting with a date ("12/05", "Dec 5") that prints an amount after its first cell is
// a row, whatever words it holds ("12/05 Web page design 500.00"): page furniture is neither.
bool is_dated_amount_line(const StatementLine& line) {
  if (line.cells.size() < 2) return false;
  const std::vector<std::string_view> words = text::split_whitespace(line.cells[0].text);
  if (words.empty()) return false;
  const std::optional<StatementPeriod> no_period;
  bool dated = parse_row_date(words[0], no_period, kDefaultStatementYear).has_value();
  if (!dated && words.size() >= 2) {
    const std::string two = std::string(words[0]) + ' ' + std::string(words[1]);
    dated = parse_row_date(two, no_period, kDefaultStatementYear).has_value();
  }
  return dated && std::any_of(line.cells.begin() + 1, line.cells.end(), [](const LineCell& cell) {
           return parse_amount(cell.text).has_value();
         });
}

bool is_phrase_noise(std::string_view text) {
  const uint8_t found = find_needles(text, kLineNeedleSet);
  const bool page_number = word_at(text, 0, kPagePrefix) || (found & kPageWord) != 0;
  if (page_number && (found & kPageOfWord) != 0) return true;
  return starts_with_any(text, kContinuationPrefixes) || (found & kBoilerplate) != 0;
}

// Plain ASCII at both ends means nothing to trim; most spans take this shortcut.
std::string_view trim_span_text(std::string_view text) {
  auto plain = [](char c) { return c > ' ' && static_cast<unsigned char>(c) < 0x80; };
  if (!text.empty() && plain(text.front()) && plain(text.back())) return text;
  return text::trim(text);
}

PlacedSpan place(const PageSpan& span, std::string_view trimmed) {
  const double height = span.height > kMinGivenHeight ? span.height : kDefaultHeight;
  const double width =
      span.width >= 0 ? span.width : height * kWidthPerByte * static_cast<double>(span.text.size());
  return PlacedSpan{span.x, span.y, width, height, trimmed, span.y};
}

double right_edge(const PlacedSpan& span) {
  const double estimate = span.height * kEdgePerByte * static_cast<double>(span.text.size());
  return span.x + (std::isnan(estimate) ? span.width : std::max(span.width, estimate));
}

bool is_placed(const SourceBox& box) {
  return box != SourceBox{} && std::isfinite(box.x0) && std::isfinite(box.y0) &&
         std::isfinite(box.x1) && std::isfinite(box.y1);
}

// The box of a span's glyphs: from a baseline up by its height and down by its descent, or
// from the top of the word down by its height.
SourceBox box_of(const PlacedSpan& span, SpanAnchor anchor) {
  const double top = anchor == SpanAnchor::kTop ? span.source_y : span.source_y - span.height;
  const double bottom = anchor == SpanAnchor::kTop ? span.source_y + span.height
                                                   : span.source_y + kDescentFactor * span.height;
  return SourceBox{span.x, top, span.x + span.width, bottom};
}

// A span joins the cell before it when the gap is smaller than this.
double merge_gap(double cell_height) {
  return std::clamp(cell_height * kMergeGapFactor, kMinMergeGap, kMaxMergeGap);
}

// Reused buffers of one assembly run, so pages after the first allocate almost nothing.
struct Scratch {
  std::vector<double> heights;
  std::vector<ReadingKey> keys;
  std::vector<PlacedSpan> sorted;
  struct CellRun {
    std::size_t first = 0;
    std::size_t end = 0;
    std::size_t text_size = 0;
    double x_end = 0;
  };
  std::vector<CellRun> runs;
};

// When the page's header words sit below its footer words, the producer measured y from the
// bottom of the page; turn it over so that lines come out in reading order.
void correct_orientation(std::span<PlacedSpan> spans, double page_height) {
  double header_sum = 0;
  double footer_sum = 0;
  std::size_t header_count = 0;
  std::size_t footer_count = 0;
  for (const PlacedSpan& span : spans) {
    if (!std::isfinite(span.y)) continue;
    const uint8_t found = find_needles(span.text, kSpanNeedleSet);
    if ((found & kHeaderWord) != 0) {
      header_sum += span.y;
      ++header_count;
    }
    if ((found & kFooterWord) != 0 || word_at(span.text, 0, kPagePrefix)) {
      footer_sum += span.y;
      ++footer_count;
    }
  }
  if (header_count == 0 || footer_count == 0) return;
  const double header_mean = header_sum / static_cast<double>(header_count);
  const double footer_mean = footer_sum / static_cast<double>(footer_count);
  if (!(header_mean - footer_mean > kFlipMargin)) return;
  for (PlacedSpan& span : spans)
    span.y = page_height - span.y;
}

double line_tolerance(std::span<const PlacedSpan> spans, Scratch& scratch) {
  scratch.heights.clear();
  for (const PlacedSpan& span : spans)
    scratch.heights.push_back(span.height);
  // The upper middle value for an even count; effective heights are never NaN.
  const auto middle = scratch.heights.begin() + static_cast<std::ptrdiff_t>(spans.size() / 2);
  std::nth_element(scratch.heights.begin(), middle, scratch.heights.end());
  return std::clamp(kToleranceFactor * *middle, kMinTolerance, kMaxTolerance);
}

// Builds one line from the spans of one row, already sorted left to right.
StatementLine build_line(std::span<const PlacedSpan> row, SpanAnchor anchor, Scratch& scratch) {
  // First decide the cell boundaries, so every string is allocated once at its final size.
  scratch.runs.clear();
  double gap_limit = 0;
  for (std::size_t i = 0; i < row.size(); ++i) {
    const PlacedSpan& span = row[i];
    const double edge = right_edge(span);
    if (!scratch.runs.empty() && span.x - scratch.runs.back().x_end < gap_limit) {
      Scratch::CellRun& run = scratch.runs.back();
      run.end = i + 1;
      run.text_size += 1 + span.text.size();
      run.x_end = std::max(run.x_end, edge);
      continue;
    }
    scratch.runs.push_back({i, i + 1, span.text.size(), edge});
    gap_limit = merge_gap(span.height);
  }

  StatementLine line;
  line.cells.reserve(scratch.runs.size());
  std::size_t line_size = 0;
  for (const Scratch::CellRun& run : scratch.runs) {
    const PlacedSpan& first = row[run.first];
    LineCell cell{std::string(), first.x, run.x_end, first.y, first.height, SourceBox{}};
    cell.text.reserve(run.text_size);
    cell.text.append(first.text);
    cell.box = united_box(cell.box, box_of(first, anchor));
    // Texts are trimmed, so merged pieces are always joined by exactly one space.
    for (std::size_t i = run.first + 1; i < run.end; ++i) {
      cell.text.push_back(' ');
      cell.text.append(row[i].text);
      cell.box = united_box(cell.box, box_of(row[i], anchor));
    }
    line_size += (line_size == 0 ? 0 : 1) + cell.text.size();
    line.cells.push_back(std::move(cell));
  }
  line.text.reserve(line_size);
  for (const LineCell& cell : line.cells) {
    if (!line.text.empty()) line.text.push_back(' ');
    line.text.append(cell.text);
  }
  return line;
}

// Top to bottom, then left to right, stable. Sorting small keys and moving each span once is
// cheaper than shuffling the spans themselves.
void sort_reading_order(std::span<PlacedSpan> spans, Scratch& scratch) {
  scratch.keys.clear();
  for (std::size_t i = 0; i < spans.size(); ++i) {
    scratch.keys.push_back({sort_key(spans[i].y), sort_key(spans[i].x), static_cast<uint32_t>(i)});
  }
  if (std::is_sorted(scratch.keys.begin(), scratch.keys.end())) return;
  std::sort(scratch.keys.begin(), scratch.keys.end());
  scratch.sorted.clear();
  for (const ReadingKey& key : scratch.keys)
    scratch.sorted.push_back(spans[key.index]);
  std::copy(scratch.sorted.begin(), scratch.sorted.end(), spans.begin());
}

// Rows are short and usually already in order; a long row falls back to a merge sort.
void sort_left_to_right(std::span<PlacedSpan> row) {
  if (std::is_sorted(row.begin(), row.end(), left_to_right_less)) return;
  if (row.size() > kInsertionSortLimit) {
    std::stable_sort(row.begin(), row.end(), left_to_right_less);
    return;
  }
  for (std::size_t i = 1; i < row.size(); ++i) {
    const PlacedSpan span = row[i];
    std::size_t j = i;
    for (; j > 0 && left_to_right_less(span, row[j - 1]); --j)
      row[j] = row[j - 1];
    row[j] = span;
  }
}

void assemble_page(uint32_t page, std::span<PlacedSpan> spans, Scratch& scratch,
                   Orientation orientation, SpanAnchor anchor, std::vector<StatementLine>& lines) {
  double page_height = kMinPageHeight;
  for (const PlacedSpan& span : spans) {
    if (std::isfinite(span.y)) page_height = std::max(page_height, span.y);
  }
  if (orientation == Orientation::kCorrect) correct_orientation(spans, page_height);
  const double tolerance = line_tolerance(spans, scratch);
  sort_reading_order(spans, scratch);

  uint32_t line_index = 0;
  std::size_t row_start = 0;
  while (row_start < spans.size()) {
    const double row_y = spans[row_start].y;
    std::size_t row_end = row_start + 1;
    while (row_end < spans.size() && std::abs(spans[row_end].y - row_y) <= tolerance)
      ++row_end;
    const std::span<PlacedSpan> row = spans.subspan(row_start, row_end - row_start);
    sort_left_to_right(row);
    StatementLine line = build_line(row, anchor, scratch);
    line.y = row_y;
    line.page_height = page_height;
    line.page = page;
    line.line_index = ++line_index;
    lines.push_back(std::move(line));
    row_start = row_end;
  }
}

// Groups the non-empty spans by page through a hash map and lays them out page after page in
// ascending page number, keeping the input order within a page.
struct PageGroups {
  std::vector<PlacedSpan> spans;
  std::vector<std::pair<uint32_t, std::size_t>> pages;  // page number and span count, ascending
};

PageGroups group_by_page(const std::vector<PageSpan>& input) {
  std::vector<PlacedSpan> kept;
  std::vector<uint32_t> slot_of_kept;
  kept.reserve(input.size());
  slot_of_kept.reserve(input.size());
  std::unordered_map<uint32_t, uint32_t> slot_of_page;
  std::vector<std::pair<uint32_t, std::size_t>> slots;  // page number and span count
  uint32_t slot = 0;
  for (const PageSpan& span : input) {
    const std::string_view trimmed = trim_span_text(span.text);
    if (trimmed.empty()) continue;
    // Producers emit a page at a time, so the previous span's page is nearly always right.
    if (slots.empty() || slots[slot].first != span.page) {
      const auto [it, inserted] =
          slot_of_page.try_emplace(span.page, static_cast<uint32_t>(slots.size()));
      if (inserted) slots.emplace_back(span.page, 0);
      slot = it->second;
    }
    ++slots[slot].second;
    kept.push_back(place(span, trimmed));
    slot_of_kept.push_back(slot);
  }

  std::vector<uint32_t> slot_order(slots.size());
  for (uint32_t i = 0; i < slot_order.size(); ++i)
    slot_order[i] = i;
  std::sort(slot_order.begin(), slot_order.end(),
            [&slots](uint32_t a, uint32_t b) { return slots[a].first < slots[b].first; });

  PageGroups groups;
  std::vector<std::size_t> cursor(slots.size());
  std::size_t offset = 0;
  for (uint32_t ordered : slot_order) {
    cursor[ordered] = offset;
    offset += slots[ordered].second;
    groups.pages.push_back(slots[ordered]);
  }
  groups.spans.resize(kept.size());
  for (std::size_t i = 0; i < kept.size(); ++i)
    groups.spans[cursor[slot_of_kept[i]]++] = kept[i];
  return groups;
}

enum class Band : char { kNone = 0, kTop = 'T', kBottom = 'B' };

Band band_of(const StatementLine& line) {
  const double position = line.y / std::max(line.page_height, 1.0);
  if (position <= kTopBandEnd) return Band::kTop;
  if (position >= kBottomBandStart) return Band::kBottom;
  return Band::kNone;
}

bool holds_amount(const StatementLine& line) {
  return std::any_of(line.cells.begin(), line.cells.end(),
                     [](const LineCell& cell) { return parse_amount(cell.text).has_value(); });
}

void append_repeat_key(std::string& out, std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (const std::size_t space = text::space_length_at(text, pos)) {
      pos += space;
      continue;
    }
    const char c = text[pos++];
    out.push_back(text::is_ascii_digit(c) ? '#' : text::to_lower_ascii(c));
  }
}

// Transaction rows of one shape share a digit-normalised key, so a line that carries an amount
// repeats only when its exact text does; page headers and footers keep the normalised key.
std::string band_key(const StatementLine& line, Band band) {
  std::string key;
  key.reserve(line.text.size() + 2);
  key.push_back(static_cast<char>(band));
  if (holds_amount(line)) {
    key.push_back('=');
    key.append(line.text);
  } else {
    key.push_back('~');
    append_repeat_key(key, line.text);
  }
  return key;
}

struct KeyPages {
  uint32_t first_page = 0;
  bool several_pages = false;
};

struct BandedLine {
  std::size_t line = 0;
  Band band = Band::kNone;
  const KeyPages* pages = nullptr;
};

uint32_t mark_noise(std::vector<StatementLine>& lines, uint32_t page_count) {
  std::unordered_map<std::string, KeyPages> pages_of_key;
  std::vector<BandedLine> banded;
  if (page_count >= 2) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const Band band = band_of(lines[i]);
      if (band == Band::kNone) continue;
      const auto [it, inserted] =
          pages_of_key.try_emplace(band_key(lines[i], band), KeyPages{lines[i].page, false});
      if (!inserted && it->second.first_page != lines[i].page) it->second.several_pages = true;
      banded.push_back({i, band, &it->second});
    }
  }

  uint32_t noise_count = 0;
  auto next_banded = banded.begin();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    StatementLine& line = lines[i];
    bool noise = is_phrase_noise(line.text) && !is_dated_amount_line(line);
    if (next_banded != banded.end() && next_banded->line == i) {
      // The first page keeps its header: bank, account and period are read from it.
      if (next_banded->pages->several_pages) {
        noise = noise || next_banded->band == Band::kBottom || line.page >= 2;
      }
      ++next_banded;
    }
    line.is_noise = noise;
    if (noise) ++noise_count;
  }
  return noise_count;
}

}  // namespace

LineSet assemble_lines(const std::vector<PageSpan>& spans, Orientation orientation,
                       SpanAnchor anchor) {
  LineSet result;
  PageGroups groups = group_by_page(spans);
  if (groups.pages.empty()) return result;

  const uint32_t highest_page = groups.pages.back().first;
  result.page_count = std::max(static_cast<uint32_t>(groups.pages.size()), highest_page);

  Scratch scratch;
  std::size_t offset = 0;
  for (const auto& [page, count] : groups.pages) {
    assemble_page(page, std::span<PlacedSpan>(groups.spans).subspan(offset, count), scratch,
                  orientation, anchor, result.lines);
    offset += count;
  }
  result.filtered_noise_lines = mark_noise(result.lines, result.page_count);
  return result;
}

SourceBox united_box(const SourceBox& a, const SourceBox& b) {
  if (!is_placed(b)) return is_placed(a) ? a : SourceBox{};
  if (!is_placed(a)) return b;
  return SourceBox{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
                   std::max(a.y1, b.y1)};
}

SourceBox line_box(const StatementLine& line) {
  SourceBox box;
  for (const LineCell& cell : line.cells)
    box = united_box(box, cell.box);
  return box;
}

SourceBox word_box(const LineCell& cell, std::size_t offset, std::size_t length) {
  if (!is_placed(cell.box) || cell.text.empty()) return cell.box;
  const auto size = static_cast<double>(cell.text.size());
  const double start = static_cast<double>(std::min(offset, cell.text.size()));
  const double end = std::min(start + static_cast<double>(length), size);
  const double per_byte = (cell.box.x1 - cell.box.x0) / size;
  return SourceBox{cell.box.x0 + start * per_byte, cell.box.y0, cell.box.x0 + end * per_byte,
                   cell.box.y1};
}

SourceBox word_box(const LineCell& cell, std::string_view piece) {
  const std::string_view text = cell.text;
  const std::less_equal<const char*> at_or_before;
  if (piece.empty() || !at_or_before(text.data(), piece.data()) ||
      !at_or_before(piece.data() + piece.size(), text.data() + text.size())) {
    return cell.box;
  }
  return word_box(cell, static_cast<std::size_t>(piece.data() - text.data()), piece.size());
}

std::string normalize_repeat_key(std::string_view text) {
  std::string key;
  key.reserve(text.size());
  append_repeat_key(key, text);
  return key;
}

}  // namespace tallyvale
