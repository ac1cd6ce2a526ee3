// This station's number on the network: handed out by the station file,
// set by the network start, read by the lock layer.
#pragma once

namespace isam {

// Station numbers of a network lie in 1..kMaxNetStation.
constexpr int kMaxNetStation = 50;

// This station's number: -1 before the network start, 0 in single-user
// mode, 1..50 on a network.
extern int Station;
// The highest station number with a slot in a control file: 0 in
// single-user mode, at most 50 on a network.
extern int MaxStation;

}  // namespace isam
