#include "display/worksheet/delete_model_files.h"

#include "common/test_support.h"
#include "core/arrays/dataset_numbers.h"
#include "core/state/state.h"
#include "platform/runtime_error.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace qx::core {
namespace {

using display::Delete_Model_Files;

namespace fs = std::filesystem;
using test::TempDir;
using test::write_bytes;

struct DeleteModelFiles : ::testing::Test {
    TempDir dir;
    fs::path folder = dir / "models";

    void SetUp() override {
        reset_state();
        Init_File_Extensions();
        fs::create_directories(folder);
        Set_Model_Paths((folder / "Model.qx1").string());
    }
    void TearDown() override { reset_state(); }

    std::set<std::string> names() const {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(folder))
            out.insert(e.path().filename().string());
        return out;
    }
};

TEST_F(DeleteModelFiles, DeletesTheStemsFilesAndKeepsTheRest) {
    const char* gone[] = {
        "Model.qx1",  "Model.TRN", "MODEL.L",   "Model.kd5", "Model.ppl", "Model.pol",
        "Model.spe",  "Model.top", "MODEL.PER", "Model.S1Z", "Model.{T}", "Model.201",
        "Model.1400", "model.TOZ", "Model.vx",  "Model.td5", "Model.20m",
    };
    const char* kept[] = {
        "Model", // named exactly like the stem (the datasets without an extension)
        "Model.typ", "Model.mco",  "Model.izv",     "Model.xy",
        "Model.T3",  "Model.{Z}",  "Model.1z",      "Model.tz1", // zone files of datasets above 1500
        "Other.trn", "Model2.trn", "Model.trn.bak",
        "model.trn", // the ".TRN" of the model "model"; "Model.TRN" is this model's
    };
    for (const char* n : gone)
        write_bytes(folder / n, "x");
    for (const char* n : kept)
        write_bytes(folder / n, "x");
    fs::create_directory(folder / "Model.grd"); // a folder, not a file of the model
    write_bytes(dir / "shared.dat", "shared");
    fs::create_symlink(dir / "shared.dat", folder / "Model.flo");

    Delete_Model_Files();

    std::set<std::string> expected(std::begin(kept), std::end(kept));
    expected.insert("Model.grd");
    EXPECT_EQ(names(), expected);
    EXPECT_EQ(test::read_bytes(dir / "shared.dat"), "shared"); // only the link went
}

// On Linux "m" and "M" are two models: each deletion takes only the files of its own stem.
TEST_F(DeleteModelFiles, NamesThatDifferOnlyInCaseBelongToAnotherModel) {
    const struct {
        std::vector<std::string> files, left;
    } cases[] = {
        {{"m.qx1", "m.grd", "M.GRD", "M.qx1"}, {"M.GRD", "M.qx1"}},          // the exact name, not its twin
        {{"M.GRD"}, {}},                                                     // the one match is this model's
        {{"M.GRD", "M.grd", "m.TRN", "M.TRN"}, {"M.GRD", "M.TRN", "M.grd"}}, // two twins: neither
    };
    for (const auto& c : cases) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        Set_Model_Paths((folder / "m.qx1").string());
        for (const auto& n : c.files)
            write_bytes(folder / n, n);
        Delete_Model_Files();
        EXPECT_EQ(names(), std::set<std::string>(c.left.begin(), c.left.end())) << c.files.size();
    }
}

TEST_F(DeleteModelFiles, AnEmptyFolderIsNoError) {
    EXPECT_NO_THROW(Delete_Model_Files());
    EXPECT_TRUE(names().empty());
}

TEST_F(DeleteModelFiles, AFileThatCannotBeDeletedReachesTheCaller) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may delete in a read-only folder";
    write_bytes(folder / "Model.qx1", "x");
    fs::permissions(folder, fs::perms::owner_write, fs::perm_options::remove);
    try {
        Delete_Model_Files();
        ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 70);
    }
    fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_TRUE(fs::exists(folder / "Model.qx1"));
}

} // namespace
} // namespace qx::core
