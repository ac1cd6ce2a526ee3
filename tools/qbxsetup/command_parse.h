// The command line of a qbxsetup command that runs in its own file: --help
// anywhere among the options prints the command's help, "-o" stands for
// "--output", and a wrong command line is one line on standard error with
// exit code 2.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/qbxsetup/arguments.h"

namespace qbxsetup {

constexpr int kCommandFailed = 1;
constexpr int kCommandUsage = 2;

// Parses args by spec into parsed. False when the command is done: its
// help printed (code 0) or the command line refused (code 2); command is
// the command's name for the pointer to its help.
bool ParseCommand(const std::vector<std::string>& args, const OptionSpec& spec, const char* help,
                  const char* command, Arguments& parsed, int& code, std::ostream& out,
                  std::ostream& err);

// A wrong command line: the message, a pointer to the help, code 2.
int CommandUsage(const std::string& message, const char* command, std::ostream& err);

// A failure: the message on one line, code 1.
int CommandFailure(const std::string& message, std::ostream& err);

}  // namespace qbxsetup
