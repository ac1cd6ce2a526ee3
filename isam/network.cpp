/*
 * Holds the lock provider in use and swaps it, together with the station numbers, when a network
 * starts or stops.
 */
#include "isam/network.h"

#include "isam/engine_settings.h"
#include "isam/error_model.h"
#include "isam/lock_errors.h"

namespace isam {

bool SingleUser = false;

namespace {
LockProvider* active = &SingleUserProvider();
}

LockProvider& ActiveLocks() {
  return *active;
}

void ResetNetwork() {
  Station = -1;
  MaxStation = 0;
  active = &SingleUserProvider();
  NetworkActive = false;
}

bool DbNetStart(bool useNetwork) {
  ResetResult();
  if (!useNetwork) Settings.networkKind = 0;
  LockProvider* provider = ProviderForKind(Settings.networkKind);
  // The provider fills copies, so a refused start leaves the running network's numbers alone.
  int station = Station;
  int maxStation = MaxStation;
  if (provider == nullptr || !provider->Start(station, maxStation)) {
    Fail(kErrNetStart);
    return false;
  }
  active = provider;
  Station = station;
  MaxStation = maxStation;
  NetworkActive = Settings.networkKind != 0;
  // Follows the argument, not the kind: DbNetStart(true) with kind 0 runs the single-user provider
  // and still sets this to false.
  SingleUser = !useNetwork;
  return true;
}

bool DbNetStop() {
  ResetResult();
  if (!active->Stop()) {
    Fail(kErrNetStop);
    return false;
  }
  Settings.networkKind = 0;
  return DbNetStart(false);
}

int DbNetKind() {
  return Settings.networkKind;
}

}  // namespace isam
