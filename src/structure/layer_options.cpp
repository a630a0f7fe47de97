/*
 * Holds the rules for which layer types may stand above each other, the reading of typed cell
 * numbers and the saving of the table. The type rules only read the layer table in the shared
 * state; Layer_Type_Save alone writes to that state, inside one model change that also covers
 * ".l".
 */
#include "structure/layer_options.h"

#include "core/companion/layer_file.h"
#include "core/modelfile/model_change.h"
#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"
#include "core/modelfile/update_menus.h"
#include "core/state/state.h"
#include "platform/number_forms.h"
#include "platform/runtime_error.h"
#include "platform/typed_numbers.h"

#include <algorithm>
#include <cmath>

namespace qx::structure {

namespace {

// An NLAY outside 0 to 1000 is cut to that range, which bounds the loops over the layer table.
int table_layers() {
    return std::clamp<int>(core::state().Model_Header.NLAY, 0, 1000);
}

} // namespace

bool Confined_Unconfined_Check(std::int16_t layer) {
    const auto& s = core::state();
    // Layers count from 1 and the table from 0: for layer 3 this looks at entries 0 and 1, for
    // layer 1 at none.
    for (int k = 1; k < layer && k <= table_layers(); ++k)
        if (s.Layer_Type_Array(k - 1) == 0) return true;
    return false;
}

bool Unconfined_Below_Check(std::int16_t layer) {
    const auto& s = core::state();
    for (int k = layer + 1; k <= table_layers(); ++k)
        if (s.Layer_Type_Array(k - 1) == 1) return true;
    return false;
}

std::string Layer_Type_Refusal(std::int16_t layer, std::int16_t type) {
    if ((type == 1 && Confined_Unconfined_Check(layer)) || (type == 0 && Unconfined_Below_Check(layer)))
        return "Unconfined layers below confined layers are not allowed!";
    return {};
}

bool Read_Cell_Number(const std::string& text, double& value) {
    std::string t = text;
    std::replace(t.begin(), t.end(), ',', '.');
    // "1.000,5" became "1.000.5": it would be read as 1.
    if (misread_number(t, true)) return false;
    // value is assigned only by a successful read, so a false answer leaves the caller's number
    // alone.
    try {
        value = read_typed_number(t);
        return true;
    } catch (const RuntimeError&) {
        return false;
    }
}

void Layer_Type_Save(const std::string& nfree_text) {
    const double nfree = std::floor(read_typed_number(nfree_text));
    // Tested before the change begins, so a refused number touches nothing. 2.7 becomes 2 and -0.5
    // becomes -1; the negated form also refuses NaN.
    if (!(nfree >= -32768 && nfree <= 32767)) raise(6);
    core::Commit_Model_Change([&](core::Model_Change& change) {
        auto& s = core::state();
        change.add(core::Companion_File(".l"), core::L_File_Bytes());
        core::Data_Status(2, 10) = static_cast<std::int16_t>(nfree);
        core::Data_Status(2, 7) = 2;
        s.MODFLOW_ASCII_FLAGS_BCF = 0;
        s.MODFLOW_ASCII_FLAGS_HFB1 = 0;
        s.MODFLOW_ASCII_FLAGS_IBS1 = 0;
        s.MODFLOW_ASCII_FLAGS_MPATH1 = 0;
        s.MODFLOW_ASCII_FLAGS_MPATH3 = 0;
        core::Data_Status(1, 2) = 1;
    });
}

} // namespace qx::structure
