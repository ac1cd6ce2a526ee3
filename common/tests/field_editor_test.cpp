/*
 * Runs the field editor and the yes/no question on an in-memory console. A test queues its key
 * presses first, then calls the editor, which reads them until one is in exitKeys; a script
 * therefore has to hold such a key. The text, the exit key, the screen cells and the count of
 * tones are compared afterwards. Edit wraps the EditField call and adds two checks of its own: the
 * cell right of the field is untouched and the cursor is hidden on return.
 */
#include "common/field_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/help_box.h"
#include "common/key_codes.h"
#include "common/screen.h"
#include "common/tests/screen_fixture.h"
#include "common/text_utils.h"
#include "platform/text_screen.h"

namespace common {
namespace {

// The in-memory console, noting the cursor shape at every key byte read.
class ShapeConsole : public platform::MemoryConsole {
 public:
  std::uint8_t ReadRawKey() override {
    // One entry for each byte, not each key: an extended key such as Ins is read as two bytes and
    // adds two entries.
    shapes.push_back(platform::HardwareCursorShape());
    return MemoryConsole::ReadRawKey();
  }
  std::vector<std::uint16_t> shapes;
};

constexpr int kX = 10;
constexpr int kY = 5;
constexpr KeySet kPrintable = KeySet::Range(32, 126);
constexpr std::uint8_t kMarker = '|';

class FieldEditorTest : public testing::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    platform::InstallConsole(&keys);
  }

  void Press(std::initializer_list<KeyCode> codes) {
    for (KeyCode c : codes) keys.Press(c);
  }

  // Edits s in a field at (kX, kY), with a marker just right of it that
  // nothing may touch.
  KeyCode Edit(std::string& s, int maxLen,
               const FieldOptions& options = {.allowed = kPrintable, .exitKeys = {kKeyEnter}}) {
    // Written straight into the character cell, so the cursor and the current colours stay as the
    // test left them.
    platform::TextMemory()[platform::CellOffset(kX + maxLen, kY)] = kMarker;
    KeyCode exit = 0;
    EditField(s, maxLen, kX, kY, options, exit);
    EXPECT_EQ(keys.CharAt(kX + maxLen, kY), kMarker) << "the field spilled over its end";
    EXPECT_EQ(GetCursorShape(), platform::kCursorHidden);
    return exit;
  }

  std::string Field(int maxLen) const {
    // Columns count from 1 and the string from 0, hence kX - 1.
    return keys.RowText(kY).substr(kX - 1, static_cast<std::size_t>(maxLen));
  }
  std::size_t Beeps() const { return keys.Tones().size(); }

  ShapeConsole keys;
};

// One script of keys and its outcome; beeps counts the tones this row alone may add.
struct EditCase {
  const char* name;
  const char* start;
  int maxLen;
  std::vector<KeyCode> keys;  // Enter is pressed after them
  const char* result;
  std::size_t beeps;
};

TEST_F(FieldEditorTest, EditingKeysChangeTheTextAsTheirTableSays) {
  // A cursor moved by typing or Right stops on the last column of a full field, so in the
  // five-column rows X and then Y both land on column 5 and give abcdY. End goes one place
  // further, behind the text, where a character has no room and beeps. In insert mode a full field
  // loses its last character: X at column 2 of abcde gives aXbcd.
  const EditCase cases[] = {
      {"overwrite at the start", "abc", 6, {'X'}, "Xbc", 0},
      {"insert at the start", "abc", 6, {kKeyIns, 'X'}, "Xabc", 0},
      {"Ins twice is overwrite again", "abc", 6, {kKeyIns, kKeyIns, 'X'}, "Xbc", 0},
      {"End then type", "abc", 6, {kKeyEnd, 'd'}, "abcd", 0},
      {"Ctrl-F then Backspace", "abc", 6, {kKeyCtrlF, kKeyBackspace}, "ab", 0},
      {"Right then Del", "abc", 6, {kKeyRight, kKeyDel}, "ac", 0},
      {"Ctrl-D then Ctrl-G", "abc", 6, {kKeyCtrlD, kKeyCtrlG}, "ac", 0},
      {"Backspace in the middle", "abcd", 6, {kKeyRight, kKeyRight, kKeyBackspace}, "acd", 0},
      {"Ctrl-Y clears right of the cursor",
       "abc",
       6,
       {kKeyEnd, kKeyLeft, kKeyLeft, kKeyCtrlY},
       "a",
       0},
      {"Ctrl-Y at the start empties the field", "abc", 6, {kKeyCtrlY}, "", 0},
      {"Backspace at the start does nothing", "abc", 6, {kKeyBackspace}, "abc", 0},
      {"Del at the end does nothing", "abc", 6, {kKeyEnd, kKeyDel}, "abc", 0},
      {"Right stops at the end of the text",
       "ab",
       6,
       {kKeyRight, kKeyRight, kKeyRight, 'c'},
       "abc",
       0},
      {"Home after End", "abc", 6, {kKeyEnd, kKeyHome, 'Z'}, "Zbc", 0},
      {"Ctrl-A after End", "abc", 6, {kKeyEnd, kKeyCtrlA, 'Z'}, "Zbc", 0},
      {"Ctrl-S moves left", "abc", 6, {kKeyEnd, kKeyCtrlS, 'Z'}, "abZ", 0},
      {"Left at the start stays", "abc", 6, {kKeyLeft, 'Z'}, "Zbc", 0},
      {"other control and extended keys are ignored",
       "abc",
       6,
       {kKeyUp, kKeyPgDn, kKeyF5, kKeyTab, kKeyEsc, 2, 'Z'},
       "Zbc",
       0},
      {"F1 without a help topic is ignored", "abc", 6, {kKeyF1, 'Z'}, "Zbc", 0},
      {"full field, overwrite at the last column",
       "abcde",
       5,
       {kKeyRight, kKeyRight, kKeyRight, kKeyRight, 'X', 'Y'},
       "abcdY",
       0},
      {"full field, insert drops the last character",
       "abcde",
       5,
       {kKeyIns, kKeyRight, 'X'},
       "aXbcd",
       0},
      {"full field, End then a character beeps", "abcde", 5, {kKeyEnd, 'X'}, "abcde", 1},
      {"End on a full field, Backspace still works",
       "abcde",
       5,
       {kKeyEnd, kKeyBackspace},
       "abcd",
       0},
      {"a character not allowed beeps", "12", 4, {kKeyEnd, 'x', '3'}, "123", 1},
      {"trailing blanks are dropped, others kept",
       "",
       8,
       {' ', 'a', ' ', 'b', ' ', ' '},
       " a b",
       0},
      {"an extended key from 212 on is a character when allowed", "", 4, {212}, "\xD4", 0},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string s = c.start;
    // The console keeps its tones from earlier rows, so only the difference belongs to this one.
    std::size_t beepsBefore = Beeps();
    for (KeyCode k : c.keys) keys.Press(k);
    keys.Press(kKeyEnter);
    // The row's name picks the allowed set: a name starting with "a character not" gets digits
    // only. Renaming that row would let its x through.
    KeySet allowed = std::string_view(c.name).starts_with("a character not")
                         ? KeySet::Range('0', '9')
                         : kPrintable | KeySet{212};
    EXPECT_EQ(Edit(s, c.maxLen, {.allowed = allowed, .exitKeys = {kKeyEnter}}), kKeyEnter);
    EXPECT_EQ(s, c.result);
    EXPECT_EQ(Beeps() - beepsBefore, c.beeps);
    std::string shown = c.result;
    // Blanks up to the full width, so characters left over from a longer text would show.
    shown.resize(static_cast<std::size_t>(c.maxLen), ' ');
    EXPECT_EQ(Field(c.maxLen), shown);
  }
}

TEST_F(FieldEditorTest, TypingNeverMovesTheCursorPastTheLastColumn) {
  std::string s;
  // Seven characters for four columns: a to d fill the field, and the cursor then stays on column
  // 4.
  keys.Type("abcdefg");
  keys.Press(kKeyEnter);
  Edit(s, 4);
  EXPECT_EQ(s, "abcg");  // e, f and g overwrite the last column in turn
  EXPECT_EQ(Beeps(), 0u);
}

TEST_F(FieldEditorTest, UpperCaseTurnsLettersBeforeTheyAreCheckedAndStored) {
  std::string s;
  keys.Type("ab");
  keys.Press(kKeyEnter);
  Edit(s, 4, {.allowed = KeySet::Range('A', 'Z'), .exitKeys = {kKeyEnter}, .upperCase = true});
  EXPECT_EQ(s, "AB");

  s.clear();
  keys.Type("a");
  keys.Press(kKeyEnter);
  // The letter is turned into A before the check, and A is not among a to z, so it beeps and
  // nothing is stored.
  Edit(s, 4, {.allowed = KeySet::Range('a', 'z'), .exitKeys = {kKeyEnter}, .upperCase = true});
  EXPECT_EQ(s, "");
  EXPECT_EQ(Beeps(), 1u);
}

TEST_F(FieldEditorTest, LeftInExitKeysEndsTheEditOnlyAtTheFirstColumn) {
  std::string s = "ab";
  // The cursor starts behind ab in column 3. Two presses bring it to column 1, and only the third
  // ends the edit.
  Press({kKeyLeft, kKeyLeft, kKeyLeft});
  EXPECT_EQ(
      Edit(s, 6, {.allowed = kPrintable, .exitKeys = {kKeyEnter, kKeyLeft}, .cursorAtEnd = true}),
      kKeyLeft);
  EXPECT_TRUE(keys.ScriptEmpty());  // it took all three
  EXPECT_EQ(s, "ab");
}

TEST_F(FieldEditorTest, RightInExitKeysEndsTheEditFromAnyColumn) {
  std::string s = "abc";
  // Right would have room to move inside abc, yet as an exit key the first press already ends the
  // edit.
  Press({kKeyRight, kKeyRight});
  EXPECT_EQ(Edit(s, 6, {.allowed = kPrintable, .exitKeys = {kKeyEnter, kKeyRight}}), kKeyRight);
  EXPECT_FALSE(keys.ScriptEmpty());  // the second Right is still waiting
}

TEST_F(FieldEditorTest, APrintableExitKeyEndsTheEditInsteadOfBeingTyped) {
  // Keys are matched against exitKeys in upper case, so y ends the edit as well and comes back as
  // Y, although both are allowed characters.
  for (KeyCode typed : {'Y', 'y'}) {
    std::string s;
    Press({'a', typed});
    EXPECT_EQ(Edit(s, 6, {.allowed = kPrintable, .exitKeys = {kKeyEnter, 'Y'}}), 'Y');
    EXPECT_EQ(s, "a");
  }
}

TEST_F(FieldEditorTest, ExitKeyComesBackUpperCased) {
  std::string s;
  Press({'q'});
  // Q is not an allowed character here: exit keys do not have to be.
  EXPECT_EQ(Edit(s, 6, {.allowed = KeySet::Range('0', '9'), .exitKeys = {'Q'}}), 'Q');
}

TEST_F(FieldEditorTest, ACursorAtEndStartsAfterTheText) {
  std::string s = "ab";
  Press({'c', kKeyEnter});
  Edit(s, 6, {.allowed = kPrintable, .exitKeys = {kKeyEnter}, .cursorAtEnd = true});
  EXPECT_EQ(s, "abc");
}

TEST_F(FieldEditorTest, ALongerStartingTextIsCutToTheField) {
  // Eight characters for a field of five; the cut happens even though Enter is the only key.
  std::string s = "abcdefgh";
  Press({kKeyEnter});
  Edit(s, 5);
  EXPECT_EQ(s, "abcde");
  EXPECT_EQ(Field(5), "abcde");
}

TEST_F(FieldEditorTest, HiddenFieldsShowHashesAndReturnTheRealText) {
  // Taken before the edit, to show that the cells under the hidden text keep what they held.
  const std::string before = keys.RowText(kY);
  std::string s = "secret";
  Press({kKeyEnter});
  Edit(s, kHiddenFieldWidth, {.allowed = kPrintable, .exitKeys = {kKeyEnter}, .hidden = true});
  EXPECT_EQ(s, "secret");
  // Neither shown nor cleared at the start; only the part after it is blanked.
  EXPECT_EQ(keys.RowText(kY).substr(kX - 1, 6), before.substr(kX - 1, 6));

  s = "";
  keys.Type("pa");
  // With pa typed, Ins and Home put x in front to give xpa, and End appends s. The hashes must
  // follow the length, four in all.
  Press({kKeyIns, kKeyHome, 'x', kKeyEnd, 's', kKeyEnter});
  Edit(s, kHiddenFieldWidth, {.allowed = kPrintable, .exitKeys = {kKeyEnter}, .hidden = true});
  EXPECT_EQ(s, "xpas");
  EXPECT_EQ(Field(kHiddenFieldWidth), "####            ");
}

TEST_F(FieldEditorTest, AFullHiddenFieldKeepsItsBlankInsideTheField) {
  std::string s;
  keys.Type("abcd");
  Press({kKeyEnter});
  // Text and field are both four wide, so a blank written after the last hash would hit the marker
  // that Edit checks.
  Edit(s, 4, {.allowed = kPrintable, .exitKeys = {kKeyEnter}, .hidden = true});
  EXPECT_EQ(s, "abcd");
  EXPECT_EQ(Field(4), "####");
}

TEST_F(FieldEditorTest, InsertModeShowsABlockCursorAndOverwriteTheUnderline) {
  std::string s;
  // The bytes are a at 0, Ins at 1 and 2, b at 3, Ins at 4 and 5, and Enter at 6. A new shape
  // shows at the first byte after an Ins.
  Press({'a', kKeyIns, 'b', kKeyIns, kKeyEnter});
  Edit(s, 6);
  ASSERT_EQ(keys.shapes.size(), 7u);  // Ins is two bytes
  EXPECT_EQ(keys.shapes[0], 0x0607);  // overwrite mode to begin with
  EXPECT_EQ(keys.shapes[3], 0x0107);  // after Ins
  EXPECT_EQ(keys.shapes[6], 0x0607);  // after the second Ins
}

TEST_F(FieldEditorTest, F1ShowsTheTopicsHelpAndNeverReachesTheField) {
  int asked = 0;
  SetHelpProvider([&asked](int topic, HelpText& help) {
    ++asked;
    EXPECT_EQ(topic, 7);
    help.Lines[0] = "Type a name";
    help.Style = 1;
  });
  std::string s = "ab";
  Press({kKeyF1, ' '});  // the blank closes the help box
  keys.Idle(100);
  Press({'x', kKeyEnter});
  Edit(s, 6, {.allowed = kPrintable, .exitKeys = {kKeyEnter}, .helpTopic = 7});
  EXPECT_EQ(asked, 1);
  // The x replaces a, so the cursor was still in column 1 and the blank that closed the box was
  // not typed into the field.
  EXPECT_EQ(s, "xb");
}

TEST_F(FieldEditorTest, TheClockRunsWhileTheFieldWaits) {
  std::string s;
  // 2500 ms of waiting is two whole seconds on the clock, which stands one row below clockRow.
  keys.Idle(2500);
  Press({kKeyEnter});
  Edit(s, 6, {.allowed = kPrintable, .exitKeys = {kKeyEnter}, .clockRow = 1});
  EXPECT_EQ(Text(67, 2, 8), "10:00:02");
}

class AskYesNoTest : public testing::ScreenTest {};

TEST_F(AskYesNoTest, ReturnsTheAnswerAndShowsItAfterThePrompt) {
  struct Case {
    // The x in the first case is passed over: only an answer or Esc ends the question.
    std::vector<KeyCode> keys;
    KeyCode answer;
    const char* shown;
    std::uint64_t pauseMs;
  } cases[] = {
      {{'x', 'y'}, 'Y', " Delete (Y/N) ?  Yes", 200},
      {{'n'}, 'N', " Delete (Y/N) ?  No", 200},
      {{'Y'}, 'Y', " Delete (Y/N) ?  Yes", 200},
      {{kKeyEsc}, kKeyEsc, " Delete (Y/N) ?", 0},
  };
  for (const Case& c : cases) {
    for (KeyCode k : c.keys) console.Press(k);
    // A window well away from row 25, so the question has to leave it to write there and put it
    // back afterwards.
    SetWindow(5, 5, 40, 10);
    auto before = console.ElapsedMs();
    EXPECT_EQ(AskYesNo("Delete (Y/N) ?", 0, 0), c.answer);
    // The answer stays up for 200 ms before the call returns; Esc shows none and returns at once.
    EXPECT_EQ(console.ElapsedMs() - before, c.pauseMs);
    std::string row = Row(25);
    EXPECT_EQ(row.substr(0, row.find_last_not_of(' ') + 1), c.shown);
    EXPECT_EQ(Attr(2, 25), 0x0E);      // the prompt in yellow on black
    // The prompt fills columns 2 to 15 and two blanks follow, which puts the answer in column 18.
    // The colour is the same after Esc.
    EXPECT_EQ(Attr(18, 25), 0x0C);     // the answer in light red
    EXPECT_EQ(CurrentAttr, 0x0C);      // and the colours left so
    EXPECT_EQ(CurrentWindow().x1, 5);  // the window as it was
    EXPECT_EQ(GetCursorShape(), platform::kCursorHidden);
  }
}

TEST_F(AskYesNoTest, ShowsOnlyTheFirst77CharactersAndNeverScrollsTheScreen) {
  // Sits just above the prompt row, so a scroll of even one line would move it.
  WriteAt(1, 24, "bottom border");
  std::string prompt(100, 'p');
  prompt.replace(76, 1, "E");  // the 77th character
  console.Press('y');
  EXPECT_EQ(AskYesNo(prompt, 0, 0), 'Y');
  EXPECT_EQ(Text(1, 24, 13), "bottom border");
  // The prompt starts in column 2, so its 77th character falls in column 78, and the last two
  // columns stay blank even after the answer.
  EXPECT_EQ(Char(78, 25), 'E');
  EXPECT_EQ(Char(79, 25), ' ');
  EXPECT_EQ(Char(80, 25), ' ');
}

}  // namespace
}  // namespace common
