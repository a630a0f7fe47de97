/*
 * Tests the conversion of a model's conductivities into a permeability dataset, a map of property
 * zones and the permeability line of the ".mco" file. The fixture sets up a 4 x 2 x 2 model in a
 * temporary folder with a fresh property-zone file, and the tests write conductivities, run KD2QX
 * and read the files and status values back. The failure tests compare files from before and after
 * the run, and show what stays untouched when there are too many values, a failing file change or
 * unusable input.
 */
#include "common/menu_hooks.h"
#include "common/test_support.h"
#include "core/arrays/dataset_file.h"
#include "core/arrays/dataset_numbers.h"
#include "core/formats/mco_file.h"
#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "platform/scripted_ui.h"
#include "writer/kd2qx.h"

#include <gtest/gtest.h>

using namespace qx;
using namespace qx::core;
using qx::test::read_bytes;

namespace {

struct KD2QXTest : ::testing::Test {
    qx::test::TempDir dir;
    ScriptedUi ui;
    // Declared after ui on purpose: members are destroyed in reverse order, so the installation
    // ends while the object it refers to still exists.
    ScriptedUi::Install installed{ui};

    void SetUp() override {
        reset_state();
        Set_Program_Start_Values();
        Init_File_Extensions();
        qx::test::ignore_menu_updates();
        // The companion file names follow from the model path, so this must come before
        // Write_Mco_File below.
        Set_Model_Paths((dir / "Kd.kd5").string());
        auto& h = state().Model_Header;
        h.NCOL = 4;
        h.NROW = 2;
        h.NLAY = 2;
        Write_Mco_File(Companion_File(".mco"), Fresh_Mco_File(15));
    }
    void TearDown() override {
        reset_state();
        reset_hooks();
    }

    // Conductivities in file order (column fastest, then row, then layer).
    void conductivity(const std::vector<float>& values) {
        VbArray<float, 3> v({0, 4}, {0, 2}, {1, 1});
        std::int16_t ok = 0;
        // Writes one layer per turn. Cell (3, 2, 2) takes value 8 + 4 + 2 = 14 of the list, which
        // is how the tests pick their cells.
        for (std::int16_t k = 1; k <= 2; ++k) {
            for (int j = 1; j <= 2; ++j)
                for (int i = 1; i <= 4; ++i)
                    v(i, j, 1) = values[static_cast<size_t>((k - 1) * 8 + (j - 1) * 4 + i - 1)];
            Copy_Array_Data(9, 1, 1, k, v, ok, 0);
        }
    }
    float cell(std::int16_t dataset, std::int16_t i, std::int16_t j, std::int16_t k) {
        // -1 is neither a zone number nor a permeability, so a read that leaves it unchanged fails
        // the comparison.
        float value = -1;
        std::int16_t ok = 0;
        Read_Array_Header(dataset, 1, i, j, k, value, -7, ok);
        return value;
    }
};

TEST_F(KD2QXTest, ZonesInTheOrderTheirValuesAppear) {
    std::vector<float> k(16, 1e-4f);
    k[3] = 2e-5f;  // layer 1
    k[9] = 3e-6f;  // layer 2
    k[14] = 2e-5f; // already a zone
    conductivity(k);
    writer::KD2QX();
    // Zones are numbered as new values turn up in file order: 1e-4 is 1, 2e-5 at cell (4, 1, 1) is
    // 2 and 3e-6 at (2, 1, 2) is 3. Cell (3, 2, 2) repeats 2e-5 and gets 2 again, not 4.
    EXPECT_EQ(cell(1403, 1, 1, 1), 1.0f);
    EXPECT_EQ(cell(1403, 4, 1, 1), 2.0f);
    EXPECT_EQ(cell(1403, 2, 1, 2), 3.0f);
    EXPECT_EQ(cell(1403, 3, 2, 2), 2.0f);
    // Permeability is conductivity times viscosity over density times gravity: 1e-4 * 0.001291 /
    // (999.699 * 9.81) is about 1.3164E-11, the text expected in the zone file. The product is
    // formed in double and narrowed once, since the comparison is exact.
    EXPECT_EQ(cell(1401, 1, 1, 1), static_cast<float>(1e-4f * 0.001291 / (999.699 * 9.81)));
    EXPECT_EQ(Data_Status(3, 2), 2);
    EXPECT_EQ(Data_Status(3, 12), 2);

    const Mco_File f = Read_Mco_File(Companion_File(".mco"));
    EXPECT_EQ(Mco_Field(f, 3, 1), "1.3164E-11");
    EXPECT_EQ(Mco_Field(f, 3, 4), "0");
    EXPECT_EQ(f.line(2), Fresh_Mco_File(15).line(2));
    EXPECT_EQ(f.line(35), Fresh_Mco_File(15).line(35));
    const std::string bytes = read_bytes(Companion_File(".mco"));
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(KD2QXTest, SixteenValuesStopAfterThePermeability) {
    std::vector<float> k;
    for (int i = 0; i < 16; ++i)
        k.push_back(1e-5f * static_cast<float>(i + 1));
    conductivity(k);
    const std::string mco = read_bytes(Companion_File(".mco"));
    writer::KD2QX();
    // With 16 different values the limit of 15 zones is passed, but the permeability needs no
    // zones and stays; the zone map and the ".mco" file are not written.
    EXPECT_TRUE(existing_dataset_file(1401));
    EXPECT_FALSE(existing_dataset_file(1403));
    EXPECT_EQ(read_bytes(Companion_File(".mco")), mco);
    EXPECT_EQ(Data_Status(3, 12), 0);
    EXPECT_EQ(ui.beeps(), 1);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0], "Error occured -> More than 15 potential Geological Zones.");
    EXPECT_EQ(ui.of_kind("message")[0].title, "Built Property Zones from KD-Model");
}

// The permeability, the zone map, the property-zone file and the model file go in place together:
// a conversion whose change fails leaves none of them written and the status as it was.
TEST_F(KD2QXTest, AFailedChangeWritesNoneOfItsFiles) {
    conductivity(std::vector<float>(16, 1e-4f));
    const auto before = qx::test::folder_bytes(dir.path());
    {
        // The fault lives only in this block, so it has ended before the folder is compared.
        // Comparing the whole folder also catches leftover temporary files.
        qx::test::ChangeStepFaults fault(2);
        writer::KD2QX();
    }
    EXPECT_EQ(qx::test::folder_bytes(dir.path()), before);
    EXPECT_EQ(Data_Status(3, 2), 0);
    EXPECT_EQ(Data_Status(3, 12), 0);
    EXPECT_EQ(ui.messages().size(), 1u);
}

TEST_F(KD2QXTest, LongPropertyFileComesBackWith35Lines) {
    conductivity(std::vector<float>(16, 1e-4f));
    std::string text;
    for (int n = 1; n <= 40; ++n)
        text += "line " + std::to_string(n) + "\r\n";
    qx::test::write_bytes(Companion_File(".mco"), text);
    writer::KD2QX();
    const Mco_File f = Read_Mco_File(Companion_File(".mco"));
    EXPECT_EQ(f.line(2), "line 2");
    EXPECT_EQ(f.line(3).substr(0, 20), "Perm      1.3164E-11");
    EXPECT_EQ(f.line(35), "line 35");
    EXPECT_EQ(read_bytes(Companion_File(".mco")).find("line 36"), std::string::npos);
}

} // namespace

namespace {

TEST_F(KD2QXTest, AMissingOrShortConductivityChangesNothing) {
    const std::string lea = (dir / "Kd.lea").string();
    struct Case {
        const char* name;
        std::uintmax_t size; // 0: no ".lea"
        std::string text;
    } cases[] = {
        {"missing", 0,
         "53: File not found\r\ncase variable: The vertical conductivity " + lea + " does not exist."},
        {"short", 4000 + 15 * 4,
         "62: Input past end of file\r\ncase variable: The vertical conductivity " + lea +
             " holds fewer than 16 values."},
    };
    for (const Case& c : cases) {
        // The cases share one folder and one ui, so the state and the ".mco" file are set up
        // afresh and any earlier ".lea" is removed. conductivity must follow SetUp, which provides
        // the path and the grid size.
        SetUp();
        std::filesystem::remove(lea);
        if (c.size) {
            conductivity(std::vector<float>(16, 1e-4f));
            // 4000 + 15 * 4 = 4060 bytes cut off just the last of the 16 floats, the smallest
            // shortage by whole values.
            std::filesystem::resize_file(lea, c.size);
        }
        const std::string mco = read_bytes(Companion_File(".mco"));
        ui.calls.clear();
        writer::KD2QX();
        EXPECT_FALSE(existing_dataset_file(1401)) << c.name;
        EXPECT_FALSE(existing_dataset_file(1403)) << c.name;
        EXPECT_EQ(read_bytes(Companion_File(".mco")), mco) << c.name;
        EXPECT_EQ(Data_Status(3, 2), 0) << c.name;
        EXPECT_EQ(Data_Status(3, 12), 0) << c.name;
        ASSERT_EQ(ui.messages().size(), 1u) << c.name;
        EXPECT_EQ(ui.messages()[0], "module: Tervan\r\nfunction: KD2QX\r\n\r\n" + c.text) << c.name;
    }
}

TEST_F(KD2QXTest, AMissingPropertyFileIsNotMadeUp) {
    conductivity(std::vector<float>(16, 1e-4f));
    std::filesystem::remove(Companion_File(".mco"));
    writer::KD2QX();
    // The run reports the missing file once and does not put a default one in its place.
    EXPECT_FALSE(std::filesystem::exists(Companion_File(".mco")));
    EXPECT_EQ(ui.messages().size(), 1u);
}

} // namespace
