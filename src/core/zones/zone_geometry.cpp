/*
 * Answers geometric questions about the polygons in the shared zone table and keeps that table
 * consistent. Normalize_Zone must run after the nodes of a zone change, because the hit tests
 * reject points by the bounding box it stores and the area relies on the closing node it repeats.
 * The inside test counts edge crossings through Segments_Intersect, which rests on Ccw. A zone
 * being drawn is the last entry of the table while Zone_Digitizing is set.
 */
#include "core/zones/zone_geometry.h"

#include <cmath>
#include <vector>

#include "core/state/state.h"
#include "platform/ui.h"

namespace qx::core {

namespace {

// Squared so that distances can be compared without a root: a View_Scale of 2 gives r = 10 and a
// result of 100.
float capture_distance_squared() {
    const float r = 5.0f * state().View_Scale;
    return r * r;
}

bool within(float X, float Y, float x, float y, float r2) {
    const float dx = X - x, dy = Y - y;
    return dx * dx + dy * dy <= r2;
}

// The box in values 13 to 16 rejects distant points before the edges are counted. A cleared zone
// has a box of zeros, which the origin passes, but its node count of 0 still gives false.
bool in_box_and_zone(float X, float Y, Zone_Record& z) {
    if (X < z.Values(13) || X > z.Values(15) || Y < z.Values(14) || Y > z.Values(16)) return false;
    return Point_In_Zone({X, Y}, z.Node_X, z.Node_Y, z.Node_Count);
}

} // namespace

void Normalize_Zone(std::int16_t ZoneNo) {
    Zone_Record& z = state().Zone_Table(ZoneNo);
    const int n = z.Node_Count;
    if (n < 1 || n > 40) return;
    // The nodes are copied first, since renumbering them in place would overwrite nodes not yet
    // moved.
    std::vector<float> xs(n + 1), ys(n + 1);
    float ymin = 1e30f;
    for (int i = 1; i <= n; ++i) {
        xs[i] = z.Node_X(i);
        ys[i] = z.Node_Y(i);
        if (ys[i] <= ymin) ymin = ys[i];
    }
    int k = 0;
    for (int i = 1; i <= n; ++i)
        if (ys[i] == ymin && (k == 0 || xs[i] <= xs[k])) k = i;
    for (int i = 1; i <= n; ++i) {
        // With n = 4 and k = 3, node 3 becomes 1, node 4 becomes 2, node 1 gives -1 + 4 = 3 and
        // node 2 becomes 4.
        int j = i - k + 1;
        if (j < 1) j += n;
        z.Node_X(j) = xs[i];
        z.Node_Y(j) = ys[i];
    }
    z.Node_X(0) = z.Node_X(n);
    z.Node_Y(0) = z.Node_Y(n);
    z.Node_X(n + 1) = z.Node_X(1);
    z.Node_Y(n + 1) = z.Node_Y(1);
    float x1 = 1e30f, y1 = 1e30f, x2 = -1e30f, y2 = -1e30f;
    for (int i = 1; i <= n; ++i) {
        x1 = std::min(x1, z.Node_X(i));
        y1 = std::min(y1, z.Node_Y(i));
        x2 = std::max(x2, z.Node_X(i));
        y2 = std::max(y2, z.Node_Y(i));
    }
    z.Values(13) = x1;
    z.Values(14) = y1;
    z.Values(15) = x2;
    z.Values(16) = y2;
}

std::int16_t Ccw(ZonePoint P0, ZonePoint P1, ZonePoint P2) {
    const float dx1 = P1.x - P0.x, dy1 = P1.y - P0.y;
    const float dx2 = P2.x - P0.x, dy2 = P2.y - P0.y;
    const double a = double(dx1) * dy2, b = double(dy1) * dx2;
    if (a > b) return 1;
    if (a < b) return -1;
    // Here the three points are collinear. For P0 = (0,0) and P1 = (4,0), P2 = (-1,0) gives -1,
    // (6,0) gives 1 and (2,0) gives 0.
    if (double(dx1) * dx2 < 0 || double(dy1) * dy2 < 0) return -1;
    if (double(dx2) * dx2 + double(dy2) * dy2 > double(dx1) * dx1 + double(dy1) * dy1) return 1;
    return 0;
}

bool Segments_Intersect(const ZoneSegment& L1, const ZoneSegment& L2) {
    return Ccw(L1.a, L1.b, L2.a) * Ccw(L1.a, L1.b, L2.b) <= 0 &&
           Ccw(L2.a, L2.b, L1.a) * Ccw(L2.a, L2.b, L1.b) <= 0;
}

bool Point_In_Zone(ZonePoint T, VbArray<float, 1>& Xs, VbArray<float, 1>& Ys, std::int16_t N) {
    if (N < 1) return false;
    Xs(0) = Xs(N);
    Ys(0) = Ys(N);
    Xs(N + 1) = Xs(1);
    Ys(N + 1) = Ys(1);
    float ty = T.y;
    int raises = 0;
    for (int i = 1; i <= N; ++i) {
        if (Ys(i) != ty) continue;
        // Raising the line can put it level with another node, so the scan restarts from node 1;
        // after 20 raises the point counts as outside.
        if (++raises > 20) return false;
        // A test line through a node is raised a little above it; at y = 0 there is no power of
        // ten to take, so the step is a fixed small one.
        const double mag = std::fabs(double(ty));
        // For ty = 1234 the exponent is floor(3.09 - 6) = -3, a step of 0.001.
        const double step = mag > 0 ? std::pow(10.0, std::floor(std::log(mag) / std::log(10.0) - 6)) : 1e-6;
        const float raised = static_cast<float>(ty + step);
        // If rounding to float swallows the step, the next larger float is taken, so the line does
        // move.
        ty = raised == ty ? std::nextafter(ty, 1e30f) : raised;
        i = 0;
    }
    const ZoneSegment test{{T.x, ty}, {1e15f, ty}};
    int c = 0;
    // Edge i runs from node i to node i - 1; edge 1 closes the polygon through node 0. An odd
    // number of crossings to the right means inside.
    for (int i = 1; i <= N; ++i)
        if (Segments_Intersect({{Xs(i), Ys(i)}, {Xs(i - 1), Ys(i - 1)}}, test)) ++c;
    return c % 2 == 1;
}

bool Zone_At_Point(float X, float Y, std::int16_t& ZoneNo) {
    auto& s = state();
    if (s.Zone_Count <= 0) return false;
    // The open zone is left out here, while Find_Zone_Node does search it.
    const int last = s.Zone_Digitizing ? s.Zone_Count - 1 : s.Zone_Count;
    for (int z = 1; z <= last && z <= 20; ++z) {
        if (in_box_and_zone(X, Y, s.Zone_Table(z))) {
            ZoneNo = static_cast<std::int16_t>(z);
            return true;
        }
    }
    return false;
}

bool Zone_Of_Cell(float X, float Y, std::int16_t ZoneNo) {
    return in_box_and_zone(X, Y, state().Zone_Table(ZoneNo));
}

float Zone_Area(std::int16_t ZoneNo) {
    Zone_Record& z = state().Zone_Table(ZoneNo);
    // Cross products of neighbouring nodes sum to twice the signed area; the absolute value
    // removes the drawing direction. The rectangle (0,0), (4,0), (4,3), (0,3) sums to 24 and gives
    // 12.
    float sum = 0;
    for (int i = 1; i <= z.Node_Count; ++i)
        sum += z.Node_X(i) * z.Node_Y(i + 1) - z.Node_X(i + 1) * z.Node_Y(i);
    return std::fabs(sum) / 2;
}

bool Find_Zone_Node(float& X, float& Y, std::int16_t& ZoneNo, std::int16_t& NodeNo) {
    auto& s = state();
    const float r2 = capture_distance_squared();
    for (int z = 1; z <= s.Zone_Count && z <= 20; ++z) {
        const Zone_Record& rec = s.Zone_Table(z);
        for (int i = 1; i <= rec.Node_Count; ++i) {
            if (within(X, Y, rec.Node_X(i), rec.Node_Y(i), r2)) {
                X = rec.Node_X(i);
                Y = rec.Node_Y(i);
                ZoneNo = static_cast<std::int16_t>(z);
                NodeNo = static_cast<std::int16_t>(i);
                return true;
            }
        }
    }
    return false;
}

bool Snap_To_First_Node(std::int16_t ZoneNo, float& X, float& Y) {
    const Zone_Record& z = state().Zone_Table(ZoneNo);
    if (!within(X, Y, z.Node_X(1), z.Node_Y(1), capture_distance_squared())) return false;
    X = z.Node_X(1);
    Y = z.Node_Y(1);
    return true;
}

bool Check_Node_Position(float& X, float& Y) {
    auto& s = state();
    std::int16_t zone = 0, node = 0;
    Find_Zone_Node(X, Y, zone, node);
    if (!s.Zone_Digitizing) return true;
    const Zone_Record& z = s.Zone_Table(s.Zone_Count);
    for (int i = 1; i <= z.Node_Count; ++i) {
        // Exact comparison works because Find_Zone_Node copied the node's own coordinates into X
        // and Y. From three nodes on, node 1 is accepted, which lets the polygon close.
        if (X == z.Node_X(i) && Y == z.Node_Y(i) && !(i == 1 && z.Node_Count >= 3)) {
            ui().beep();
            return false;
        }
    }
    return true;
}

void Clear_Zones() {
    auto& s = state();
    // Ends digitizing without calling the pointer hook; callers that need the hook call
    // Drop_Zone_Being_Drawn beforehand. Node coordinates stay in the table, hidden by the node
    // count of 0.
    Drop_Open_Zone();
    s.Zone_Count = 0;
    for (int i = 1; i <= 20; ++i) {
        Zone_Record& z = s.Zone_Table(i);
        z.Node_Count = 0;
        z.Parameter_No = 0;
        for (int k = 1; k <= 16; ++k)
            z.Values(k) = 0;
    }
}

bool Drop_Open_Zone() {
    auto& s = state();
    if (!s.Zone_Digitizing) return false;
    if (s.Zone_Count > 0) --s.Zone_Count;
    s.Zone_Digitizing = 0;
    return true;
}

} // namespace qx::core
