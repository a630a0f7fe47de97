/*
 * Moves the progress bar during long work and reports a press of Escape.
 */
#include "core/services/escape_progress.h"

#include "core/services/hooks.h"
#include "platform/ui.h"

namespace qx::core {

bool Check_Escape_Progress(std::int16_t& last, std::int16_t& current) {
    if (static_cast<int>(current) < static_cast<int>(last) + 5) return false;
    if (current > 100) current = 100;
    ui().progress(current, 100);
    last = current;
    // Without a keyboard hook the key counts as 0: no beep, no stop.
    const int key = hooks().Poll_Keyboard ? hooks().Poll_Keyboard() : 0;
    if (key == 27) return true;
    if (key != 0) ui().beep();
    return false;
}

} // namespace qx::core
