/*
 * Draws the entry window from the book's field table and runs the editing loop over it. EditRecord
 * is the centre: each pass copies one field's text out of the record, has it edited, stores it
 * back and lets the exit key choose the next field or the end. EnterCriteria runs the same loop on
 * a cleared record. Window and colours are shared drawing state: the display routines that may be
 * called in between save and restore it, while DrawEntryFrame and EditRecord set it for themselves
 * and leave it changed.
 */
#include "addressbook/entry_screen.h"

#include "addressbook/state.h"
#include "common/colour_scheme.h"
#include "common/field_editor.h"
#include "common/key_set.h"
#include "common/message_line.h"
#include "common/screen.h"
#include "common/text_utils.h"
#include "isam/database.h"

namespace book {

namespace {

using common::ColourTable;
using common::KeyCode;

constexpr KeyCode kCtrlE = 0x05;
constexpr KeyCode kCtrlX = 0x18;
constexpr int kFlushEvery = 5;

const common::KeySet kAllowed =
    common::KeySet::Range(0x20, 0xBA) | common::KeySet::Range(0xD4, 0xFF);
const common::KeySet kExitKeys =
    common::KeySet{kCtrlE,          common::kKeyTab, common::kKeyEnter, kCtrlX,
                   common::kKeyEsc, common::kKeyUp,  common::kKeyDown} |
    common::KeySet::Range(common::kKeyF1, common::kKeyF10);

void UseEntryWindow() {
  common::SetWindow(Desc().entryWindow);
}

void LabelColours() {
  common::SetColours(ColourTable[25], ColourTable[24]);
}

void FieldColours() {
  common::SetColours(ColourTable[30], ColourTable[31]);
}

// The band of field n: one column either side of its text.
void BlankBand(const FieldSpec& f) {
  FieldColours();
  common::GotoXY(f.column - 1, f.row);
  common::WriteBlanks(f.length + 2);
}

void DrawLabel(const FieldSpec& f) {
  if (f.label.empty()) return;
  LabelColours();
  // A 4-character label for a field at column 20 starts at 14 and ends, with its blank, at 18; the
  // band begins at 19.
  common::WriteAt(f.column - static_cast<int>(f.label.size()) - 2, f.row,
                  std::string(f.label) + " ");
}

bool IsNextKey(KeyCode k) {
  return k == common::kKeyTab || k == common::kKeyEnter || k == kCtrlX || k == common::kKeyDown;
}

bool IsPrevKey(KeyCode k) {
  return k == common::kKeyUp || k == kCtrlE;
}

bool CriteriaMode(EntryMode mode) {
  return mode == EntryMode::kSelect || mode == EntryMode::kFind;
}

// Step 2 of each pass: what the field needs shown, or the mode's hint.
void ShowFieldHint(int field, EntryMode mode) {
  const BookHooks& hooks = Desc().hooks;
  if (hooks.beforeField && hooks.beforeField(field, mode)) return;
  if (CriteriaMode(mode)) {
    // With criteriaHintOnce set, EditRecord has already shown this hint before its first pass, so
    // it is not repeated at each field.
    if (!Desc().criteriaHintOnce) common::ShowMessage(kEnterCriteria, false);
  } else {
    ClearMessageLine();
  }
}

}  // namespace

void ClearMessageLine() {
  const common::DrawingState kept = common::SaveDrawingState();
  common::SetWindow(common::kWholeScreen);
  common::ClearStatusLine();
  common::RestoreDrawingState(kept);
}

int ModeHelpTopic(EntryMode mode) {
  const HelpTopics& h = Desc().help;
  switch (mode) {
    case EntryMode::kEdit:
      return h.editEntry;
    case EntryMode::kSelect:
      return h.selectEntry;
    case EntryMode::kFieldUse:
      return h.fieldUseEntry;
    case EntryMode::kFind:
      return h.findEntry;
  }
  return 0;
}

void DrawEntryFrame() {
  const BookDescription& d = Desc();
  common::SetWindow(common::kWholeScreen);
  if (common::ColourMode) {
    const common::WindowRect& o = d.outerWindow;
    common::OpenWindow(o.x1, o.y1, o.x2, o.y2, ColourTable[25], ColourTable[24], true);
  }
  UseEntryWindow();
  for (const FieldSpec& f : d.fields) {
    DrawLabel(f);
    BlankBand(f);
  }
  if (d.hooks.drawFrameExtras) d.hooks.drawFrameExtras();
}

void ClearEntryValues() {
  const common::DrawingState kept = common::SaveDrawingState();
  UseEntryWindow();
  for (const FieldSpec& f : Desc().fields) BlankBand(f);
  common::RestoreDrawingState(kept);
}

void ShowRecord(const Record& r) {
  const common::DrawingState kept = common::SaveDrawingState();
  UseEntryWindow();
  const BookDescription& d = Desc();
  FieldColours();
  for (int n = 1; n <= d.FieldCount(); ++n) {
    const FieldSpec& f = d.Field(n);
    common::GotoXY(f.column - 1, f.row);
    common::WriteBlanks(f.length + 2);
    common::GotoXY(f.column, f.row);
    // Cut to the visible length, so a longer stored text cannot run past its band into the
    // neighbouring label or field.
    common::WriteText(FieldView(d, r, n).substr(0, f.length));
  }
  common::RestoreDrawingState(kept);
}

void ShowRecordCount() {
  const BookDescription& d = Desc();
  const common::DrawingState kept = common::SaveDrawingState();
  common::SetWindow(common::kWholeScreen);
  std::int32_t n = isam::DbUsedRecords(Book.AddressSet);
  // The raw count stands in when the first one fails, so the line still shows a number.
  if (!isam::DbOk) n = isam::DbUsedRecordsRaw(Book.AddressSet);
  common::SetColours(ColourTable[2], ColourTable[0]);
  const int x = common::ColourMode ? d.countColumn : 4;
  const int y = common::ColourMode ? d.countRow : 2;
  common::GotoXY(x, y);
  common::WriteText(" ");
  common::WriteText(common::IntToStr(n), 5);
  // The singular ends in two blanks to wipe the "s" left on screen when the count drops from 2 to
  // 1.
  common::WriteText(n == 1 ? " record  " : " records");
  common::RestoreDrawingState(kept);
  // The counter advances only for a book that asks for flushing; the fifth call brings it to 5,
  // flushes and starts again from 0.
  if (d.flushEveryFifthCount && ++Book.FlushCounter >= kFlushEvery) {
    isam::DbFlushAll();
    Book.FlushCounter = 0;
  }
}

void DrawBottomBar(int variant) {
  const common::DrawingState kept = common::SaveDrawingState();
  common::SetWindow(common::kWholeScreen);
  common::GotoXY(3, 24);
  common::SetColours(ColourTable[3], ColourTable[0]);
  if (variant == 1 || variant == 2) {
    common::WriteChar(0xB4);
    auto key = [](std::string_view name, std::string_view what) {
      common::SetColours(ColourTable[18], ColourTable[16]);
      common::WriteText(name);
      common::SetForeground(ColourTable[17]);
      common::WriteText("-" + std::string(what) + " ");
    };
    key(" F1", "Help");
    if (variant == 2) key(" F2", "Accept");
    // The key texts changed the colours, so the frame's own are set again before the line goes on
    // from wherever the cursor now stands.
    common::SetColours(ColourTable[3], ColourTable[0]);
    common::WriteChar(0xC3);
  }
  while (common::WhereX() <= 78) common::WriteChar(0xC4);
  common::RestoreDrawingState(kept);
}

KeyCode EditRecord(Record& r, EntryMode mode) {
  const BookDescription& d = Desc();
  const int last = d.FieldCount();
  int field = 1;
  KeyCode key = 0;
  if (CriteriaMode(mode) && d.criteriaHintOnce) common::ShowMessage(kEnterCriteria, false);
  for (;;) {
    UseEntryWindow();
    LabelColours();
    ShowFieldHint(field, mode);
    const FieldSpec& f = d.Field(field);
    std::string text = FieldText(d, r, field);
    // Set again because the hint step, which may run a book hook, can leave another window or
    // other colours behind.
    UseEntryWindow();
    FieldColours();
    common::EditField(text, f.length, f.column, f.row,
                      {.allowed = kAllowed,
                       .exitKeys = kExitKeys,
                       .upperCase = f.upperCase,
                       .clockRow = 1,
                       .helpTopic = ModeHelpTopic(mode)},
                      key);
    // Stored before the exit key is examined, so even Esc leaves the typed text in r; a caller
    // that needs the old values must keep its own copy.
    SetFieldText(d, r, field, text);

    const bool bookChecks = mode != EntryMode::kFieldUse;
    // Esc and F3 skip the check, so the user can leave, or call the book's F3 action, from a field
    // whose text would be refused. A refused text turns the key into a space, which neither moves
    // the cursor nor ends the loop, and the same field is edited again. Field-use mode skips the
    // check because its fields hold column numbers.
    if (bookChecks && key != common::kKeyEsc && key != common::kKeyF3 && d.hooks.checkField &&
        !d.hooks.checkField(field, text))
      key = common::kKeySpace;

    bool wrapped = false;
    if (key == common::kKeyF3 && bookChecks && d.hooks.fieldF3) {
      // The hook may replace text, so it is stored and drawn again, padded to cover a longer old
      // value: "ABC" in a field of length 8 gets five blanks.
      if (d.hooks.fieldF3(field, text)) {
        SetFieldText(d, r, field, text);
        UseEntryWindow();
        FieldColours();
        common::WriteAt(f.column, f.row,
                        text + common::Spaces(f.length - static_cast<int>(text.size())));
      }
    } else if (IsNextKey(key)) {
      // With 12 fields, leaving field 12 by Enter or Tab goes to field 1 and sets wrapped, but
      // only Enter then counts as acceptance below.
      wrapped = field == last;
      field = wrapped ? 1 : field + 1;
    } else if (IsPrevKey(key)) {
      field = field == 1 ? last : field - 1;
    }

    const bool accept = key == common::kKeyF2 || (key == common::kKeyEnter && wrapped);
    // After the refusal F2 leaves the cursor on its field, whereas an Enter that wrapped has
    // already moved it to field 1.
    if (mode == EntryMode::kEdit && accept && IsEmptyRecord(d, r)) {
      common::ShowError(kNoEntryMade, true);
      key = common::kKeySpace;
      continue;
    }
    if (accept || key == common::kKeyEsc) break;
  }
  ClearMessageLine();
  return key;
}

KeyCode EnterCriteria(EntryMode mode, Record& r) {
  DrawBottomBar(2);
  // Whatever the caller had in r is lost here, which keeps the record in step with the blank
  // bands.
  r = ClearedRecord();
  ClearEntryValues();
  const KeyCode key = EditRecord(r, mode);
  ClearMessageLine();
  return key;
}

}  // namespace book
