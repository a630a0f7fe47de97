#pragma once
// The grid's column and row lines: whole, or broken where both neighbouring cells are inactive,
// with the dotted preview of the refinement in the real-world view.

namespace qx::display {

void Draw_Mesh_Lines();

} // namespace qx::display
