/*
 * Start-up for small programs: the text the menu may have left on the message row is compared cell
 * by cell, and the row is blanked only on a full match.
 */
#include "common/program_start.h"

#include <cstdint>

#include "common/error_log.h"
#include "common/message_line.h"
#include "common/screen.h"
#include "common/text_utils.h"

namespace common {

bool MenuLeftLoading() {
  for (std::size_t i = 0; i < kMenuLoading.size(); ++i) {
    const int column = static_cast<int>(i) + 1;
    if (ReadCell(column, kMessageRow).ch != static_cast<std::uint8_t>(kMenuLoading[i])) {
      return false;
    }
  }
  return true;
}

bool StartSmallProgram(std::string_view programName, const std::vector<std::string>& args) {
  InstallFatalExitHandler();
  ProgramName = programName;
  bool colour = false;
  DetectVideo(colour);
  if (MenuLeftLoading()) ShowMessage("", false);
  // Only the returned flag changes; SnowCheck keeps what DetectVideo found.
  if (!args.empty() && UpperStr(args.front()) == "/M") colour = false;
  return colour;
}

}  // namespace common
