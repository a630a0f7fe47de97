#pragma once
// Two small services of the writer that dialogs call: the check of a typed number's characters and
// the grid type in front of the model description.

#include <cstdint>
#include <string>

namespace qx::writer {

// True when `text`, without its leading and trailing blanks, holds a character other than "+", "-",
// ".", a digit, "e" or "E"; each such character has then beeped and shown "Wrong format. Value has
// to be a number." (title "Message"). `Wrong_Format` is the caller's flag, neither read nor written.
bool Value_Validation(const std::string& text, std::int16_t& Wrong_Format);

// Puts "Horizontal - ", "Vertical - ", "Cylindrical - " or "GHE - " (by Data_Status (2, 5), 0 to 3)
// in front of Model_Description unless it already starts with that word (case counts); the result
// keeps its 132 characters. Another orientation changes nothing.
void Title_Grid_Orientation();

// The prefix Title_Grid_Orientation puts in front of `title` by the orientation held now, or
// nothing when the title starts with that word already or the orientation has none.
std::string Title_Orientation_Prefix(const std::string& title);

} // namespace qx::writer
