/*
 * Defines Draw_Zones with an empty body, so calling it has no effect.
 */
#include "mainwin/worksheet_stand_ins.h"

namespace qx::mainwin {

void Draw_Zones() {}

} // namespace qx::mainwin
