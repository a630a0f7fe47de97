/*
 * Copies the shared state and the tracer list when constructed; restore() writes both back over
 * whatever a command left there.
 */
#include "mainwin/open_model_keeper.h"

#include "core/modelfile/update_menus.h"

namespace qx::mainwin {

Open_Model_Keeper::Open_Model_Keeper() : state_(core::state()), tracers_(writer::Tracer_List()) {}

void Open_Model_Keeper::restore() {
    core::state() = state_;
    writer::Tracer_List() = tracers_;
    // The menus come last because they follow the restored state; an error in setting them does
    // not leave restore().
    try {
        core::Set_Menu_Items();
    } catch (...) {
    }
}

} // namespace qx::mainwin
