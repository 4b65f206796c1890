// Command-line arguments of one subcommand: positionals, "--name value" options and flags.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tallyvale::cli {

// A mistake in how the tool was called: usage is printed and the exit status is 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ArgsSpec {
  std::set<std::string_view> value_options;  // "--format" takes the next argument
  std::set<std::string_view> flags;          // "--pretty" stands alone
  std::size_t max_positionals = 1;
  std::set<std::string_view> repeated_options = {};  // may be given more than once
};

class Args {
 public:
  // Throws UsageError for an unknown option, a missing value or too many positionals.
  Args(const std::vector<std::string>& argv, const ArgsSpec& spec);

  bool flag(std::string_view name) const { return flags_.count(std::string(name)) > 0; }
  std::optional<std::string> option(std::string_view name) const;
  std::string required_option(std::string_view name) const;
  // Every value of a repeated option, in the order given.
  std::vector<std::string> option_values(std::string_view name) const;
  const std::vector<std::string>& positionals() const { return positionals_; }

 private:
  std::set<std::string> flags_;
  std::map<std::string, std::string, std::less<>> options_;
  std::multimap<std::string, std::string, std::less<>> repeated_;
  std::vector<std::string> positionals_;
};

}  // namespace tallyvale::cli
