#pragma once
// Control: the completeness check before any simulator input is written. It names the first
// missing or wrong item of the open model with its menu path.

namespace qx::writer {

// True when a test failed (its message has been shown) or an error was reported while checking;
// Input_Error is then true. False when the model is complete. Reads files only.
bool Control();

// The ice-content test of the permafrost option: the first cell whose ice content is greater than
// its porosity gets the "Wrong Input Data" message and sets Input_Error.
void PorGreaterIce();

} // namespace qx::writer
