// The station file of a shared network (kind 2): 50 bytes, byte i - 1 = 1
// while station number i is taken. Every process of the network takes its
// station number here at start and gives it back at its end.
//
// A station keeps the file open while it runs and holds a lock on its life
// byte, byte 50 + i - 1 (beyond the 50 bytes, never written). A process that
// dies loses that lock with its handle, so a taken byte whose life lock can
// be had belongs to nobody and is taken again.
#pragma once

#include <string_view>

namespace isam {

// Takes the first free station number in the station file name (created
// when missing) and remembers it for the network start. 10301 when the file
// stays locked by others, 10303 when all 50 numbers are taken by running
// stations, 10302 when the file's lock cannot be released; file errors as
// the file layer reports them.
void DbTakeStation(std::string_view name);

// Gives back this station's number (the running network's, or else the one
// the last DbTakeStation took) in the station file name; the file is erased
// when no station is left. 10304 when there is no number in 1..50, 10301 and
// 10302 as for DbTakeStation.
void DbReleaseStation(std::string_view name);

// The station number the last DbTakeStation of this process took and that
// is not yet given back; -1 when none.
int TakenStation();

}  // namespace isam
