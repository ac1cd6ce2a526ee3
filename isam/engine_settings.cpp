/*
 * Defines the one Settings and NetworkActive that the engine's layers share.
 */
#include "isam/engine_settings.h"

namespace isam {

EngineSettings Settings;
bool NetworkActive = false;

}  // namespace isam
