#pragma once
// The value captions of a dataset open in the cell editor, one per value slot in slot order: the
// list that the array browser and the search dialogs offer.

#include <cstdint>
#include <string>
#include <vector>

namespace qx::core {

// By the editor's kind code (1, 16 or 17) and its title and labels; any other kind gives no items.
// Labels are cut before their first "[" (the blank before it stays).
std::vector<std::string> Parameter_List(std::int16_t values_per_cell, const std::string& title,
                                        const std::string& label_1, const std::string& label_2,
                                        const std::string& label_3);

// The same for the editor's current state.
std::vector<std::string> Parameter_List();

} // namespace qx::core
