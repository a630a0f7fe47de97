#pragma once
// The check the rock and fluid property dialogs share before they write a ".typ" value; the dialogs'
// common form is in properties/qt/zone_property_form.h.

#include <string>

namespace qx::properties {

// Shared checks of texts going into a line of ".typ", which is read as a comma-delimited list: the
// refusal message for a text with a comma or beginning with a double quote, empty when it may be
// written.
std::string Typ_Value_Refusal(const std::string& what, const std::string& text);

} // namespace qx::properties
