// Directory entries: erasing, renaming and replacing files, attributes,
// making, removing and changing directories.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_file.h"
#include "platform/dos_path.h"

namespace platform {

using namespace detail;

// Built from the host mode alone: what is not a directory gets the archive bit, only the owner's
// write bit decides read-only, and a leading dot means hidden. A regular file ".x" with mode 0444
// gives 0x20 | 0x01 | 0x02 = 0x23.
std::uint8_t detail::AttributesOf(const std::string& name, const struct stat& st) {
  std::uint8_t a = S_ISDIR(st.st_mode) ? kDosAttrDirectory : kDosAttrArchive;
  if (!(st.st_mode & S_IWUSR)) a |= kDosAttrReadOnly;
  if (!name.empty() && name[0] == '.') a |= kDosAttrHidden;
  return a;
}

int DosErase(std::string_view name) {
  if (int rc = detail::InjectedFault()) return rc;
  std::string host;
  if (int rc = HostPathFor(name, host, kDosFileNotFound)) return rc;
  struct stat st {};
  // lstat describes a symbolic link itself, which is also what unlink removes.
  if (lstat(host.c_str(), &st) != 0) return DosCodeOf(errno, host);
  // The host's unlink asks for write permission on the directory, not on the file, so the
  // read-only refusal has to be made here.
  if (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR)) return kDosAccessDenied;
  if (::unlink(host.c_str()) != 0) return DosCodeOf(errno, host);
  if (fileWatch) fileWatch->Erased(host);
  return kDosOk;
}

int DosRename(std::string_view from, std::string_view to) {
  if (int rc = detail::InjectedFault()) return rc;
  DosPath pf, pt;
  if (int rc = ParseDosName(from, pf)) return rc;
  if (int rc = ParseDosName(to, pt)) return rc;
  // A name can parse to no levels at all, as a bare root does, so back() is guarded.
  if ((!pf.names.empty() && HasWildcard(pf.names.back())) ||
      (!pt.names.empty() && HasWildcard(pt.names.back()))) {
    return kDosFileNotFound;
  }
  // Letters are compared, not host directories: C: and D: count as different even where both stand
  // for the host root.
  if (pf.drive != pt.drive) return kDosNotSameDevice;
  std::string hf, ht;
  if (int rc = MapToHost(pf, hf)) return rc;
  if (int rc = MapToHost(pt, ht)) return rc;
  struct stat st {};
  if (lstat(hf.c_str(), &st) != 0) return DosCodeOf(errno, hf);
  // Existing names match without regard to case, so renaming foo.txt to FOO.TXT maps both to
  // foo.txt. The target is therefore rebuilt from the parent directory and the last name as given.
  if (ht == hf && !pt.names.empty()) {
    // Only the case of the name changes: the new name as spelt.
    ht = ParentOf(hf) + (ParentOf(hf) == "/" ? "" : "/") + pt.names.back();
    if (ht == hf) return kDosOk;
    if (::rename(hf.c_str(), ht.c_str()) != 0) return DosCodeOf(errno, ht);
    if (fileWatch) fileWatch->Renamed(hf, ht);
    return kDosOk;
  }
  // DOS never replaces an existing file by a rename.
  if (::renameat2(AT_FDCWD, hf.c_str(), AT_FDCWD, ht.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno == EEXIST) return kDosAccessDenied;
    // EINVAL or ENOSYS means that the file system or kernel lacks RENAME_NOREPLACE; the target is
    // then looked up first and a plain rename follows.
    if (errno != EINVAL && errno != ENOSYS) return DosCodeOf(errno, ht);
    if (lstat(ht.c_str(), &st) == 0) return kDosAccessDenied;
    if (::rename(hf.c_str(), ht.c_str()) != 0) return DosCodeOf(errno, ht);
  }
  if (fileWatch) fileWatch->Renamed(hf, ht);
  return kDosOk;
}

namespace {

// Commits the entries of a directory to the disk. A file system that keeps
// no separate directory commit (EINVAL) or a read-only one has nothing to
// commit.
int CommitDirectory(const std::string& hostDir) {
  // Counted apart from the rename in DosReplace, so a test can let the move succeed and fail only
  // its commit.
  if (int rc = detail::InjectedFault()) return rc;
  const int dir = OpenHostWith(hostDir, O_RDONLY | O_DIRECTORY);
  if (dir < 0) return DosCodeOf(errno, hostDir);
  int rc = kDosOk;
  // The error is kept instead of returned, so that the descriptor is still closed; a later close
  // error does not replace it.
  if (::fsync(dir) != 0 && errno != EINVAL && errno != EROFS) rc = DosCodeOf(errno);
  if (::close(dir) != 0 && errno != EINTR && rc == kDosOk) rc = DosCodeOf(errno);
  if (rc == kDosOk && fileWatch) fileWatch->DirectoryCommitted(hostDir);
  return rc;
}

}  // namespace

int DosReplace(std::string_view from, std::string_view to) {
  DosPath pf, pt;
  if (int rc = ParseDosName(from, pf)) return rc;
  if (int rc = ParseDosName(to, pt)) return rc;
  if (pf.drive != pt.drive) return kDosNotSameDevice;
  std::string hf, ht;
  if (int rc = HostPathFor(from, hf, kDosFileNotFound)) return rc;
  if (int rc = HostPathFor(to, ht, kDosPathNotFound)) return rc;
  struct stat st {};
  if (lstat(hf.c_str(), &st) != 0) return DosCodeOf(errno, hf);
  if (lstat(ht.c_str(), &st) == 0) {
    // st now describes the target. The host's rename would replace it whatever its write bit says.
    if (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR)) return kDosAccessDenied;
    // Done before the rename, so the new file never appears under the target name with other
    // permissions. Without an existing target it keeps its own.
    if (::chmod(hf.c_str(), st.st_mode & 07777) != 0) return DosCodeOf(errno, hf);
  }
  if (int rc = detail::InjectedFault()) return rc;
  if (::rename(hf.c_str(), ht.c_str()) != 0) return DosCodeOf(errno, ht);
  if (fileWatch) fileWatch->Renamed(hf, ht);
  // The new name must survive a crash as the content did; a commit that
  // fails leaves the new file in place, not known to be on the disk.
  return CommitDirectory(ParentOf(ht));
}

int DosGetAttributes(std::string_view name, std::uint8_t& attribute) {
  std::string host;
  if (int rc = HostPathFor(name, host, kDosFileNotFound)) return rc;
  struct stat st {};
  if (stat(host.c_str(), &st) != 0) return DosCodeOf(errno, host);
  auto slash = host.rfind('/');
  // Without a slash, rfind gives npos and npos + 1 wraps to 0, so the whole string is taken as the
  // name.
  attribute = AttributesOf(host.substr(slash + 1), st);
  return kDosOk;
}

int DosSetAttributes(std::string_view name, std::uint8_t attribute) {
  std::string host;
  if (int rc = HostPathFor(name, host, kDosFileNotFound)) return rc;
  if (attribute & (kDosAttrDirectory | kDosAttrVolume)) return kDosAccessDenied;
  struct stat st {};
  if (stat(host.c_str(), &st) != 0) return DosCodeOf(errno, host);
  if (S_ISDIR(st.st_mode)) return kDosOk;
  // Only the read-only bit has a host form; the others are accepted.
  mode_t mode = (attribute & kDosAttrReadOnly) ? (st.st_mode & ~0222) : (st.st_mode | S_IWUSR);
  // Setting read-only clears all three write bits, clearing it restores just the owner's: 0664
  // becomes 0444, then 0644.
  if (::chmod(host.c_str(), mode & 07777) != 0) return DosCodeOf(errno, host);
  return kDosOk;
}

int DosMakeDir(std::string_view name) {
  std::string host;
  if (int rc = HostPathFor(name, host, kDosPathNotFound)) return rc;
  if (::mkdir(host.c_str(), 0777) != 0) return DosCodeOf(errno, host);
  return kDosOk;
}

int DosRemoveDir(std::string_view name) {
  std::string host;
  if (int rc = HostPathFor(name, host, kDosPathNotFound)) return rc;
  // A missing directory is reported as 3, path not found, not as the 2 that ENOENT means for a
  // file.
  if (::rmdir(host.c_str()) != 0)
    return errno == ENOENT ? kDosPathNotFound : DosCodeOf(errno, host);
  return kDosOk;
}

int DosChangeDir(std::string_view name) {
  std::string host;
  if (int rc = HostPathFor(name, host, kDosPathNotFound)) return rc;
  // This moves the working directory of the whole process, from which later relative names are
  // resolved.
  if (::chdir(host.c_str()) != 0)
    return errno == ENOENT ? kDosPathNotFound : DosCodeOf(errno, host);
  return kDosOk;
}

}  // namespace platform
