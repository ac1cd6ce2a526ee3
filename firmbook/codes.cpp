/*
 * Keeps the names of nine code fields and nine codes for each in memory, read from two files and
 * written back when they differ from what was read. In the menu, control goes from the list of
 * names to the name dialogue, then to that field's codes and the code dialogue. The dialogues work
 * on the text lines of the pick lists and cut names and codes back out of them by position, so the
 * line layout and the cutting must agree. The entry screen uses the same tables to check typed
 * codes, to show the field's name and to list its codes.
 */
#include "firmbook/codes.h"

#include <array>
#include <cstring>
#include <span>
#include <vector>

#include "addressbook/entry_screen.h"
#include "addressbook/state.h"
#include "common/centring.h"
#include "common/checked_file.h"
#include "common/colour_scheme.h"
#include "common/dates.h"
#include "common/error_log.h"
#include "common/field_editor.h"
#include "common/key_reader.h"
#include "common/key_set.h"
#include "common/message_line.h"
#include "common/pick_list.h"
#include "common/safe_file.h"
#include "common/screen.h"
#include "common/text_utils.h"
#include "firmbook/address_record.h"
#include "firmbook/firmbook_help.h"
#include "platform/clock.h"
#include "platform/dos_file.h"
#include "platform/exit_chain.h"

namespace firmbook {

CodeNames CodeFieldNames{};
CodeTable Codes{};

namespace {

using common::ColourTable;
using common::KeyCode;
using common::KeySet;
using common::PickEntry;

constexpr int kClockRow = 1;  // the clock on row 2
constexpr int kCodeLength = 6;
constexpr int kCodeColumn = 8;  // a code and its blanks in a list line
constexpr int kNameLength = 15;
constexpr int kDescriptionLength = 19;
constexpr int kCodeListKeyTopic = kMenuTopic;
constexpr std::string_view kDatePrefix = "DATE";
constexpr std::string_view kCodesHeading = "Codes";
constexpr std::string_view kFieldNamesTitle = "   Field Names   ";
constexpr std::string_view kPressAnyKey = " Press any key ";
constexpr int kListWidth = 30;

constexpr KeySet kAllowed = KeySet::Range(0x20, 0xBA) | KeySet::Range(0xD4, 0xFF);
constexpr KeySet kEditExits =
    KeySet{0x05,           common::kKeyTab, common::kKeyEnter, 0x18, common::kKeyEsc,
           common::kKeyUp, common::kKeyDown} |
    KeySet::Range(common::kKeyF1, common::kKeyF10);

// What the files held at start-up: a table that still equals it was not
// changed in this run and is not written back.
CodeNames loadedNames{};
CodeTable loadedTable{};

// Fills up with blanks but never cuts: text already at width or longer comes back unchanged.
std::string PadRight(std::string s, std::size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

// Characters from (1-based) position `from` on, at most count.
std::string Part(std::string_view s, std::size_t from, std::size_t count = std::string::npos) {
  // Without this test substr would throw for a start well past the end. It also makes an empty
  // name or description come back as "" when its list line stops short.
  if (from > s.size()) return "";
  return std::string(s.substr(from - 1, count));
}

std::string DataFile(std::string_view name) {
  return book::Book.DataDir + std::string(name);
}

char Letter(int k) {
  return static_cast<char>('A' + k - 1);
}

template <std::size_t N>
void SetText(platform::PString<N>& p, std::string_view s) {
  p.Clear();
  p.Assign(s);
}

// A line of the error log for a code file that was too short to hold its
// record; the program goes on with the file taken as missing.
void LogShortFile(const std::string& name) {
  const std::string line = "QBX Error " + common::IntToStr(common::kDiskReadError) + " in " +
                           common::ProgramName.str() + ": " + name +
                           " is short, read as missing\r\n";
  platform::DosHandle log = -1;
  // An existing log is opened first so that its lines are kept; it is created only when the open
  // fails. If that fails too, the message is dropped and start-up goes on.
  if (platform::DosOpen(common::kErrorLogName, platform::kDosWriteOnly, log) != platform::kDosOk &&
      platform::DosCreate(common::kErrorLogName, 0, log) != platform::kDosOk) {
    return;
  }
  std::uint32_t end = 0;
  std::uint32_t done = 0;
  // Origin 2 counts from the end of the file, so the new line goes behind the old ones.
  if (platform::DosSeek(log, 0, 2, end) == platform::kDosOk)
    platform::DosWrite(log, line.data(), static_cast<std::uint32_t>(line.size()), done);
  platform::DosClose(log);
}

// The first size bytes of the file; false when it cannot be opened or is
// shorter (logged).
bool ReadWhole(const std::string& name, void* out, std::uint32_t size) {
  platform::DosHandle h = -1;
  if (platform::DosOpen(name, platform::kDosReadOnly | platform::kDosDenyNone, h) !=
      platform::kDosOk) {
    return false;
  }
  // The bytes go into a buffer first, so out is touched only when all of them have arrived.
  std::vector<std::uint8_t> bytes(size);
  std::uint32_t done = 0;
  const int code = platform::DosReadAt(h, 0, bytes.data(), size, done);
  platform::DosClose(h);
  // Three outcomes differ: a file that will not open returns false without a log line, a short one
  // is logged, and a read error goes to RunError. The handle is closed before any of this is
  // decided.
  if (code != platform::kDosOk) platform::RunError(code);
  if (done < size) {
    LogShortFile(name);
    return false;
  }
  std::memcpy(out, bytes.data(), size);
  return true;
}

template <typename T>
void LoadTable(std::string_view file, T& table, T& loaded) {
  const std::string name = DataFile(file);
  T read{};
  if (!ReadWhole(name, &read, sizeof read)) read = T{};
  // Both copies get the same value even when the read failed. A run without edits therefore finds
  // them equal and does not write an empty table over the file.
  table = read;
  loaded = read;
}

std::string NameOf(int k) {
  return CodeFieldNames[k - 1].str();
}

// A line of pick list 3: number, ": ", code and blanks to 8, description.
std::string CodeLine(int i, std::string_view code, std::string_view description) {
  // Fixed positions that EditCode relies on: for i = 1 and code ABC the line is "1: ABC
  // Paint", with the code from character 4 and the description from 12. This holds because i has
  // one digit; a wider code column would move the description.
  return common::IntToStr(i) + ": " + PadRight(std::string(code), kCodeColumn) +
         std::string(description);
}

void SetPickList(std::array<PickEntry, 9>& list, int i, const std::string& text) {
  list[i - 1].Clear();
  list[i - 1].Assign(text);
}

void RunPickList(std::span<const PickEntry> list, int x, int y, std::string_view title,
                 const KeySet& exits, int topic, int& selection, KeyCode& key) {
  common::PickList(list, x, y, ColourTable[17], ColourTable[18], ColourTable[16], ColourTable[19],
                   ColourTable[20], ColourTable[21], common::ColourMode, title, false, kClockRow,
                   exits, topic, selection, key);
}

void OpenDialogue(int x1, int y1, int x2, int y2) {
  common::SetWindow(common::kWholeScreen);
  common::OpenTitledWindow(false, x1, y1, x2, y2, "", false, common::ColourMode, ColourTable[26],
                           ColourTable[27], ColourTable[24]);
}

// Code i of field k; the nine entries of the list go back into the table.
void EditCode(std::array<PickEntry, 9>& list, int k, int i) {
  book::ClearMessageLine();
  OpenDialogue(42, 15, 78, 20);
  common::SetColours(ColourTable[26], ColourTable[24]);
  common::WriteAt(47, 16, "Code");
  common::WriteAt(57, 16, "Description");
  common::SetColours(ColourTable[25], ColourTable[24]);
  common::WriteAt(44, 18, common::IntToStr(i) + ": ");
  const std::string entry = list[i - 1].str();
  // Characters 4 to 9, so a shorter code reaches the editor with its blanks; 10 and 11 are the gap
  // before the description.
  std::string code = Part(entry, 4, kCodeLength);
  std::string description = Part(entry, 12);
  common::SetColours(ColourTable[30], ColourTable[31]);
  // The blanks are two wider than each field, one on either side: 47 to 54 around the code at 48
  // to 53, and 56 to 76 around the description at 57 to 75.
  common::WriteAt(47, 18, common::Spaces(kCodeColumn));
  common::WriteAt(56, 18, common::Spaces(kDescriptionLength + 2));
  common::WriteAt(57, 18, description);

  KeyCode key = 0;
  common::EditField(code, kCodeLength, 48, 18,
                    {.allowed = kAllowed,
                     .exitKeys = kEditExits,
                     .upperCase = true,
                     .clockRow = kClockRow,
                     .helpTopic = kEditCodeTopic},
                    key);
  // Esc here leaves before the write-back at the end, so neither the list nor the table changes.
  if (key == common::kKeyEsc) {
    common::RestoreScreen();
    return;
  }
  common::EditField(description, kDescriptionLength, 57, 18,
                    {.allowed = kAllowed,
                     .exitKeys = kEditExits,
                     .clockRow = kClockRow,
                     .helpTopic = kEditCodeTopic},
                    key);
  // Esc in the description also drops the code typed before it, since the list line is replaced
  // only here. The loop below still runs, over the old lines.
  if (key != common::kKeyEsc) SetPickList(list, i, CodeLine(i, code, description));
  common::RestoreScreen();
  // Every code of the field comes back from its list line, so from now on
  // each holds six characters, blanks where there is no code.
  for (int j = 1; j <= 9; ++j) {
    const std::string line = list[j - 1].str();
    SetText(Codes[k - 1][j - 1].Code, Part(line, 4, kCodeLength));
    SetText(Codes[k - 1][j - 1].Description, Part(line, 12));
  }
}

void CodeList(int k) {
  std::array<PickEntry, 9> list;
  for (int i = 1; i <= 9; ++i) {
    const CodeEntry& e = Codes[k - 1][i - 1];
    SetPickList(list, i, CodeLine(i, e.Code.view(), e.Description.view()));
  }
  const std::string name = NameOf(k);
  // Centres the name about column 12 of the title: 8 letters give 12 - 4 = 8, so 7 blanks go
  // before it. The max keeps the count passed to Spaces from going negative.
  const int start = std::max(1, 12 - common::HalfUp(name.size() / 2.0));
  std::string title =
      PadRight(common::Spaces(start - 1) + name + " " + std::string(kCodesHeading), kListWidth);
  // NameField leaves its dialogue on the screen when it goes on to the codes; this takes it away
  // before the list is drawn.
  common::RestoreScreen();
  int selection = 1;
  KeyCode key = 0;
  do {
    RunPickList(list, 37, 10, title, KeySet{common::kKeyEsc}, kCodeListTopic, selection, key);
    // EditCode changes this list as well as the table, so the next round shows the new text
    // without rebuilding the lines.
    if (key == common::kKeyEnter) EditCode(list, k, selection);
  } while (key != common::kKeyEsc);
  common::RestoreScreen();
}

void NameField(std::array<PickEntry, 9>& names, int k) {
  OpenDialogue(50, 14, 73, 18);
  common::SetColours(ColourTable[25], ColourTable[24]);
  common::WriteAt(52, 16, std::string(1, Letter(k)) + ": ");
  common::SetColours(ColourTable[30], ColourTable[31]);
  common::WriteText(common::Spaces(kNameLength + 2));
  std::string name = Part(names[k - 1].view(), 4);
  KeyCode key = 0;
  common::EditField(name, kNameLength, 56, 16,
                    {.allowed = kAllowed,
                     .exitKeys = kEditExits,
                     .clockRow = kClockRow,
                     .helpTopic = kNamingTopic},
                    key);
  if (key != common::kKeyEsc) SetPickList(names, k, std::string(1, Letter(k)) + ": " + name);
  // All nine names are cut out again from character 4, behind "A: ". After Esc the lines are
  // unchanged, so this puts the same names back.
  for (int j = 1; j <= 9; ++j) SetText(CodeFieldNames[j - 1], Part(names[j - 1].view(), 4));
  if (key == common::kKeyEsc) {
    common::RestoreScreen();
    return;
  }
  // Any exit key but Esc leads on to the codes, whether or not the name was changed.
  CodeList(k);
}

}  // namespace

void LoadCodes() {
  LoadTable(kCodeTableFile, Codes, loadedTable);
  LoadTable(kCodeNamesFile, CodeFieldNames, loadedNames);
}

void SaveCodes() {
  // The comparison is bytewise over the whole table, so it takes in the bytes behind a short text
  // as well.
  if (std::memcmp(&Codes, &loadedTable, sizeof Codes) != 0) {
    common::WriteWholeFile(DataFile(kCodeTableFile), &Codes, sizeof Codes);
    // Renewing the copy makes a second call write nothing unless there were further edits.
    loadedTable = Codes;
  }
  if (std::memcmp(&CodeFieldNames, &loadedNames, sizeof CodeFieldNames) != 0) {
    common::WriteWholeFile(DataFile(kCodeNamesFile), &CodeFieldNames, sizeof CodeFieldNames);
    loadedNames = CodeFieldNames;
  }
}

bool IsDateField(int k) {
  // Slot 1 alone decides, and k must be 1 to 9, as it is not checked. Testing the prefix lets the
  // blank-padded "DATE  " match too.
  return Codes[k - 1][0].Code.view().starts_with(kDatePrefix);
}

bool CheckCode(int k, std::string_view typed) {
  const std::string text = common::UpperStr(typed);
  // An empty field passes before any other test, so a code or date may be left out.
  if (text.empty()) return true;
  if (IsDateField(k)) {
    // The typed digits are cut into pairs for the date check: 050324 becomes 05/03/24. Missing
    // digits leave a part empty, so 0503 becomes 05/03/ and is left to CheckDate.
    std::string date = Part(text, 1, 2) + "/" + Part(text, 3, 2) + "/" + Part(text, 5, 2);
    bool ok = false;
    std::string year, month, day;
    common::CheckDate(false, ok, date, year, month, day);
    return ok;
  }
  // EditCode stores codes six characters wide, so the typed text must be padded to match: AB is
  // compared as "AB    ".
  const std::string padded = PadRight(text, kCodeLength);
  bool anyCode = false;
  for (const CodeEntry& e : Codes[k - 1]) {
    // The wildcard counts in any slot, not just the first, because no text is refused until all
    // nine have been looked at.
    if (e.Code.view() == padded || e.Code.view() == kWildcardCode) return true;
    if (!e.Code.empty()) anyCode = true;
  }
  common::ShowError(anyCode ? kInvalidCode : kNoCodesDefined, true);
  return false;
}

std::string PutToday() {
  const platform::LocalTime now = platform::Now();
  // Two digits with a leading zero: 5 March 2024 gives 050324, the order in which CheckCode reads
  // a date.
  auto two = [](int n) {
    return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
  };
  return two(now.day) + two(now.month) + two(now.year % 100);
}

void ShowCodeList(int k) {
  const common::DrawingState state = common::SaveDrawingState();
  {
    // The inner block ends the popup's life before the drawing state is restored below, so that
    // nothing its destructor does to window or colours can outlast this call.
    common::PopupScreen popup;
    common::SetWindow(common::kWholeScreen);
    book::ClearMessageLine();
    common::OpenTitledWindow(false, 10, 5, 39, 15, "", false, common::ColourMode, ColourTable[10],
                             ColourTable[11], ColourTable[8]);
    common::SetColours(ColourTable[11], ColourTable[8]);
    common::WriteAt(24, 15, kPressAnyKey);
    // This window begins on the frame's top line, so row 1 is the title and the codes start on row
    // 2. Its 28 columns just hold 8 for the code and 20 for the longest description.
    common::SetWindow(11, 5, 38, 15);
    const std::string title = " " + NameOf(k) + " " + std::string(kCodesHeading) + " ";
    common::SetColours(ColourTable[10], ColourTable[8]);
    // Centred about column 15: a name of 4 letters makes a title of 12 characters, which starts at
    // 15 - 6 = 9.
    common::WriteAt(std::max(1, 15 - common::HalfUp(title.size() / 2.0)), 1, title);
    common::SetColours(ColourTable[9], ColourTable[8]);
    int row = 2;
    for (const CodeEntry& e : Codes[k - 1]) {
      // The wildcard is passed over without using up a row, so it leaves no gap; an empty slot
      // does take one.
      if (e.Code.view() == kWildcardCode) continue;
      common::WriteAt(1, row++, PadRight(e.Code.str(), kCodeColumn) + e.Description.str());
    }
    common::GetKey(true, kClockRow, kCodeListKeyTopic);
  }
  common::RestoreDrawingState(state);
}

void DrawCodeHeader() {
  const common::DrawingState state = common::SaveDrawingState();
  common::SetWindow(book::Desc().entryWindow);
  common::SetColours(ColourTable[25], ColourTable[24]);
  // Wipes the full width of a name first, as the heading is shorter than the longest name it may
  // replace.
  common::WriteAt(56, 5, common::Spaces(kNameLength));
  common::WriteAt(61, 5, kCodesHeading);
  common::RestoreDrawingState(state);
}

bool ShowCodeFieldHint(int field, bool editMode) {
  const common::DrawingState state = common::SaveDrawingState();
  common::SetWindow(book::Desc().entryWindow);
  common::SetColours(ColourTable[25], ColourTable[24]);
  common::WriteAt(56, 5, common::Spaces(kNameLength));
  const int k = field - kCodeA + 1;
  // The range tests must come first: for fields before code A, k is zero or negative, and the &&
  // keeps it from indexing the table.
  const bool named = field >= kCodeA && field <= kCodeI && !CodeFieldNames[k - 1].empty();
  if (named) {
    const std::string name = NameOf(k);
    // Centred about column 64: a name of 4 letters starts at 62, one of 14 at 57.
    common::WriteAt(64 - common::HalfUp(name.size() / 2.0), 5, name);
  } else {
    common::WriteAt(61, 5, kCodesHeading);
  }
  common::RestoreDrawingState(state);
  if (named && editMode)
    common::ShowMessage(IsDateField(k) ? kDateFieldHint : kPressF3Codes, false);
  return named;
}

KeyCode CodesMenu() {
  std::array<PickEntry, 9> names;
  for (int k = 1; k <= 9; ++k) SetPickList(names, k, std::string(1, Letter(k)) + ": " + NameOf(k));
  common::KeepSavedScreen keep;
  // The menu saves the screen once, here; the RestoreScreen calls in NameField, CodeList and
  // EditCode all come after it.
  common::SaveScreen();
  int selection = 1;
  KeyCode key = 0;
  do {
    RunPickList(names, 44, 10, kFieldNamesTitle,
                KeySet{common::kKeyEsc, common::kKeyLeft, common::kKeyRight}, kFieldNamesTopic,
                selection, key);
    if (key == common::kKeyEnter) NameField(names, selection);
  } while (key != common::kKeyEsc && key != common::kKeyLeft && key != common::kKeyRight);
  common::RestoreScreen();
  book::ClearMessageLine();
  return key == common::kKeyEsc ? common::kKeySpace : key;
}

}  // namespace firmbook
