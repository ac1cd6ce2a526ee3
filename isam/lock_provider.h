// Lock providers: what a network kind gives the lock layer. A provider
// hands out this station's number and the highest station number, locks
// and unlocks byte regions of an open control file (never waiting), marks
// files shareable where its network needs it, and claims an open file set
// for this station for as long as it stays open.
//
// Two kinds are offered. Kind 0, single user, grants every region lock at
// once; kind 2, shared, locks regions of the control file with the host's
// byte-range locks and takes its station number from the station file.
//
// The claim exists because the host, unlike DOS, runs several programs at
// once: a single-user program claims the whole presence region of the
// control file, a shared station only its own byte of it. So a second
// single-user program, or a station while a single-user program has the
// set, is refused at open instead of corrupting the set. The presence region
// lies far beyond the control file's content; it is only ever locked, never
// written.
#pragma once

#include <cstdint>
#include <string_view>

#include "isam/station_number.h"
#include "platform/dos_file.h"

namespace isam {

// Presence region of a control file: byte kPresenceOffset + s stands for
// station s (0 = the single-user station).
constexpr std::uint32_t kPresenceOffset = 0x7FFF0000u;
constexpr std::uint32_t kPresenceLength = kMaxNetStation + 1;

class LockProvider {
 public:
  virtual ~LockProvider() = default;

  // The network kind this provider serves.
  virtual int Kind() const = 0;

  // Starts the provider: sets this station's number and the highest station
  // number of the network. False when it cannot start (no station number in
  // range); station and maxStation are then unchanged.
  virtual bool Start(int& station, int& maxStation) = 0;

  // The exit hook run when the network stops; false when refused.
  virtual bool Stop() = 0;

  // Locks or unlocks length bytes at offset of an open file; false when
  // refused. A lock is refused at once when another handle holds any part
  // of the region.
  virtual bool LockRegion(platform::DosHandle handle, std::uint32_t offset,
                          std::uint32_t length) = 0;
  virtual bool UnlockRegion(platform::DosHandle handle, std::uint32_t offset,
                            std::uint32_t length) = 0;

  // Marks a file shareable for the network; true where nothing is needed.
  virtual bool MarkShareable(std::string_view name) = 0;

  // The presence region that claims a file set's control file for station
  // while the set is open (see isam/set_claim.h).
  virtual void PresenceRegion(int station, std::uint32_t& offset, std::uint32_t& length) const = 0;
};

// The provider of a network kind; nullptr for a kind that is not offered.
LockProvider* ProviderForKind(int kind);

// The single-user provider (kind 0).
LockProvider& SingleUserProvider();

}  // namespace isam
