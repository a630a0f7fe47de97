// The rock composition cell by cell without its window: the current list, Edit's dataset,
// EditLinestore and the save that moves the datasets with their minerals.
#include "chemistry/chemistry_fixture.h"
#include "chemistry/mineral_files.h"
#include "chemistry/mineral_individual.h"
#include "core/arrays/dataset_numbers.h"
#include "platform/text_file.h"

#include <sys/stat.h>

namespace qx::chemistry {
namespace {

using core::Data_Status;
using test::at;
using test::crlf;

struct MineralIndividual : test::ChemistryFixture {
    void SetUp() override {
        ChemistryFixture::SetUp();
        ship("PHRQPITZ.DAT");
        Data_Status(10, 11) = 0;
        Data_Status(11, 11) = 2;
        test::write_bytes(model / "Demo.mco",
                          test::Mco_Text({at("Chalcedony", 11, "5."), at("CALCITE", 11, "6."),
                                          at("GYPSUM", 11, "7."), std::string(90, ' ')}));
    }
    std::filesystem::path dataset(int n) const {
        return *core::dataset_new_file_name(static_cast<std::int16_t>(n));
    }
};

TEST_F(MineralIndividual, LoadsTheCurrentListAndEditsTheDatasetOfEachPosition) {
    Mineral_Individual_Input in = Load_Mineral_Individual();
    EXPECT_EQ(core::state().Mineral_Edit_Active, -1);
    ASSERT_EQ(in.current.size(), 3u);
    EXPECT_EQ(in.current[0].name, "Chalcedony");
    EXPECT_FALSE(in.catalogue.empty());

    // After a removal the later minerals keep their datasets until Save.
    Remove_Mineral(in, 1);
    EXPECT_EQ(Prepare_Mineral_Edit(in, 1, "GYPSUM"), "Initial GYPSUM Distribution [mol/m³]");
    const auto& s = core::state();
    EXPECT_EQ(s.Parameter_Array_No(1), 1413);
    EXPECT_EQ(s.Edit_Parameter_Title, "Initial GYPSUM Distribution");
    EXPECT_EQ(s.Edit_Value_Label, "Initial GYPSUM Distribution [mol/m³]:");
    EXPECT_EQ(s.Edit_Values_Per_Cell, 1);
    EXPECT_EQ(s.Edit_Integer_Values, -1);
    EXPECT_EQ(s.Current_Period, 1);

    // A mineral added since cannot be edited before Save; long names and a 21st are refused.
    ASSERT_TRUE(Add_Mineral(in, "HALITE"));
    EXPECT_EQ(Prepare_Mineral_Edit(in, 2, "HALITE"), "");
    EXPECT_EQ(ui.messages().back(), kSaveBeforeEdit);
    EXPECT_FALSE(Add_Mineral(in, "Clinoptilolite"));
    while (in.current.size() < 20)
        ASSERT_TRUE(Add_Mineral(in, "QUARTZ"));
    EXPECT_FALSE(Add_Mineral(in, "QUARTZ"));
    EXPECT_EQ(in.current.size(), 20u);
}

TEST_F(MineralIndividual, EditLinestoreKeepsOldLinesAndGivesNewOnesTheirZeros) {
    Mineral_Individual_Input in = Load_Mineral_Individual();
    Remove_Mineral(in, 0);
    ASSERT_TRUE(Add_Mineral(in, "Chalcedony")); // removed and added again: its old line comes back
    ASSERT_TRUE(Add_Mineral(in, "NACL"));
    ASSERT_TRUE(Add_Mineral(in, "Chalcedony")); // a second one has no old line left: a new line
    EditLinestore(in);
    EXPECT_EQ(in.FileLines[15], at("CALCITE", 11, "6."));
    EXPECT_EQ(in.FileLines[16], at("GYPSUM", 11, "7."));
    EXPECT_EQ(in.FileLines[17], at("Chalcedony", 11, "5."));
    const std::string zeros =
        "0.        0.        0.        0.        0.        0.                            ";
    EXPECT_EQ(in.FileLines[18], "NACL      " + zeros);
    EXPECT_EQ(in.FileLines[18].find("0."), 10u);
    EXPECT_EQ(in.FileLines[19], "Chalcedony" + zeros);
    EXPECT_EQ(in.FileLines[20], std::string(90, ' '));
    EXPECT_EQ(in.FileLines[34], std::string(90, ' '));
}

TEST_F(MineralIndividual, SaveMovesTheDatasetsWithTheirMineralsAndDeletesTheRest) {
    test::write_bytes(dataset(1411), "first");
    test::write_bytes(dataset(1412), "second");
    test::write_bytes(dataset(1413), "third");
    test::write_bytes(dataset(1513), "third zones");
    test::write_bytes(dataset(1415), "stale");
    // Other spellings of the names on a disk that tells case apart: each goes with the dataset it
    // spells, also beside a file that stays or moves; a name a moved file takes in another spelling
    // is replaced; spellings among which the case rule prefers none are other models' and stay.
    const auto spelled = [this](int n, const std::string& ext) {
        return dataset(n).parent_path() / (dataset(n).stem().string() + ext);
    };
    test::write_bytes(spelled(1411, ".1M"), "first, another spelling");
    test::write_bytes(spelled(1412, ".2M"), "second, another spelling");
    test::write_bytes(spelled(1415, ".5M"), "stale, another spelling");
    test::write_bytes(spelled(1511, ".1Z"), "first zones");
    test::write_bytes(dataset(1512), "second zones");
    test::write_bytes(model / "DEMO.4m", "another model's");
    test::write_bytes(model / "demo.4m", "yet another model's");
    const auto inode = [](const std::filesystem::path& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
    };
    const auto second = inode(dataset(1412)), zones = inode(dataset(1513)),
               second_zones = inode(dataset(1512));
    Mineral_Individual_Input in = Load_Mineral_Individual();
    Remove_Mineral(in, 0);
    ASSERT_TRUE(Add_Mineral(in, "HALITE"));
    ASSERT_TRUE(Save_Mineral_Individual(in));

    // Each file moved as it stands, never copied.
    const auto found = [](int n) { return core::existing_dataset_file(static_cast<std::int16_t>(n)); };
    ASSERT_TRUE(found(1411) && found(1412) && found(1511) && found(1512));
    EXPECT_EQ(inode(*found(1411)), second);
    EXPECT_EQ(inode(*found(1512)), zones);
    EXPECT_EQ(test::read_bytes(*found(1411)), "second");
    EXPECT_EQ(test::read_bytes(*found(1412)), "third");
    EXPECT_EQ(test::read_bytes(*found(1512)), "third zones");
    EXPECT_EQ(found(1511)->filename(), "Demo.1Z");
    EXPECT_EQ(inode(*found(1511)), second_zones);
    // One spelling of each dataset is left, none of those that go.
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(model.path()))
        if (const std::string name = e.path().filename().string();
            name.size() == 7 && name.substr(5, 1) >= "1" && name.substr(5, 1) <= "9")
            left.push_back(name);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left,
              (std::vector<std::string>{"DEMO.4m", "Demo.1Z", "Demo.1m", "Demo.2m", "Demo.2z", "demo.4m"}));
    const auto lines = read_lines(bytes("Demo.mco"));
    ASSERT_EQ(lines.size(), 35u);
    EXPECT_TRUE(bytes("Demo.mco").ends_with(std::string(90, ' ') + "\r\n"));
    EXPECT_EQ(lines[14], "LOOK MIN");
    EXPECT_TRUE(lines[17].starts_with("HALITE    0."));
    EXPECT_EQ(core::state().Mineral_Edit_Active, 0);
    EXPECT_EQ(Data_Status(10, 11), 0);
    EXPECT_EQ(Data_Status(11, 11), 2);
    EXPECT_EQ(Data_Status(1, 2), 1);
}

TEST_F(MineralIndividual, NoToTheZoneQuestionKeepsFilesDatasetsAndCells) {
    Data_Status(10, 11) = 2;
    Data_Status(11, 11) = 0;
    test::write_bytes(dataset(1411), "first");
    const std::string before = bytes("Demo.mco");
    Mineral_Individual_Input in = Load_Mineral_Individual();
    Remove_Mineral(in, 0);
    ui.answer(MsgAnswer::No);
    EXPECT_FALSE(Save_Mineral_Individual(in));
    EXPECT_EQ(ui.of_kind("message").back().text,
              "The Rock Composition is already defined in:\n\rChemistry|Rock Composition|Defined by Property "
              "Zones.\n\r\rIf you go on existing data will be overwritten!\n\rDo you want to go on?");
    EXPECT_EQ(bytes("Demo.mco"), before);
    EXPECT_EQ(test::read_bytes(dataset(1411)), "first");
    EXPECT_EQ(Data_Status(10, 11), 2);
    EXPECT_EQ(Data_Status(11, 11), 0);
}

TEST_F(MineralIndividual, WithoutADefinedCompositionTheListStartsEmpty) {
    Data_Status(11, 11) = 0;
    const Mineral_Individual_Input in = Load_Mineral_Individual();
    EXPECT_TRUE(in.current.empty());
    EXPECT_TRUE(in.head_read);
}

} // namespace
} // namespace qx::chemistry
