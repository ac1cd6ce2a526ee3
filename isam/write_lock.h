// The write lock on all open file sets, with which the programs bracket
// every change.
#pragma once

namespace isam {

// Takes the write lock on every open file set that has lock state and is
// not write-locked yet, in opening order, and drops from each what other
// stations changed. At the first refusal every set is released again
// (DbUnlockAll) and the error reported: 10330 when another station works on
// a set (try again), 10340 when a release was refused. A set whose dirty
// byte says that a change was left unfinished (a station that died in its
// write lock), or in which a change of this station stopped half way, is
// refused with 10010: it needs a rebuild.
void DbLockAll();

// Releases the write lock on every write-locked set: writes its changed
// pages and headers and the dirty byte 0, then leaves change bits for the
// other stations. Every set is processed even after a failure; the error of
// the last failing set is reported (10340 for a refused release, file
// errors otherwise), and a set whose writes failed keeps its dirty byte 1.
// So does a set in which a change stopped half way (a key operation or a
// page write that failed), which is reported as 10010: it needs a rebuild.
void DbUnlockAll();

}  // namespace isam
