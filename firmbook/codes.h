// FIRMBOOK's codes: nine code fields A to I per record, each named per book
// and with up to nine codes and their descriptions, kept in CODEDEF.DAT
// (the names) and CODETYPE.DAT (the codes) in DataDir. A code field accepts
// only a defined code (or anything when a slot holds "******"); a field
// whose first code begins with "DATE" holds a date typed as ddmmyy.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "common/key_codes.h"
#include "platform/pstring.h"

namespace firmbook {

constexpr std::string_view kCodeNamesFile = "CODEDEF.DAT";
constexpr std::string_view kCodeTableFile = "CODETYPE.DAT";
constexpr std::string_view kWildcardCode = "******";
constexpr std::string_view kInvalidCode = "Invalid code entered";
constexpr std::string_view kNoCodesDefined = "There have been no codes defined for this field";
constexpr std::string_view kPressF3Codes = "Press F3 to view codes";
constexpr std::string_view kDateFieldHint =
    "Date format ==> ddmmyy      Press F3 to enter todays date";

#pragma pack(push, 1)
struct CodeEntry {
  platform::PString<6> Code;
  platform::PString<20> Description;
};
using CodeNames = std::array<platform::PString<15>, 9>;     // CODEDEF.DAT
using CodeTable = std::array<std::array<CodeEntry, 9>, 9>;  // CODETYPE.DAT
#pragma pack(pop)
static_assert(sizeof(CodeEntry) == 28);
static_assert(sizeof(CodeNames) == 144);
static_assert(sizeof(CodeTable) == 2268);

extern CodeNames CodeFieldNames;
extern CodeTable Codes;

// Start-up: both files into memory; a missing or short file gives empty
// tables (a short one is logged).
void LoadCodes();
// Program end: writes each file whole (temporary name, then renamed) when
// this run changed it.
void SaveCodes();

// Code field k (1-9) of the entry screen is field 15 + k.
bool IsDateField(int k);
// Whether text may stand in code field k; shows why not.
bool CheckCode(int k, std::string_view text);
// F3 on a date field: today as ddmmyy.
std::string PutToday();
// F3 on an ordinary code field: its codes in a window until a key.
void ShowCodeList(int k);

// The entry frame's code header, and the header and hint while field f is
// edited in mode (true when f is a named code field).
void DrawCodeHeader();
bool ShowCodeFieldHint(int field, bool editMode);

// Main menu Codes; returns the key that ended it, Esc as a blank.
common::KeyCode CodesMenu();

}  // namespace firmbook
