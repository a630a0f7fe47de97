#include "writer/monitoring_sections.h"

#include "writer_fixture.h"

#include <cmath>

using namespace qx;
using namespace qx::core;
using namespace qx::writer;

namespace {

struct MonitoringSections : test::WriterFixture {
    void SetUp() override {
        WriterFixture::SetUp();
        // 10 x 10 x 3 cells of 100 m, the top left corner at (0, 1000).
        grid(10, 10, 3);
        xy({100}, {100});
        state().Grid_Left = 0;
        state().Grid_Top = 1000;
    }
    void point(int p, float x, float y, int layer) {
        auto& b = state().Observation_Bores(p);
        b.active = -1;
        b.x = x;
        b.y = y;
        b.layer = static_cast<std::int16_t>(layer);
    }
    // The first n values of the three sections, as "x y z" per point.
    std::vector<std::string> points(int n) {
        TextOut o{std::filesystem::path(), TextOut::Mode::Output};
        Monitoring(o);
        const std::string text = o.bytes();
        std::vector<std::vector<std::string>> lists;
        for (const char* key : {"# PMONIX\r\n", "# PMONIY\r\n", "# PMONIZ\r\n"}) {
            const std::size_t at = text.find(key);
            EXPECT_NE(at, std::string::npos);
            if (at == std::string::npos) return {};
            const std::size_t start = at + std::strlen(key);
            const std::string line = text.substr(start, text.find("\r\n", start) - start);
            std::vector<std::string> values;
            std::size_t pos = 0;
            while (pos < line.size()) {
                const std::size_t blank = line.find(' ', pos);
                values.push_back(line.substr(pos, blank - pos));
                pos = blank + 1;
            }
            EXPECT_EQ(values.size(), 100u);
            lists.push_back(values);
        }
        std::vector<std::string> out;
        for (int p = 0; p < n; ++p)
            out.push_back(lists[0][p] + " " + lists[1][p] + " " + lists[2][p]);
        return out;
    }
};

TEST_F(MonitoringSections, PointsBecomeCellIndicesOnTheSimulatorsAxes) {
    point(1, 250, 950, 1);
    point(2, 200, 900, 3); // on the right edge of column 2 and the lower edge of row 1
    EXPECT_EQ(points(3), (std::vector<std::string>{"3 10 3", "2 10 1", "0 0 0"}));
    EXPECT_EQ(state().Monitor_X(1), 3);
    Data_Status(2, 5) = 1;
    EXPECT_EQ(points(2), (std::vector<std::string>{"3 1 10", "2 3 10"}));
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(MonitoringSections, InactiveRecordsCloseUpPointsOutsideKeepTheirSlot) {
    point(2, 50, 50, 1);
    point(3, 1050, 500, 1); // right of the grid
    point(4, -50, 500, 1);  // left of the grid
    point(5, 50, 1010, 1);  // above the grid
    point(6, 50, -5, 1);    // below the grid
    point(7, 50, 500, 0);   // no such layer
    point(8, 50, 500, 4);   // below the last layer
    point(10, 950, 950, 2);
    EXPECT_EQ(points(9), (std::vector<std::string>{"1 1 3", "0 0 0", "0 0 0", "0 0 0", "0 0 0", "0 0 0",
                                                   "0 0 0", "10 10 2", "0 0 0"}));
    std::vector<std::string> want;
    for (int p : {3, 4, 5, 6, 7, 8})
        want.push_back("Monitoring Point " + std::to_string(p) +
                       " not in Grid area. Will be shut to non-active.");
    EXPECT_EQ(ui.messages(), want);
    EXPECT_EQ(ui.of_kind("message")[0].title, "Message");
    EXPECT_EQ(ui.beeps(), 6);
    EXPECT_TRUE(errors.empty());
}

TEST_F(MonitoringSections, ARotatedGridTurnsThePointFirst) {
    // Turned by 90 degrees about the corner: a point 250 m below the corner lies 250 m along the
    // rows of the turned grid.
    auto& s = state();
    s.Grid_Angle = 90;
    s.Grid_Sin = 1;
    s.Grid_Cos = 0;
    point(1, 50, 750, 1);
    EXPECT_EQ(points(1), std::vector<std::string>{"0 0 0"}); // x' = -250: outside
    point(1, 50, 1250, 1);
    EXPECT_EQ(points(1), std::vector<std::string>{"3 10 3"}); // x' = 250, y' = 950
    // Without an angle the sine and cosine are not used.
    s.Grid_Angle = 0;
    point(1, 250, 950, 1);
    EXPECT_EQ(points(1), std::vector<std::string>{"3 10 3"});
}

} // namespace
