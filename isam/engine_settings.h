// The engine's settings and the globals that more than one of its layers
// reads. The programs leave the settings at their initial values.
#pragma once

#include <cstdint>

namespace isam {

// Called by the rebuild after each slot: key number (0 while copying),
// slots read, records written, the record and its length.
using RebuildProgress = void (*)(int keyNo, std::int32_t count, std::int32_t written,
                                 const void* record, std::uint32_t recordLength);

struct EngineSettings {
  bool repositionAllowed = false;  // default of each index's repositionAllowed
  int lockRetries = 20;
  int lockRetryDelay = 0;     // empty loop count between lock retries
  int networkKind = 0;        // 0 single user; DbStartup makes it 2 unless told otherwise
  std::uint8_t fillByte = 0;  // content of newly allocated file space
  std::uint8_t shareableAttribute = 0x80;
  RebuildProgress rebuildProgress = nullptr;
  bool rebuildIndexesEmptyKeys = true;
};

extern EngineSettings Settings;

// A network kind other than 0 is in use: file sets opened shared then keep
// no pages across lock releases and leave the dirty byte to the lock layer.
extern bool NetworkActive;

}  // namespace isam
