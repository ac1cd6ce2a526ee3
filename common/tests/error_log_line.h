// Matchers for the two lines a failed run leaves, whatever the failure
// location: the error log's line and the run-time system's report. The
// location is four upper-case hexadecimal digits, a colon and four more.
#pragma once

#include <string>
#include <string_view>

namespace common::testing {

// True when text is before + "SSSS:OOOO" + after.
inline bool HasLocationBetween(std::string_view text, std::string_view before,
                               std::string_view after) {
  constexpr std::size_t kLocation = 9;
  if (text.size() != before.size() + kLocation + after.size()) return false;
  if (!text.starts_with(before) || !text.ends_with(after)) return false;
  const std::string_view location = text.substr(before.size(), kLocation);
  for (std::size_t i = 0; i < kLocation; ++i) {
    const char c = location[i];
    const bool ok = i == 4 ? c == ':' : (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    if (!ok) return false;
  }
  return true;
}

// The whole log is the one line "QBX Error <code> in <program> at SSSS:OOOO"
// and CR LF.
inline bool IsErrorLogLine(std::string_view text, int code, std::string_view program) {
  return HasLocationBetween(
      text, "QBX Error " + std::to_string(code) + " in " + std::string(program) + " at ", "\r\n");
}

// Standard error is "Runtime error <code> at SSSS:OOOO." and LF.
inline bool IsRuntimeErrorReport(std::string_view text, int code) {
  return HasLocationBetween(text, "Runtime error " + std::to_string(code) + " at ", ".\n");
}

}  // namespace common::testing
