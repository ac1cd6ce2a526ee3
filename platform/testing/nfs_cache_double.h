// A network file system's client as the tests can have it, since this
// machine has none: set into the platform's file calls (HostFileLayer), it
// keeps this process's own cache of the pages of every file under a
// directory, as one machine's NFS client does, the host's files standing
// for the server's.
// - A page is read from the server when it is not in the cache; after that
//   it is served from the cache until the cache of that file is dropped: at
//   an open of the file, a lock granted on that very file, a truncation,
//   or Revalidate (an attribute cache that timed out). The size is the one
//   seen then, grown by this station's own writes.
// - Writes stay in the cache (a dirty range per page; a write that does not
//   join the range sends it first) until a commit, a close, an unlock of
//   that file, or a lock granted on it.
// - A handle the network path asks to take direct (O_DIRECT) transfers, when
//   the double allows it, reads and writes the server at once and sees its
//   size afresh, after sending any cached writes of the range it reads.
// Each process has its own: a station forked from another calls Forget
// first, so as not to send the other's cached writes a second time.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/host_file_layer.h"

namespace platform::testing {

class NfsCacheDouble final : public HostFileLayer {
 public:
  // Caches the files under hostDir; directTransfers says whether the
  // network path may have its transfers past the cache.
  NfsCacheDouble(std::string hostDir, bool directTransfers);
  ~NfsCacheDouble() override;
  NfsCacheDouble(const NfsCacheDouble&) = delete;
  NfsCacheDouble& operator=(const NfsCacheDouble&) = delete;

  // Drops every clean page and the sizes seen (cached writes stay).
  void Revalidate();
  // Forgets everything without sending it (the state a fork inherited).
  void Forget();

  // Pages read from the server and writes sent to it so far.
  std::uint64_t PagesFetched() const { return fetched_; }
  std::uint64_t WritesSent() const { return sent_; }

  void Opened(int fd, const std::string& hostPath) override;
  void Duplicated(int from, int copy) override;
  void Closing(int fd) override;
  bool ReadAt(int fd, std::uint64_t position, void* buffer, std::uint32_t count,
              std::uint32_t& done, int& err) override;
  bool WriteAt(int fd, std::uint64_t position, const void* data, std::uint32_t count,
               std::uint32_t& done, int& err) override;
  bool Cut(int fd, std::uint64_t size, int& err) override;
  bool Size(int fd, std::uint64_t& size) override;
  void Committing(int fd) override;
  void Locked(int fd) override;
  void Unlocking(int fd) override;
  bool TakeDirect(int fd) override;

  static constexpr std::uint32_t kPageBytes = 4096;

 private:
  struct Page {
    std::vector<std::uint8_t> bytes;
    std::uint32_t dirtyFrom = 0, dirtyTo = 0;  // empty when equal
  };
  struct File {
    std::map<std::uint64_t, Page> pages;  // by page number
    std::uint64_t size = 0;
    bool sizeKnown = false;
    int openFds = 0;
  };
  struct Handle {
    File* file = nullptr;
    bool direct = false;
  };

  Handle* HandleOf(int fd);
  // Sends the dirty ranges of f through fd; the first failure's errno.
  int Send(File& f, int fd, std::uint64_t fromPage = 0, std::uint64_t toPage = UINT64_MAX);
  int SendPage(int fd, std::uint64_t number, Page& page);
  // Sends what is dirty, then drops the pages and the size.
  int Drop(File& f, int fd);
  int KnowSize(File& f, int fd);
  Page* Fetch(File& f, int fd, std::uint64_t number, int& err);

  std::string dir_;
  bool directAllowed_;
  HostFileLayer* before_ = nullptr;
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::unique_ptr<File>> files_;  // by dev, inode
  std::map<int, Handle> handles_;
  std::uint64_t fetched_ = 0, sent_ = 0;
};

}  // namespace platform::testing
