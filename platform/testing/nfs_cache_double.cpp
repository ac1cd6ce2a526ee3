/*
 * Layers a page cache over host file calls for one directory, so that a local file shows the stale
 * reads and delayed writes of an NFS client. Descriptors map to handles, and the handles of one
 * file share its pages and known size. Cached writes only mark bytes dirty; Send carries them to
 * the file at points such as close, commit and unlock. Opening and locking also drop the pages,
 * which lets changes made elsewhere show. ReadAt, WriteAt and Cut return false for an untracked
 * descriptor; true means the call was handled here, with any failure in err.
 */
#include "platform/testing/nfs_cache_double.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform::testing {

namespace {

// Short reads are continued; end of file is a success with done below count.
int ReadServer(int fd, std::uint64_t position, void* buffer, std::uint32_t count,
               std::uint32_t& done) {
  done = 0;
  auto* p = static_cast<char*>(buffer);
  while (done < count) {
    const ssize_t n = ::pread(fd, p + done, count - done, off_t(position + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    done += std::uint32_t(n);
  }
  return 0;
}

// Returns 0 only when all count bytes are written; after an error a first part may already be in
// the file.
int WriteServer(int fd, std::uint64_t position, const void* data, std::uint32_t count) {
  std::uint32_t done = 0;
  const auto* p = static_cast<const char*>(data);
  while (done < count) {
    const ssize_t n = ::pwrite(fd, p + done, count - done, off_t(position + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += std::uint32_t(n);
  }
  return 0;
}

}  // namespace

NfsCacheDouble::NfsCacheDouble(std::string hostDir, bool directTransfers)
    : dir_(std::move(hostDir)), directAllowed_(directTransfers) {
  // The slash makes the prefix test in Opened match whole names: "/a/b/" covers "/a/b/x" but not
  // "/a/bc".
  if (!dir_.empty() && dir_.back() != '/') dir_ += '/';
  before_ = LayerHostFiles(this);
}

NfsCacheDouble::~NfsCacheDouble() {
  for (auto& [fd, h] : handles_) Send(*h.file, fd);
  LayerHostFiles(before_);
}

// Pages with an empty dirty range go and are read afresh when next needed. Dirty ones stay, as
// their bytes are not on the server yet.
void NfsCacheDouble::Revalidate() {
  for (auto& [key, f] : files_) {
    for (auto it = f->pages.begin(); it != f->pages.end();) {
      it = it->second.dirtyFrom == it->second.dirtyTo ? f->pages.erase(it) : std::next(it);
    }
    f->sizeKnown = false;
  }
}

// Unsent bytes are discarded, not written. Handles point into files_, so both maps are emptied
// together.
void NfsCacheDouble::Forget() {
  files_.clear();
  handles_.clear();
}

NfsCacheDouble::Handle* NfsCacheDouble::HandleOf(int fd) {
  auto it = handles_.find(fd);
  return it == handles_.end() ? nullptr : &it->second;
}

void NfsCacheDouble::Opened(int fd, const std::string& hostPath) {
  handles_.erase(fd);
  if (hostPath.compare(0, dir_.size(), dir_) != 0) return;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
  // Keyed by device and inode, so two paths to one file share one cache.
  auto& slot = files_[{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)}];
  if (!slot) slot = std::make_unique<File>();
  // Close-to-open: the open looks at the server again.
  Drop(*slot, fd);
  ++slot->openFds;
  handles_[fd] = Handle{slot.get(), false};
}

void NfsCacheDouble::Duplicated(int from, int copy) {
  if (Handle* h = HandleOf(from)) {
    // The copy inherits the direct flag as it is now; a later TakeDirect on either descriptor
    // leaves the other unchanged.
    Handle dup = *h;
    ++dup.file->openFds;
    handles_[copy] = dup;
  }
}

// Must run while fd is still open, because the dirty pages are written through it.
void NfsCacheDouble::Closing(int fd) {
  Handle* h = HandleOf(fd);
  if (!h) return;
  Send(*h->file, fd);
  --h->file->openFds;
  handles_.erase(fd);
}

// Writes just the dirty range, so the rest of the page on the server keeps what others wrote. With
// dirtyFrom 100 and dirtyTo 150, 50 bytes go out. On failure the range stays dirty and a later
// Send tries it again.
int NfsCacheDouble::SendPage(int fd, std::uint64_t number, Page& page) {
  if (page.dirtyFrom == page.dirtyTo) return 0;
  const int err = WriteServer(fd, number * kPageBytes + page.dirtyFrom,
                              page.bytes.data() + page.dirtyFrom, page.dirtyTo - page.dirtyFrom);
  if (err == 0) {
    page.dirtyFrom = page.dirtyTo = 0;
    ++sent_;
  }
  return err;
}

// Both page numbers are inclusive. A failing page does not stop the others; the first error is
// returned.
int NfsCacheDouble::Send(File& f, int fd, std::uint64_t fromPage, std::uint64_t toPage) {
  int first = 0;
  for (auto it = f.pages.lower_bound(fromPage); it != f.pages.end() && it->first <= toPage; ++it) {
    if (int err = SendPage(fd, it->first, it->second); err != 0 && first == 0) first = err;
  }
  return first;
}

// If sending fails, all pages are kept so that unsent bytes survive, but the size is still asked
// for again.
int NfsCacheDouble::Drop(File& f, int fd) {
  const int err = Send(f, fd);
  if (err == 0) f.pages.clear();
  f.sizeKnown = false;
  return err;
}

// A known size is reused without asking, so growth made elsewhere stays unseen until something
// clears sizeKnown.
int NfsCacheDouble::KnowSize(File& f, int fd) {
  if (f.sizeKnown) return 0;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno;
  // Pages written here and not yet sent may reach past the server's end.
  std::uint64_t size = std::uint64_t(st.st_size);
  for (auto& [number, page] : f.pages) {
    if (page.dirtyFrom != page.dirtyTo) size = std::max(size, number * kPageBytes + page.dirtyTo);
  }
  f.size = size;
  f.sizeKnown = true;
  return 0;
}

// A cached page is returned without a look at the server, however old it is. Bytes past the
// server's end read as zero.
NfsCacheDouble::Page* NfsCacheDouble::Fetch(File& f, int fd, std::uint64_t number, int& err) {
  auto it = f.pages.find(number);
  if (it != f.pages.end()) return &it->second;
  Page page;
  page.bytes.assign(kPageBytes, 0);
  std::uint32_t got = 0;
  if ((err = ReadServer(fd, number * kPageBytes, page.bytes.data(), kPageBytes, got)) != 0) {
    return nullptr;
  }
  ++fetched_;
  return &f.pages.emplace(number, std::move(page)).first->second;
}

bool NfsCacheDouble::ReadAt(int fd, std::uint64_t position, void* buffer, std::uint32_t count,
                            std::uint32_t& done, int& err) {
  Handle* h = HandleOf(fd);
  if (!h) return false;
  File& f = *h->file;
  done = 0;
  err = 0;
  if (h->direct) {
    // Cached writes of the range first, as a direct read waits for them.
    err = Send(f, fd, position / kPageBytes, (position + count) / kPageBytes);
    if (err == 0) err = ReadServer(fd, position, buffer, count, done);
    return true;
  }
  if ((err = KnowSize(f, fd)) != 0) return true;
  if (position >= f.size) return true;
  // Clipped at the known size, so a read across the end succeeds with done below count.
  const std::uint64_t end = std::min<std::uint64_t>(f.size, position + count);
  auto* p = static_cast<std::uint8_t*>(buffer);
  for (std::uint64_t at = position; at < end;) {
    Page* page = Fetch(f, fd, at / kPageBytes, err);
    if (!page) return true;
    const std::uint32_t in = std::uint32_t(at % kPageBytes);
    const std::uint32_t n = std::uint32_t(std::min<std::uint64_t>(kPageBytes - in, end - at));
    std::memcpy(p + done, page->bytes.data() + in, n);
    done += n;
    at += n;
  }
  return true;
}

bool NfsCacheDouble::WriteAt(int fd, std::uint64_t position, const void* data, std::uint32_t count,
                             std::uint32_t& done, int& err) {
  Handle* h = HandleOf(fd);
  if (!h) return false;
  File& f = *h->file;
  done = 0;
  err = 0;
  if (h->direct) {
    // Past the cache, whose pages of the range go.
    const std::uint64_t first = position / kPageBytes, last = (position + count) / kPageBytes;
    // Whole pages are erased next, so dirty bytes beside the written range must reach the server
    // first.
    if ((err = Send(f, fd, first, last)) != 0) return true;
    f.pages.erase(f.pages.lower_bound(first), f.pages.upper_bound(last));
    if ((err = WriteServer(fd, position, data, count)) != 0) return true;
    done = count;
    if (f.sizeKnown) f.size = std::max(f.size, position + count);
    return true;
  }
  if ((err = KnowSize(f, fd)) != 0) return true;
  const auto* p = static_cast<const std::uint8_t*>(data);
  for (std::uint64_t at = position; done < count;) {
    const std::uint64_t number = at / kPageBytes;
    Page* page = Fetch(f, fd, number, err);
    if (!page) return true;
    const std::uint32_t in = std::uint32_t(at % kPageBytes);
    const std::uint32_t n = std::min<std::uint32_t>(kPageBytes - in, count - done);
    // One dirty range per page: a write apart from it sends it first.
    const bool joins =
        page->dirtyFrom == page->dirtyTo || (in <= page->dirtyTo && in + n >= page->dirtyFrom);
    // With 100 to 200 dirty, a write of 200 to 250 joins and gives 100 to 250. A write of 300 to
    // 310 does not: one range over both would also send the old cached bytes 200 to 300, over
    // whatever the server has there by now.
    if (!joins && (err = SendPage(fd, number, *page)) != 0) return true;
    std::memcpy(page->bytes.data() + in, p + done, n);
    if (page->dirtyFrom == page->dirtyTo) {
      page->dirtyFrom = in;
      page->dirtyTo = in + n;
    } else {
      page->dirtyFrom = std::min(page->dirtyFrom, in);
      page->dirtyTo = std::max(page->dirtyTo, in + n);
    }
    done += n;
    at += n;
    f.size = std::max(f.size, at);
  }
  return true;
}

bool NfsCacheDouble::Cut(int fd, std::uint64_t size, int& err) {
  Handle* h = HandleOf(fd);
  if (!h) return false;
  // A size change goes to the server at once, after the cached writes.
  err = Drop(*h->file, fd);
  // Skipped when the cached writes could not be sent. With the pages gone, no later Send can grow
  // the file past the cut.
  if (err == 0 && ::ftruncate(fd, off_t(size)) != 0) err = errno;
  return true;
}

bool NfsCacheDouble::Size(int fd, std::uint64_t& size) {
  Handle* h = HandleOf(fd);
  if (!h) return false;
  // A direct handle asks the server each time, while a cached one may answer with a remembered
  // size.
  if (h->direct) h->file->sizeKnown = false;
  if (KnowSize(*h->file, fd) != 0) return false;
  size = h->file->size;
  return true;
}

void NfsCacheDouble::Committing(int fd) {
  if (Handle* h = HandleOf(fd)) Send(*h->file, fd);
}

// Dropping the pages makes reads under the lock see what its previous holder sent.
void NfsCacheDouble::Locked(int fd) {
  if (Handle* h = HandleOf(fd)) Drop(*h->file, fd);
}

// Sent before the lock is let go, so the next holder finds the data on the server.
void NfsCacheDouble::Unlocking(int fd) {
  if (Handle* h = HandleOf(fd)) Send(*h->file, fd);
}

bool NfsCacheDouble::TakeDirect(int fd) {
  Handle* h = HandleOf(fd);
  if (!h || !directAllowed_) return false;
  Send(*h->file, fd);
  h->direct = true;
  return true;
}

}  // namespace platform::testing
