/*
 * Opens an existing address book for reading and hands its live records to a callback. The
 * constructor does all the opening and reports failure through Open() instead of throwing, so a
 * caller must test that before ForEachRecord. The book's state is the global book::Book, which
 * ties one OpenedBook to the whole process while it lives.
 */
#include "tools/qbxsetup/book_open.h"

#include <filesystem>

#include "addressbook/config.h"
#include "addressbook/run_book.h"
#include "addressbook/state.h"
#include "common/error_log.h"
#include "common/settings.h"
#include "common/user_number.h"
#include "isam/database.h"
#include "platform/dos_file.h"
#include "tools/qbxsetup/book_place.h"
#include "tools/qbxsetup/books.h"
#include "tools/qbxsetup/suite_files.h"

namespace qbxsetup {

namespace fs = std::filesystem;

// desc_ is set before the first return, so Desc() can be used even when the book did not open.
OpenedBook::OpenedBook(const BookPlace& place, std::ostream& err) : console_(err) {
  desc_ = BookDescriptionFor(place.home);
  std::string bookDos;
  if (!LocateBook(place.book, place.suite, bookDos, err)) return;
  // A reader makes no book where there is none.
  std::string dir = bookDos;
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  std::uint8_t attribute = 0;
  if (platform::DosGetAttributes(dir + std::string(desc_->namesFile) + ".DAT", attribute) != 0) {
    err << "qbxsetup: there is no " << (place.home ? "HOMEBOOK" : "FIRMBOOK") << " address book in "
        << (place.book ? *place.book : bookDos) << '\n';
    return;
  }
  platform::InstallConsole(&console_);
  using namespace book;
  SettleBook(*desc_, bookDos);
  // A reader needs no phone book: nothing it does changes an entry.
  Book.PhoneLinkOn = false;
  isam::DbInitPagePool(platform::FreeMemory() / 2);
  // Set before the station, network and file steps, so the destructor calls CloseBookFiles even
  // when one of them fails.
  started_ = true;
  bool ok = isam::DbOk;
  if (ok && isam::DbNetKind() == 2) {
    isam::DbTakeStation(common::DataPath + std::string(kStationFile));
    ok = isam::DbOk;
    if (!ok) err << "qbxsetup: no station number (" << isam::DbError << ")\n";
  }
  if (ok && !isam::DbNetStart(isam::DbNetKind() != 0)) {
    err << "qbxsetup: the network layer does not start (" << isam::DbError << ")\n";
    ok = false;
  }
  open_ = ok && OpenBookFiles();
}

OpenedBook::~OpenedBook() {
  if (started_) book::CloseBookFiles();
  platform::InstallConsole(nullptr);
}

bool OpenedBook::ForEachRecord(
    const std::function<void(const book::Record&, std::int32_t recNo)>& each,
    std::ostream& err) const {
  using namespace book;
  Record r{};
  // The upper bound is the file length less one: a length of 10 gives records 1 to 9. It is asked
  // for again on each pass, not kept from the start.
  for (std::int32_t recNo = 1; recNo <= isam::DbFileLength(Book.AddressSet) - 1; ++recNo) {
    isam::DbGetRecordRaw(Book.AddressSet, recNo, r.data());
    if (!isam::DbOk) {
      err << "qbxsetup: record " << recNo << " of " << Book.NamesBase << " cannot be read (error "
          << isam::DbError << ")\n";
      return false;
    }
    // A nonzero reserved value marks a record that is not live; it is passed over, as is one whose
    // fields are empty.
    if (ReservedOf(r) == 0 && !IsEmptyRecord(*desc_, r)) each(r, recNo);
  }
  return true;
}

}  // namespace qbxsetup
