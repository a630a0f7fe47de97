#pragma once
// Geometry of the polygon zones of the zone table (core/state): normalising a polygon, the
// orientation and crossing tests, the inside test, the zone under a point, areas, snapping to
// nodes within five pixels (5 * View_Scale) and the test of the next node of a zone being drawn.
// Points are in world coordinates.

#include <cstdint>

#include "core/state/companion_tables.h"

namespace qx::core {

struct ZonePoint {
    float x = 0, y = 0;
};
struct ZoneSegment {
    ZonePoint a, b;
};

// Makes the lowest node (smallest y, then smallest x) node 1 without changing the direction,
// repeats the end nodes as nodes 0 and Node_Count + 1 and sets the bounding box.
void Normalize_Zone(std::int16_t ZoneNo);
// Orientation of P2 seen from the directed line P0 -> P1: +1, -1, or 0 when P2 lies on the segment.
std::int16_t Ccw(ZonePoint P0, ZonePoint P1, ZonePoint P2);
// The segments touch or cross.
bool Segments_Intersect(const ZoneSegment& L1, const ZoneSegment& L2);
// T inside the polygon of nodes 1 to N of (Xs, Ys) (indices 0 to N + 1; the ends are set here).
bool Point_In_Zone(ZonePoint T, VbArray<float, 1>& Xs, VbArray<float, 1>& Ys, std::int16_t N);
// The first finished zone containing (X, Y); ZoneNo unchanged when none.
bool Zone_At_Point(float X, float Y, std::int16_t& ZoneNo);
// (X, Y) lies in zone ZoneNo.
bool Zone_Of_Cell(float X, float Y, std::int16_t ZoneNo);
float Zone_Area(std::int16_t ZoneNo);
// The first node (zone order, then node order) within five pixels: X, Y moved onto it.
bool Find_Zone_Node(float& X, float& Y, std::int16_t& ZoneNo, std::int16_t& NodeNo);
bool Snap_To_First_Node(std::int16_t ZoneNo, float& X, float& Y);
// Snaps (X, Y) onto a near node; false (with a beep) when it repeats a node of the zone being drawn
// other than its first node of a polygon of three or more nodes.
bool Check_Node_Position(float& X, float& Y);
void Clear_Zones();
// Drops a zone still being drawn (count less one, no longer digitizing); true when there was one.
bool Drop_Open_Zone();

} // namespace qx::core
