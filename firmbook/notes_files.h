// FIRMBOOK's notes files: a free-form text file per contact, DataDir +
// name + ".CNP", edited with an external editor. The name is made once from
// the company's letters and digits and kept in the record's link slot. Only
// a slot name of 1 to 8 letters A-Z and digits counts as a name, so no
// notes file outside the data directory is ever created, run or deleted.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "addressbook/record.h"

namespace firmbook {

constexpr std::string_view kNotesType = ".CNP";
constexpr std::string_view kNoNotesFile = "This record has no notes file";
// The configured editor that, when it does not exist, gives way to the
// host's own.
constexpr std::string_view kDefaultEditorName = "JOT.EXE";

// The notes file name of r: "" when it has none (and mayCreate is false),
// or when its slot cannot be read. mayCreate makes and stores a new name.
// A network volume name before the colon is replaced by StartDir's drive.
std::string NotesFileName(const book::Record& r, bool mayCreate);

// A network volume name before the first colon of a file name (more than a
// drive letter) gives way to the drive of StartDir.
std::string ApplyVolumeRule(std::string name);

// The name a record of company would get when existing names are taken:
// letters and digits, the first 8, upper-cased, then 1, 12, 123, ... (cut
// to stay within 8) until taken says no.
std::string MakeNotesName(std::string_view company,
                          const std::function<bool(std::string_view)>& taken);

// The host editor used in place of a missing default editor: $VISUAL,
// then $EDITOR (its first word a path or a name on the PATH, the other
// words its options, such as "emacs -nw"), then nano or vi on the PATH.
struct HostEditorCommand {
  std::string program;  // its DOS name; "" when there is none
  std::vector<std::string> options;
};
HostEditorCommand HostEditor();

// Main menu Notes on the record shown: runs the editor on its notes file,
// the terminal handed over and taken back.
void EditNotes();

// Deletes r's notes file, when it has one; failures are ignored.
void DeleteNotes(const book::Record& r);

}  // namespace firmbook
