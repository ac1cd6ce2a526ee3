/*
 * Sorts a command line into words, flags and valued options in one left-to-right pass, stopping at
 * the first error. Results are added to the caller's object without clearing it, so after a
 * failure it still holds whatever was parsed before the error.
 */
#include "tools/qbxsetup/arguments.h"

namespace qbxsetup {

std::optional<std::string> Arguments::Value(const std::string& name) const {
  auto it = values.find(name);
  if (it == values.end()) return std::nullopt;
  return it->second;
}

bool ParseArguments(const std::vector<std::string>& args, const OptionSpec& spec, Arguments& out,
                    std::string& error) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A negative number is a word, for the command to refuse as a number.
    const bool negativeNumber = a.size() >= 2 && a[0] == '-' && a[1] >= '0' && a[1] <= '9';
    // A lone "-" is a word as well.
    if (optionsEnded || a.size() < 2 || a[0] != '-' || negativeNumber) {
      out.words.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsEnded = true;
      continue;
    }
    if (a[1] != '-') {
      error = "unknown option " + a;
      return false;
    }
    std::string name = a.substr(2);
    std::optional<std::string> value;
    // Splits at the first '=', so "--name=a=b" gives the value "a=b", and "--name=" gives an empty
    // value that still counts as given.
    if (auto eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    if (spec.flags.count(name)) {
      if (value) {
        error = "option --" + name + " takes no value";
        return false;
      }
      out.flags.insert(name);
    } else if (spec.valued.count(name)) {
      if (!value) {
        if (i + 1 >= args.size()) {
          error = "option --" + name + " needs a value";
          return false;
        }
        // Takes the next argument whatever it looks like, even "--", and steps past it.
        value = args[++i];
      }
      // A repeated option keeps its last value.
      out.values[name] = *value;
    } else {
      error = "unknown option --" + name;
      return false;
    }
  }
  return true;
}

}  // namespace qbxsetup
