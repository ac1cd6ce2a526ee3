#include "firmbook/notes_files.h"

#include <vector>

#include "addressbook/entry_screen.h"
#include "addressbook/link_slots.h"
#include "addressbook/state.h"
#include "common/error_log.h"
#include "common/message_line.h"
#include "common/screen.h"
#include "common/text_utils.h"
#include "firmbook/address_record.h"
#include "platform/dos_file.h"
#include "platform/environment.h"
#include "platform/program_exec.h"

namespace firmbook {

namespace {

using book::Book;

// The highest counter whose digits still fit a name.
constexpr int kMaxCounter = 99999999;

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool Exists(const std::string& dosName) {
  std::uint8_t attribute = 0;
  return platform::DosGetAttributes(dosName, attribute) == platform::kDosOk &&
         (attribute & platform::kDosAttrDirectory) == 0;
}

std::string NotesPath(std::string_view name) {
  return Book.DataDir + std::string(name) + std::string(kNotesType);
}

// The slot's name, making one when allowed; reported is set when the link
// file could not be used (the user has been told).
std::string SlotName(const book::Record& r, bool mayCreate, bool& reported) {
  reported = false;
  const std::int32_t slot = book::LinkSlotOf(r);
  if (slot < 0) return "";
  std::string name;
  const bool opened = book::WithLinkFile(false, [&](int h) {
    std::string text;
    if (!book::ReadSlot(h, slot, text)) return;
    if (book::IsSlotName(text)) {
      name = text;
      return;
    }
    // The marks, or anything else that names no notes file.
    if (!mayCreate) return;
    // Without every slot read the name might be another record's.
    std::vector<std::string> slots;
    if (!book::ReadAllSlots(h, slots)) return;
    const std::string made =
        MakeNotesName(book::FieldText(book::Desc(), r, kCompany), [&](std::string_view n) {
          for (const std::string& s : slots)
            if (s == n) return true;
          return Exists(NotesPath(n));
        });
    if (!made.empty() && book::WriteSlot(h, slot, made)) name = made;
  });
  reported = !opened;
  return name;
}

// The words of a variable's value, split at blanks and tabs.
std::vector<std::string> Words(std::string_view s) {
  std::vector<std::string> words;
  for (std::size_t at = s.find_first_not_of(" \t"); at != std::string_view::npos;
       at = s.find_first_not_of(" \t", at)) {
    const std::size_t end = s.find_first_of(" \t", at);
    words.emplace_back(s.substr(at, end == std::string_view::npos ? end : end - at));
    at = end;
  }
  return words;
}

// The DOS name of a host program given as a path or as a name on the PATH.
std::string FindHostProgram(const std::string& program) {
  if (program.empty()) return "";
  if (program.find('/') != std::string::npos) {
    const std::string dos = platform::DosNameOf(program);
    return Exists(dos) ? dos : "";
  }
  const std::string path = platform::EnvironmentValue("PATH").value_or("");
  std::size_t from = 0;
  for (;;) {
    const std::size_t colon = path.find(':', from);
    std::string dir = path.substr(from, colon == std::string::npos ? colon : colon - from);
    if (dir.empty()) dir = ".";
    std::string dos = platform::DosNameOf(dir + "/" + program);
    if (Exists(dos)) return dos;
    if (colon == std::string::npos) return "";
    from = colon + 1;
  }
}

// The configured editor is the default one and there is no such program
// (neither under its name nor without the extension, as it would be run).
bool DefaultEditorMissing(const std::string& editorPath) {
  const std::string upper = common::UpperStr(common::TrimRight(editorPath));
  const std::size_t cut = upper.find_last_of("\\/:");
  const std::string name = cut == std::string::npos ? upper : upper.substr(cut + 1);
  if (name != kDefaultEditorName) return false;
  return !Exists(upper) && !Exists(upper.substr(0, upper.size() - 4));
}

// The directory part of a DOS path: up to its last backslash, which goes
// when more than a drive's root is left.
std::string EditorDirectory(const std::string& editorPath) {
  const std::size_t cut = editorPath.find_last_of("\\/:");
  if (cut == std::string::npos) return "";
  std::string dir = editorPath.substr(0, cut + 1);
  if (dir.size() > 3 && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
  return dir;
}

// Runs program on the notes file with the screen kept; a failure is
// reported under shownName.
void RunEditor(const std::string& program, const std::string& shownName, const std::string& notes,
               const std::vector<std::string>& options = {}) {
  int exitCode = 0;
  int code = 0;
  {
    common::PopupScreen screen;
    code = platform::ExecProgram(program, notes, exitCode, options);
  }
  if (code != platform::kDosOk) common::ReportDosError(shownName, code, true);
}

}  // namespace

std::string ApplyVolumeRule(std::string name) {
  const std::size_t colon = name.find(':');
  if (colon == std::string::npos || colon < 2) return name;
  const char drive = Book.StartDir.empty() ? platform::DosCurrentDrive() : Book.StartDir[0];
  return std::string(1, drive) + name.substr(colon);
}

std::string MakeNotesName(std::string_view company,
                          const std::function<bool(std::string_view)>& taken) {
  std::string name;
  for (char c : company) {
    if (name.size() == book::kSlotNameLength) break;
    if (IsNameChar(c)) name += c;
  }
  name = common::UpperStr(name);
  for (int counter = 1; name.empty() || taken(name); ++counter) {
    if (counter > kMaxCounter) return "";
    const std::string digits = std::to_string(counter);
    if (name.size() + digits.size() > book::kSlotNameLength)
      name.resize(book::kSlotNameLength - digits.size());
    name += digits;
  }
  return name;
}

std::string NotesFileName(const book::Record& r, bool mayCreate) {
  bool reported = false;
  const std::string name = SlotName(r, mayCreate, reported);
  return name.empty() ? "" : ApplyVolumeRule(NotesPath(name));
}

HostEditorCommand HostEditor() {
  for (const char* variable : {"VISUAL", "EDITOR"}) {
    std::vector<std::string> words = Words(platform::EnvironmentValue(variable).value_or(""));
    if (words.empty()) continue;
    if (std::string found = FindHostProgram(words[0]); !found.empty())
      return {found, std::vector<std::string>(words.begin() + 1, words.end())};
  }
  for (const char* program : {"nano", "vi"}) {
    if (std::string found = FindHostProgram(program); !found.empty()) return {found, {}};
  }
  return {};
}

void EditNotes() {
  const std::string before = platform::DosCurrentDirectory();
  bool reported = false;
  const std::string name = SlotName(Book.CurrentRecord, true, reported);
  if (name.empty()) {
    if (!reported) common::ShowError(kNoNotesFile, true);
    book::ClearMessageLine();
    return;
  }
  // Absolute, since the editor runs in its own directory.
  const std::string notes = platform::DosFullName(ApplyVolumeRule(NotesPath(name)));
  const std::string editorPath = common::TrimRight(Book.EditorPath);
  if (DefaultEditorMissing(editorPath)) {
    const HostEditorCommand host = HostEditor();
    if (host.program.empty()) {
      int code = platform::kDosFileNotFound;
      common::ReportDosError(editorPath, code, true);
    } else {
      RunEditor(host.program, host.program, notes, host.options);
    }
  } else {
    const std::string program = platform::DosFullName(editorPath);
    const std::string dir = EditorDirectory(editorPath);
    int code = dir.empty() ? platform::kDosOk : platform::DosChangeDir(dir);
    if (code != platform::kDosOk)
      common::ReportDosError(editorPath, code, true);
    else
      RunEditor(program, editorPath, notes);
  }
  platform::DosChangeDir(before);
  book::ClearMessageLine();
}

void DeleteNotes(const book::Record& r) {
  const std::string name = NotesFileName(r, false);
  if (!name.empty()) platform::DosErase(name);
}

}  // namespace firmbook
