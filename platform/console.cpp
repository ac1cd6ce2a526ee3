/*
 * Keeps the one process-wide console pointer, null until a console is installed.
 */
#include "platform/console.h"

namespace platform {

namespace {
Console* current = nullptr;
}  // namespace

// The caller can put the returned console back later.
Console* InstallConsole(Console* c) {
  Console* before = current;
  current = c;
  return before;
}

Console* CurrentConsole() {
  return current;
}

}  // namespace platform
