// Running another program, as DOS's EXEC did: the program runs on the
// terminal while this one waits, and the screen comes back afterwards.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// Runs the program at DOS path `program` with `commandLine` as its whole
// command tail (a DOS file name, or blank) and waits for it to end.
//
// The program's DOS path stands for a host executable (through
// DosHostPath); when no file has that name and it ends in .EXE or .COM, the
// name without the extension is tried, since host programs carry none. A
// non-blank command line is one DOS file name and reaches the program as
// that file's host path, its only argument. The console is released while
// the program runs and reclaimed afterwards with the whole screen redrawn;
// Ctrl-C and Ctrl-\ belong to the program meanwhile.
//
// Returns a DOS error code: 0 when the program ran (exitCode is then its exit
// code, 128 + n when signal n ended it), 2 when there is no such program,
// 3 when a directory on the way to it or to the command line's file is
// missing, 5 when it may not be run, 8 when no process can be made for it.
//
// options are host arguments put before the file's (a host editor's own
// options, such as "-nw").
int ExecProgram(std::string_view program, std::string_view commandLine, int& exitCode,
                const std::vector<std::string>& options = {});

// Runs the host executable hostProgram with args as its arguments (after
// its own name) and the process environment with each of `variables` set
// on top, handing the console over as ExecProgram does, and waits for it to
// end. Returns 0 (exitCode as above) or the DOS error code of the start.
int ExecHostProgram(const std::string& hostProgram, const std::vector<std::string>& args,
                    const std::vector<std::pair<std::string, std::string>>& variables,
                    int& exitCode);

}  // namespace platform
