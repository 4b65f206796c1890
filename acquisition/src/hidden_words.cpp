#include "hidden_words.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string_view>

#include "geometry.h"

namespace tallyvale {

namespace {

constexpr double kMostly = 0.5;  // share of a word's area inside a piece

Box box_of_word(const PageSpan& word) {
  const double width = std::max(word.width, 0.0);
  const double height = std::max(word.height, 0.0);
  return Box{.x0 = word.x, .y0 = word.y, .x1 = word.x + width, .y1 = word.y + height};
}

// Both readings round their boxes to hundredths and estimate them differently; text a fraction
// of a point tall needs room around it to be found again.
constexpr double kMargin = 0.5;

Box box_of_piece(const DrawnText& piece) {
  return Box{.x0 = piece.box.x0 - kMargin,
             .y0 = piece.box.y0 - kMargin,
             .x1 = piece.box.x1 + kMargin,
             .y1 = piece.box.y1 + kMargin};
}

// The share of the word inside the piece; a word without area counts by its centre.
double share_inside(const Box& word, const Box& piece) {
  const double word_area = area(word);
  if (word_area <= 0) {
    const double x = (word.x0 + word.x1) / 2;
    const double y = (word.y0 + word.y1) / 2;
    return piece.x0 <= x && x <= piece.x1 && piece.y0 <= y && y <= piece.y1 ? 1 : 0;
  }
  return area(intersection(word, piece)) / word_area;
}

bool hidden_word(const PageSpan& word, const DrawnText* first, const DrawnText* last) {
  const Box box = box_of_word(word);
  bool in_hidden = false;
  bool in_seen = false;
  bool hidden_has_text = false;
  bool seen_has_text = false;
  for (const DrawnText* piece = first; piece != last; ++piece) {
    if (share_inside(box, box_of_piece(*piece)) < kMostly) continue;
    const bool has_text = piece->text.find(word.text) != std::string::npos;
    if (piece->hidden) {
      in_hidden = true;
      hidden_has_text = hidden_has_text || has_text;
    } else {
      in_seen = true;
      seen_has_text = seen_has_text || has_text;
    }
  }
  if (!in_hidden) return false;
  if (!in_seen) return true;
  return hidden_has_text && !seen_has_text;
}

}  // namespace

void drop_hidden_words(std::vector<PageSpan>& words, const std::vector<DrawnText>& drawn) {
  if (drawn.empty()) return;
  std::vector<DrawnText> pieces = drawn;
  std::stable_sort(pieces.begin(), pieces.end(),
                   [](const DrawnText& a, const DrawnText& b) { return a.page < b.page; });
  std::erase_if(words, [&](const PageSpan& word) {
    const auto [first, last] =
        std::equal_range(pieces.begin(), pieces.end(), DrawnText{.page = word.page},
                         [](const DrawnText& a, const DrawnText& b) { return a.page < b.page; });
    if (first == last) return false;
    return hidden_word(word, &*first, &*first + (last - first));
  });
}

}  // namespace tallyvale
