// Test hook under the platform's file calls, off until a test sets one: a
// layer that stands between the calls and the host's files, as a network
// file system's client stands between a program and the server (the files
// themselves being the server's). With none set the calls pay one test of
// a pointer. Host errno values come back in err (0 for none).
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos_file.h"

namespace platform {

class HostFileLayer {
 public:
  virtual ~HostFileLayer() = default;
  // fd now stands for hostPath (opened, created, or a duplicate of from).
  virtual void Opened(int fd, const std::string& hostPath) = 0;
  virtual void Duplicated(int from, int copy) = 0;
  // Before the host closes fd.
  virtual void Closing(int fd) = 0;
  // The transfers; false when the layer leaves this fd to the host.
  virtual bool ReadAt(int fd, std::uint64_t position, void* buffer, std::uint32_t count,
                      std::uint32_t& done, int& err) = 0;
  virtual bool WriteAt(int fd, std::uint64_t position, const void* data, std::uint32_t count,
                       std::uint32_t& done, int& err) = 0;
  virtual bool Cut(int fd, std::uint64_t size, int& err) = 0;
  virtual bool Size(int fd, std::uint64_t& size) = 0;
  // Before the host commits fd's data.
  virtual void Committing(int fd) = 0;
  // After the host granted a lock on fd; before it lets one go.
  virtual void Locked(int fd) = 0;
  virtual void Unlocking(int fd) = 0;
  // The network path asks for transfers of fd that no cache of this
  // station serves; true when the layer gives them (the host's own flag is
  // then left alone).
  virtual bool TakeDirect(int fd) = 0;
};

// Sets the layer (nullptr: none); returns the one set before.
HostFileLayer* LayerHostFiles(HostFileLayer* layer);
namespace detail {
extern HostFileLayer* hostLayer;
}

}  // namespace platform
