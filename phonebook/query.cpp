/*
 * Answers one search from the command line and turns its outcome into an exit code. RunQuery
 * checks the arguments, reads the settings, finds and opens the phone book, and prints what
 * FindEntries returns through QueryLine. Matches go to out and reasons for failure to err, so a
 * script can read the two apart.
 */
#include "phonebook/query.h"

#include <chrono>
#include <thread>

#include "common/checked_file.h"
#include "common/settings.h"
#include "isam/database.h"
#include "phonebook/phone_book_access.h"
#include "phonebook/phone_location.h"
#include "platform/cp437.h"
#include "platform/dos_file.h"

namespace phonebook {

namespace {

// Nobody is there to answer the lock question: a patient caller waits up
// to about ten seconds for the writing station.
constexpr auto kLockPause = std::chrono::milliseconds(50);
constexpr int kLockTries = 200;

// GEN30.DAT from the current directory, as the screen reads it; false with
// the reason on err.
bool ReadSettings(std::ostream& err) {
  std::string dir = platform::DosCurrentDirectory();
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  const std::string name = dir + std::string(common::kSettingsFileName);
  common::RecordFile file(sizeof(common::SettingsRecord));
  const int code = file.TryReset(name, platform::kDosReadOnly | platform::kDosDenyNone);
  if (code != platform::kDosOk || file.FileSize() < 1) {
    // A file that opened but holds nothing has the code kDosOk, so a read error is reported in its
    // place.
    err << "phonebook: " << (code != platform::kDosOk ? code : common::kDiskReadError) << ": "
        << platform::Cp437ToUtf8(name) << ": Missing or Bad Definition file\n";
    return false;
  }
  common::SettingsRecord record;
  file.Read(&record);
  file.Close();
  common::ApplySettings(record, dir, true);
  return true;
}

}  // namespace

std::string QueryLine(const PhoneEntry& e) {
  std::string line;
  for (const std::string* text : {&e.name, &e.company, &e.phone, &e.fax}) {
    // The tab follows even an empty text, so an entry without a fax still has its book letter in
    // fifth place.
    line += platform::Cp437ToUtf8(*text);
    line += '\t';
  }
  line += e.book;
  return line;
}

int RunQuery(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    out << kUsage;
    return 0;
  }
  if (args.size() != 2 || args[0] != kQueryOption) {
    err << kUsage;
    return kQueryUsage;
  }
  isam::DbStartup();
  // Comes before PhoneDirectory, which looks for the company book's configuration in DataPath.
  if (!ReadSettings(err)) return kQueryUnreadable;
  const std::string dir = PhoneDirectory();
  isam::FileSet* fs = nullptr;
  const int error = OpenPhoneBook(dir, fs);
  if (NoPhoneBook(error)) {
    err << "phonebook: No phone book in " << platform::Cp437ToUtf8(ShownDirectory(dir)) << '\n';
    return kQueryUnreadable;
  }
  if (error != 0) {
    err << "phonebook: Error " << error << '\n';
    return kQueryUnreadable;
  }
  int tries = 0;
  // The keys are in code page 437, so the text is converted before it is compared. The tries count
  // over the whole query: the 200th refusal gives up, after 200 pauses of 50 ms.
  const SearchResult found = FindEntries(fs, platform::Utf8ToCp437(args[1]), [&tries] {
    std::this_thread::sleep_for(kLockPause);
    return ++tries < kLockTries;
  });
  ClosePhoneBook(fs);
  // The entries are copies and outlive the close. Those read before an error are still printed,
  // and the exit code then tells that the list is incomplete.
  for (const PhoneEntry& e : found.entries) out << QueryLine(e) << '\n';
  if (found.error != 0) {
    err << "phonebook: Error " << found.error << '\n';
    return kQueryUnreadable;
  }
  return found.entries.empty() ? kQueryNothing : kQueryFound;
}

}  // namespace phonebook
