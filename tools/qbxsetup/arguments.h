// The command line of one qbxsetup command: its words and its options, in
// the GNU forms "--name", "--name value" and "--name=value"; "--" ends the
// options.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qbxsetup {

// Options a command takes: names without the dashes, and whether each takes
// a value.
struct OptionSpec {
  std::set<std::string> flags;
  std::set<std::string> valued;
};

struct Arguments {
  std::vector<std::string> words;
  std::set<std::string> flags;
  std::map<std::string, std::string> values;

  bool Has(const std::string& flag) const { return flags.count(flag) != 0; }
  std::optional<std::string> Value(const std::string& name) const;
};

// Splits args by spec. An option not in spec, a value given to a flag, or a
// valued option without its value gives the error text in error.
bool ParseArguments(const std::vector<std::string>& args, const OptionSpec& spec, Arguments& out,
                    std::string& error);

}  // namespace qbxsetup
