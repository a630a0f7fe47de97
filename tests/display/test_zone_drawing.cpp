// The zone painter over the worksheet: nothing without a loaded worksheet or while zones are not
// shown; the zones in black, then the current zone again in blue (the zone being drawn in red).

#include "display_fixture.h"

#include "display/worksheet/zone_drawing.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qx::test {
namespace {

using core::state;
using display::Draw_Zones;

struct ZoneDrawing : DisplayFixture {
    bool loaded = true;

    void SetUp() override {
        DisplayFixture::SetUp();
        hooks().worksheet_loaded = [this] { return loaded; };
        grid({10, 10}, {5, 5});
        local_view(20, 10);
        auto& s = state();
        s.Edit_Integer_Values = -1;
        s.Editor_State = 1;
        s.Show_Zones = 1;
        s.Zone_Count = 2;
        triangle(1, 2);
        triangle(2, 12);
    }
    // A closed triangle of three nodes in the view, its left corner at (left, -2) in the world.
    static void triangle(std::int16_t zone, float left) {
        core::Zone_Record& z = state().Zone_Table(zone);
        const std::vector<std::pair<float, float>> nodes = {
            {left, -2}, {left + 6, -2}, {left + 3, -4}, {left, -2}};
        z.Node_Count = 3;
        for (std::int16_t n = 1; n <= 4; ++n) {
            z.Node_X(n) = nodes[std::size_t(n - 1)].first;
            z.Node_Y(n) = nodes[std::size_t(n - 1)].second;
        }
    }
    // The colours of the lines drawn, in order.
    std::vector<std::string> line_colors() const {
        std::vector<std::string> v;
        for (const auto& c : canvas.calls)
            if (c.rfind("line", 0) == 0) {
                const std::size_t from = c.find(" c=") + 3;
                v.push_back(c.substr(from, c.find(' ', from) - from));
            }
        return v;
    }
};

TEST_F(ZoneDrawing, TheZonesInBlackThenTheCurrentZoneInBlue) {
    state().Current_Zone = 1;
    Draw_Zones();
    const std::string black = std::to_string(display::kZoneBlack), blue = std::to_string(display::kZoneBlue);
    EXPECT_EQ(line_colors(),
              (std::vector<std::string>{black, black, black, black, black, black, blue, blue, blue}));

    // The zone being drawn (the last one) in red, no highlight.
    canvas.calls.clear();
    state().Zone_Digitizing = -1;
    Draw_Zones();
    const std::string red = std::to_string(display::kZoneRed);
    EXPECT_EQ(line_colors(), (std::vector<std::string>{black, black, black, red, red, red}));
}

TEST_F(ZoneDrawing, NothingWithoutALoadedWorksheetOrWhileZonesAreNotShown) {
    struct Case {
        const char* name;
        std::function<void(ZoneDrawing&)> set;
    };
    const Case cases[] = {
        {"unfilled hook", [](ZoneDrawing&) { hooks().worksheet_loaded.reset(); }},
        {"not loaded", [](ZoneDrawing& f) { f.loaded = false; }},
        {"minimized", [](ZoneDrawing& f) { f.window_state = 1; }},
        {"no zones allowed", [](ZoneDrawing&) { state().Edit_Integer_Values = 0; }},
        {"zone display off", [](ZoneDrawing&) { state().Show_Zones = 0; }},
    };
    for (const Case& c : cases) {
        loaded = true;
        window_state = 0;
        SetUp();
        c.set(*this);
        canvas.calls.clear();
        EXPECT_NO_THROW(Draw_Zones()) << c.name;
        EXPECT_TRUE(canvas.calls.empty()) << c.name;
    }
}

} // namespace
} // namespace qx::test
