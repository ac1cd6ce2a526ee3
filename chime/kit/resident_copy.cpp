#include "chime/kit/resident_copy.h"

#include <sys/mman.h>

#include <cstring>

#include "chime/kit/far_memory.h"
#include "chime/kit/resident_registry.h"
#include "chime/kit/user_objects.h"
#include "platform/little_endian.h"

namespace chime::kit {

namespace {

using platform::LeU16;
using platform::LeU32;

constexpr char kMagic[4] = {'Q', 'B', 'X', 'R'};
constexpr std::size_t kHeaderSize = 0x1000;  // the image starts on its own page
constexpr std::size_t kObjectSize = kHeaderSize + kSegmentImageSize;

#pragma pack(push, 1)
struct ResidentHeader {
  char Magic[4];
  SignatureRecord Signature;
  LeU16 CodeSegment;
  LeU16 DataSegment;
  LeU32 Pid;
  LeU32 StartLow;
  LeU32 StartHigh;
};
#pragma pack(pop)
static_assert(sizeof(ResidentHeader) == 26);

std::string ObjectName(const SignatureRecord& record) {
  std::string what(record.Name());
  for (char& c : what) {
    if (c == '/' || c == '\0') c = '_';
  }
  return detail::UserObjectName(what);
}

// Mappings made by look-ups stay for the life of the process: a far address
// handed out must stay usable.
struct Found {
  SignatureRecord signature;
  detail::MappedObject object;
};
constexpr int kMaxFound = 8;
Found found[kMaxFound];

// The copy this process made resident.
SignatureRecord ownSignature;
detail::MappedObject own;
std::string ownName;

bool Matches(const detail::MappedObject& object, const SignatureRecord& record,
             const detail::ResidentInfo& info) {
  const auto* header = reinterpret_cast<const ResidentHeader*>(object.base);
  std::uint64_t start = (std::uint64_t{header->StartHigh} << 32) | header->StartLow;
  return std::memcmp(header->Magic, kMagic, 4) == 0 && header->Signature.SameSignature(record) &&
         header->CodeSegment == info.segment && header->Pid == info.owner.pid &&
         start == info.owner.startTime;
}

std::uint16_t Describe(const detail::MappedObject& object, const detail::ResidentInfo& info,
                       ResidentCopy& copy) {
  const auto* header = reinterpret_cast<const ResidentHeader*>(object.base);
  detail::MapSegment(info.segment, object.base + kHeaderSize);
  copy.CodeSegment = header->CodeSegment;
  copy.DataSegment = header->DataSegment;
  // Version 0 would read as "none".
  copy.Version = header->Signature.Version == 0 ? 1 : header->Signature.Version.Get();
  return copy.Version;
}

}  // namespace

std::uint16_t FindResidentCopy(const SignatureRecord& record, ResidentCopy& copy) {
  copy = {};
  detail::ResidentInfo info;
  if (!detail::LookUpResident(record, info)) return 0;

  // A cached mapping may be of a copy that has gone since; then the
  // object is opened afresh.
  for (auto& f : found) {
    if (!f.object || !f.signature.SameSignature(record)) continue;
    if (detail::StillTrusted(f.object) && Matches(f.object, record, info)) {
      return Describe(f.object, info, copy);
    }
    detail::MapSegment(info.segment, nullptr);
    detail::CloseUserObject(f.object);
  }
  detail::MappedObject object;
  if (detail::OpenUserObject(ObjectName(record), kObjectSize, object) !=
      detail::OpenResult::kOpened) {
    return 0;
  }
  if (!Matches(object, record, info)) {
    detail::CloseUserObject(object);
    return 0;
  }
  for (auto& f : found) {
    if (!f.object) {
      f = {record, object};
      return Describe(object, info, copy);
    }
  }
  detail::CloseUserObject(object);
  return 0;
}
detail::Install detail::CreateResidentCopy(const SignatureRecord& record, std::uint16_t& segment,
                                           std::uint8_t*& image) {
  switch (RegisterResident(record, segment)) {
    case Claim::kPresent:
      return Install::kPresent;
    case Claim::kFailed:
      return Install::kFailed;
    case Claim::kClaimed:
      break;
  }
  // A segment left by a copy that ended is not in the registry any more
  // and is replaced. One of another user at this name cannot be removed
  // by us, and then installing fails.
  std::string name = ObjectName(record);
  MappedObject object;
  if (!CreateUserObject(name, kObjectSize, object)) {
    shm_unlink(name.c_str());
    if (!CreateUserObject(name, kObjectSize, object)) {
      UnregisterResident(record);
      return Install::kFailed;
    }
  }
  auto* header = reinterpret_cast<ResidentHeader*>(object.base);
  ProcessIdentity me = ThisProcess();
  std::memcpy(header->Magic, kMagic, 4);
  header->Signature = record;
  header->CodeSegment = segment;
  header->DataSegment = segment;
  header->Pid = me.pid;
  header->StartLow = static_cast<std::uint32_t>(me.startTime);
  header->StartHigh = static_cast<std::uint32_t>(me.startTime >> 32);
  ownSignature = record;
  own = object;
  ownName = name;
  image = object.base + kHeaderSize;
  MapSegment(segment, image);
  return Install::kInstalled;
}

void detail::ReleaseResidentCopy() {
  if (!own) return;
  UnregisterResident(ownSignature);
  auto* header = reinterpret_cast<ResidentHeader*>(own.base);
  MapSegment(header->CodeSegment, nullptr);
  std::memset(own.base, 0, sizeof(ResidentHeader));
  shm_unlink(ownName.c_str());
  CloseUserObject(own);
  ownName.clear();
}

}  // namespace chime::kit
