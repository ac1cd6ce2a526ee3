/*
 * Reads and cuts back a set's control file by seek and transfer, going on to the transfer only
 * while DbOk holds.
 */
#include "isam/control_file.h"

#include <cstring>

#include "isam/error_model.h"

namespace isam {

bool ReadControlHead(FileRec& f) {
  ControlHead head;
  ReadStationBytes(f, 0, sizeof head, &head);
  return DbOk && head.endMarker == kControlEndMarker;
}

void ReadStationBytes(FileRec& f, std::uint32_t offset, std::uint32_t length, void* buffer) {
  std::memset(buffer, 0, length);
  FileSeek(f, offset);
  if (DbOk) FileRead(f, buffer, length);
}

void CutBackControlFile(FileRec& f) {
  FileSeek(f, kOpenLockLength);
  const std::uint8_t nothing = 0;
  if (DbOk) FileWrite(f, &nothing, 0);  // a write of 0 bytes truncates
  // SetError, since Fail would keep any number the seek or write left.
  if (!DbOk) SetError(kErrControlCutBack);
}

}  // namespace isam
