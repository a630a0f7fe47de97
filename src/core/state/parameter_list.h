#pragma once
// The parameter list: the captions of the value slots of the dataset open in the cell editor, one
// per slot in slot order, as the array browser, the search dialogs and the contour options offer
// them.

#include <cstdint>
#include <string>
#include <vector>

namespace qx::core {

// `label` up to its first "[" (everything in front of it, blanks included); the whole label
// without one.
std::string Cut_Before_Bracket(const std::string& label);

// Kind 1: the title; kind 16: the title, then "Parameter Number" when `label_2` is empty, else
// `label_2` cut before "["; kind 17: the three labels, each cut before "["; other kinds: nothing.
std::vector<std::string> Parameter_List_Items(std::int16_t values_per_cell, const std::string& title,
                                              const std::string& label, const std::string& label_2,
                                              const std::string& label_3);

// The list for the dataset the editor has open (Edit_Values_Per_Cell and its title and labels).
std::vector<std::string> Edited_Parameter_List();

} // namespace qx::core
