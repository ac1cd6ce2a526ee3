#include "isam/lock_provider.h"

#include "isam/station_file.h"

namespace isam {

namespace {

// Kind 0: one station, number 0; every region lock is granted at once. Its
// claim covers every station's presence byte, so it excludes everyone.
class SingleUserLocks final : public LockProvider {
 public:
  int Kind() const override { return 0; }
  bool Start(int& station, int& maxStation) override {
    station = 0;
    maxStation = 0;
    return true;
  }
  bool Stop() override { return true; }
  bool LockRegion(platform::DosHandle, std::uint32_t, std::uint32_t) override { return true; }
  bool UnlockRegion(platform::DosHandle, std::uint32_t, std::uint32_t) override { return true; }
  bool MarkShareable(std::string_view) override { return true; }
  void PresenceRegion(int, std::uint32_t& offset, std::uint32_t& length) const override {
    offset = kPresenceOffset;
    length = kPresenceLength;
  }
};

// Kind 2: the host's byte-range locks, refused at once on conflict; the
// station number is the one this process took from the station file.
class SharedLocks final : public LockProvider {
 public:
  int Kind() const override { return 2; }
  bool Start(int& station, int& maxStation) override {
    int taken = TakenStation();
    if (taken < 1 || taken > kMaxNetStation) return false;
    station = taken;
    maxStation = kMaxNetStation;
    return true;
  }
  bool Stop() override { return true; }
  bool LockRegion(platform::DosHandle handle, std::uint32_t offset, std::uint32_t length) override {
    return platform::DosLockRegion(handle, offset, length) == platform::kDosOk;
  }
  bool UnlockRegion(platform::DosHandle handle, std::uint32_t offset,
                    std::uint32_t length) override {
    return platform::DosUnlockRegion(handle, offset, length) == platform::kDosOk;
  }
  bool MarkShareable(std::string_view) override { return true; }
  void PresenceRegion(int station, std::uint32_t& offset, std::uint32_t& length) const override {
    offset = kPresenceOffset + static_cast<std::uint32_t>(station);
    length = 1;
  }
};

SingleUserLocks singleUser;
SharedLocks shared;

}  // namespace

LockProvider* ProviderForKind(int kind) {
  switch (kind) {
    case 0:
      return &singleUser;
    case 2:
      return &shared;
    default:
      return nullptr;
  }
}

LockProvider& SingleUserProvider() {
  return singleUser;
}

}  // namespace isam
