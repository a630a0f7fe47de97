#pragma once
// Small helpers of the transport dialogs: trimming and the test of a whole number text (their
// window helpers are in properties/qt/transport_helpers.h).

#include <string>

namespace qx::properties::transport {

std::string trim(const std::string& s);

// True when the whole text (blanks around allowed) is one number: sign, digits with an optional
// point, and, when `exponent`, an optional exponent.
bool whole_number(const std::string& text, bool exponent);

} // namespace qx::properties::transport
