// Starting a program of the suite from the main menu: found in ProgramPath
// when it is there, else beside the main menu's own executable, else on the
// PATH; run as a child on the terminal with QBXUSER and QBXUSERNO set, in
// the suite directory; the screen comes back afterwards.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "quillbox/program_menu.h"
#include "quillbox/sign_on.h"

namespace quillbox {

// The host file of program: ProgramPath + "\" + program, the directory of
// the running executable, then the PATH; each only when it is an
// executable file. "" when none is.
std::string FindProgram(std::string_view program);

// The DOS name a program that cannot be started is reported by:
// ProgramPath + "\" + the program's name, upper-cased as DOS shows names.
std::string ProgramDosName(std::string_view program);

// Shown on the message line when a program ended with exit code 1, its
// fatal-error code: "<name> ended with an error - see QBXERROR.ERR".
std::string EndedWithErrorText(std::string_view name);

// The command line the entry's program gets: "/D" + DataPath for the
// address books, nothing for the others.
std::vector<std::string> ProgramArguments(const ProgramEntry& entry);

// How a start went: the DOS code of the start (0 when the program ran) and
// the program's exit code.
struct LaunchResult {
  int dosCode = 0;
  int exitCode = 0;
};

// Runs the entry's program for user and waits for it, "Loading ..." on the
// message line meanwhile (the program clears it).
LaunchResult StartProgram(const ProgramEntry& entry, const SignedOnUser& user);

// Tells the result on the message line, once the menu is drawn again: the
// DOS error of a program that could not be started (and waits for a key),
// EndedWithErrorText for one that ended with exit code 1, nothing else.
void TellLaunchResult(const ProgramEntry& entry, LaunchResult result);

}  // namespace quillbox
