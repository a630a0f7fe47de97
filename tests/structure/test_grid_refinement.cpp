#include "structure/structure_fixture.h"

#include "core/arrays/dataset_file.h"
#include "core/arrays/dataset_numbers.h"
#include "core/arrays/period_flags.h"
#include "core/companion/grid_dimension.h"
#include "core/companion/layer_file.h"
#include "core/companion/observation_file.h"
#include "core/display/grid_coordinates.h"
#include "core/zones/zone_file.h"
#include "core/zones/zone_geometry.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/qt/modal.h"
#include "structure/grid_refinement.h"
#include "structure/qt/transient_data.h"

#include <QTableWidget>

#include <array>
#include <cstring>
#include <map>
#include <sstream>

namespace {

using namespace qx;
using namespace qx::structure;
using qx::test::read_bytes;
using qx::test::StructureFixture;
using qx::test::TempDir;
using qx::test::write_bytes;

// Zone files for the tests: each zone is a triangle whose value 1 is noted as "period layer value".
struct Zones {
    // Writes the zone file of dataset n for a grid of `nlay` layers, one zone a (period, layer).
    static void write(std::int16_t n, std::int16_t nlay, const std::vector<std::array<int, 3>>& zones) {
        auto& s = core::state();
        const std::int16_t kept_nlay = s.Model_Header.NLAY, kept_on = s.Edit_Integer_Values;
        s.Model_Header.NLAY = nlay;
        s.Edit_Integer_Values = -1;
        core::Create_Zone_File(n);
        for (const auto& z : zones) {
            core::Clear_Zones();
            s.Zone_Count = 1;
            core::Zone_Record& r = s.Zone_Table(1);
            r.Node_Count = 3;
            r.Values(1) = static_cast<float>(z[2]);
            r.Node_X(2) = r.Node_Y(3) = 10;
            core::Save_Zones(static_cast<std::int16_t>(z[0]), static_cast<std::int16_t>(z[1]), n);
        }
        core::Clear_Zones();
        s.Model_Header.NLAY = kept_nlay;
        s.Edit_Integer_Values = kept_on;
    }
    // The zones of dataset n's file in periods 1 to 10 for a grid of `nlay` layers, in the form written.
    static std::string read(std::int16_t n, std::int16_t nlay) {
        auto& s = core::state();
        const std::int16_t kept_nlay = s.Model_Header.NLAY, kept_on = s.Edit_Integer_Values;
        s.Model_Header.NLAY = nlay;
        s.Edit_Integer_Values = -1;
        std::string out;
        for (std::int16_t p = 1; p <= 10; ++p)
            for (std::int16_t k = 1; k <= nlay; ++k) {
                bool found = false;
                core::Load_Zones(p, k, n, found, true);
                for (int z = 1; found && z <= s.Zone_Count; ++z)
                    out += std::to_string(p) + " " + std::to_string(k) + " " +
                           std::to_string(static_cast<int>(s.Zone_Table(z).Values(1))) + "\n";
            }
        core::Clear_Zones();
        s.Model_Header.NLAY = kept_nlay;
        s.Edit_Integer_Values = kept_on;
        return out;
    }
};

struct Refinement : StructureFixture {
    std::vector<std::pair<int, bool>> status_visible;

    void SetUp() override {
        StructureFixture::SetUp();
        core::Init_File_Extensions();
        core::state().Zone_Block_Size = 20 * 390 + 20;
        hooks().set_status_label_visible = [this](int row, int f, bool v) {
            if (row == 0) status_visible.emplace_back(f, v);
        };
        hooks().set_status_label_text = [](int, int, const std::string&) {};
        hooks().repaint_status_bar = [] {};
    }

    // A grid of the given widths and `nlay` layers, its files written.
    void grid(const std::vector<float>& delr, const std::vector<float>& delc, int nlay) {
        auto& s = core::state();
        s.Model_Header.NCOL = static_cast<std::int16_t>(delr.size());
        s.Model_Header.NROW = static_cast<std::int16_t>(delc.size());
        s.Model_Header.NLAY = static_cast<std::int16_t>(nlay);
        s.Dimension_Geometry(s.Model_Header.NCOL, s.Model_Header.NROW);
        for (std::size_t i = 0; i < delr.size(); ++i)
            s.DELR(static_cast<int>(i) + 1) = delr[i];
        for (std::size_t j = 0; j < delc.size(); ++j)
            s.DELC(static_cast<int>(j) + 1) = delc[j];
        core::Write_Grid_Dimension();
        core::Calc_Cell_Coordinates();
        core::Write_L_File();
        factors({}, {}, {});
    }
    // Factors of the columns, rows and layers (1 where not given).
    void factors(const std::vector<int>& c, const std::vector<int>& r, const std::vector<int>& l) {
        auto& s = core::state();
        auto fill = [](VbArray<std::int16_t, 1>& f, int count, const std::vector<int>& v) {
            f.redim({0, count});
            for (int i = 1; i <= count; ++i)
                f(i) = static_cast<std::int16_t>(static_cast<std::size_t>(i) <= v.size() ? v[i - 1] : 1);
        };
        fill(s.Refine_Col, s.Model_Header.NCOL, c);
        fill(s.Refine_Row, s.Model_Header.NROW, r);
        fill(s.Refine_Lay, s.Model_Header.NLAY, l);
    }
    // Writes layer k of period p of dataset n from value(i, j, k).
    template <class F> void write(std::int16_t n, int p, F value) {
        auto& s = core::state();
        const int layers = core::Is_Transient_Array(n) ? 1 : s.Model_Header.NLAY;
        VbArray<float, 3> a({0, s.Model_Header.NCOL}, {0, s.Model_Header.NROW}, {1, 1});
        for (int k = 1; k <= layers; ++k) {
            for (int j = 1; j <= s.Model_Header.NROW; ++j)
                for (int i = 1; i <= s.Model_Header.NCOL; ++i)
                    a(i, j, 1) = value(i, j, k);
            std::int16_t ok = 0;
            core::Copy_Array_Data(n, 1, static_cast<std::int16_t>(p), static_cast<std::int16_t>(k), a, ok, 0);
        }
    }
    // Layer k of period p of dataset n on the current grid, row by row.
    std::vector<std::vector<float>> read(std::int16_t n, int p, int k) {
        auto& s = core::state();
        VbArray<float, 3> a({0, s.Model_Header.NCOL}, {0, s.Model_Header.NROW}, {1, 1});
        std::int16_t ok = 0;
        core::read_array(n, 1, static_cast<std::int16_t>(p), static_cast<std::int16_t>(k), a, -99.0F, ok, 0);
        std::vector<std::vector<float>> rows;
        for (int j = 1; j <= s.Model_Header.NROW; ++j) {
            rows.emplace_back();
            for (int i = 1; i <= s.Model_Header.NCOL; ++i)
                rows.back().push_back(a(i, j, 1));
        }
        return rows;
    }
    std::string file_bytes(std::int16_t n) { return read_bytes(*core::existing_dataset_file(n)); }
    // The refinement built and put in place, as the mesh-size editor's Leave Editor > Yes does: the
    // text of the error that refused it; empty when it went ahead, or when a limit or the size
    // question refused it (with its own message).
    static std::string refine(bool showPanel) {
        try {
            if (auto change = Build_Grid_Refinement(showPanel)) change->commit();
        } catch (const EndProgram&) {
            throw;
        } catch (const std::exception& e) {
            return as_runtime_error(e).text();
        }
        return {};
    }
};

using Rows = std::vector<std::vector<float>>;

TEST_F(Refinement, CarriesWidthsLayersAndEveryKindOfDataset) {
    auto& s = core::state();
    // Three columns (10, 20, 30), two rows (5, 5), an unconfined layer above a confined one.
    grid({10, 20, 30}, {5, 5}, 2);
    s.Layer_Type_Array(0) = 1;
    s.Layer_Type_Array(1) = 0;
    s.Layer_Real_Array(0) = 5;
    s.Layer_Real_Array(1) = 7;
    s.Observation_Bores(1).layer = 2;
    s.Observation_Bores(2).layer = 9; // outside the old layers: kept
    core::Write_Observation_File();
    // Properties: 100 k + 10 j + i; wells 12 in cell (2, 1) of layer 1; tops and bottoms;
    // transmissivity; layer numbers (time-dependent, one layer a block); barriers.
    write(8, 1, [](int i, int j, int k) { return static_cast<float>(100 * k + 10 * j + i); });
    write(11, 1, [](int i, int j, int k) { return i == 2 && j == 1 && k == 1 ? 12.0F : 0.0F; });
    write(3, 1, [](int, int, int k) { return k == 1 ? 100.0F : 40.0F; });
    write(4, 1, [](int, int, int k) { return k == 1 ? 40.0F : 0.0F; });
    write(60, 1, [](int, int, int) { return 100.0F; });
    write(24, 1, [](int i, int, int) { return i == 1 ? 2.0F : i == 2 ? 1.0F : -1.0F; });
    write(24, 3, [](int i, int, int) { return static_cast<float>(i - 1); });
    write(70, 1, [](int i, int j, int) { return i == 2 && j == 1 ? 1.0F : i == 1 && j == 1 ? 4.0F : 0.0F; });
    // Zones of dataset 8 in both layers, and in period 5, which has no data block.
    Zones::write(108, 2, {{1, 1, 7}, {1, 2, 8}, {5, 2, 9}});
    const std::string dps = core::Companion_File(".dps");
    write_bytes(dps, "left alone");

    // Middle column by 3, first row by 2, the top layer by 2.
    factors({1, 3, 1}, {2, 1}, {2, 1});
    EXPECT_EQ(refine(true), "");

    EXPECT_EQ(s.Model_Header.NCOL, 5);
    EXPECT_EQ(s.Model_Header.NROW, 3);
    EXPECT_EQ(s.Model_Header.NLAY, 3);
    const float third = 20.0F / 3.0F;
    const std::vector<float> delr{s.DELR(1), s.DELR(2), s.DELR(3), s.DELR(4), s.DELR(5)};
    EXPECT_EQ(delr, (std::vector<float>{10, third, third, third, 30}));
    const std::vector<float> delc{s.DELC(1), s.DELC(2), s.DELC(3)};
    EXPECT_EQ(delc, (std::vector<float>{2.5F, 2.5F, 5}));
    EXPECT_EQ(refinement_state().Refine_Last_Col, (std::vector<std::int32_t>{0, 1, 4, 5}));
    EXPECT_EQ(refinement_state().Refine_Parent_Col, (std::vector<std::int32_t>{0, 1, 2, 2, 2, 3}));
    // Every sub-layer keeps its parent's thickness; the lower part of the unconfined top layer
    // takes the type of old layer 2.
    EXPECT_EQ(s.Layer_Type_Array(0), 1);
    EXPECT_EQ(s.Layer_Type_Array(1), 0);
    EXPECT_EQ(s.Layer_Type_Array(2), 0);
    EXPECT_EQ(s.Layer_Real_Array(1), 5.0F);
    EXPECT_EQ(s.Layer_Real_Array(2), 7.0F);
    core::Read_Observation_File();
    EXPECT_EQ(s.Observation_Bores(1).layer, 3);
    EXPECT_EQ(s.Observation_Bores(2).layer, 9);
    EXPECT_EQ(read_bytes(core::Companion_File(".xy")).substr(0, 3), " 5 ");
    // Every factor is 1 again, over the new counts.
    EXPECT_EQ(s.Refine_Col.ubound(), 5);
    EXPECT_EQ(s.Refine_Col(3), 1);

    // Properties are copied from the parent cell into every part.
    EXPECT_EQ(read(8, 1, 1),
              (Rows{{111, 112, 112, 112, 113}, {111, 112, 112, 112, 113}, {121, 122, 122, 122, 123}}));
    EXPECT_EQ(read(8, 1, 2), read(8, 1, 1));
    EXPECT_EQ(read(8, 1, 3)[2], (std::vector<float>{221, 222, 222, 222, 223}));
    // The well's 12 is shared among its 3 x 2 x 2 parts.
    EXPECT_EQ(read(11, 1, 1)[0], (std::vector<float>{0, 1, 1, 1, 0}));
    EXPECT_EQ(read(11, 1, 2)[1], (std::vector<float>{0, 1, 1, 1, 0}));
    // Tops and bottoms divide the top layer (100 to 40) into two of equal thickness.
    EXPECT_EQ(read(3, 1, 1)[0][0], 100.0F);
    EXPECT_EQ(read(3, 1, 2)[0][0], 70.0F);
    EXPECT_EQ(read(3, 1, 3)[0][0], 40.0F);
    EXPECT_EQ(read(4, 1, 1)[0][0], 70.0F);
    EXPECT_EQ(read(4, 1, 2)[0][0], 40.0F);
    EXPECT_EQ(read(4, 1, 3)[0][0], 0.0F);
    // Transmissivity is shared among the parts of a layer only.
    EXPECT_EQ(read(60, 1, 1)[0][2], 50.0F);
    EXPECT_EQ(read(60, 1, 3)[0][2], 100.0F);
    // Layer numbers (a single-layer dataset with two blocks) point at the first part of their layer.
    EXPECT_EQ(read(24, 1, 1)[2], (std::vector<float>{3, 1, 1, 1, -1}));
    EXPECT_EQ(read(24, 3, 1)[0], (std::vector<float>{0, 1, 1, 1, 3}));
    EXPECT_EQ(std::filesystem::file_size(*core::existing_dataset_file(24)), 4000U + 2U * 4U * 15U);
    // A barrier on the left face stays on the first new column, one on the lower face on the last
    // new row.
    EXPECT_EQ(read(70, 1, 1)[0], (std::vector<float>{0, 1, 0, 0, 0}));
    EXPECT_EQ(read(70, 1, 2)[1], (std::vector<float>{4, 1, 0, 0, 0}));

    // Zones are carried as zones: old layer 1 onto new layers 1 and 2, old layer 2 onto 3, period 5
    // included; loaded with the old layer count and saved with the new one.
    EXPECT_EQ(Zones::read(108, 3), "1 1 7\n1 2 7\n1 3 8\n5 3 9\n");
    // Zones are off again, as mesh-size editing left them.
    EXPECT_EQ(s.Edit_Integer_Values, 0);
    EXPECT_EQ(read_bytes(dps), "left alone");
    // The status fields 0 to 3 are shown again.
    EXPECT_EQ(status_visible.back(), (std::pair<int, bool>{4, false}));
    EXPECT_TRUE(ui.messages().empty());
}

// A dataset that cannot be carried refuses the whole refinement, naming it and the reason: no
// file of the model changes, no built file is left, the grid and the factors stay as they were.
// The failure of the last dataset's build on a full disk does the same. With the dataset mended,
// the refinement goes ahead.
TEST_F(Refinement, ADatasetThatCannotBeBuiltRefusesTheWholeRefinementNamingIt) {
    auto& s = core::state();
    grid({10, 10}, {10}, 1);
    core::Write_Model_File();
    write(8, 1, [](int i, int, int) { return static_cast<float>(i); });
    Zones::write(108, 1, {{1, 1, 7}});
    write(60, 1, [](int, int, int) { return 2.0F; });
    for (const bool disk_full : {false, true}) {
        SCOPED_TRACE(disk_full ? "disk full at the last dataset" : "a layer number too large");
        // A layer number that no 16-bit integer holds stops the transfer of dataset 24; the disk
        // fills up while the last dataset (60) is written.
        if (disk_full)
            std::filesystem::remove(*core::existing_dataset_file(24));
        else
            write(24, 1, [](int, int, int) { return 1e6F; });
        const std::string refused = core::existing_dataset_file(disk_full ? 60 : 24)->string();
        auto before = folder();
        ui.calls.clear();
        status_visible.clear();
        factors({2, 1}, {}, {});
        if (disk_full) Refinement_Build_Hook = [](std::int16_t n) { return n == 60 ? ENOSPC : 0; };
        const std::string refusal = refine(false);
        Refinement_Build_Hook = nullptr;

        EXPECT_EQ(s.Model_Header.NCOL, 2);
        EXPECT_EQ(s.DELR.ubound(), 2);
        EXPECT_EQ(s.Refine_Col(1), 2);
        EXPECT_EQ(s.Refine_IO_Flag, 0);
        EXPECT_TRUE(ui.of_kind("error").empty());
        EXPECT_TRUE(ui.messages().empty());
        EXPECT_EQ(refusal, refused + (disk_full ? ": Disk full" : ": Overflow"));
        // Every file as it was, and nothing built left; the transfer's own scratch file names the
        // dataset it carried last.
        auto now = folder();
        now.erase("model.ccc");
        before.erase("model.ccc");
        EXPECT_EQ(now, before);
        // With showPanel false the fields 0 to 3 stay hidden.
        ASSERT_FALSE(status_visible.empty());
        for (const auto& [field, visible] : status_visible)
            if (field <= 3) {
                EXPECT_FALSE(visible);
            }
    }
    ui.calls.clear();
    EXPECT_EQ(refine(false), "");
    EXPECT_EQ(s.Model_Header.NCOL, 3);
    EXPECT_EQ(read(8, 1, 1)[0], (std::vector<float>{1, 1, 2}));
    EXPECT_EQ(Zones::read(108, 1), "1 1 7\n");
    EXPECT_EQ(read(60, 1, 1)[0], (std::vector<float>{2, 2, 2}));
    EXPECT_TRUE(ui.messages().empty());
}

// The bottoms are spread between the old top and bottom of their parent cell, so the old tops are
// kept aside first. Where they cannot be, the refinement is refused naming the file: every file of
// the model and the grid as they were, the factors kept. Unblocked, the bottoms are carried.
TEST_F(Refinement, OldTopsThatCannotBeKeptRefuseTheRefinement) {
    auto& s = core::state();
    grid({10, 10}, {10}, 1);
    core::Write_Model_File();
    write(3, 1, [](int, int, int) { return 100.0F; });
    write(4, 1, [](int, int, int) { return 40.0F; });
    const std::filesystem::path kept = core::dataset_file_required(200);
    std::filesystem::create_directories(kept / "inside"); // no file can take its name
    auto before = folder();
    factors({}, {}, {2});
    EXPECT_EQ(refine(true), "Path/File access error: " + kept.string());
    EXPECT_TRUE(ui.messages().empty());
    auto now = folder();
    now.erase("model.ccc");
    before.erase("model.ccc");
    EXPECT_TRUE(now == before); // every file as it was (not printed: binary)
    EXPECT_EQ(s.Model_Header.NLAY, 1);
    EXPECT_EQ(s.Refine_Lay(1), 2);

    std::filesystem::remove_all(kept);
    EXPECT_EQ(refine(true), "");
    EXPECT_EQ(s.Model_Header.NLAY, 2);
    EXPECT_EQ(read(4, 1, 1)[0][0], 70.0F);
    EXPECT_EQ(read(4, 1, 2)[0][0], 40.0F);
}

// With the model folder held, a dataset that is a link to a file outside refuses the whole
// refinement before anything changes, naming the link: it stays a link, nothing of the file it
// leads to reaches the folder, every file and the grid stay as they were, and the factors stay for
// another try. With the file copied in as the message says, the refinement carries it.
TEST_F(Refinement, ADatasetLinkedOutOfTheHeldFolderIsRefusedAndStaysALink) {
    auto& s = core::state();
    // One row of four cells whose values spell the marker, so that a copy of a layer holds it.
    const std::string marker = "OUTSIDE-MARKER-1";
    grid({10, 10, 10, 10}, {10}, 1);
    write(8, 1, [&](int i, int, int) {
        float v = 0;
        std::memcpy(&v, marker.data() + 4 * (i - 1), 4);
        return v;
    });
    write(11, 1, [](int, int, int) { return 4.0F; });
    const TempDir outside;
    const auto dataset = *core::existing_dataset_file(8);
    std::filesystem::rename(dataset, outside / "shared.dat");
    std::filesystem::create_symlink(outside / "shared.dat", dataset);
    ASSERT_NE(read_bytes(outside / "shared.dat").find(marker), std::string::npos);
    const auto outside_before = qx::test::tree_bytes(outside.path());

    struct Held {
        explicit Held(const std::filesystem::path& f) { hold_root(f); }
        ~Held() { release_root(); }
    } held{dir.path()};
    factors({}, {}, {2});
    const auto folder_before = qx::test::tree_bytes(dir.path());
    EXPECT_EQ(refine(true), link_out_text(dataset));

    EXPECT_EQ(s.Model_Header.NLAY, 1);
    EXPECT_EQ(s.Refine_Lay(1), 2);
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(qx::test::tree_bytes(outside.path()), outside_before);
    EXPECT_EQ(qx::test::tree_bytes(dir.path()), folder_before); // the link stays a link
    for (const auto& [name, bytes] : qx::test::tree_bytes(dir.path()))
        EXPECT_EQ(bytes.find(marker), std::string::npos) << name << " holds the marker";

    std::filesystem::remove(dataset);
    std::filesystem::copy_file(outside / "shared.dat", dataset);
    ui.calls.clear();
    EXPECT_EQ(refine(true), "");
    EXPECT_EQ(s.Model_Header.NLAY, 2);
    EXPECT_EQ(read(11, 1, 2)[0], (std::vector<float>{2, 2, 2, 2}));
    EXPECT_EQ(read(8, 1, 2), read(8, 1, 1));
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(Refinement, AGridFileThatCannotBeWrittenChangesNothing) {
    auto& s = core::state();
    // Each of the four grid files blocked in turn: the refinement is refused naming it, and the
    // datasets already built go with it.
    const struct { const char* blocked; } cases[] = {{"model.l"}, {"model.pol"}, {"model.xy"}, {"model.qx1"}};
    for (const auto& c : cases) {
        grid({10, 20}, {5}, 2);
        s.Layer_Type_Array(0) = 1;
        s.Layer_Real_Array(1) = 7;
        core::Write_L_File();
        core::Read_Observation_File();
        s.Observation_Bores(1).layer = 2;
        core::Write_Observation_File();
        core::Write_Model_File();
        write(8, 1, [](int i, int, int k) { return static_cast<float>(10 * k + i); });
        Zones::write(108, 2, {{1, 2, 5}});
        const auto path = dir / c.blocked;
        const std::string kept = qx::test::read_bytes(path);
        std::filesystem::remove(path);
        std::filesystem::create_directory(path);
        auto before = folder();

        factors({2, 1}, {}, {1, 3});
        ui.calls.clear();
        EXPECT_EQ(refine(true), "Path/File access error: " + path.string());

        EXPECT_TRUE(ui.of_kind("error").empty()) << c.blocked;
        EXPECT_TRUE(ui.messages().empty()) << c.blocked;
        auto now = folder();
        now.erase("model.ccc");
        before.erase("model.ccc");
        EXPECT_EQ(now, before) << c.blocked;
        EXPECT_EQ(s.Model_Header.NCOL, 2) << c.blocked;
        EXPECT_EQ(s.Model_Header.NLAY, 2) << c.blocked;
        EXPECT_EQ(s.DELR.ubound(), 2) << c.blocked;
        EXPECT_EQ(s.DELR(2), 20.0F) << c.blocked;
        EXPECT_EQ(s.Layer_Type_Array(1), 0) << c.blocked;
        EXPECT_EQ(s.Layer_Real_Array(1), 7.0F) << c.blocked;
        EXPECT_EQ(s.Observation_Bores(1).layer, 2) << c.blocked;
        EXPECT_EQ(s.Refine_Col(1), 2) << c.blocked;
        EXPECT_EQ(s.Refine_Lay(2), 3) << c.blocked;
        std::filesystem::remove(path);
        qx::test::write_bytes(path, kept);
    }
}

TEST_F(Refinement, AnObservationFileOfAnotherKindIsKeptAside) {
    grid({10, 20}, {5}, 2);
    core::Write_L_File();
    core::Write_Model_File();
    const auto pol = dir / "model.pol";
    write_bytes(pol, "a file of another program");
    factors({2, 1}, {}, {1, 3});
    EXPECT_EQ(refine(true), "");
    EXPECT_EQ(core::state().Model_Header.NLAY, 4);
    EXPECT_EQ(read_bytes(dir / "model.pol.bak"), "a file of another program");
    EXPECT_EQ(read_bytes(pol), core::Observation_File_Bytes());
}

TEST_F(Refinement, ZonesOfSingleLayerDatasetsStayInLayerOneAndUnreadFilesAreKept) {
    grid({10}, {10}, 2);
    write(23, 1, [](int, int, int) { return 1.0F; });
    write(11, 1, [](int, int, int) { return 1.0F; });
    Zones::write(123, 2, {{1, 1, 4}});
    // A zone file in which no zone is found (no period saved) is not replaced by an empty one.
    const std::string unread = "KDWIN5000_ZONEFILE" + std::string(2000 + 2 * 7820, '\0');
    write_bytes(core::dataset_file_required(111), unread);
    factors({}, {}, {3, 1});
    EXPECT_EQ(refine(true), "");
    EXPECT_EQ(core::state().Model_Header.NLAY, 4);
    EXPECT_EQ(Zones::read(123, 4), "1 1 4\n");
    EXPECT_EQ(read_bytes(*core::existing_dataset_file(111)), unread);
    EXPECT_FALSE(find_nocase(core::dataset_file_required(199)));
    EXPECT_EQ(read(11, 1, 3)[0][0], 1.0F / 3.0F);
}

TEST_F(Refinement, LimitsRefuseBeforeAnythingChanges) {
    auto& s = core::state();
    const struct {
        int ncol, nrow, nlay, col_factor, lay_factor;
        const char* refusal; // nullptr: the size question follows (answered No)
    } cases[] = {
        {41, 1, 41, 1, 2, kRefineTooManyLayers},
        {40, 1, 40, 1, 2, nullptr}, // 80 layers pass; 80 x 80 = 6400 cells need no question ...
        {250, 500, 1, 2, 1, nullptr},
        {251, 500, 1, 2, 1, kRefineTooManyCells},
        {3300, 1, 1, 10, 1, kRefineTooManyColumns},
    };
    for (const auto& c : cases) {
        grid(std::vector<float>(static_cast<std::size_t>(c.ncol), 1.0F),
             std::vector<float>(static_cast<std::size_t>(c.nrow), 1.0F), c.nlay);
        const std::string xy = read_bytes(core::Companion_File(".xy"));
        factors(std::vector<int>(static_cast<std::size_t>(c.ncol), c.col_factor), {},
                std::vector<int>(static_cast<std::size_t>(c.nlay), c.lay_factor));
        ui.calls.clear();
        const bool refined = c.refusal == nullptr && c.ncol == 40;
        if (!refined) ui.answer(MsgAnswer::No);
        EXPECT_EQ(refine(true), "");
        const auto messages = ui.messages();
        ASSERT_EQ(messages.size(), refined ? 0U : 1U) << c.ncol;
        if (refined) {
            EXPECT_EQ(s.Model_Header.NLAY, 80);
            continue;
        }
        if (c.refusal) {
            EXPECT_EQ(messages[0], c.refusal);
        } else {
            EXPECT_EQ(messages[0].rfind("After the grid refinement, your model will have 250000 cells.", 0),
                      0U);
        }
        EXPECT_EQ(s.Model_Header.NCOL, c.ncol);
        EXPECT_EQ(s.Model_Header.NLAY, c.nlay);
        EXPECT_EQ(s.Refine_Col(1), 1);
        EXPECT_EQ(read_bytes(core::Companion_File(".xy")), xy);
    }
    EXPECT_EQ(
        Refinement_Size_Question(100001.0F),
        "After the grid refinement, your model will have 100001 cells. You will need about 50 Megabytes of "
        "RAM for a simulation. Continue anyway?");
    EXPECT_NE(Refinement_Size_Question(12000000.0F).find("1.2E+07 cells"), std::string::npos);
}

// ---- Time-dependent data ----

struct PeriodDialog : Refinement {
    void SetUp() override {
        Refinement::SetUp();
        auto& s = core::state();
        grid({10, 10}, {10}, 1);
        s.Model_Header.NPER = 4;
        s.Total_Period_Number = 4;
        for (int p = 1; p <= 4; ++p)
            s.Period_Active(p) = -1;
        s.Edit_Dataset = 11;
        s.Parameter_Array_No(1) = 11;
        s.First_Parameter_Index = s.Last_Parameter_Index = 1;
        write(11, 1, [](int, int, int) { return 1.0F; });
        write(11, 2, [](int, int, int) { return 2.0F; });
        core::Read_Period_Flags(11);
    }
};

TEST_F(PeriodDialog, ACopyWritesTheFlagsTheTableShows) {
    auto& s = core::state();
    copy_periods() = {1, 3};
    Period_Copy_Apply();
    EXPECT_EQ(s.Period_Data_Flags(3), -1);
    EXPECT_EQ(s.Period_Use_Flags(3), -2);
    // Read back from the file: period 3 holds data, not used; it takes period 2's data.
    core::Read_Period_Flags(11);
    EXPECT_EQ(s.Period_Data_Flags(3), -1);
    EXPECT_EQ(s.Period_Use_Flags(3), -2);
    EXPECT_EQ(read(11, 3, 1)[0][0], 2.0F);
    // Switched on and left, period 3 uses the copy of period 1; period 4 follows it.
    EXPECT_TRUE(Period_Use_Toggle(3));
    Period_Leave_Editor();
    EXPECT_EQ(s.Period_Dialog_Result, 4);
    EXPECT_EQ(s.Period_Use_Flags(3), 0);
    EXPECT_EQ(read(11, 3, 1)[0][0], 1.0F);
    EXPECT_EQ(read(11, 4, 1)[0][0], 1.0F);
}

TEST_F(PeriodDialog, UseTogglesAndCopyEntriesAreChecked) {
    auto& s = core::state();
    EXPECT_FALSE(Period_Use_Toggle(1));
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{kFirstPeriodUsed}));
    EXPECT_FALSE(Period_Use_Toggle(3)); // no data of its own: a beep
    EXPECT_EQ(s.Period_Use_Flags(3), 0);
    EXPECT_EQ(ui.beeps(), 2);

    const struct {
        const char* from;
        const char* to;
        const char* refusal;
        int box;
    } cases[] = {
        {"0", "2", "Please enter a positive integer!", 0},
        {"1", "-3", "Please enter a positive integer!", 1},
        {"abc", "2", "Please enter a positive integer!", 0},
        {"99999", "2", "Please enter a positive integer!", 0},
        {"1", "5", "The period number must be smaller than 4", 1},
        {"2.5", "4", nullptr, 0},
    };
    for (const auto& c : cases) {
        const auto r = Copy_Periods_Store({c.from, c.to});
        if (!c.refusal) {
            EXPECT_FALSE(r);
            EXPECT_EQ(copy_periods().Copy_From_Period, 2);
            EXPECT_EQ(copy_periods().Copy_To_Period, 4);
            continue;
        }
        ASSERT_TRUE(r) << c.from;
        EXPECT_EQ(r->text, c.refusal);
        EXPECT_EQ(r->box, c.box);
    }
}

TEST_F(PeriodDialog, WindowCopiesAsksBeforeOverwritingAndEditsAPeriod) {
    auto& s = core::state();
    s.Current_Period = 1;
    std::vector<std::string> copy_texts;
    set_modal_handler([&](QDialog& d) {
        if (auto* c = qobject_cast<CopyTransientData*>(&d)) {
            set_text(*c, "ValueEdit_0", "1");
            set_text(*c, "ValueEdit_1", copy_texts.empty() ? "2" : copy_texts.back().c_str());
            click(*c, "OK");
            return 1;
        }
        auto& t = static_cast<Transient_data&>(d);
        auto* grid = child<QTableWidget>(t, "TDBGrid1");
        EXPECT_EQ(grid->rowCount(), 4);
        click(t, "copy_button"); // onto period 2, which has data: asked, answered No
        copy_texts.push_back("4");
        click(t, "copy_button"); // onto period 4: no question
        EXPECT_EQ(grid->item(3, 1)->data(Qt::UserRole).toInt(), -1);
        EXPECT_EQ(grid->item(3, 2)->data(Qt::UserRole).toInt(), -2);
        grid->setCurrentCell(3, 0);
        click(t, "Edit_data");
        return 1;
    });
    ui.answer(MsgAnswer::No);
    Show_Transient_data();
    set_modal_handler({});
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{Period_Overwrite_Question(2)}));
    EXPECT_EQ(Period_Overwrite_Question(2), "Data for the stress period 2 already exists. Overwrite?");
    EXPECT_EQ(read(11, 2, 1)[0][0], 2.0F);
    EXPECT_EQ(s.Period_Dialog_Result, 1);
    EXPECT_EQ(s.Current_Period, 4);
    core::Read_Period_Flags(11);
    EXPECT_EQ(s.Period_Use_Flags(4), -1);
    EXPECT_EQ(read(11, 4, 1)[0][0], 1.0F);
}

} // namespace
