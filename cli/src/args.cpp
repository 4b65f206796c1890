/*
 * Sorts one subcommand's argument vector against its ArgsSpec in a single left-to-right pass in
 * the constructor, putting each item into flags, single-valued options, repeated options or
 * positionals. The accessors afterwards only look up what was stored. Any mistake throws
 * UsageError during construction, so a built Args always matches its spec.
 */
#include "args.h"

namespace tallyvale::cli {

Args::Args(const std::vector<std::string>& argv, const ArgsSpec& spec) {
  for (std::size_t i = 0; i < argv.size(); ++i) {
    const std::string& arg = argv[i];
    // A lone "-" is standard input, not an option.
    if (arg.size() > 1 && arg[0] == '-') {
      if (spec.flags.count(arg)) {
        flags_.insert(arg);
      } else if (spec.repeated_options.count(arg)) {
        // An option that takes a value but comes last, such as a trailing "--format", throws
        // instead of reading past the end.
        if (i + 1 >= argv.size()) throw UsageError("option " + arg + " needs a value");
        repeated_.emplace(arg, argv[++i]);
      } else if (spec.value_options.count(arg)) {
        if (i + 1 >= argv.size()) throw UsageError("option " + arg + " needs a value");
        // emplace returns false when the key is already present, which catches a repeated
        // single-valued option.
        if (!options_.emplace(arg, argv[++i]).second) {
          throw UsageError("option " + arg + " given twice");
        }
      } else {
        throw UsageError("unknown option " + arg);
      }
    } else {
      // With max_positionals = 1, the first positional is accepted and the second throws.
      if (positionals_.size() == spec.max_positionals) {
        throw UsageError("unexpected argument '" + arg + "'");
      }
      positionals_.push_back(arg);
    }
  }
}

std::optional<std::string> Args::option(std::string_view name) const {
  const auto it = options_.find(name);
  if (it == options_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> Args::option_values(std::string_view name) const {
  std::vector<std::string> values;
  // A multimap keeps equal keys in insertion order, so the values come back in the order they were
  // given.
  const auto [first, last] = repeated_.equal_range(name);
  for (auto it = first; it != last; ++it)
    values.push_back(it->second);
  return values;
}

std::string Args::required_option(std::string_view name) const {
  auto value = option(name);
  if (!value) throw UsageError("option " + std::string(name) + " is required");
  return *value;
}

}  // namespace tallyvale::cli
