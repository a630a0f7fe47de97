#pragma once
// The digitizer's dialogs: digitize_value (the value of the current digitized point and of the
// points still to be placed), and the label and apply dialogs New_Label and ApplyData.

#include <string>

namespace qx::structure {

// OK of digitize_value: the text by the lenient leading-number rule becomes the value of point
// Digitize_Index and of new points. False (nothing stored) when it cannot be read.
bool Digitize_Value_Store(const std::string& text);

// Loads digitize_value for the current point and shows it modally; Dialog_Cancelled tells the
// answer.
void Show_Digitize_Value();
// "New Label": OK stores the field in New_Label_Text.
void Show_New_Label();
// "Apply": OK stores the chosen list entry (from 1, 0 none) in Apply_Parameter_Choice.
void Show_ApplyData();

} // namespace qx::structure
