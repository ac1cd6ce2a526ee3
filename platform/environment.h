// The program's environment, as DOS handed it over: NAME=value strings in
// the order the process received them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Every entry of the environment as "NAME=value", in the process's own order.
std::vector<std::string> EnvironmentStrings();

// The value of the variable called name (case matters, as on Linux); nullopt
// when there is none. An entry without "=" holds no value and is not found.
std::optional<std::string> EnvironmentValue(std::string_view name);

}  // namespace platform
