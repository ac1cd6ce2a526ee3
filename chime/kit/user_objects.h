// Kit-internal: the per-user shared-memory objects behind resident memory
// and the vector table, and the identity of a live process.
//
// Every object is named "/qbx-<uid>-<what>"; when QBX_RESIDENT_SCOPE is set
// (tests, or two independent sessions on one account) "/qbx-<uid>-<scope>-
// <what>", so that scopes never see each other's residents. An object is
// used only when it belongs to this user and is readable by nobody else
// (mode 0600) and has at least the size its reader expects; anything else
// counts as not there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace chime::kit::detail {

std::string UserObjectName(const std::string& what);

// A mapped object. fd stays open (the vector table is locked through it).
struct MappedObject {
  int fd = -1;
  std::uint8_t* base = nullptr;
  std::size_t size = 0;
  explicit operator bool() const { return base != nullptr; }
};

enum class OpenResult { kOpened, kMissing, kForeign, kFailed };

// Opens and maps an existing object of exactly `size` bytes, after the
// owner, mode and size checks.
OpenResult OpenUserObject(const std::string& name, std::size_t size, MappedObject& object);
// Creates the object (mode 0600, zero-filled); fails if it exists.
bool CreateUserObject(const std::string& name, std::size_t size, MappedObject& object);
// Opens the object, creating it when missing (the vector table).
OpenResult OpenOrCreateUserObject(const std::string& name, std::size_t size, MappedObject& object);
void CloseUserObject(MappedObject& object);
// The owner, mode and size checks once more on an open object.
bool StillTrusted(const MappedObject& object);

// A process told apart from a later one with the same number: its id and
// its start time since boot (0 when there is no such process).
struct ProcessIdentity {
  std::uint32_t pid = 0;
  std::uint64_t startTime = 0;
};
ProcessIdentity ThisProcess();
bool IsAlive(const ProcessIdentity& process);

}  // namespace chime::kit::detail
