/*
 * Stands in for keyboard and message line during an import, with a count of answers that NewRecord
 * sets back.
 */
#include "tools/qbxsetup/import_console.h"

#include <chrono>
#include <thread>

#include "common/message_line.h"
#include "common/text_utils.h"
#include "platform/text_screen.h"

namespace qbxsetup {

// 200 pauses of 50 ms make ten seconds; the 201st answer is N, and so is every later one until
// NewRecord.
std::uint8_t ImportConsole::ReadRawKey() {
  std::this_thread::sleep_for(std::chrono::milliseconds(kRetryPauseMs));
  return ++answers_ <= kRetriesPerRecord ? 'Y' : 'N';
}

void ImportConsole::Delay(unsigned ms) {
  if (ms != common::kMessageWaitMs) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return;
  }
  // Rows count from 1 here, and a cell takes two bytes, of which the loop reads the first, the
  // character.
  const std::uint8_t* row =
      platform::TextMemory() + (common::kMessageRow - 1) * platform::kScreenColumns * 2;
  std::string text;
  for (int i = 0; i < platform::kScreenColumns; ++i) text += static_cast<char>(row[2 * i]);
  text = common::TrimRight(text);
  const std::size_t start = text.find_first_not_of(' ');
  if (start != std::string::npos) err_ << "qbxsetup: " << text.substr(start) << '\n';
}

}  // namespace qbxsetup
