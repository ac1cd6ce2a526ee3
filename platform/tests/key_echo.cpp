// key_echo: a tiny program on the terminal console for the end-to-end tests.
// It draws a box in code page 437 characters and colours, then echoes every
// key's BIOS bytes on row 10 with a running count, until Esc. A few keys do
// more: I insert cursor, H hidden cursor, N normal cursor, B a tone, E runs
// the program KEY_ECHO_EDITOR names (a DOS path) on KEY_ECHO_FILE, S a real
// invalid memory access, W 1.5 s of work without key waits that redraws a
// progress row (row 12) as it goes. Its video mode stands on row 24, its process id on
// row 25, and an exit
// procedure writes "code segment:offset" to the host file KEY_ECHO_RECORD.
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/clock.h"
#include "platform/exit_chain.h"
#include "platform/keyboard.h"
#include "platform/program_exec.h"
#include "platform/terminal_session.h"
#include "platform/text_screen.h"

namespace {

void Put(int column, int row, const std::string& text, std::uint8_t attr) {
  for (std::size_t i = 0; i < text.size() && column + static_cast<int>(i) <= 80; ++i) {
    std::uint8_t* cell =
        platform::TextMemory() + platform::CellOffset(column + static_cast<int>(i), row);
    cell[0] = static_cast<std::uint8_t>(text[i]);
    cell[1] = attr;
  }
}

void DrawBox() {
  std::uint8_t* memory = platform::TextMemory();
  for (int i = 0; i < platform::kTextMemorySize; i += 2) {
    memory[i] = ' ';
    memory[i + 1] = 0x07;
  }
  // Yellow on blue, single lines, 40 columns by 5 rows.
  const std::uint8_t frame = 0x1E;
  Put(1, 1, "\xDA" + std::string(38, '\xC4') + "\xBF", frame);
  for (int row = 2; row <= 4; ++row) {
    Put(1, row, "\xB3" + std::string(38, ' ') + "\xB3", frame);
  }
  Put(1, 5, "\xC0" + std::string(38, '\xC4') + "\xD9", frame);
  Put(3, 2, "Key echo", 0x4F);                               // bright white on red
  Put(3, 3, "\xB0\xB1\xB2\xDB caf\x82 \x01\x03\x7F", 0x1A);  // bright green on blue
  Put(3, 4, "blink", 0x8E);                                  // blinking yellow on black
  Put(1, 24, "mode " + std::to_string(platform::VideoMode()), 0x07);
  Put(1, 25, "pid " + std::to_string(getpid()), 0x07);
}

void RecordEnd() {
  const char* path = std::getenv("KEY_ECHO_RECORD");
  if (!path) return;
  if (std::FILE* f = std::fopen(path, "w")) {
    platform::ErrorLocation where = platform::ErrorAddr();
    (void)std::fprintf(f, "%d %04X:%04X\n", platform::ExitCode(), where.segment, where.offset);
    (void)std::fclose(f);
  }
}

void RunEditor() {
  const char* editor = std::getenv("KEY_ECHO_EDITOR");
  const char* file = std::getenv("KEY_ECHO_FILE");
  int exitCode = 0;
  int rc = platform::ExecProgram(editor ? editor : "", file ? file : "", exitCode);
  Put(1, 12, "exec " + std::to_string(rc) + " exit " + std::to_string(exitCode) + "   ", 0x07);
}

// Work as a long scan does it: a progress row redrawn all the time, no wait.
void Work() {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  for (long step = 0;; ++step) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    if (ms >= 1500) break;
    platform::ShowScreenIfDue();
    Put(1, 12, "work step " + std::to_string(step) + "      ", 0x07);
  }
  Put(1, 12, "work done" + std::string(20, ' '), 0x07);
}

void Run() {
  platform::AddExitProc(RecordEnd);
  DrawBox();
  int count = 0;
  for (;;) {
    platform::SetHardwareCursor(1, 10);
    std::uint8_t b = platform::ReadRawKey();
    std::string shown = std::to_string(b);
    if (b == 0 && platform::KeyWaiting()) {
      shown += ' ';
      shown += std::to_string(platform::ReadRawKey());
    }
    if (b == 27) return;
    ++count;
    Put(1, 10, std::string(40, ' '), 0x07);
    Put(1, 10, "key " + shown + " #" + std::to_string(count), 0x07);
    switch (b) {
      case 'I':
        platform::SetHardwareCursorShape(0x0107);
        break;
      case 'N':
        platform::SetHardwareCursorShape(0x0607);
        break;
      case 'H':
        platform::SetHardwareCursorShape(platform::kCursorHidden);
        break;
      case 'B':
        platform::Sound(220);
        platform::Delay(200);
        platform::NoSound();
        break;
      case 'E':
        RunEditor();
        break;
      case 'W':
        Work();
        break;
      case 'S': {
        // A page that may not be touched: the store faults in the processor,
        // past the sanitizers' own checks.
        void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *static_cast<volatile int*>(page) = 1;
        break;
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  return platform::RunOnTerminal(argc, argv, Run);
}
