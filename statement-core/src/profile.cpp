// Bank detection: the first lines of a statement, lower-cased, tested against the
// vocabulary's profile rules in their order.
#include "tallyvale/profile.h"

#include <algorithm>
#include <string>

#include "tallyvale/text.h"
#include "tallyvale/vocabulary.h"

namespace tallyvale {

namespace {

bool rule_holds(const vocabulary::ProfileRule& rule, std::string_view lower_text) {
  if (!rule.required.empty() && lower_text.find(rule.required) == std::string_view::npos) {
    return false;
  }
  return vocabulary::contains_any(rule.any_of, lower_text);
}

}  // namespace

BankProfile detect_profile(const std::vector<StatementLine>& lines) {
  const std::size_t count = std::min(lines.size(), vocabulary::kProfileDetectionLines);
  std::string lower_text;
  for (std::size_t i = 0; i < count; ++i) {
    for (char c : lines[i].text)
      lower_text += text::to_lower_ascii(c);
    lower_text += '\n';
  }
  for (const vocabulary::ProfileRule& rule : vocabulary::kProfileRules) {
    if (rule_holds(rule, lower_text)) return rule.profile;
  }
  return BankProfile::kUniversalAdaptive;
}

}  // namespace tallyvale
