/*
 * Sets or removes the password one user signs on with. The command function checks its arguments,
 * gets the password from standard input or twice from the terminal, turns it into code page 437
 * and passes it to SetUserPassword. That function loads the suite's settings to find the user
 * file, reads all the records, changes one in memory and writes the whole file back. Failures
 * travel up as an error text and are printed in one place, with exit code 2 for wrong arguments
 * and 1 for the rest.
 */
#include "tools/qbxsetup/user_password.h"

#include <iostream>

#include "common/safe_file.h"
#include "common/settings.h"
#include "common/user_file.h"
#include "platform/cp437.h"
#include "platform/terminal_echo.h"
#include "quillbox/password.h"
#include "tools/qbxsetup/arguments.h"
#include "tools/qbxsetup/suite_files.h"

namespace qbxsetup {

// The character range is plain text here, so it has to be kept in step with the check
// SetUserPassword makes.
const char* const kUserPasswdHelp =
    "Usage: qbxsetup user passwd NAME [--stdin] [--clear] [--suite DIR]\n"
    "Sets the password user NAME signs on with at the main menu: asked twice\n"
    "without echo on a terminal, or one line of standard input with --stdin\n"
    "(1-16 characters). --clear removes it; the user then signs on with the\n"
    "name alone. The password is kept only as a yescrypt hash.\n";

namespace {

// Overwrites a password text before it goes, so that no copy lingers.
void Wipe(std::string& s) {
  // Done while the length still covers the characters; clear() alone would just drop the length.
  for (char& c : s) c = '\0';
  s.clear();
}

// One line from in without its line end; false at the end of the input.
bool ReadLine(std::istream& in, std::string& line) {
  // A last line without a line end still counts, and an empty line gives true with an empty text.
  // Only an input with nothing left gives false, so callers can tell a missing password from an
  // empty one.
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// Asks prompt on the terminal and reads one line with the echo off.
bool ReadHidden(const char* prompt, std::istream& in, std::ostream& err, std::string& line) {
  // Flushed so that the question is visible before the program waits for the answer.
  err << prompt << std::flush;
  bool ok = false;
  {
    // The block limits the life of this object to the read itself.
    const platform::EchoOff quiet;
    ok = ReadLine(in, line);
  }
  // The user's Enter was not echoed, so the line is ended here.
  err << '\n';
  return ok;
}

}  // namespace

// password must already be in code page 437 and is ignored when clear is set. On false, error
// holds the reason; every check comes before the write, so a refused name or password leaves the
// file as it was.
bool SetUserPassword(const std::string& suite, const std::string& name, const std::string& password,
                     bool clear, std::string& error) {
  if (std::string problem = UserNameProblem(name); !problem.empty()) {
    error = problem;
    return false;
  }
  if (!clear) {
    if (std::string problem = quillbox::PasswordProblem(password); !problem.empty()) {
      error = problem;
      return false;
    }
  }
  // Has to come before DataPath is used: suite is passed on nowhere else, so the path of the user
  // file depends on this call.
  if (!ReadSuite(suite, error)) return false;
  const std::string file = common::UserFilePath(common::DataPath);
  std::vector<common::UserRecord> users;
  if (int code = common::ReadUserFile(file, users); code != 0) {
    error = "cannot read " + file + " (DOS error " + std::to_string(code) + ")";
    return false;
  }
  // Points into users, so the change below lands in the data that is written. The vector must not
  // grow or shrink after this.
  common::UserRecord* user = nullptr;
  for (common::UserRecord& u : users) {
    if (common::UserMatches(u, name)) {
      user = &u;
      break;
    }
  }
  if (user == nullptr) {
    error = "no user named " + name + " may sign on";
    return false;
  }
  // Stays empty when clear is set, and an empty hash is what removes the password. A failure to
  // make the hash is noticed before the record is touched.
  std::string hash;
  if (!clear && !quillbox::HashPassword(password, hash)) {
    error = "this system cannot make a yescrypt hash";
    return false;
  }
  quillbox::SetPasswordHash(*user, hash);
  // The records go out as they lie in memory, the unchanged ones included: two users of 533 bytes
  // make 1066.
  const int code = common::TryWriteWholeFile(
      file, users.data(), static_cast<std::uint32_t>(users.size() * sizeof(common::UserRecord)));
  if (code != 0) {
    error = common::IsDiskFull(code)
                ? "cannot write " + file + ": the disk is full"
                : "cannot write " + file + " (DOS error " + std::to_string(code) + ")";
    return false;
  }
  return true;
}

int UserPasswdCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                      std::ostream& err) {
  // Looked for before the arguments are parsed, so help appears even beside a wrong option. The
  // search ends at "--", so a --help behind it is not taken as a request for help.
  for (const std::string& a : args) {
    if (a == "--") break;
    if (a == "--help") {
      out << kUserPasswdHelp;
      return 0;
    }
  }
  Arguments a;
  std::string error;
  if (!ParseArguments(args, {{"stdin", "clear"}, {"suite"}}, a, error) || a.words.size() != 1 ||
      (a.Has("stdin") && a.Has("clear"))) {
    // An empty error means that the parsing itself succeeded and one of the two later conditions
    // failed, so the text is chosen here.
    if (error.empty()) {
      error = a.words.size() != 1 ? "user passwd needs one user name"
                                  : "--stdin and --clear exclude each other";
    }
    err << "qbxsetup: " << error << " (see qbxsetup user passwd --help)\n";
    return 2;
  }
  std::string password;
  if (!a.Has("clear")) {
    if (a.Has("stdin")) {
      if (!ReadLine(in, password)) {
        err << "qbxsetup: no password on standard input\n";
        return 1;
      }
    } else {
      // Piped input is refused unless --stdin asks for it, and this is settled before any prompt
      // is shown.
      if (!platform::StandardInputIsTerminal()) {
        err << "qbxsetup: standard input is not a terminal; give --stdin to read the password "
               "from it\n";
        return 1;
      }
      std::string again;
      // If the first read fails, && skips the second question.
      const bool read = ReadHidden("Password: ", in, err, password) &&
                        ReadHidden("The same password again: ", in, err, again);
      const bool same = read && password == again;
      // The second copy is done with after the comparison, whatever its result; password is still
      // needed if they agree.
      Wipe(again);
      if (!same) {
        Wipe(password);
        err << "qbxsetup: " << (read ? "the two passwords differ" : "no password given")
            << "; nothing changed\n";
        return 1;
      }
    }
  }
  // From here on a character is one byte: the two UTF-8 bytes C3 A4 become the single byte 84, so
  // a limit in bytes counts characters. With --clear the text is simply empty.
  std::string cp437 = platform::Utf8ToCp437(password);
  Wipe(password);
  const bool ok =
      SetUserPassword(a.Value("suite").value_or("."), a.words[0], cp437, a.Has("clear"), error);
  // Wiped before the result is looked at, so success and failure are both covered.
  Wipe(cp437);
  if (!ok) {
    err << "qbxsetup: " << error << '\n';
    return 1;
  }
  return 0;
}

}  // namespace qbxsetup
