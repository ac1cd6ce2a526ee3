/*
 * Settles where an address book keeps its data and reads, edits and saves its small configuration
 * file. SettleDataDir must run first, as it sets Book.DataDir, from which the configuration file's
 * name is built. LoadConfig then fills the texts in Book and derives the phone directory from
 * them, and ConfigureScreen edits the same texts in place and writes them back. The file has no
 * header: its texts lie one after another at a fixed size, so ConfigBytes, TakeConfigBytes and
 * ConfigLength must agree on their order and number. The last two functions deal with the station
 * file.
 */
#include "addressbook/config.h"

#include <cctype>
#include <cstring>

#include "addressbook/entry_screen.h"
#include "addressbook/state.h"
#include "common/centring.h"
#include "common/checked_file.h"
#include "common/colour_scheme.h"
#include "common/error_log.h"
#include "common/field_editor.h"
#include "common/key_set.h"
#include "common/message_line.h"
#include "common/safe_file.h"
#include "common/screen.h"
#include "common/settings.h"
#include "common/text_utils.h"
#include "isam/database.h"
#include "platform/dos_file.h"
#include "platform/environment.h"
#include "platform/exit_chain.h"
#include "platform/pstring.h"

namespace book {

namespace {

using common::ColourTable;
using common::KeyCode;
using ConfigText = platform::PString<kPathCapacity>;
// The file holds these strings as they lie in memory: one length byte and 50 characters. Another
// size would make existing files unreadable.
static_assert(sizeof(ConfigText) == 51);

constexpr int kDosFileNotFound = 2;
constexpr int kSaveFailedExit = 3;

// Decides whether the file holds three texts or two, so the answer must be the same for reading
// and writing.
bool HasEditor() {
  for (const ConfigField& f : Desc().configFields)
    if (f.which == ConfigField::kEditorPath) return true;
  return false;
}

std::string ConfigFileName() {
  return Book.DataDir + std::string(Desc().configFile);
}

// The file's texts in their order: EditorPath (a book with a notes
// editor), BookName, PhonePath.
std::string ConfigBytes() {
  std::string bytes;
  auto add = [&bytes](const std::string& text) {
    ConfigText t;
    // Cleared first, so that the bytes behind a short text are the same in each file written and
    // not whatever was in memory.
    t.Clear();
    t.Assign(text);
    bytes.append(reinterpret_cast<const char*>(&t), sizeof t);
  };
  if (HasEditor()) add(Book.EditorPath);
  add(Book.BookName);
  add(Book.PhonePath);
  return bytes;
}

// Needs at least ConfigLength() bytes, as the copies are not checked against the end.
void TakeConfigBytes(const std::string& bytes) {
  std::size_t at = 0;
  auto take = [&]() {
    ConfigText t;
    std::memcpy(&t, bytes.data() + at, sizeof t);
    at += sizeof t;
    return t.str();
  };
  if (HasEditor()) Book.EditorPath = take();
  Book.BookName = take();
  Book.PhonePath = take();
}

// 3 texts of 51 bytes make 153, 2 make 102.
int ConfigLength() {
  return static_cast<int>((HasEditor() ? 3 : 2) * sizeof(ConfigText));
}

// A drive letter no mapping and none of the suite's paths uses, for the
// hint; C: is the suite's own and never offered.
char FreeDrive() {
  auto used = [](char d) {
    for (const std::string* p : {&common::DataPath, &common::ProgramPath, &common::ThirdPath}) {
      // The second character must be a colon for the first to count as a drive letter. With a data
      // path on D: and QBX_DRIVE_E set, the hint offers F.
      if (p->size() > 1 && (*p)[1] == ':' && std::toupper(static_cast<unsigned char>((*p)[0])) == d)
        return true;
    }
    return platform::EnvironmentValue("QBX_DRIVE_" + std::string(1, d)).has_value();
  };
  for (char d = 'D'; d <= 'Z'; ++d)
    if (!used(d)) return d;
  // With every letter taken, D is named all the same; the letter is only part of a message.
  return 'D';
}

// A path longer than a book stores is refused, never cut.
void RefuseLongPath(std::string_view what, const std::string& path) {
  // Callers pass the path with its closing backslash, which takes up one of the 50 characters.
  if (static_cast<int>(path.size()) <= kPathCapacity) return;
  common::ShowError(std::string(what) + " over 50 characters - map it to a drive with QBX_DRIVE_" +
                        std::string(1, FreeDrive()),
                    true);
  platform::Halt(0);
}

// A host path ("/tmp/book") would be read as a DOS path on the current
// drive and made under the suite; a book's directory is a DOS path.
void RefuseHostPath(const std::string& dir) {
  if (dir.find('/') == std::string::npos) return;
  common::ShowError("Data directory " + dir + " holds \"/\" - give a DOS path: '/DC:\\BOOK'", true);
  platform::Halt(0);
}

// An empty path becomes a single backslash. LoadConfig therefore does not use this for the phone
// directory, where empty has a meaning of its own.
std::string WithBackslash(std::string dir) {
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  return dir;
}

// The question on a main screen of its own; true when the directory was
// created.
bool AskCreateDataDir(const std::string& dir) {
  common::DrawMainScreen();
  common::SetWindow(common::kWholeScreen);
  common::OpenTitledWindow(false, 4, 9, 77, 15, "", false, common::ColourMode, ColourTable[26],
                           ColourTable[27], ColourTable[24]);
  common::SetColours(ColourTable[25], ColourTable[24]);
  common::WriteAt(common::CentredColumn(40, dir.size()), 11, dir);
  common::WriteAt(6, 13, kCreateDataDir);
  // The answer field starts one column after the end of the question, so this must be read right
  // after the question is written.
  const int x = common::WhereX() + 1;
  std::string answer;
  KeyCode key = 0;
  // Esc leaves as N does, whatever the field holds: nothing is created.
  do {
    common::SetColours(ColourTable[26], ColourTable[24]);
    common::EditField(answer, 1, x, 13,
                      {.allowed = common::KeySet::Of("YN"),
                       .exitKeys = {common::kKeyEnter, common::kKeyEsc},
                       .upperCase = true,
                       .clockRow = 1,
                       .helpTopic = Desc().help.dataDirQuestion},
                      key);
  } while (key != common::kKeyEsc && answer != "Y" && answer != "N");
  // Esc is tested as well as the answer, because the field may hold a Y when Esc is pressed.
  if (key == common::kKeyEsc || answer != "Y") return false;
  int code = 0;
  bool ok = false;
  common::MakePath(dir, code, ok);
  // A directory that exists by now is good enough, even when making it was reported as failed.
  return ok || DirectoryExists(dir);
}

// Upper and lower case count as equal, but the text around the match keeps its own case, since
// only the search uses the upper-case copy. One match is replaced; without a match the text comes
// back unchanged.
std::string ReplaceFirst(std::string text, std::string_view pattern, std::string_view value) {
  const std::string upper = common::UpperStr(text);
  const std::size_t at = upper.find(common::UpperStr(pattern));
  if (at != std::string::npos) text.replace(at, pattern.size(), value);
  return text;
}

// Codes without a text of their own are shown by number.
std::string DosText(int code) {
  const std::string_view text = common::DosErrorText(code);
  return text.empty() ? "DOS error " + std::to_string(code) : std::string(text);
}

// 7 becomes "007"; a number of more than three digits is left whole.
std::string ThreeDigits(int n) {
  std::string s = std::to_string(n);
  return std::string(3 - std::min<std::size_t>(3, s.size()), '0') + s;
}

}  // namespace

bool DirectoryExists(const std::string& dir) {
  platform::DosFindData found;
  // Closing backslashes are dropped for the search, but not from a root: "C:\BOOK\" is looked up
  // as "C:\BOOK", while "C:\" stays.
  std::string probe = dir;
  while (probe.size() > 3 && probe.back() == '\\') probe.pop_back();
  // A search with the directory attribute also finds ordinary files, so the attribute of what was
  // found is tested too.
  return platform::DosFindFirst(probe, platform::kDosAttrDirectory, found) == 0 &&
         (found.attribute & platform::kDosAttrDirectory) != 0;
}

// Only the first argument is looked at, in upper case: "/dc:\book" gives the directory "C:\BOOK\".
// Without "/D" the suite's data path is used, and whether it exists is not asked here. Each
// refusal ends the program, so on return Book.DataDir ends in a backslash and fits its field.
void SettleDataDir(const std::vector<std::string>& args) {
  std::string dir;
  const std::string first = args.empty() ? std::string() : common::UpperStr(args[0]);
  if (first.rfind("/D", 0) == 0) {
    dir = first.substr(2);
    RefuseHostPath(dir);
    // Refused before it is offered for creation: a book could not use it.
    RefuseLongPath("Data directory", WithBackslash(dir));
    if (!DirectoryExists(dir) && !AskCreateDataDir(dir)) platform::Halt(0);
  } else {
    dir = common::DataPath;
  }
  dir = WithBackslash(dir);
  RefuseLongPath("Data directory", dir);
  Book.DataDir = dir;
  Book.NamesBase = dir + std::string(Desc().namesFile);
}

std::string SubstitutePhonePath(std::string_view path, std::uint8_t userNumber,
                                const std::vector<std::string>& environment) {
  // The user name and password marks are replaced by nothing. For user 7, "C:\%UserDir%" becomes
  // "C:\USER007".
  std::string text = ReplaceFirst(std::string(path), "%UserId%", "");
  text = ReplaceFirst(text, "%Password%", "");
  text = ReplaceFirst(text, "%UserDir%", "USER" + ThreeDigits(userNumber));
  for (const std::string& entry : environment) {
    // Once no percent sign is left, no further variable can match.
    if (text.find('%') == std::string::npos) break;
    const std::size_t eq = entry.find('=');
    if (eq == std::string::npos) continue;
    const std::string name = common::TrimRight(entry.substr(0, eq));
    if (name.empty()) continue;
    // The value is everything after the first equals sign, so it may hold others. Each variable is
    // replaced once, and a value put in may itself hold a name that a later entry replaces.
    text = ReplaceFirst(text, "%" + name + "%", std::string_view(entry).substr(eq + 1));
  }
  return text;
}

// A missing file is made from defaults, any other open error ends the program, and a file that
// opens is read. All ways that return go on to the phone directory below.
void LoadConfig() {
  const BookDescription& d = Desc();
  const std::string name = ConfigFileName();
  common::RecordFile file(static_cast<std::uint32_t>(ConfigLength()));
  // Opened for reading only and denying nothing, so that other stations can have the file open
  // too.
  const int code = file.TryReset(name, platform::kDosReadOnly | platform::kDosDenyNone);
  if (code == kDosFileNotFound) {
    // A program directory at a drive's root already ends in the backslash.
    const std::string& dir = common::ProgramPath;
    // ConfigBytes stores this path only for a book with an editor field; for others it is set in
    // Book but not written.
    Book.EditorPath = dir + (!dir.empty() && dir.back() == '\\' ? "" : "\\") + "JOT.EXE";
    Book.BookName = std::string(d.defaultBookName);
    Book.PhonePath = common::DataPath;
    const std::string bytes = ConfigBytes();
    const int written =
        common::TryWriteWholeFile(name, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    if (written != 0) {
      // The subject must be set before RunError, so that the message names the file and the
      // reason.
      common::SetFailureSubject(name + " cannot be written: " + DosText(written));
      platform::RunError(written);
    }
  } else if (code != 0) {
    // The data path of GEN30.DAT is used without a check until here.
    common::SetFailureSubject(code == platform::kDosPathNotFound
                                  ? "data directory " + Book.DataDir + " does not exist"
                                  : name + ": " + DosText(code));
    platform::RunError(code);
  } else {
    std::string bytes(static_cast<std::size_t>(ConfigLength()), '\0');
    // Set before the read, so that a read failing on an empty file names it. After the read it is
    // cleared, or a later failure would be blamed on this file.
    if (file.FileSize() == 0) common::SetFailureSubject(name + " is too short");
    file.Read(bytes.data());
    common::SetFailureSubject("");
    file.Close();
    TakeConfigBytes(bytes);
  }
  // The result goes into PhoneDir, and PhonePath keeps its marks, so that the screen shows and
  // saves the path as it was typed.
  std::string phone =
      SubstitutePhonePath(Book.PhonePath, Book.UserNumber, platform::EnvironmentStrings());
  // An empty path stays empty: it means that no phone book is linked, and a backslash would turn
  // it into a root directory.
  if (!phone.empty() && phone.back() != '\\') phone += '\\';
  // Tested after the marks are replaced, as a short path can grow past the limit through a
  // variable's value.
  RefuseLongPath("Phone directory", phone);
  Book.PhoneDir = phone;
  Book.PhoneLinkOn = !phone.empty();
  Book.PhoneBase = phone + "PHONE30";
}

void ConfigureScreen() {
  const BookDescription& d = Desc();
  common::DrawMainScreen();
  DrawBottomBar(2);
  common::SetWindow(common::kWholeScreen);
  common::SetForeground(ColourTable[3]);
  common::WriteAt(29, 2, "[Configure Address Book]");
  const common::WindowRect& w = d.configWindow;
  common::OpenTitledWindow(false, w.x1, w.y1, w.x2, w.y2, "", false, common::ColourMode,
                           ColourTable[26], ColourTable[27], ColourTable[24]);
  // Returns a reference to the text in Book, so the field editor changes the book state directly.
  auto value = [](ConfigField::Which which) -> std::string& {
    switch (which) {
      case ConfigField::kBookName:
        return Book.BookName;
      case ConfigField::kEditorPath:
        return Book.EditorPath;
      case ConfigField::kPhonePath:
        break;
    }
    return Book.PhonePath;
  };
  for (const ConfigField& f : d.configFields) {
    common::SetColours(ColourTable[25], ColourTable[24]);
    common::GotoXY(6, f.row);
    common::WriteText(f.label, 13);
    common::WriteText(": ");
    common::SetColours(ColourTable[30], ColourTable[31]);
    const std::string& v = value(f.which);
    // A field without a band width of its own gets its length plus one. For length 30 and a text
    // of 4 characters that is one blank, the text and 27 blanks, 32 columns in all.
    const int band = f.bandWidth != 0 ? f.bandWidth : f.length + 1;
    common::WriteText(" " + v + common::Spaces(band - static_cast<int>(v.size())));
  }
  // Ctrl-E and Ctrl-X move up and down like the arrow keys.
  constexpr KeyCode kCtrlE = 0x05, kCtrlX = 0x18;
  const common::KeySet allowed =
      common::KeySet::Range(0x20, 0xBA) | common::KeySet::Range(0xD4, 0xFF);
  const common::KeySet exits{kCtrlE,          common::kKeyTab, common::kKeyEnter, kCtrlX,
                             common::kKeyEsc, common::kKeyUp,  common::kKeyDown,  common::kKeyF2};
  const int count = static_cast<int>(d.configFields.size());
  int current = 0;
  KeyCode key = 0;
  for (;;) {
    const ConfigField& f = d.configFields[current];
    common::SetWindow(common::kWholeScreen);
    common::WriteCentred(ColourTable[26], ColourTable[25], ColourTable[24], w.x1,
                         d.configHintRow - 1, w.x2, f.hint);
    common::SetColours(ColourTable[30], ColourTable[31]);
    common::EditField(value(f.which), f.length, 22, f.row,
                      {.allowed = allowed,
                       .exitKeys = exits,
                       .upperCase = f.upperCase,
                       .clockRow = 1,
                       .helpTopic = f.helpTopic},
                      key);
    bool wrapped = false;
    if (key == common::kKeyUp || key == kCtrlE) {
      current = current == 0 ? count - 1 : current - 1;
    } else if (key == common::kKeyTab || key == common::kKeyEnter || key == kCtrlX ||
               key == common::kKeyDown) {
      // Going forward from the last field leads to the first. Only Enter turns this into saving;
      // Tab, Down and Ctrl-X just go round.
      wrapped = current == count - 1;
      current = wrapped ? 0 : current + 1;
    }
    // Esc leaves before anything is written to the file.
    if (key == common::kKeyEsc) return;
    if (key == common::kKeyF2 || (key == common::kKeyEnter && wrapped)) break;
  }
  // Saving: the file must still be there to be written.
  const std::string name = ConfigFileName();
  // This open only tests that the file is there and may be written. The handle is closed before
  // the whole file is written anew.
  platform::DosHandle h = -1;
  if (platform::DosOpen(name, platform::kDosReadWrite | platform::kDosDenyNone, h) != 0)
    platform::Halt(kSaveFailedExit);
  platform::DosClose(h);
  const std::string bytes = ConfigBytes();
  const int code =
      common::TryWriteWholeFile(name, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  // The new phone path is now in the file, but PhoneDir and PhoneBase keep their old values until
  // LoadConfig runs again.
  if (code != 0) platform::Halt(kSaveFailedExit);
}

void ShowStationFileError(int error) {
  const std::string name = common::DataPath + std::string(kStationFile);
  // The engine keeps no DOS code; the file itself tells whether it may be
  // written. One that is not there could not be created, where the
  // directory exists: the directory is read-only.
  platform::DosHandle h = -1;
  int code = platform::DosOpen(name, platform::kDosReadWrite | platform::kDosDenyNone, h);
  if (code == platform::kDosOk) platform::DosClose(h);
  // All three conditions are needed: a missing file is shown as access denied only if the engine
  // reported a DOS error and the directory is there.
  if (code == platform::kDosFileNotFound && error == isam::kErrDos &&
      DirectoryExists(common::DataPath))
    code = platform::kDosAccessDenied;
  // For any other outcome, even a file that opens, the engine's own error number is shown.
  const std::string reason =
      code == platform::kDosAccessDenied ? DosText(code) : " Error  : " + std::to_string(error);
  common::ShowMessage("Station file " + name + ": " + reason, true);
}

void StationFileStep() {
  // The network is already stopped here (kind 0 again): the station this
  // run took in kind 2 is what is given back.
  if (isam::TakenStation() < 0) return;
  // Gives back the station through the file in the suite's data path, not the book's directory. If
  // that fails, the message is shown and the program ends here.
  isam::DbReleaseStation(common::DataPath + std::string(kStationFile));
  if (isam::DbOk) return;
  common::ShowMessage(kStationFailure, true);
  platform::Halt(0);
}

}  // namespace book
