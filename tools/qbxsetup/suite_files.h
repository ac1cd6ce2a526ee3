// What qbxsetup writes and reads in a suite directory: the settings file
// GEN30.DAT, the user file USER31.DAT in the data directory and the users'
// own directories. Every operation checks all it can before it writes, so a
// refusal leaves the files as they were; it returns false with a one-line
// reason in error.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace qbxsetup {

struct InitOptions {
  std::string suite;                                 // host directory to make the suite in
  std::optional<std::string> data, programs, third;  // host directories
  std::string owner;
  bool mono = false;                  // the monochrome scheme
  std::optional<bool> colourDisplay;  // default: true, false with mono
  bool signOn = false;
  bool force = false;  // overwrite an existing GEN30.DAT
};

// Makes the suite directory (its parent must exist), the data directory and
// GEN30.DAT with the paths in DOS form (each at most 40 characters).
bool InitSuite(const InitOptions& options, std::string& error);

// Adds an active user to USER31.DAT in the data directory named by the
// suite's GEN30.DAT and makes the user's directory. name has 1-15 printable
// characters, number is 0-255, keyText (0-15 printable characters, empty
// for the default key word) scrambles the stored name. A name or number
// already held by an active user is refused.
bool AddUser(const std::string& suite, const std::string& name, int number,
             const std::string& keyText, std::string& error);

// Writes one line per user record: the number, two blanks, the name, and
// for a user who may not sign on, the record's status.
bool ListUsers(const std::string& suite, std::ostream& out, std::string& error);

// Writes the shell lines that set QBXUSER and QBXUSERNO for the active user
// called name.
bool UserEnvironment(const std::string& suite, const std::string& name, std::ostream& out,
                     std::string& error);

// Reads the suite's GEN30.DAT into the common settings (DataPath drive-fixed
// as the programs do it).
bool ReadSuite(const std::string& suite, std::string& error);

// s in single quotes for a POSIX shell, a quote inside as '\''.
std::string ShellQuoted(std::string_view s);

// Why name cannot be a user name ("" when it can).
std::string UserNameProblem(std::string_view name);

}  // namespace qbxsetup
