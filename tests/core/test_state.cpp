/*
 * Checks the shared program state: how a model path is split into directory, name, stem and
 * companion files, how the model header stores and copies its fields, and what a reset clears. The
 * tests work on the object that state() returns, so the fixture resets it before and after each
 * one. References taken before reset_state() are read again after it, so a reset has to refill
 * that object in place and not replace it.
 */
#include "common/test_support.h"
#include "core/state/state.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using namespace qx::core;

class State : public ::testing::Test {
protected:
    void SetUp() override { reset_state(); }
    void TearDown() override { reset_state(); }
};

using qx::test::error_of;

TEST_F(State, CompanionFilesAndPathsFollowTheModelPath) {
    Set_Model_Paths("/m/Model.qx1");
    auto& s = state();
    EXPECT_EQ(s.Model_Path_Name, "/m/Model.qx1");
    EXPECT_EQ(Model_Stem(), "/m/Model");
    EXPECT_EQ(s.Model_Name, "Model.qx1");
    EXPECT_EQ(s.Model_Directory, "/m/");
    EXPECT_EQ(s.Model_File, "/m/Model.qx1");
    // The given suffix replaces the path's own extension and keeps its case, so ".TRN" stays in
    // capitals.
    EXPECT_EQ(Companion_File(".typ"), "/m/Model.typ");
    EXPECT_EQ(Companion_File(".TRN"), "/m/Model.TRN");

    struct Case {
        const char* path;
        const char* directory;
        const char* model_file;
    };
    // Model_File takes the extension ".QX1" in lower case and leaves ".KD5" alone. The directory
    // keeps its closing slash and is empty for a bare name, so directory plus name gives back the
    // path as it was set.
    for (const Case& c : {Case{"/a/b/M.QX1", "/a/b/", "/a/b/M.qx1"}, Case{"/k/Old.KD5", "/k/", "/k/Old.KD5"},
                          Case{"plain.qx1", "", "plain.qx1"}}) {
        Set_Model_Paths(c.path);
        EXPECT_EQ(s.Model_Directory, c.directory) << c.path;
        EXPECT_EQ(s.Model_File, c.model_file) << c.path;
        EXPECT_EQ(s.Model_Directory + s.Model_Name, c.path);
    }
}

TEST_F(State, NoModelPathMeansNoStem) {
    EXPECT_TRUE(state().Model_Path_Name.empty());
    // An empty path raises error 5 instead of giving an empty stem, which would turn
    // Companion_File(".typ") into a bare ".typ".
    EXPECT_EQ(error_of([] { Model_Stem(); }), 5);
}

TEST_F(State, ModelDescriptionHoldsExactly132Characters) {
    auto& d = state().Model_Header.Model_Description;
    // The description has its full length from the start: shorter text is filled up with blanks,
    // as "Test model" with 122, and longer text is cut.
    EXPECT_EQ(d.str(), std::string(132, ' '));

    d = "Test model";
    EXPECT_EQ(d.str(), "Test model" + std::string(122, ' '));

    d = std::string(200, 'x');
    EXPECT_EQ(d.str(), std::string(132, 'x'));

    // Counted in characters: the cut falls after the first of the two two-byte letters.
    d = std::string(131, 'a') + "\xC3\xA4\xC3\xB6";
    // The result is 132 characters but 133 bytes long, so its byte size must not be taken for its
    // character count.
    EXPECT_EQ(d.str(), std::string(131, 'a') + "\xC3\xA4");
}

TEST_F(State, HeaderIsCopiedAsOneRecord) {
    auto& s = state();
    s.Model_Header.NCOL = 20;
    s.Model_Header.NPER = 3;
    s.Model_Header.Data_Status(15, 15) = 2;
    s.Model_Header.Model_Description = "first";
    s.Model_Header.Sheet_Y2 = 1500.0f;

    // The assignment has to copy the status array and the description by value. If the two headers
    // shared storage, the later 0 in Data_Status(15, 15) would also reach the backup and the 2
    // would be lost.
    s.Model_Header_Backup = s.Model_Header;
    s.Model_Header.NCOL = 7;
    s.Model_Header.Data_Status(15, 15) = 0;
    s.Model_Header.Model_Description = "second";
    s.Model_Header = s.Model_Header_Backup;

    EXPECT_EQ(s.Model_Header.NCOL, 20);
    EXPECT_EQ(s.Model_Header.Data_Status(15, 15), 2);
    EXPECT_EQ(s.Model_Header.Model_Description.str().substr(0, 6), "first ");
    EXPECT_EQ(s.Model_Header, s.Model_Header_Backup);
    // Data_Status counts from 1, so row 0 raises error 9 and does not reach other memory.
    EXPECT_EQ(error_of([] { state().Model_Header.Data_Status(0, 1); }), 9);
}

TEST_F(State, ResetReturnsToProgramStart) {
    auto& s = state();
    Set_Model_Paths("/m/Model.qx1");
    s.Model_Header.NCOL = 5;
    s.Model_Header.Data_Status(1, 2) = 1;
    s.DELR.redim({0, 5});
    s.Layer_Data.redim({0, 5}, {0, 5}, {1, 1});
    s.Grid_Left = 10.0f;
    s.Color_Mesh = 255;
    s.Digitize_X(10000) = 1.0f;
    s.Array_Extension(5) = ".ibd";

    reset_state();

    EXPECT_TRUE(s.Model_Path_Name.empty());
    EXPECT_EQ(s.Model_Header.NCOL, 0);
    EXPECT_EQ(s.Grid_Left, 0.0f);
    EXPECT_EQ(s.Color_Mesh, 0);
    // Arrays dimensioned at run time lose their bounds in a reset, so code must dimension them
    // again before it uses an element.
    EXPECT_FALSE(s.DELR.dimensioned());
    EXPECT_FALSE(s.Layer_Data.dimensioned());
    EXPECT_FALSE(s.NWELAR.dimensioned());
    // Fixed bounds stay, zeroed.
    EXPECT_EQ(s.Model_Header.Data_Status(1, 2), 0);
    EXPECT_EQ(s.Model_Header.Data_Status.ubound(2), 15);
    EXPECT_EQ(s.Digitize_X(10000), 0.0f);
    EXPECT_EQ(s.Array_Extension(5), "");
    EXPECT_EQ(s.Array_Extension.ubound(), 2000);
    EXPECT_EQ(s.IZV_Table.lbound(2), 1);
    EXPECT_EQ(s.IZV_Table.ubound(1), 5);
}

TEST_F(State, ProgramStartValues) {
    auto& s = state();
    // A value other than 0 is planted first, so the final check proves that the call itself writes
    // the 0.
    s.Feature_Flag = -1;
    Set_Program_Start_Values();
    EXPECT_EQ(s.Max_Zones, 15);
    EXPECT_EQ(s.Max_Wells, 100);
    EXPECT_EQ(s.NWELAR.lbound(), 0);
    // The upper bound equals Max_Wells, and with element 0 the array holds 101 entries.
    EXPECT_EQ(s.NWELAR.ubound(), 100);
    for (auto n : s.NWELAR.all())
        EXPECT_EQ(n, 0);
    EXPECT_EQ(s.Feature_Flag, 0);
}

} // namespace
