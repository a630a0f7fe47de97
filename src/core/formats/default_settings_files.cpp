/*
 * Writes the default companion files of the open model and completes an older zone file. Work runs
 * as steps of an ErrorScope: the two writers go on after a failed step, while the completion
 * leaves when its read fails. All three return 0 whatever happens, so the return value tells a
 * caller nothing about failure.
 */
#include "core/formats/default_settings_files.h"

#include "core/formats/mco_file.h"
#include "core/formats/typ_file.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/runtime_error.h"
#include "platform/ui.h"

#include <optional>

namespace qx::core {

std::int16_t SIMULATION_TYPE_PARAMETER(bool* failed) {
    ErrorScope err{"qxwin", "SIMULATION_TYPE_PARAMETER", Trap::Next};
    err.step([] { Write_Typ_File(Companion_File(".typ"), Default_Typ_File()); });
    if (failed) *failed = err.failed();
    return 0;
}

std::int16_t TERVAN_MIRTAL_INI(bool* failed) {
    ErrorScope err{"qxwin", "TERVAN_MIRTAL_INI", Trap::Next};
    err.step([] { Write_Mco_File(Companion_File(".mco"), Fresh_Mco_File(state().Max_Zones)); });
    err.step([] { state().IZV_Table(0, 100) = 1; });
    if (failed) *failed = err.failed();
    return 0;
}

std::int16_t TERVAN_REWRITE_MCO(const std::string& FileName) {
    ErrorScope err{"qxwin", "TERVAN_REWRITE_MCO", Trap::Leave};
    std::string path;
    std::optional<Mco_File> f;
    err.step([&] {
        // The unsigned size() - 4 would wrap for a shorter name. "a.typ" keeps "a" and becomes
        // "a.mco".
        if (FileName.size() < 4) raise(5);
        path = FileName.substr(0, FileName.size() - 4) + ".mco";
        f = Read_Mco_File(path);
    });
    // f is still empty when the step raised, and the switch below dereferences it.
    if (err.left() || !f) return 0;
    int line = 0;
    switch (Extend_Mco_File(*f, state().Max_Zones, &line)) {
    case Mco_Extension::Complete:
        break;
    // Only a changed table is written back; a complete file keeps its bytes.
    case Mco_Extension::Extended:
        err.step([&] { Write_Mco_File(path, *f); });
        break;
    case Mco_Extension::Refused:
        ui().message_box("The properties file " + path + " was not extended to " +
                             std::to_string(state().Max_Zones) + " zones: line " + std::to_string(line) +
                             " already reaches the column of a new zone.",
                         MsgButtons::OK, MsgIcon::Exclamation);
        break;
    }
    return 0;
}

} // namespace qx::core
