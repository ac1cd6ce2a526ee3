/*
 * Creates a suite directory and reads and extends its settings and user files, turning host paths
 * into DOS names first. InitSuite collects everything in one settings record and writes it as its
 * last step. The user operations call ReadSuite before anything else that touches the disk,
 * because it fills the shared common::DataPath from which the user file and the users' directories
 * are named. Failures come back as false with a text in error, where DosText words the DOS code.
 */
#include "tools/qbxsetup/suite_files.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "common/colour_scheme.h"
#include "common/error_log.h"
#include "common/safe_file.h"
#include "common/settings.h"
#include "common/text_utils.h"
#include "common/user_file.h"
#include "platform/dos_file.h"
#include "tools/qbxsetup/blue_scheme.h"

namespace qbxsetup {

namespace {

namespace fs = std::filesystem;

// The size of the record's path fields; InitSuite refuses a longer path so that none is stored cut
// off.
constexpr std::size_t kPathLength = 40;
constexpr std::size_t kOwnerLength = 63;

// A full disk is tested for first, and a code without a text of its own still gives a message,
// made from its number.
std::string DosText(int code) {
  if (common::IsDiskFull(code)) return "the disk is full";
  std::string_view text = common::DosErrorText(code);
  return text.empty() ? "DOS error " + std::to_string(code) : std::string(text);
}

std::string DosNameOfHost(const std::string& host) {
  return platform::DosNameOf(fs::absolute(host).lexically_normal().string());
}

// A plain file of that name gives false, so a caller that has just tried to make a directory
// notices when a file is in the way.
bool IsDirectory(std::string_view dosName) {
  std::uint8_t attribute = 0;
  return platform::DosGetAttributes(dosName, attribute) == platform::kDosOk &&
         (attribute & platform::kDosAttrDirectory);
}

bool Exists(std::string_view dosName) {
  std::uint8_t attribute = 0;
  return platform::DosGetAttributes(dosName, attribute) == platform::kDosOk;
}

// Letters outside ASCII fail whether char is signed or not: their bytes are either negative or
// above 126.
bool Printable(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= 32 && c <= 126; });
}

std::string SettingsName(const std::string& suiteDos) {
  return suiteDos + "\\" + std::string(common::kSettingsFileName);
}

// ReadSuite must have run, since the file is looked for in common::DataPath. A missing file is an
// empty list and not an error, which lets AddUser add the first user.
bool ReadUsers(std::vector<common::UserRecord>& users, std::string& error) {
  users.clear();
  const std::string name = common::UserFilePath(common::DataPath);
  int code = common::ReadUserFile(name, users);
  if (code == platform::kDosFileNotFound) return true;  // no users yet
  if (code != platform::kDosOk) {
    error = "cannot read " + name + ": " + DosText(code);
    return false;
  }
  return true;
}

}  // namespace

bool ReadSuite(const std::string& suite, std::string& error) {
  if (!fs::is_directory(suite)) {
    error = "directory " + suite + " does not exist";
    return false;
  }
  const std::string suiteDos = DosNameOfHost(suite);
  const std::string name = SettingsName(suiteDos);
  platform::DosHandle h = -1;
  // Opened with deny-none sharing, so that reading the settings does not shut out programs that
  // have the file open.
  if (int code = platform::DosOpen(name, platform::kDosReadOnly | platform::kDosDenyNone, h)) {
    error = "no settings file in " + suite + " (" + name + ": " + DosText(code) +
            "); make one with qbxsetup init";
    return false;
  }
  common::SettingsRecord record;
  std::uint32_t done = 0;
  int code = platform::DosRead(h, &record, sizeof record, done);
  platform::DosClose(h);
  // A read at the end of a short file can succeed with fewer bytes, so the count is tested as
  // well. The shared settings stay unchanged unless a whole record was read.
  if (code != platform::kDosOk || done < sizeof record) {
    error = name + " is shorter than one settings record of 233 bytes";
    return false;
  }
  common::ApplySettings(record, suiteDos + "\\", true);
  return true;
}

// For O'Neil the result is 'O'\''Neil': the quoting is closed, an escaped quote added and the
// quoting opened again.
std::string ShellQuoted(std::string_view s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') {
      q += "'\\''";
    } else {
      q += c;
    }
  }
  return q + "'";
}

std::string UserNameProblem(std::string_view name) {
  if (name.empty()) return "a user name cannot be empty";
  if (name.size() > common::kUserNameLength) {
    return "user name " + std::string(name) + " is longer than 15 characters";
  }
  if (!Printable(name)) return "a user name holds only printable ASCII characters";
  return {};
}

bool InitSuite(const InitOptions& o, std::string& error) {
  const fs::path suite = fs::absolute(o.suite).lexically_normal();
  // A path with a slash at the end has no file name part, and the first parent_path only drops the
  // slash: /a/b/ gives /a/b, and the second step gives the real parent /a.
  const fs::path parent =
      suite.has_filename() ? suite.parent_path() : suite.parent_path().parent_path();
  if (!fs::is_directory(parent)) {
    error = "directory " + parent.string() + " does not exist";
    return false;
  }
  if (fs::exists(suite) && !fs::is_directory(suite)) {
    error = o.suite + " is not a directory";
    return false;
  }
  const std::string suiteDos = DosNameOfHost(suite.string());
  const std::string settingsName = SettingsName(suiteDos);
  if (Exists(settingsName) && !o.force) {
    error = settingsName + " exists; give --force to overwrite it";
    return false;
  }

  common::SettingsRecord record;
  // Ties each path to its field in the record. The data path must stay first, because paths[0] is
  // the directory made below.
  struct Path {
    const char* what;
    std::string dos;
    platform::PString<40>* field;
  } paths[] = {
      {"data",
       o.data ? DosNameOfHost(*o.data)
              : (suiteDos.back() == '\\' ? suiteDos : suiteDos + "\\") + "DATA",
       &record.DataPath},
      {"program", o.programs ? DosNameOfHost(*o.programs) : suiteDos, &record.ProgramPath},
      {"third", o.third ? DosNameOfHost(*o.third) : suiteDos, &record.ThirdPath},
  };
  // All lengths are checked before the first directory is made, so a refusal leaves nothing
  // behind.
  for (const Path& p : paths) {
    if (p.dos.size() > kPathLength) {
      error = std::string(p.what) + " path " + p.dos +
              " is longer than 40 characters; give a shorter one, or a drive of its own "
              "through QBX_DRIVE_<letter>";
      return false;
    }
  }
  if (o.owner.size() > kOwnerLength) {
    error = "the owner name is longer than 63 characters";
    return false;
  }

  record.OwnerName.Clear();
  record.OwnerName = o.owner;
  for (const Path& p : paths) {
    p.field->Clear();
    *p.field = p.dos;
  }
  if (o.mono) {
    // The monochrome colours are set in the shared ColourTable and copied from there, so this also
    // changes the scheme in use in this process.
    common::SetMonoColours();
    record.Colours = common::ColourTable;
  } else {
    record.Colours = BlueScheme();
  }
  record.ColourDisplay = o.colourDisplay.value_or(!o.mono) ? 1 : 0;
  record.UserSignOn = o.signOn ? 1 : 0;

  // Only the last part of the path is made here; its parent was found to exist above.
  if (!fs::exists(suite)) {
    if (int code = platform::DosMakeDir(suiteDos)) {
      error = "cannot make " + suiteDos + ": " + DosText(code);
      return false;
    }
  }
  int code = 0;
  bool ok = true;
  common::MakePath(paths[0].dos, code, ok);
  // Success is judged by the directory being there, whatever MakePath reported; its code only
  // serves the message.
  if (!IsDirectory(paths[0].dos)) {
    error = "cannot make the data directory " + paths[0].dos + ": " + DosText(code);
    return false;
  }

  // Written last, so that a directory that cannot be made leaves an existing settings file
  // untouched.
  if ((code = common::TryWriteWholeFile(settingsName, &record, sizeof record))) {
    error = "cannot write " + settingsName + ": " + DosText(code);
    return false;
  }
  return true;
}

bool AddUser(const std::string& suite, const std::string& name, int number,
             const std::string& keyText, std::string& error) {
  // Name, number and key text are checked before ReadSuite, so bad input is refused without
  // reading a file or changing the shared settings.
  if (std::string problem = UserNameProblem(name); !problem.empty()) {
    error = problem;
    return false;
  }
  if (number < 0 || number > common::kMaxUserNumber) {
    error = "a user number is 0-255, not " + std::to_string(number);
    return false;
  }
  if (keyText.size() > 15 || !Printable(keyText)) {
    error = "a key text has at most 15 printable ASCII characters";
    return false;
  }
  if (!ReadSuite(suite, error)) return false;
  std::vector<common::UserRecord> users;
  if (!ReadUsers(users, error)) return false;
  for (const common::UserRecord& u : users) {
    // Records that are not active do not block anything: their names and numbers may be given out
    // again.
    if (u.Status != common::kUserActive) continue;
    // Names are stored scrambled, so they can be compared only after decoding.
    const std::string known = common::DecodedUserName(u);
    if (known == name) {
      error = "user " + name + " exists";
      return false;
    }
    if (u.UserNumber == number) {
      error = "user number " + std::to_string(number) + " belongs to " + known;
      return false;
    }
  }

  const std::string dir = common::UserDirPath(common::DataPath, number);
  int code = 0;
  bool ok = true;
  // The directory comes before the record, so a failure here adds no user who lacks one. If the
  // append below fails, the directory remains.
  common::MakePath(dir, code, ok);
  if (!IsDirectory(dir)) {
    error = "cannot make the user directory " + dir + ": " + DosText(code);
    return false;
  }
  const std::string file = common::UserFilePath(common::DataPath);
  if ((code = common::AppendUserRecord(file, common::MakeUserRecord(name, keyText, number)))) {
    error = "cannot write " + file + ": " + DosText(code);
    return false;
  }
  return true;
}

bool ListUsers(const std::string& suite, std::ostream& out, std::string& error) {
  std::vector<common::UserRecord> users;
  if (!ReadSuite(suite, error) || !ReadUsers(users, error)) return false;
  for (const common::UserRecord& u : users) {
    std::string number = std::to_string(u.UserNumber.Get());
    // Pads to three columns: 7 gets two blanks, 255 none. The min keeps the unsigned subtraction
    // from wrapping round if a number had more digits.
    out << std::string(3 - std::min<std::size_t>(3, number.size()), ' ') << number << "  "
        << common::DecodedUserName(u);
    if (u.Status != common::kUserActive)
      out << "  (status " << int{u.Status} << ", may not sign on)";
    out << '\n';
  }
  return true;
}

bool UserEnvironment(const std::string& suite, const std::string& name, std::ostream& out,
                     std::string& error) {
  if (std::string problem = UserNameProblem(name); !problem.empty()) {
    error = problem;
    return false;
  }
  std::vector<common::UserRecord> users;
  if (!ReadSuite(suite, error) || !ReadUsers(users, error)) return false;
  for (const common::UserRecord& u : users) {
    if (common::UserMatches(u, name)) {
      // The name may hold blanks, quotes or a dollar sign and is quoted for the shell; the number
      // is digits only and needs no quotes.
      out << "export QBXUSER=" << ShellQuoted(name) << '\n'
          << "export QBXUSERNO=" << u.UserNumber.Get() << '\n';
      return true;
    }
  }
  error = "no user named " + name + " may sign on";
  return false;
}

}  // namespace qbxsetup
