#include "common/user_number.h"

#include <cstdlib>

namespace common {

int UserNumberOf(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == text.size()) return 0;
  // Only the low byte counts, so the value is kept modulo 256 as it is read.
  unsigned low = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    low = (low * 10 + static_cast<unsigned>(text[i] - '0')) & 0xFF;
  }
  return static_cast<int>(negative ? (256 - low) & 0xFF : low);
}

int ReadUserNumber() {
  const char* value = std::getenv(kUserNumberVariable);
  return value == nullptr ? 0 : UserNumberOf(value);
}

}  // namespace common
