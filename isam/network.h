// The engine's network layer: which lock provider is in use and what it
// made of this station.
#pragma once

#include "isam/lock_provider.h"
#include "isam/station_number.h"

namespace isam {

// DbNetStart was called for no network.
extern bool SingleUser;

// The provider of the running network (the single-user one until a network
// starts).
LockProvider& ActiveLocks();

// The state DbStartup leaves: station -1, the single-user provider, no
// network active.
void ResetNetwork();

// Starts the provider of the network-kind setting, after setting the kind
// to 0 when useNetwork is false. False with 10310 when the provider cannot
// start (a kind that is not offered, or kind 2 without a station number
// taken from the station file); the running network is then unchanged.
bool DbNetStart(bool useNetwork);

// Runs the provider's exit hook (10315 when refused) and goes back to
// single-user mode.
bool DbNetStop();

// The network-kind setting.
int DbNetKind();

}  // namespace isam
