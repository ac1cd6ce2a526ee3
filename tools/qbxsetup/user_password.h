// qbxsetup user passwd: sets or removes a user's password, kept in the
// user's USER31.DAT record as a yescrypt hash (never the text). The file is
// rewritten whole through the common safe write; every other byte of every
// record stays as it was.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace qbxsetup {

extern const char* const kUserPasswdHelp;

// Sets (password, in code page 437) or, with clear, removes the password of
// the first active user called name in the suite's user file. False with a
// one-line reason in error; the file is then unchanged.
bool SetUserPassword(const std::string& suite, const std::string& name, const std::string& password,
                     bool clear, std::string& error);

// The command: args are those after "user passwd". Reads the password twice
// without echo from the terminal, or one line of standard input with
// --stdin; UTF-8 is turned into code page 437. Returns the exit code: 0, 1
// for a failure, 2 for a wrong command line.
int UserPasswdCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                      std::ostream& err);

}  // namespace qbxsetup
