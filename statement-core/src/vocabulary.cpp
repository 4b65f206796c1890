// Matching of lower-cased statement text against the keyword tables.
#include "tallyvale/vocabulary.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "tallyvale/text.h"

namespace tallyvale::vocabulary {

namespace {

// `trimmed` is `lower` without surrounding white space, worked out once per text because
// every table has several equals entries.
bool matches_trimmed(const Keyword& keyword, std::string_view lower, std::string_view trimmed) {
  // Equals keywords must match the whole trimmed text; every other keyword matches as a substring
  // anywhere in the untrimmed text.
  if (keyword.match == Match::kEquals) return trimmed == keyword.word;
  return lower.find(keyword.word) != std::string_view::npos;
}

}  // namespace

// Only A to Z change, and UTF-8 bytes pass through untouched. Assigning into an existing out lets
// a caller reuse one string across lines.
void assign_lower(std::string& out, std::string_view s) {
  out.assign(s);
  // Plain arithmetic rather than a call per character: this runs over every line.
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

// Trims on every call; matches_any trims once for a whole table.
bool matches(const Keyword& keyword, std::string_view lower) {
  return matches_trimmed(keyword, lower, text::trim(lower));
}

bool matches_any(std::span<const Keyword> keywords, std::string_view lower) {
  const std::string_view trimmed = text::trim(lower);
  for (const Keyword& keyword : keywords) {
    if (matches_trimmed(keyword, lower, trimmed)) return true;
  }
  return false;
}

bool contains_any(std::span<const std::string_view> words, std::string_view lower) {
  for (std::string_view word : words) {
    if (lower.find(word) != std::string_view::npos) return true;
  }
  return false;
}

bool starts_with_any(std::span<const std::string_view> words, std::string_view lower) {
  for (std::string_view word : words) {
    if (lower.starts_with(word)) return true;
  }
  return false;
}

// Order decides ties: credit, then debit, then the Amex-only debit words, then neutral. A line
// matching both credit and debit keywords is a credit section.
std::optional<SectionKind> match_section(std::string_view lower_line, BankProfile profile) {
  if (matches_any(kCreditSectionKeywords, lower_line)) return SectionKind::kCredit;
  if (matches_any(kDebitSectionKeywords, lower_line)) return SectionKind::kDebit;
  if (profile == BankProfile::kAmex && matches_any(kAmexDebitSectionKeywords, lower_line)) {
    return SectionKind::kDebit;
  }
  if (matches_any(kNeutralSectionKeywords, lower_line)) return SectionKind::kNeutral;
  return std::nullopt;
}

bool is_summary_box_title(std::string_view lower_line) {
  return matches_any(kSummaryBoxTitles, lower_line);
}

// A line counts as summary if it starts with any listed start or contains any listed phrase
// anywhere.
bool is_summary_line(std::string_view lower_line) {
  return starts_with_any(kSummaryLineStarts, lower_line) ||
         contains_any(kSummaryLineContains, lower_line);
}

bool is_closing_summary_line(std::string_view lower_line) {
  return starts_with_any(kClosingSummaryStarts, lower_line) ||
         contains_any(kClosingSummaryContains, lower_line);
}

std::optional<ColumnKind> classify_column_header(std::string_view lower_cell) {
  const std::string_view trimmed = text::trim(lower_cell);
  for (const ColumnHeaderWord& entry : kColumnHeaderWords) {
    if (matches_trimmed(entry.keyword, lower_cell, trimmed)) return entry.kind;
  }
  return std::nullopt;
}

// One label match is enough, but any exclusion word anywhere in the line vetoes it.
bool is_beginning_balance_label(std::string_view lower_line) {
  return contains_any(kBeginningBalanceLabels, lower_line) &&
         !contains_any(kBeginningBalanceExclusions, lower_line);
}

bool is_ending_balance_label(std::string_view lower_line) {
  return contains_any(kEndingBalanceLabels, lower_line) &&
         !contains_any(kEndingBalanceExclusions, lower_line);
}

bool has_account_number_marker(std::string_view lower_line) {
  return contains_any(kAccountNumberMarkers, lower_line);
}

// Entries are tried in table order and the first substring hit wins, so an earlier, shorter word
// can shadow a later, longer one.
std::optional<std::string_view> account_label_for(std::string_view lower_line) {
  for (const AccountLabelWord& entry : kAccountLabelWords) {
    if (lower_line.find(entry.word) != std::string_view::npos) return entry.label;
  }
  return std::nullopt;
}

std::optional<std::string_view> currency_for(std::string_view lower_line) {
  for (const CurrencyMarker& marker : kCurrencyMarkers) {
    if (lower_line.find(marker.word) != std::string_view::npos) return marker.code;
  }
  return std::nullopt;
}

bool is_non_continuation_line(std::string_view lower_line) {
  return starts_with_any(kNonContinuationStarts, lower_line) ||
         contains_any(kNonContinuationContains, lower_line);
}

// Needs an exact match, so the word must already be lower-cased and cut out of its line.
std::optional<LayoutRole> layout_role_of(std::string_view lower_word) {
  for (const LayoutHeaderWord& entry : kLayoutHeaderWords) {
    if (entry.word == lower_word) return entry.role;
  }
  return std::nullopt;
}

namespace {

// The label must stand as whole words at the start: "new balance: $5" but not "new balances".
bool starts_with_label(std::span<const std::string_view> labels, std::string_view lower_text,
                       std::size_t& label_length) {
  // Exclusions are checked across the whole text before any label. label_length is written only
  // when true is returned.
  if (contains_any(kBalanceLabelExclusions, lower_text)) return false;
  for (std::string_view label : labels) {
    if (!lower_text.starts_with(label)) continue;
    // A label followed by a letter or digit is part of a longer word and is skipped. A following
    // space, colon or end of text accepts it, so "new balance: $5" matches and "new balances" does
    // not.
    if (lower_text.size() > label.size() &&
        std::isalnum(static_cast<unsigned char>(lower_text[label.size()]))) {
      continue;
    }
    label_length = label.size();
    return true;
  }
  return false;
}

}  // namespace

bool is_opening_balance_label(std::string_view lower_text, std::size_t& label_length) {
  return starts_with_label(kOpeningBalanceLabels, lower_text, label_length);
}

bool is_closing_balance_label(std::string_view lower_text, std::size_t& label_length) {
  return starts_with_label(kClosingBalanceLabels, lower_text, label_length);
}

bool is_balance_on_date_label(std::string_view lower_text, std::size_t& label_length) {
  return starts_with_label(kBalanceOnDateLabels, lower_text, label_length);
}

// Bytes of 0x80 and above count as word bytes, so a hit glued to a UTF-8 letter is rejected. After
// a rejected hit the search resumes one byte later: "balances balance" finds "balance" at 9.
std::size_t find_word(std::string_view lower_text, std::string_view word, std::size_t from) {
  const auto word_byte = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80;
  };
  for (std::size_t at = lower_text.find(word, from); at != std::string_view::npos;
       at = lower_text.find(word, at + 1)) {
    const std::size_t end = at + word.size();
    if ((at == 0 || !word_byte(lower_text[at - 1])) &&
        (end == lower_text.size() || !word_byte(lower_text[end]))) {
      return at;
    }
  }
  return std::string_view::npos;
}

// True if any listed label appears as a whole word anywhere in the text.
bool is_not_balance_label(std::string_view lower_text) {
  return std::any_of(std::begin(kNotBalanceLabels), std::end(kNotBalanceLabels),
                     [lower_text](std::string_view label) {
                       return find_word(lower_text, label) != std::string_view::npos;
                     });
}

std::optional<PrintedTotalKind> account_total_kind(std::string_view lower_label) {
  for (const TotalLabel& entry : kAccountTotalLabels) {
    // The whole label must equal the entry; no trimming or substring search is done.
    if (entry.label == lower_label) return entry.kind;
  }
  return std::nullopt;
}

}  // namespace tallyvale::vocabulary
