#pragma once
// Shapes that follow the mouse during a drag, drawn inverted on the screen only, so that drawing
// a shape a second time removes it.

namespace qx::display {

// The grid outline turned by Angle (radians) about the grid origin and shifted by (X1 - X0, Y1 - Y0).
void Draw_Grid_Outline_Feedback(float X0, float Y0, float X1, float Y1, float Angle);
// Removes the box from (Box[0], Box[1]) to (Box[2], Box[3]), draws the one to (NewX, NewY) when
// DrawNew, and stores NewX, NewY into Box[2], Box[3].
void Draw_Rubber_Band(float Box[4], float NewX, float NewY, bool DrawNew);

} // namespace qx::display
