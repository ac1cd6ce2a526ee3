// Where a book lives and how it is configured: the data directory from the
// command line (offering to create a missing one), the configuration file
// (book name, notes editor, phone path), the phone path's substitutions,
// the configuration screen, and the suite's station file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace book {

constexpr std::string_view kCreateDataDir =
    "Unable to find data directory - Do you want to create it (Y/N) ?";
// The hints of the configuration fields both books have.
constexpr std::string_view kBookNameHint = "Address book name";
constexpr std::string_view kPhonePathHint = "DOS Path where Phone book data will be sent";
constexpr std::string_view kStationFailure = "Workstation log file failure, cannot continue";
// The one station file of the suite, in DataPath: every process that shares
// any file set takes its station number there.
constexpr std::string_view kStationFile = "\\QBX_WS.LOG";

// Sets DataDir and NamesBase from "/D<dir>" as the first parameter (upper-
// cased; a missing directory may be created) or else from DataPath. Ends
// the program (exit code 0) when the user does not have it created (N or
// Esc) or it cannot be, and with a message when the directory holds a "/"
// or is longer than a book stores.
void SettleDataDir(const std::vector<std::string>& args);

// True when the DOS directory dir (a trailing backslash allowed) exists.
bool DirectoryExists(const std::string& dir);

// Reads the configuration file, creating it with the defaults only when it
// does not exist, and sets EditorPath, BookName, PhonePath, PhoneDir,
// PhoneBase and PhoneLinkOn. A phone directory longer than a book stores
// ends the program with a message.
void LoadConfig();

// PhonePath with its substitutions: %UserId% and %Password% by "",
// %UserDir% by USERnnn, then %NAME% of each environment entry in
// environment order while a "%" remains; each pattern case-insensitive,
// only its first occurrence.
std::string SubstitutePhonePath(std::string_view path, std::uint8_t userNumber,
                                const std::vector<std::string>& environment);

// The "/S" screen; saves unless left with Esc (exit code 3 when the file
// cannot be reopened).
void ConfigureScreen();

// Shows why the station file refused a station number (error, from
// DbTakeStation), naming the file: a data directory that may not be
// written gives its DOS text, anything else the error number.
void ShowStationFileError(int error);

// The station-file step of every way out: gives back the station number a
// run in network kind 2 took (kStationFailure and the end on failure).
void StationFileStep();

}  // namespace book
