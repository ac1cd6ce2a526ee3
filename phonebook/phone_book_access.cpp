#include "phonebook/phone_book_access.h"

#include "addressbook/config.h"
#include "common/settings.h"
#include "isam/database.h"
#include "platform/dos_file.h"

namespace phonebook {

namespace {

constexpr int kNameKey = 1;
constexpr int kCompanyKey = 2;

std::string StationFile() {
  return common::DataPath + std::string(book::kStationFile);
}

// Leaves the network and gives the station number back; the first error.
int LeaveNetwork(int error) {
  isam::DbNetStop();
  if (!isam::DbOk && error == 0) error = isam::DbError;
  if (isam::TakenStation() >= 0) {
    isam::DbReleaseStation(StationFile());
    if (!isam::DbOk && error == 0) error = isam::DbError;
  }
  return error;
}

}  // namespace

int OpenPhoneBook(const std::string& dir, isam::FileSet*& fs) {
  if (isam::DbNetKind() == 2) {
    isam::DbTakeStation(StationFile());
    if (!isam::DbOk) return isam::DbError;
  }
  if (!isam::DbNetStart(isam::DbNetKind() != 0)) return LeaveNetwork(isam::DbError);
  isam::DbInitPagePool(platform::FreeMemory() / 2);
  if (!isam::DbOk) return LeaveNetwork(isam::DbError);
  isam::DbOpenFileSet(fs, dir + std::string(kPhoneBookName), kPhoneRecordLength);
  if (!isam::DbOk) {
    const int error = isam::DbError;
    isam::DbDonePagePool();
    return LeaveNetwork(error);
  }
  // Another station's change between two reads of a walk loses the key's
  // position; the walk then goes on from the entry it holds.
  isam::DbAllowReposition(fs, kNameKey);
  isam::DbAllowReposition(fs, kCompanyKey);
  return 0;
}

bool NoPhoneBook(int error) {
  return error == isam::kErrFileNotFound || error == isam::kErrPathNotFound;
}

int ClosePhoneBook(isam::FileSet*& fs) {
  int error = 0;
  if (fs != nullptr) {
    isam::DbCloseFileSet(fs);
    if (!isam::DbOk) error = isam::DbError;
  }
  isam::DbDonePagePool();
  return LeaveNetwork(error);
}

}  // namespace phonebook
