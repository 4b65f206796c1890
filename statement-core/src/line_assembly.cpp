// Line assembly: groups spans by page, rebuilds rows and cells from positions, and marks page
// furniture (page numbers, boilerplate, headers and footers repeated across pages) as noise.
#include "tallyvale/line_assembly.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <unordered_map>
#include <utility>

#include "tallyvale/amount.h"
#include "tallyvale/text.h"

namespace tallyvale {

namespace {

// Page furniture vocabulary, lower case; compared with the lower-cased text.
constexpr std::string_view kHeaderWords[] = {
    "statement", "account summary",  "chase", "wells fargo", "bank of america",
    "mercury",   "american express",
};
constexpr std::string_view kFooterWords[] = {"member fdic", "continued on next"};
constexpr std::string_view kPagePrefix = "page ";
constexpr std::string_view kPageWord = " page ";
constexpr std::string_view kPageOfWords[] = {" of ", "/"};
constexpr std::string_view kContinuationPrefixes[] = {"continued on next page",
                                                      "continued from previous page"};
constexpr std::string_view kBoilerplatePhrases[] = {
    "member fdic",
    "equal housing lender",
    "please examine this statement",
    "customer service:",
    "this page intentionally left blank",
};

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

// One non-empty span with its effective sizes; `text` is trimmed and points into the input.
struct PlacedSpan {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  std::string_view text;
};

// Non-finite positions sort after every finite one and equal to each other, which keeps the
// order strict and weak so that a NaN cannot derail the sort.
bool position_less(double a, double b) {
  const bool a_finite = std::isfinite(a);
  const bool b_finite = std::isfinite(b);
  if (a_finite != b_finite) return a_finite;
  return a_finite && a < b;
}

bool reading_order_less(const PlacedSpan& a, const PlacedSpan& b) {
  if (position_less(a.y, b.y)) return true;
  if (position_less(b.y, a.y)) return false;
  return position_less(a.x, b.x);
}

bool left_to_right_less(const PlacedSpan& a, const PlacedSpan& b) {
  return position_less(a.x, b.x);
}

bool contains_any(std::string_view lower, std::span<const std::string_view> words) {
  return std::any_of(words.begin(), words.end(), [lower](std::string_view word) {
    return lower.find(word) != std::string_view::npos;
  });
}

bool starts_with_any(std::string_view lower, std::span<const std::string_view> prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(),
                     [lower](std::string_view prefix) { return lower.starts_with(prefix); });
}

// Lower-cases into a reused buffer so that keyword tests allocate nothing per text.
std::string_view lower_into(std::string& buffer, std::string_view text) {
  buffer.assign(text);
  for (char& c : buffer)
    c = text::to_lower_ascii(c);
  return buffer;
}

bool is_page_footer_text(std::string_view lower) {
  return lower.starts_with(kPagePrefix) || contains_any(lower, kFooterWords);
}

bool is_phrase_noise(std::string_view lower) {
  const bool page_number = lower.starts_with(kPagePrefix) || lower.find(kPageWord) != lower.npos;
  if (page_number && contains_any(lower, kPageOfWords)) return true;
  return starts_with_any(lower, kContinuationPrefixes) || contains_any(lower, kBoilerplatePhrases);
}

PlacedSpan place(const PageSpan& span, std::string_view trimmed) {
  const double height = span.height > kMinGivenHeight ? span.height : kDefaultHeight;
  const double width =
      span.width >= 0 ? span.width : height * kWidthPerByte * static_cast<double>(span.text.size());
  return PlacedSpan{span.x, span.y, width, height, trimmed};
}

double right_edge(const PlacedSpan& span) {
  const double estimate = span.height * kEdgePerByte * static_cast<double>(span.text.size());
  return span.x + (std::isnan(estimate) ? span.width : std::max(span.width, estimate));
}

// A span joins the cell before it when the gap is smaller than this.
double merge_gap(double cell_height) {
  return std::clamp(cell_height * kMergeGapFactor, kMinMergeGap, kMaxMergeGap);
}

// Reused buffers of one assembly run, so pages after the first allocate almost nothing.
struct Scratch {
  std::vector<double> heights;
  std::string lower;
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
void correct_orientation(std::span<PlacedSpan> spans, double page_height, Scratch& scratch) {
  double header_sum = 0;
  double footer_sum = 0;
  std::size_t header_count = 0;
  std::size_t footer_count = 0;
  for (const PlacedSpan& span : spans) {
    if (!std::isfinite(span.y)) continue;
    const std::string_view lower = lower_into(scratch.lower, span.text);
    if (contains_any(lower, kHeaderWords)) {
      header_sum += span.y;
      ++header_count;
    }
    if (is_page_footer_text(lower)) {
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
StatementLine build_line(std::span<const PlacedSpan> row, Scratch& scratch) {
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
    LineCell cell{std::string(), first.x, run.x_end, first.y, first.height};
    cell.text.reserve(run.text_size);
    cell.text.append(first.text);
    // Texts are trimmed, so merged pieces are always joined by exactly one space.
    for (std::size_t i = run.first + 1; i < run.end; ++i) {
      cell.text.push_back(' ');
      cell.text.append(row[i].text);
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

void assemble_page(uint32_t page, std::span<PlacedSpan> spans, Scratch& scratch,
                   std::vector<StatementLine>& lines) {
  double page_height = kMinPageHeight;
  for (const PlacedSpan& span : spans) {
    if (std::isfinite(span.y)) page_height = std::max(page_height, span.y);
  }
  correct_orientation(spans, page_height, scratch);
  const double tolerance = line_tolerance(spans, scratch);
  std::stable_sort(spans.begin(), spans.end(), reading_order_less);

  uint32_t line_index = 0;
  std::size_t row_start = 0;
  while (row_start < spans.size()) {
    const double row_y = spans[row_start].y;
    std::size_t row_end = row_start + 1;
    while (row_end < spans.size() && std::abs(spans[row_end].y - row_y) <= tolerance)
      ++row_end;
    const std::span<PlacedSpan> row = spans.subspan(row_start, row_end - row_start);
    std::stable_sort(row.begin(), row.end(), left_to_right_less);
    StatementLine line = build_line(row, scratch);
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
  for (const PageSpan& span : input) {
    const std::string_view trimmed = text::trim(span.text);
    if (trimmed.empty()) continue;
    const auto [it, inserted] =
        slot_of_page.try_emplace(span.page, static_cast<uint32_t>(slots.size()));
    if (inserted) slots.emplace_back(span.page, 0);
    ++slots[it->second].second;
    kept.push_back(place(span, trimmed));
    slot_of_kept.push_back(it->second);
  }

  std::vector<uint32_t> slot_order(slots.size());
  for (uint32_t slot = 0; slot < slot_order.size(); ++slot)
    slot_order[slot] = slot;
  std::sort(slot_order.begin(), slot_order.end(),
            [&slots](uint32_t a, uint32_t b) { return slots[a].first < slots[b].first; });

  PageGroups groups;
  std::vector<std::size_t> cursor(slots.size());
  std::size_t offset = 0;
  for (uint32_t slot : slot_order) {
    cursor[slot] = offset;
    offset += slots[slot].second;
    groups.pages.push_back(slots[slot]);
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

  std::string lower;
  uint32_t noise_count = 0;
  auto next_banded = banded.begin();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    StatementLine& line = lines[i];
    bool noise = is_phrase_noise(lower_into(lower, line.text));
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

LineSet assemble_lines(const std::vector<PageSpan>& spans) {
  LineSet result;
  PageGroups groups = group_by_page(spans);
  if (groups.pages.empty()) return result;

  const uint32_t highest_page = groups.pages.back().first;
  result.page_count = std::max(static_cast<uint32_t>(groups.pages.size()), highest_page);

  Scratch scratch;
  std::size_t offset = 0;
  for (const auto& [page, count] : groups.pages) {
    assemble_page(page, std::span<PlacedSpan>(groups.spans).subspan(offset, count), scratch,
                  result.lines);
    offset += count;
  }
  result.filtered_noise_lines = mark_noise(result.lines, result.page_count);
  return result;
}

std::string normalize_repeat_key(std::string_view text) {
  std::string key;
  key.reserve(text.size());
  append_repeat_key(key, text);
  return key;
}

}  // namespace tallyvale
