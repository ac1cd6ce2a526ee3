/*
 * Opens, creates, maps and closes POSIX shared-memory objects, and tells a live process from a
 * later one that got the same pid. Opening runs the owner, mode and size checks before mapping,
 * and a MappedObject is filled in only once mmap has succeeded. From then on it owns both
 * descriptor and mapping until CloseUserObject. The process half compares a recorded start time
 * with what /proc reports now.
 */
#include "chime/kit/user_objects.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace chime::kit::detail {

std::string UserObjectName(const std::string& what) {
  std::string name = "/qbx-" + std::to_string(geteuid()) + "-";
  if (const char* scope = std::getenv("QBX_RESIDENT_SCOPE"); scope && *scope) {
    // A slash may stand only at the front of a shared-memory name, so with uid 1000 the scope
    // "a/b" and "vectors" give "/qbx-1000-a_b-vectors".
    for (const char* p = scope; *p; ++p) name += (*p == '/' ? '_' : *p);
    name += "-";
  }
  return name + what;
}

namespace {

bool Trusted(int fd, std::size_t size) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return false;
  return st.st_uid == geteuid() && (st.st_mode & 0777) == 0600 &&
         static_cast<std::size_t>(st.st_size) == size;
}

// On failure the object is untouched and fd still belongs to the caller, which must close it.
bool Map(int fd, std::size_t size, MappedObject& object) {
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) return false;
  object.fd = fd;
  object.base = static_cast<std::uint8_t*>(p);
  object.size = size;
  return true;
}

}  // namespace

OpenResult OpenUserObject(const std::string& name, std::size_t size, MappedObject& object) {
  int fd = shm_open(name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0);
  // Only ENOENT allows a later create; any other error, such as EACCES, means the name may be
  // taken.
  if (fd < 0) return errno == ENOENT ? OpenResult::kMissing : OpenResult::kForeign;
  if (!Trusted(fd, size)) {
    close(fd);
    return OpenResult::kForeign;
  }
  if (!Map(fd, size, object)) {
    close(fd);
    return OpenResult::kFailed;
  }
  return OpenResult::kOpened;
}

bool CreateUserObject(const std::string& name, std::size_t size, MappedObject& object) {
  int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // The umask could only take bits away; the mode is set once more anyway,
  // so that the object never is readable by others.
  if (fchmod(fd, 0600) != 0 || ftruncate(fd, static_cast<off_t>(size)) != 0 ||
      !Map(fd, size, object)) {
    close(fd);
    // O_EXCL made this name ours, so removing it takes away no object that existed before.
    shm_unlink(name.c_str());
    return false;
  }
  return true;
}

OpenResult OpenOrCreateUserObject(const std::string& name, std::size_t size, MappedObject& object) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    OpenResult r = OpenUserObject(name, size, object);
    if (r != OpenResult::kMissing) return r;
    if (CreateUserObject(name, size, object)) return OpenResult::kOpened;
    // EEXIST means another process created the name after our open missed it, so the next round
    // opens that one.
    if (errno != EEXIST) return OpenResult::kFailed;
  }
  return OpenResult::kFailed;
}

bool StillTrusted(const MappedObject& object) {
  return object.fd >= 0 && Trusted(object.fd, object.size);
}

void CloseUserObject(MappedObject& object) {
  if (object.base) munmap(object.base, object.size);
  if (object.fd >= 0) close(object.fd);
  object = {};
}

namespace {

// Field 22 of /proc/<pid>/stat, counted after the command name, which may
// itself hold blanks and parentheses.
std::uint64_t StartTimeOf(std::uint32_t pid) {
  char path[64];
  (void)std::snprintf(path, sizeof path, "/proc/%u/stat", pid);
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char buf[1024];
  ssize_t n = read(fd, buf, sizeof buf - 1);
  close(fd);
  if (n <= 0) return 0;
  buf[n] = '\0';
  // The last ")" ends the command name even if the name contains one.
  char* p = std::strrchr(buf, ')');
  if (!p) return 0;
  ++p;
  while (*p == ' ') ++p;
  if (*p == 'Z' || *p == 'X') return 0;  // ended, not yet reaped
  // After ")" come state (field 3) ... starttime (field 22).
  for (int field = 3; field < 22 && *p; ++field) {
    while (*p == ' ') ++p;
    while (*p && *p != ' ') ++p;
  }
  // Nineteen fields (3 to 21) were skipped; strtoull passes over the blank before field 22.
  std::uint64_t start = std::strtoull(p, nullptr, 10);
  // 0 is kept for "no such process", so a real start time of 0 becomes 1.
  return start == 0 ? 1 : start;
}

}  // namespace

ProcessIdentity ThisProcess() {
  auto pid = static_cast<std::uint32_t>(getpid());
  return {pid, StartTimeOf(pid)};
}

bool IsAlive(const ProcessIdentity& process) {
  if (process.pid == 0 || process.startTime == 0) return false;
  // Signal 0 delivers nothing and just tests the pid; EPERM still proves that the process exists.
  if (kill(static_cast<pid_t>(process.pid), 0) != 0 && errno != EPERM) return false;
  return StartTimeOf(process.pid) == process.startTime;
}

}  // namespace chime::kit::detail
