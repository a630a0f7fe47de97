#pragma once
// The trap of the suite writer's procedures: the error dialog with all four answers (module
// "TervanSuite"), the procedure registered on entry, and every reported error marking the run as
// failed (Input_Error).

#include "core/state/state.h"
#include "platform/error_scope.h"

#include <string>

namespace qx::writer {

class Suite_Trap {
public:
    Suite_Trap(const char* procedure, const char* declaration)
        : scope_("TervanSuite", procedure, Trap::Dialog, std::string("Function ") + declaration) {}
    ~Suite_Trap() { mark(); }
    Suite_Trap(const Suite_Trap&) = delete;
    Suite_Trap& operator=(const Suite_Trap&) = delete;

    template <class F> void step(F&& f) {
        scope_.step(f);
        mark();
    }
    bool left() const { return scope_.left(); }

private:
    void mark() {
        if (scope_.failed()) core::state().Input_Error = -1;
    }
    ErrorScope scope_;
};

} // namespace qx::writer
