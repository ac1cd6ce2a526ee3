/*
 * Holds the text memory and cursor state that the header's inline accessors share, and passes mode
 * and refresh calls to the current console, if there is one.
 */
#include "platform/text_screen.h"

#include "platform/console.h"

namespace platform {

namespace detail {
std::uint8_t textMemory[kTextMemorySize];
int cursorColumn = 1;
int cursorRow = 1;
}  // namespace detail

namespace {
std::uint16_t cursorShape = 0x0607;
}  // namespace

std::uint8_t VideoMode() {
  Console* c = CurrentConsole();
  return c ? c->VideoMode() : 3;
}
std::uint8_t ScreenColumns() {
  return kScreenColumns;
}

void SetHardwareCursorShape(std::uint16_t shape) {
  cursorShape = shape;
}
std::uint16_t HardwareCursorShape() {
  return cursorShape;
}

void ShowScreenIfDue() {
  if (Console* c = CurrentConsole()) c->PresentIfDue();
}

}  // namespace platform
