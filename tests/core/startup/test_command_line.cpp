/*
 * Tests how program arguments turn into a model to open, a beep or nothing, and how a path with a
 * control character is refused. Read_Command_Line only decides, so it is checked by table;
 * Open_Command_Line_Model acts, so its beeps and messages are read from the scripted interface.
 */
#include "core/startup/command_line.h"
#include "core/startup/model_path_check.h"
#include "platform/scripted_ui.h"

#include <gtest/gtest.h>

namespace {

using namespace qx::core;
using A = Command_Line_Model::Action;

TEST(CommandLine, OpensOnlyQx1ModelsWithSlashAsTheOnlySeparator) {
    struct Case {
        std::vector<std::string> args;
        A action;
        std::string path, title;
    };
    // Arguments are joined with a blank into one path, and a relative one is resolved against the
    // working folder: ../x from /home/u/repo gives /home/u/x. A row that beeps has no path but
    // still a title.
    const Case cases[] = {
        {{}, A::None, "", ""},
        {{"/m/Model.QX1"}, A::Open, "/m/Model.QX1", "Model.QX1"},
        {{"/m/my", "model.qx1"}, A::Open, "/m/my model.qx1", "my model.qx1"},
        {{"examples/demo.qx1"}, A::Open, "/home/u/repo/examples/demo.qx1", "demo.qx1"},
        {{"../x/c:d.qx1"}, A::Open, "/home/u/x/c:d.qx1", "c:d.qx1"},
        {{"bare.qx1"}, A::Open, "/home/u/repo/bare.qx1", "bare.qx1"},
        {{"/m/old.kd5"}, A::Beep, "", "old.kd5"},
        {{"\"/m/q.qx1\""}, A::Beep, "", "q.qx1\""},
        {{"qx1"}, A::Beep, "", "qx1"},
    };
    for (const Case& c : cases) {
        const Command_Line_Model m = Read_Command_Line(c.args, "/home/u/repo");
        EXPECT_EQ(m.action, c.action) << c.title;
        EXPECT_EQ(m.path, c.path) << c.title;
        EXPECT_EQ(m.title, c.title);
    }
}

TEST(CommandLine, AnythingButAModelOnlyBeeps) {
    qx::ScriptedUi u;
    qx::ScriptedUi::Install in(u);
    // This call gives the one beep; the empty argument list after it does nothing.
    Open_Command_Line_Model({"/m/old.kd5"}, "/");
    Open_Command_Line_Model({}, "/");
    EXPECT_EQ(u.beeps(), 1);
    EXPECT_TRUE(u.messages().empty());
}

TEST(CommandLine, AModelPathWithAControlCharacterIsRefusedWhereItStands) {
    const struct {
        std::string path;
        // Counts from 1, with 0 for none. In /m/a followed by a tab, the tab is character 5.
        std::size_t position;
    } cases[] = {
        {"", 0},
        {"/m/Model ~.qx1", 0},
        {"/m/a\tb.qx1", 5},
        {"\x7f.qx1", 1},
        {"/m/ab\r\nINJECTED LINE\r\nx.qx1", 6},
        {"/m/\xc3\xa9t\xc3\xa9\x1f.qx1", 7}, // counted in characters, not bytes
        {"/m/\xe2\x82\xac\x01", 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Control_Character_Position(c.path), c.position) << c.path;

    qx::ScriptedUi u;
    qx::ScriptedUi::Install in(u);
    Open_Command_Line_Model({"/m/ab\r\nx.qx1"}, "/");
    const auto m = u.of_kind("message");
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text,
              "The path /m/ab\r\nx.qx1 holds a control character at position 6; choose another name.");
    EXPECT_EQ(m[0].title, "Open Model");
    EXPECT_EQ(m[0].icon, qx::MsgIcon::Exclamation);
}

} // namespace
