// TableQuery: how the alarm program finds CHIMEBOX's alarm table, through
// the keyboard interrupt (AH 99h, AL 85h, BX = CX = 0).
#pragma once

#include <cstdint>

#include "chime/alarm_table.h"

namespace chime {

// The far address of the table; false (both 0) when CHIMEBOX is not
// resident.
bool TableQuery(std::uint16_t& segment, std::uint16_t& offset);

// The table at a far address, when all of it lies in resident memory
// this program can reach; nullptr otherwise.
AlarmTable* TableAt(std::uint16_t segment, std::uint16_t offset);

}  // namespace chime
