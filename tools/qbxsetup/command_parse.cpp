/*
 * Prepares the arguments of a command for ParseArguments and gives its refusals and failures one
 * form and exit code.
 */
#include "tools/qbxsetup/command_parse.h"

namespace qbxsetup {

bool ParseCommand(const std::vector<std::string>& args, const OptionSpec& spec, const char* help,
                  const char* command, Arguments& parsed, int& code, std::ostream& out,
                  std::ostream& err) {
  std::vector<std::string> spelt;
  bool optionsEnded = false;
  for (const std::string& a : args) {
    // From here on words pass unchanged, so a file may be called --help or -o. The "--" itself is
    // passed on too, for ParseArguments to see.
    if (!optionsEnded && a == "--") optionsEnded = true;
    if (!optionsEnded && a == "--help") {
      out << help;
      code = 0;
      return false;
    }
    spelt.push_back(!optionsEnded && a == "-o" ? std::string("--output") : a);
  }
  std::string error;
  // Reached after the whole scan, so --help wins over a mistake elsewhere on the line.
  if (!ParseArguments(spelt, spec, parsed, error)) {
    code = CommandUsage(error, command, err);
    return false;
  }
  return true;
}

int CommandUsage(const std::string& message, const char* command, std::ostream& err) {
  err << "qbxsetup: " << message << " (see qbxsetup " << command << " --help)\n";
  return kCommandUsage;
}

int CommandFailure(const std::string& message, std::ostream& err) {
  err << "qbxsetup: " << message << '\n';
  return kCommandFailed;
}

}  // namespace qbxsetup
