#include "platform/environment.h"

extern char** environ;

namespace platform {

std::vector<std::string> EnvironmentStrings() {
  std::vector<std::string> all;
  for (char** e = environ; e && *e; ++e) all.emplace_back(*e);
  return all;
}

std::optional<std::string> EnvironmentValue(std::string_view name) {
  // The first entry of that name counts, as getenv finds it.
  for (char** e = environ; e && *e; ++e) {
    std::string_view entry(*e);
    if (entry.size() > name.size() && entry.substr(0, name.size()) == name &&
        entry[name.size()] == '=') {
      return std::string(entry.substr(name.size() + 1));
    }
  }
  return std::nullopt;
}

}  // namespace platform
