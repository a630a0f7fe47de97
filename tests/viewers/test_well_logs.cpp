// The mass-balance import (WellLogs): the ".fwp" it writes from the boundary cells' monitoring
// files, its reader, and the import's refusals and errors.

#include "viewer_fixture.h"

#include "core/formats/ttc_file.h"
#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "platform/numbers.h"
#include "platform/text_file.h"
#include "viewers/well_logs.h"

namespace qx::test {
namespace {

// A value in its 25-column slot of a data line.
std::string slot(const std::string& item, bool last = false) {
    return last ? item : item + std::string(25 - item.size(), ' ');
}

struct WellLogs : ResultsFixture {
    std::vector<std::string> captions;
    std::vector<std::pair<int, int>> bars;
    int events = 0, hidden = 0;
    std::vector<bool> view_graph;
    viewers::Balance_Import_Window w;

    void SetUp() override {
        ResultsFixture::SetUp();
        core::Set_Model_Paths((dir / "demo.qx1").string());
        // Tracers 1 and 2 active, no reactions.
        core::Data_Status(10, 7) = 1;
        core::Tracer_Table t{};
        t[0].Active = -1;
        t[1].Active = -1;
        core::Write_Ttc_File(dir / "demo.ttc", t);
        w.caption = [this](const std::string& c) { captions.push_back(c); };
        w.bar = [this](int v, int m) { bars.emplace_back(v, m); };
        w.process_events = [this] { ++events; };
        w.hide_progress = [this] { ++hidden; };
        w.view_graph_enabled = [this](bool on) { view_graph.push_back(on); };
    }
    void cell(int n, const std::string& file_no, double area) {
        auto& b = core::state().Balance_Points(n);
        b.File_No = file_no;
        b.Face_Area = area;
    }
    // A monitoring file: three header lines, then one record per entry of (time, vy, tracer 1,
    // tracer 2); the other values are marks that must not be used.
    void monitoring(const std::string& file_no, const std::vector<std::array<double, 4>>& records) {
        std::string t = "Monitoring point\r\n time ...\r\n units\r\n";
        for (const auto& r : records)
            t += "  " + qx::plain_text(r[0]) + " 7 7 99 " + qx::plain_text(r[1]) + " 99 7 7 7 7 7 7 " +
                 qx::plain_text(r[2]) + " " + qx::plain_text(r[3]) + "\r\n";
        file("demo." + file_no, t);
    }
};

TEST_F(WellLogs, ThreeCellsInYWriteTheFileByteForByte) {
    cell(1, "001", 10);
    cell(2, "004", 20);
    cell(3, "005", 30);
    // The first record at time 0, then a year, then the same time again; cell 3 flows against y.
    monitoring("001", {{0, 1, 1, 2}, {365.25, 1, 1, 2}, {365.25, 1, 1, 2}});
    monitoring("004", {{0, 2, 0.5, 1}, {365.25, 2, 0.5, 1}, {365.25, 2, 0.5, 1}});
    monitoring("005", {{0, -1, 2, 0}, {365.25, -1, 2, 0}, {365.25, -1, 2, 0}});
    viewers::Import_Mass_Balance_Boundary(3, {"Y - axis", 1}, w);

    const std::string stem = (dir / "demo").string();
    const std::string zeros = slot(" 0 ") + slot(" 0 ") + slot(" 0 ") + slot(" 0 ") + slot(" 0 ", true);
    // q = 1*10 + 2*20 - 1*30 = 20 over dt 365.25 days; masses 10*1 + 40*.5 - 30*2 and 10*2 + 40*1.
    const std::string year =
        slot(" 365.25 ") + slot(" 365.25 ") + slot(" 20 ") + slot("-30 ") + slot(" 60 ", true);
    EXPECT_EQ(read_bytes(dir / "demo.fwp"),
              stem + "\r\n001,004,005,\r\nY - axis->t,dt,q,Tracer 1,Tracer 2,\r\n" + zeros + "\r\n" + year +
                  "\r\n" + year);
    EXPECT_EQ(core::state().Active_Tracer_Count, 2);
    EXPECT_EQ(core::state().Species_Count, 0);
    EXPECT_EQ(viewers::Monitoring_Line_Count(), 6);
    EXPECT_EQ(events, 9);
    EXPECT_EQ(captions.front(), "Data Load and Store (Mass Balance Boundary)");
    EXPECT_EQ(captions.back(), "Data Load and Store (File: 005 / Step: 3)");
    EXPECT_EQ(bars.back(), std::make_pair(3, 3));
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(view_graph, std::vector<bool>{true});
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"File demo.fwp sucessfully written."});
    EXPECT_TRUE(errors().empty());

    // Read back: the boundary, the direction, the names and the rows.
    const viewers::Mass_Balance_File f = viewers::Read_Mass_Balance((dir / "demo.fwp").string());
    EXPECT_EQ(f.file_numbers, (std::vector<std::string>{"001", "004", "005"}));
    EXPECT_EQ(f.direction, "Y - axis");
    EXPECT_EQ(f.names, (std::vector<std::string>{"t", "dt", "q", "Tracer 1", "Tracer 2"}));
    EXPECT_EQ(f.values_per_line, 5);
    EXPECT_EQ(f.rows, (std::vector<std::vector<double>>{
                          {0, 0, 0, 0, 0}, {365.25, 365.25, 20, -30, 60}, {365.25, 365.25, 20, -30, 60}}));
}

TEST_F(WellLogs, LongRecordsAndSmallNumbersKeepTheirSlots) {
    // A record split over two lines still starts the next step on its own line; the velocity in
    // x; values of 15 digits and in exponent form fill their slots.
    core::Data_Status(10, 7) = 0;
    cell(1, "002", 1);
    file("demo.002", "h\r\nh\r\nh\r\n 1 0 0 0.123456789012345\r\n 0 0 0 0 0 0 0 0\r\n"
                     " 3 0 0 -1E-20 0 0 0 0 0 0 0 0\r\n");
    viewers::Import_Mass_Balance_Boundary(1, {"X - axis", 0}, w);
    const auto lines = read_lines(read_bytes(dir / "demo.fwp"));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[2], "X - axis->t,dt,q,");
    // Step 2 is the "0 0 0 ..." line read as a record of its own (time 0: dt = 0 - 1).
    EXPECT_EQ(lines[3], slot(" 1 ") + slot(" 1 ") + slot(" .000338006266974251 ", true));
    EXPECT_EQ(lines[4], slot(" 0 ") + slot("-1 ") + slot(" 0 ", true));
    EXPECT_EQ(lines[5], slot(" 3 ") + slot(" 3 ") + slot("-8.2135523613963E-23 ", true));
}

TEST_F(WellLogs, ThreeLineMonitoringFilesGiveTheHeaderAlone) {
    cell(1, "001", 10);
    file("demo.001", "a\r\nb\r\nc\r\n");
    viewers::Import_Mass_Balance_Boundary(1, {"Z - axis", 2}, w);
    EXPECT_EQ(read_bytes(dir / "demo.fwp"),
              (dir / "demo").string() + "\r\n001,\r\nZ - axis->t,dt,q,Tracer 1,Tracer 2,");
    const auto f = viewers::Read_Mass_Balance((dir / "demo.fwp").string());
    EXPECT_TRUE(f.rows.empty());
    EXPECT_EQ(f.values_per_line, 5);
    EXPECT_EQ(f.direction, "Z - axis");
}

TEST_F(WellLogs, ErrorsGoToTheErrorDialogAndKeepTheEarlierBalance) {
    // A good two-point balance first.
    cell(1, "001", 1);
    cell(2, "002", 1);
    monitoring("001", {{1, 1, 0, 0}, {2, 1, 0, 0}});
    monitoring("002", {{1, 1, 0, 0}, {2, 1, 0, 0}});
    viewers::Import_Mass_Balance_Boundary(2, {"Y - axis", 1}, w);
    ASSERT_TRUE(errors().empty());
    const std::string good = read_bytes(dir / "demo.fwp");
    ASSERT_EQ(read_lines(good).size(), 5u);
    ui.calls.clear();
    view_graph.clear();
    hidden = 0;

    // The second cell's file now ends one record short: leaving the error dialog at step 2 keeps
    // the earlier balance byte for byte, and the chart button shows the file on disk.
    monitoring("002", {{1, 1, 0, 0}});
    ui.answer(2);
    viewers::Import_Mass_Balance_Boundary(2, {"Y - axis", 1}, w);
    EXPECT_EQ(errors(), std::vector<int>{62});
    ASSERT_EQ(ui.of_kind("error").size(), 1u);
    EXPECT_EQ(ui.of_kind("error")[0].title, "WellLogs.Import_Mass_Balance_Boundary");
    EXPECT_EQ(ui.of_kind("error")[0].text, (dir / "demo.002").string() + " ends before step 2.");
    EXPECT_EQ(read_bytes(dir / "demo.fwp"), good);
    EXPECT_EQ(view_graph, std::vector<bool>{true});
    EXPECT_EQ(hidden, 0);
    EXPECT_TRUE(ui.messages().empty());

    // Without an earlier balance a left import leaves no file and the button off.
    std::filesystem::remove(dir / "demo.fwp");
    view_graph.clear();
    ui.answer(2);
    viewers::Import_Mass_Balance_Boundary(2, {"Y - axis", 1}, w);
    EXPECT_FALSE(std::filesystem::exists(dir / "demo.fwp"));
    EXPECT_EQ(view_graph, std::vector<bool>{false});
    file("demo.fwp", good);
    view_graph.clear();

    // A missing monitoring file of the first cell: its count reports 53 and nothing is imported.
    core::state().Balance_Points(1).File_No = "009";
    ui.answer(2);
    EXPECT_FALSE(viewers::Check_Monitoring_Length(w));
    EXPECT_EQ(errors().back(), 53);
    EXPECT_EQ(viewers::Monitoring_Line_Count(), 0);
    // Passing over it in the error dialog imports nothing: the earlier file stays, no success.
    const std::string before = read_bytes(dir / "demo.fwp");
    ui.answer(1);
    viewers::Import_Mass_Balance_Boundary(1, {"Y - axis", 1}, w);
    EXPECT_EQ(errors().back(), 53);
    EXPECT_EQ(read_bytes(dir / "demo.fwp"), before);
    EXPECT_TRUE(view_graph.empty());
    EXPECT_TRUE(ui.messages().empty());

    // A data line shorter than line 3 names.
    file("bad.fwp", "x\r\n001,\r\nX - axis->t,dt,q,\r\n 1 2 3\r\n 1 2");
    try {
        viewers::Read_Mass_Balance((dir / "bad.fwp").string());
        ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 62);
    }
}

} // namespace
} // namespace qx::test
