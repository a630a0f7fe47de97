// Models > Create TERVAN Inputfile: after the input writer succeeds, the command asks whether to run
// the simulator; Yes runs it as Models > Run TERVAN does.

#include "mainwin/menu_table.h"
#include "mainwin/tervan_commands.h"
#include "platform/folder_root.h"
#include "platform/process.h"
#include "writer/writer_fixture.h"

using namespace qx;
using namespace qx::core;

namespace {

// The item of the menu table that a path of a message ("|Menu|Item|Subitem") names, each step
// spelled as its caption without the access key; nullptr when there is none.
const mainwin::Menu_Entry* menu_item_at(const std::string& path) {
    std::vector<std::string> steps;
    for (std::size_t at = path.find('|'); at != std::string::npos;) {
        const std::size_t next = path.find('|', at + 1);
        steps.push_back(path.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
        at = next;
    }
    const auto plain = [](const char* caption) {
        std::string c = caption ? caption : "";
        std::erase(c, '&');
        return c;
    };
    const auto tree = mainwin::Menu_Tree();
    const mainwin::Menu_Entry* found = nullptr;
    std::size_t from = 0, to = tree.size(); // the entries of the menu looked in
    for (std::size_t level = 0; level < steps.size(); ++level) {
        found = nullptr;
        for (std::size_t i = from; i < to; ++i) {
            if (tree[i].level != static_cast<int>(level) || plain(tree[i].caption) != steps[level]) continue;
            found = &tree[i];
            from = i + 1;
            to = from;
            while (to < tree.size() && tree[to].level > static_cast<int>(level))
                ++to;
            break;
        }
        if (!found) return nullptr;
    }
    return found;
}

struct TervanCreate : test::WriterFixture {
    test::TempDir program;
    std::vector<std::string> started; // "program|folder"

    void SetUp() override {
        WriterFixture::SetUp();
        set_program_folder(program.path());
        set_program_starter(
            [this](const std::string& p, const std::vector<std::string>&,
                   const std::filesystem::path& folder) { started.push_back(p + "|" + folder.string()); });
        writer::Set_Stand_In_Reports(false);
        two_by_three_flow_model();
        dataset(".por", std::vector<float>(12, 0.25f));
        dataset(".per", std::vector<float>(12, 1e-12f));
        dataset(".hea", std::vector<float>(12, 100));
        dataset(".tem", std::vector<float>(12, 10));
        state().LINFO = "1";
    }
    void TearDown() override {
        set_program_starter(nullptr);
        set_program_folder({});
        WriterFixture::TearDown();
    }
};

TEST_F(TervanCreate, ASuccessAsksToRunAndYesRuns) {
    ui.answer(MsgAnswer::No);
    mainwin::mnuTervanCreate_Click();
    ASSERT_EQ(ui.messages().size(), 1u);
    const auto question = ui.of_kind("message").back();
    EXPECT_EQ(question.text, "     Inputfile successfully created.\n\r\r     You want to run TERVAN?");
    EXPECT_EQ(question.title, "Create TERVAN Input File");
    EXPECT_EQ(question.buttons, MsgButtons::YesNo);
    EXPECT_EQ(question.icon, MsgIcon::None);
    EXPECT_EQ(ui.beeps(), 0);
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(errors.empty());

    ui.calls.clear();
    ui.answer(MsgAnswer::Yes);
    mainwin::mnuTervanCreate_Click();
    EXPECT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(started, std::vector<std::string>{"tervan.exe|" + state().Model_Directory});
    EXPECT_TRUE(errors.empty());
}

TEST_F(TervanCreate, AFailedInputAsksNothing) {
    // A stick pulled with the model open: the grid is there, but no longer where the model was
    // opened from; that is what is said, never that the grid is missing.
    hold_root(dir.path());
    const std::filesystem::path pulled = dir.path().string() + ".pulled";
    std::filesystem::rename(dir.path(), pulled);
    mainwin::mnuTervanCreate_Click();
    std::filesystem::rename(pulled, dir.path());
    release_root();
    for (const std::string& m : ui.messages())
        EXPECT_EQ(m.find("Define the model grid"), std::string::npos) << m;
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "75 Tervan Control The folder " + dir.path().string() +
                             " is no longer the folder this model was opened from; nothing was written. Open "
                             "the model again.");
    EXPECT_TRUE(started.empty());
    ui.calls.clear();
    errors.clear();

    std::filesystem::remove(file(".xy"));
    mainwin::mnuTervanCreate_Click();
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"Define the model grid first in: |Grid|Mesh Size."});
    EXPECT_TRUE(started.empty());

    // A writer failure ends with its message, and no question either.
    ui.calls.clear();
    xy({100, 50}, {30, 30, 60});
    test::write_bytes(file(".tem"), std::string(4020, '\0')); // shorter than its block
    mainwin::mnuTervanCreate_Click();
    ASSERT_FALSE(ui.messages().empty());
    EXPECT_EQ(ui.messages().back(), "Error occured -> TERVAN Inputfile not complete.");
    for (const std::string& m : ui.messages())
        EXPECT_EQ(m.find("You want to run TERVAN?"), std::string::npos);
    EXPECT_TRUE(started.empty());

    // A water property that is no number (a decimal comma split it into two values) refuses the
    // run before anything is written, also while the property is not kept constant.
    test::write_bytes(file(".tem"), std::string());
    dataset(".tem", std::vector<float>(12, 10));
    ui.calls.clear();
    errors.clear();
    test::write_bytes(file(".nml"), "earlier input\r\n");
    test::write_bytes(std::filesystem::path(state().Model_Directory) / "tervan.ctl", "earlier control\r\n");
    test::write_bytes(file(".izv"), "[koppx]\r\nConduct=\t0.61\r\nDensity=\t999,7\r\n");
    Data_Status(11, 1) = 0;
    mainwin::mnuTervanCreate_Click();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "13 Tervan Control The value \"999,7\" of Density in [koppx] of the option file " +
                             file(".izv").string() + " is not a number");
    for (const std::string& m : ui.messages())
        EXPECT_EQ(m.find("successfully"), std::string::npos) << m;
    EXPECT_EQ(test::read_bytes(file(".nml")), "earlier input\r\n");
    EXPECT_EQ(test::read_bytes(std::filesystem::path(state().Model_Directory) / "tervan.ctl"),
              "earlier control\r\n");
    EXPECT_TRUE(started.empty());
}

// The check for the dispersivity names the menu item where it is defined, as the menus show it.
TEST_F(TervanCreate, TheMissingDispersivityIsLookedForWhereTheMenusShowIt) {
    Data_Status(10, 7) = 1; // transport
    Data_Status(10, 9) = 2; // the tracer defined
    uniform(".tic", 1);
    Data_Status(12, 3) = 2;  // the transport boundaries defined
    Data_Status(10, 10) = 0; // the dispersivity not
    mainwin::mnuTervanCreate_Click();
    ASSERT_EQ(ui.messages().size(), 1u);
    const std::string message = ui.messages()[0];
    const std::string lead = "Define the Dispersivity and the Diffusion Coefficient first in: ";
    ASSERT_EQ(message.rfind(lead, 0), 0u) << message;
    const mainwin::Menu_Entry* item = menu_item_at(message.substr(lead.size()));
    ASSERT_NE(item, nullptr) << message;
    EXPECT_STREQ(item->name, "mnuTransportMatrix");
    EXPECT_TRUE(started.empty());
}

} // namespace
