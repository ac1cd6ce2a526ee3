// The DOS command tail of a program: its arguments joined by blanks.
#pragma once

#include <string>

namespace chime {

std::string CommandTail(int argc, char** argv);

}  // namespace chime
