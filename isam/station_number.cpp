#include "isam/station_number.h"

namespace isam {

int Station = -1;
int MaxStation = 0;

}  // namespace isam
