/*
 * Creates a file only where none exists; an existing name gives false with nothing recorded, so a
 * caller tells it from a failure by looking at DbOk, which a failure makes false.
 */
#include "isam/file_create_new.h"

#include "isam/error_model.h"

namespace isam {

bool FileCreateNew(FileRec& f) {
  platform::DosHandle h = -1;
  const int rc = platform::DosCreateNew(f.name, 0, h);
  if (rc == platform::kDosFileExists) return false;
  if (!CriticalErrorCheck(rc)) return false;
  switch (rc) {
    case platform::kDosOk:
      f.handle = h;
      f.position = 0;
      f.hostAtPosition = true;
      return true;
    case platform::kDosPathNotFound:
      Fail(kErrPathNotFound);
      return false;
    case platform::kDosTooManyOpenFiles:
      Fail(kErrTooManyFiles);
      return false;
    default:
      Fail(kErrDos);
      return false;
  }
}

}  // namespace isam
