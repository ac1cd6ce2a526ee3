// What makes an address book one book and not the other: its record layout
// and field table, its keys, its entry window and menu, its file names, its
// help topics, its empty-record rule, its phone-book mapping and the few
// behaviours in which the two books differ. The library (start-up, main
// loop, entry screen, find, saving and deleting, transfer, configuration,
// rebuild, link slots, phone book) is written once over this description;
// FIRMBOOK and HOMEBOOK each give one, and FIRMBOOK adds its codes and
// notes files through the hooks.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "addressbook/entry_screen.h"
#include "addressbook/record.h"
#include "common/help_box.h"
#include "common/key_codes.h"
#include "common/screen.h"

namespace book {

// The commands a menu item may run.
enum class Command { kAdd, kUpdate, kDelete, kNext, kPrev, kFind, kNotes, kCodes, kTransfer };

struct MenuEntry {
  std::string_view text;
  bool opensPickList;
  Command command;
};

// A field that lets Find use an index: its criteria choose key keyNo, whose
// entries hold the first keyChars characters of the field (upper-cased).
struct FindKey {
  int field;
  int keyNo;
  int keyChars;
};

// A column of the field-use definition used when none was saved.
struct DefaultColumn {
  int field;
  std::string_view column;
};

// One line of the configuration screen.
struct ConfigField {
  enum Which { kBookName, kEditorPath, kPhonePath } which;
  std::string_view label;
  std::string_view hint;
  int row;
  int length;
  bool upperCase;
  int helpTopic;
  int bandWidth = 0;  // the value's band after its leading blank; 0: length + 1
};

// The help topics a book passes to the field editor and its questions
// (0 for no help).
struct HelpTopics {
  int menuBar;
  int editEntry, selectEntry, fieldUseEntry, findEntry;
  int saveQuestion, overwriteQuestion, deleteQuestion, findQuestion;
  int transferMenu, transferCountKey, transferFileName, importFileName;
  int promptIndividual, includeQuestion;
  int dataDirQuestion;
};

// FIRMBOOK's codes and notes files meet the library here; a book without
// them leaves the hooks empty.
struct BookHooks {
  // Start-up, after the files are open, and the end of the main loop.
  std::function<void()> load;
  std::function<void()> save;
  // The code header of the entry frame (drawn with the frame).
  std::function<void()> drawFrameExtras;
  // Before a field is edited: shows what the field needs (the code header,
  // its message-line hint) and returns true, or returns false for the
  // library's own hint.
  std::function<bool(int field, EntryMode mode)> beforeField;
  // After a field was left with exitKey (neither Esc nor F3): whether its
  // text is acceptable.
  std::function<bool(int field, const std::string& text)> checkField;
  // F3 on a field: true when the book handled it (the cursor stays).
  std::function<bool(int field, std::string& text)> fieldF3;
  // Main menu items that only this book has.
  std::function<void()> notes;
  std::function<common::KeyCode()> codes;
  // After a record was deleted from the address book: its notes file goes.
  std::function<void(const Record&)> deleteNotes;
};

struct BookDescription {
  // Files and names.
  std::string_view programName;      // ProgramName of the error log
  std::string_view namesFile;        // address file set in DataDir
  std::string_view configFile;       // configuration file in DataDir
  std::string_view linkFile;         // link-slot file in DataDir
  std::string_view fieldUseFile;     // field-use definition in DataDir
  std::string_view defaultBookName;  // BookName of a new configuration

  // The record and its keys.
  int recordLength;
  std::span<const FieldSpec> fields;
  int key1Length, key2Length;  // both allow duplicates
  std::function<std::string(const Record&, int keyNo)> buildKey;
  std::span<const int> emptyTestFields;  // IsEmptyRecord looks at these
  int key1Field;                         // the field key 1 orders by (delete's neighbour)

  // Find: the fields whose criteria allow the key search, in the order in
  // which they choose the key.
  std::span<const FindKey> findKeys;

  // Entry screen: the entry window and, with ColourMode, the window around
  // it; the first code field (0 for none).
  common::WindowRect entryWindow;
  common::WindowRect outerWindow;

  // Main screen: the book name is centred about this column of row 2; the
  // record count at (countColumn, countRow) with ColourMode, else (4, 2).
  int bookNameCentre;
  int countColumn, countRow;

  std::span<const MenuEntry> menu;
  HelpTopics help;
  common::HelpProvider helpText;  // the texts of the book's help topics

  // Transfer: the pick list's corner; the label line's fields after the
  // name (built from titleField, firstField and surnameField); the default
  // field use.
  int transferColumn, transferRow;
  int titleField, firstField, surnameField;
  std::span<const int> labelFields;
  std::span<const DefaultColumn> defaultFieldUse;

  // Configuration screen: its window, the row of its hints, its fields.
  common::WindowRect configWindow;
  int configHintRow;
  std::span<const ConfigField> configFields;

  // The phone book entry: its name, company, phone and fax fields (fax 0
  // for none) and the letter that starts key 3.
  int phoneNameField, phoneCompanyField, phoneNoField, phoneFaxField;
  char phoneLetter;

  // The rebuild's key-builder report on row 2 after " Building Key N"
  // ("" for none), and whether the rebuild also reports its progress on
  // row 1.
  std::function<std::string(const Record&)> rebuildReportName;
  bool rebuildProgressReport;

  // Behaviours in which HOMEBOOK differs.
  bool flushEveryFifthCount;  // DbFlushAll every fifth record count
  bool phoneAddAfterUnlock;   // new phone entry after the book's lock cycle
  bool criteriaHintOnce;      // "Enter in search criteria" once per screen
  bool prevShowsReadError;    // Prev shows a failed read's error
  bool includeEscEndsScan;    // Esc at the include question ends the scan

  BookHooks hooks;

  int FieldCount() const { return static_cast<int>(fields.size()); }
  const FieldSpec& Field(int n) const { return fields[n - 1]; }
};

}  // namespace book
