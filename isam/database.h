// The engine as the programs use it: start-up and the network layer, the
// life cycle of file sets, the write lock, the record and key operations,
// the station file and the rebuild. Results are in DbOk and DbError, whose
// class DbErrorClass gives.
#pragma once

#include "isam/engine_settings.h"
#include "isam/error_model.h"
#include "isam/file_set_life.h"
#include "isam/file_set_raw.h"
#include "isam/lock_errors.h"
#include "isam/locked_operations.h"
#include "isam/network.h"
#include "isam/page_pool.h"
#include "isam/rebuild.h"
#include "isam/station_file.h"
#include "isam/write_lock.h"
