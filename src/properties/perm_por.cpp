#include "properties/perm_por.h"

#include "core/arrays/perm_por.h"
#include "core/modelfile/status_table.h"
#include "core/modelfile/update_menus.h"
#include "platform/error_scope.h"
#include "platform/ui.h"

namespace qx::properties {

namespace {

using core::Data_Status;

const char* const Title = "Permeability / Porosity Definition";
const char* const Ask_Por =
    "Porosity values are already defined in the cell-by-cell mode. When you go on these "
    "values will be overwriten. Continue?";
const char* const Ask_Perm =
    "Permeability values are already defined in the cell-by-cell mode. When you go on "
    "these values will be overwriten. Continue?";
const char* const Ask_Both =
    "Porosity and Permeability values are already defined in the cell-by-cell mode. When "
    "you go on these values will be overwriten. Continue?";
const char* const Saved_Both =
    "Initial distribution of Porosity and Permeability is saved. You can adapt the values "
    "in the cell-by-cell mode.";
const char* const Saved_Por =
    "Initial distribution of Porosity is saved. You can adapt the values in the cell-by-cell mode.";
const char* const Saved_Perm =
    "Initial distribution of Permeability is saved. You can adapt the values in the cell-by-cell mode.";

bool ask(const char* text) {
    return ui().message_box(text, MsgButtons::YesNo, MsgIcon::Question) == MsgAnswer::Yes;
}

void tell(const char* text) {
    ui().message_box(text, MsgButtons::OK, MsgIcon::Information, Title);
}

} // namespace

void Save_Per_Por() {
    ErrorScope err{"PermPor", "Save_Per_Por", Trap::Next};
    // One build; false when it failed (Write_Perm_Por has said why). The first failed build ends
    // the save: no further question or build, no message, no status cell of its case.
    auto build = [&](const char* arg) {
        bool built = false;
        err.step([&] { built = core::Write_Perm_Por(arg); });
        return built;
    };
    [&] {
        const bool perm_set = Data_Status(3, 2) == 2;
        const bool por_set = Data_Status(3, 3) == 2;
        if (!perm_set && !por_set) {
            if (!build(".por") || !build(".per")) return;
            tell(Saved_Both);
            Data_Status(2, 1) = 2;
        } else if (por_set && !perm_set) {
            if (!build(".per")) return;
            Data_Status(2, 1) = 2;
            Data_Status(3, 2) = 0;
            if (ask(Ask_Por)) {
                if (!build(".por")) return;
                Data_Status(3, 3) = 0;
                tell(Saved_Both);
            } else {
                tell(Saved_Perm);
            }
        } else if (perm_set && !por_set) {
            if (!build(".por")) return;
            Data_Status(2, 1) = 2;
            Data_Status(3, 3) = 0;
            if (ask(Ask_Perm)) {
                if (!build(".per")) return;
                Data_Status(3, 2) = 0;
                tell(Saved_Both);
            } else {
                tell(Saved_Por);
            }
        } else if (ask(Ask_Both)) {
            if (!build(".por") || !build(".per")) return;
            tell(Saved_Both);
            Data_Status(2, 1) = 2;
            Data_Status(3, 2) = 0;
            Data_Status(3, 3) = 0;
        }
    }();
    err.step([] { core::Update_Menus(); });
}

} // namespace qx::properties
