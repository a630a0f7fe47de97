#pragma once
// What a command of the main window needs before it may run: an open model, a model mesh, and no
// simulation possibly running in the model folder. Each check tells the user itself; the caller
// only tests the answer (-1 true, 0 false).

#include <cstdint>

namespace qx::mainwin {

// -1 when a model is open; otherwise a beep, "Create or Open a QX-model first." and 0.
std::int16_t Check_Model_Open();

// -1 when a model is open and Grid > Mesh Size carries its check mark; otherwise a beep, the
// message naming what is missing (the model first, then the mesh) and 0.
std::int16_t Check_Mesh_Defined();

// -1 when the command must not start: a "flagfile" (any case) lies in the model folder and the user
// answered Cancel to the warning. 0 when it may start: no flag file (or no model open), or OK, which
// deletes the flag file that was found, so the question is not asked again. A flag file that cannot
// be deleted raises its run-time error to the caller.
std::int16_t Check_Flag_File();

// -1 when the number text writes "." as its decimal separator (always: the number module ignores
// the locale); otherwise a beep, the "Can't write TERVAN Input files" message and 0.
std::int16_t Check_Decimal_Point();

} // namespace qx::mainwin
