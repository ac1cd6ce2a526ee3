/*
 * Joins argv from index 1 with single blanks; no arguments give an empty string.
 */
#include "chime/command_line.h"

namespace chime {

std::string CommandTail(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

}  // namespace chime
