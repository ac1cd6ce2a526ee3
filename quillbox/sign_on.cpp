/*
 * Asks for a user id and password and checks them against the user file. SignOn draws the window
 * once and makes up to kSignOnAttempts passes: AskNameAndPassword fills two strings, and
 * VerifySignOn looks them up and fills in the user on success. Where no sign-on is wanted,
 * EnvironmentUser builds the same structure without asking.
 */
#include "quillbox/sign_on.h"

#include <vector>

#include "common/colour_scheme.h"
#include "common/field_editor.h"
#include "common/key_codes.h"
#include "common/key_set.h"
#include "common/message_line.h"
#include "common/screen.h"
#include "common/settings.h"
#include "common/user_check.h"
#include "common/user_file.h"
#include "common/user_number.h"
#include "quillbox/password.h"
#include "quillbox/quillbox_help.h"

namespace quillbox {

namespace {

using common::ColourTable;

// The window and its two fields.
constexpr int kLeft = 20, kTop = 9, kRight = 60, kBottom = 16;
// The labels take columns 25 to 33. A 16-character password fills 37 to 52, inside the right
// border at 60.
constexpr int kFieldColumn = 37;
constexpr int kNameRow = 12, kPasswordRow = 14;

// Leaves out control characters, 127 and 255; PasswordProblem likewise refuses control characters
// and 127.
constexpr common::KeySet kTypable =
    common::KeySet::Range(32, 126) | common::KeySet::Range(128, 254);
// Both fields end on the same keys; AskNameAndPassword decides what each key means.
constexpr common::KeySet kFieldExits{common::kKeyEnter, common::kKeyTab, common::kKeyUp,
                                     common::kKeyDown};

void DrawSignOnWindow() {
  common::SetWindow(common::kWholeScreen);
  common::OpenWindow(kLeft, kTop, kRight, kBottom, ColourTable[25], ColourTable[24],
                     common::ColourMode);
  // Set again after OpenWindow, because the positions below are screen coordinates.
  common::SetWindow(common::kWholeScreen);
  common::WriteCentred(ColourTable[26], ColourTable[25], ColourTable[24], kLeft, kTop, kRight,
                       "Sign On");
  common::SetColours(ColourTable[25], ColourTable[24]);
  common::GotoXY(kLeft + 5, kNameRow);
  common::WriteText(" User Id:");
  common::GotoXY(kLeft + 5, kPasswordRow);
  common::WriteText("Password:");
}

// A blank band of the edit colours for a field.
void DrawField(int row, int width) {
  common::SetColours(ColourTable[30], ColourTable[31]);
  common::GotoXY(kFieldColumn, row);
  common::WriteText(std::string(width, ' '));
}

// One attempt: the user id, then the password; Up and Down go between them
// and Enter in the password field ends the attempt.
void AskNameAndPassword(std::string& name, std::string& password) {
  name.clear();
  password.clear();
  DrawField(kNameRow, static_cast<int>(common::kUserNameLength));
  DrawField(kPasswordRow, static_cast<int>(kPasswordLength));
  // False while the user id is being edited; the loop edits one field per pass.
  bool onPassword = false;
  for (;;) {
    common::SetWindow(common::kWholeScreen);
    common::SetColours(ColourTable[30], ColourTable[31]);
    common::KeyCode key = 0;
    if (!onPassword) {
      common::EditField(name, static_cast<int>(common::kUserNameLength), kFieldColumn, kNameRow,
                        {.allowed = kTypable,
                         .exitKeys = kFieldExits,
                         .cursorAtEnd = true,
                         .clockRow = 1,
                         .helpTopic = kSignOnHelpTopic},
                        key);
      // Whichever exit key was pressed, the password comes next.
      onPassword = true;
      continue;
    }
    // The hidden field is not drawn at its start: blank it for a new try.
    password.clear();
    DrawField(kPasswordRow, static_cast<int>(kPasswordLength));
    common::EditField(password, static_cast<int>(kPasswordLength), kFieldColumn, kPasswordRow,
                      {.allowed = kTypable,
                       .exitKeys = kFieldExits,
                       .clockRow = 1,
                       .helpTopic = kSignOnHelpTopic,
                       .hidden = true},
                      key);
    // Tab ends the attempt just as Enter does.
    if (key == common::kKeyEnter || key == common::kKeyTab) return;
    onPassword = false;  // Up or Down: back to the user id
  }
}

}  // namespace

bool VerifySignOn(std::string_view name, std::string_view password, SignedOnUser& user) {
  if (!common::CheckUser(name)) return false;
  std::vector<common::UserRecord> records;
  // A file that cannot be read counts as a failed sign-on; the caller sees no difference.
  if (common::ReadUserFile(common::UserFilePath(common::DataPath), records) != 0) return false;
  for (const common::UserRecord& record : records) {
    if (!common::UserMatches(record, name)) continue;
    // The first record with this name decides; a wrong password does not lead on to a later one.
    if (!PasswordMatches(record, password)) return false;
    user.name = std::string(name);
    // Keeps the low byte: 258 would give 2.
    user.number = record.UserNumber & 0xFF;
    return true;
  }
  return false;
}

SignedOnUser EnvironmentUser() {
  return {common::SignedOnName(), common::ReadUserNumber()};
}

bool SignOn(SignedOnUser& user) {
  DrawSignOnWindow();
  // VerifySignOn writes user on success alone, so failed attempts leave it as it was.
  for (int attempt = 1; attempt <= kSignOnAttempts; ++attempt) {
    std::string name, password;
    AskNameAndPassword(name, password);
    const bool verified = VerifySignOn(name, password, user);
    password.assign(password.size(), '\0');
    if (verified) {
      // Empties the message line, where an earlier failed attempt may have left its error.
      common::ShowMessage("", false);
      return true;
    }
    // The last failure stays long enough to be read before the program ends.
    common::ShowError(kUserNotVerified, attempt == kSignOnAttempts);
  }
  // Reached after the last failed attempt; RunQuillbox then halts with code 1.
  return false;
}

}  // namespace quillbox
