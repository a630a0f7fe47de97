#pragma once
// What a command that builds a new model changes in memory, kept so that the model that was open
// comes back when no new model results.

#include "core/state/state.h"
#include "platform/vb_array.h"
#include "writer/chemistry_components.h"

namespace qx::mainwin {

class Open_Model_Keeper {
public:
    // Takes the shared state, the tracer list and so the menus that follow them.
    Open_Model_Keeper();
    // Puts them back and sets the menus from them.
    void restore();

private:
    core::State state_;
    VbArray<writer::Tracer_Record, 1> tracers_;
};

} // namespace qx::mainwin
