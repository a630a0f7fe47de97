#pragma once
// The work of the layer options table without its window: the type rules and what OK stores.

#include <cstdint>
#include <string>

namespace qx::structure {

// True when `layer` (from 1) is not the first and a layer above it is confined (type 0).
bool Confined_Unconfined_Check(std::int16_t layer);

// True when a layer below `layer` (from 1) is unconfined (type 1).
bool Unconfined_Below_Check(std::int16_t layer);

// The message of a refused type: the new type (0 or 1) of `layer` would put an unconfined layer
// below a confined one. Empty when the type may be set.
std::string Layer_Type_Refusal(std::int16_t layer, std::int16_t type);

// The number a cell holds: every "," taken as "." first; nothing when it cannot be read or would be
// read as another number ("1.000,5").
bool Read_Cell_Number(const std::string& text, double& value);

// OK: NFREE (Data_Status (2, 10)) from `nfree_text` rounded down, the layer options marked as
// defined, the package flags BCF, HFB1, IBS1, MPATH1 and MPATH3 cleared and the edited mark set;
// ".l" and the model file go in place as one change and the menus follow. A failure raises with
// both files and the settings as they were; the caller then keeps the dialog open.
void Layer_Type_Save(const std::string& nfree_text);

} // namespace qx::structure
