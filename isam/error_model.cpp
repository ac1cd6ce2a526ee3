/*
 * Keeps the engine's result in two globals: DbOk says whether the last step succeeded, DbError why
 * not. Fail preserves the first number, SetError replaces it, and Miss records a failure without a
 * number.
 */
#include "isam/error_model.h"

#include <initializer_list>

namespace isam {

bool DbOk = true;
std::int16_t DbError = 0;
bool CritNotReady = false;
bool CritTemporary = false;

void Fail(int number) {
  // A miss (DbOk false, DbError 0) still takes a number; a numbered failure keeps its own, so the
  // first cause survives later steps.
  if (DbOk || DbError == 0) {
    DbOk = false;
    DbError = static_cast<std::int16_t>(number);
  }
}

void SetError(int number) {
  DbOk = false;
  DbError = static_cast<std::int16_t>(number);
}

void Miss() {
  // Leaves an earlier failure's number in place.
  if (DbOk) {
    DbOk = false;
    DbError = 0;
  }
}

namespace {
struct Range {
  int from, to;
};

bool In(int n, std::initializer_list<Range> ranges) {
  for (const Range& r : ranges) {
    if (n >= r.from && n <= r.to) return true;
  }
  return false;
}
}  // namespace

int DbErrorClass() {
  // Tested in this order, so 10110 is busy although it lies in 10010-10199.
  const int n = DbError;
  // Success and a miss both give 0; only DbOk tells them apart.
  if (n == 0) return 0;
  if (In(n, {{9900, 9900}, {9903, 9903}, {10200, 10299}, {10410, 10410}, {10413, 10413}})) return 1;
  if (In(n, {{10110, 10110},
             {10330, 10330},
             {10332, 10332},
             {10335, 10335},
             {10355, 10355},
             {10359, 10374},
             {10380, 10389},
             {10397, 10397}})) {
    return 2;
  }
  if (In(n, {{10001, 10009}})) return 3;
  if (In(n, {{9901, 9902},
             {9904, 9910},
             {10000, 10000},
             {10010, 10199},
             {10300, 10310},
             {10315, 10315},
             {10320, 10322},
             {10340, 10342},
             {10345, 10345},
             {10356, 10357},
             {10375, 10379},
             {10390, 10390},
             {10393, 10393},
             {10396, 10396},
             {10398, 10398},
             {10411, 10412},
             {10420, 10420},
             {10425, 10425},
             {10430, 10430}})) {
    return 4;
  }
  // Numbers in no list end here, for example 10350, which lies between 10345 and 10355.
  return 99;
}

}  // namespace isam
