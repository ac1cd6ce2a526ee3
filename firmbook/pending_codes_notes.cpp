// Stand-in until the codes and notes files land (delete this file with the
// real codes.cpp and notes_files.cpp).
#include "firmbook/codes.h"
#include "firmbook/notes_files.h"
namespace firmbook {
void LoadCodes() {}
void SaveCodes() {}
bool IsDateField(int) { return false; }
bool CheckCode(int, std::string_view) { return true; }
std::string PutToday() { return {}; }
void ShowCodeList(int) {}
void DrawCodeHeader() {}
bool ShowCodeFieldHint(int, bool) { return false; }
common::KeyCode CodesMenu() { return common::kKeySpace; }
void EditNotes() {}
void DeleteNotes(const book::Record&) {}
}  // namespace firmbook
