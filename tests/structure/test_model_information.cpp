#include "structure/structure_fixture.h"

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/qt/printer.h"
#include "structure/qt/model_information.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>

#include <filesystem>

namespace {

using namespace qx;
using namespace qx::structure;
using qx::test::read_bytes;
using qx::test::StructureFixture;

struct ModelInformation : StructureFixture {
    void show(const std::function<void(Model_Information&)>& act) {
        set_modal_handler([&](QDialog& d) {
            auto& m = static_cast<Model_Information&>(d);
            m.show();
            act(m);
            m.hide();
            return d.result();
        });
        Show_Model_Information();
    }
    static std::string trimmed(const std::string& s) { return s.substr(0, s.find_last_not_of(' ') + 1); }
    // Each character of `utf8` typed into `box` as a key with its text.
    static void type(QLineEdit* box, const std::string& utf8) {
        for (const QChar c : QString::fromStdString(utf8)) {
            QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(box, &press);
        }
    }
    // The bytes of the model file's DESCRIPTION value.
    std::string description_line() const {
        const std::string b = bytes("model.qx1");
        const std::size_t at = b.find("DESCRIPTION=");
        if (at == std::string::npos) return {};
        const std::size_t from = at + std::string("DESCRIPTION=").size();
        return b.substr(from, b.find("\r\n", from) - from);
    }
};

TEST_F(ModelInformation, SummaryLines) {
    auto& s = core::state();
    s.Model_Header.NROW = 25;
    s.Model_Header.NCOL = 40;
    s.Model_Header.NLAY = 3;
    s.Model_Header.NPER = 12;
    s.Simulation_Mode = 2;
    s.Time_Unit = 4;
    EXPECT_EQ(Model_Information_Summary(),
              "Model: " + s.Model_Path_Name +
                  "\r\nNumber of Rows: 25\r\nNumber of Columns: 40\r\nNumber of Layers: 3"
                  "\r\nNumber of Stress Periods: 12\r\nSimulation Flow Type: Transient"
                  "\r\nSimulation Time Unit: days\r\n");
    const struct {
        int mode, unit;
        const char* tail;
    } cases[] = {{0, 0, "Steady State\r\nSimulation Time Unit: undefined\r\n"},
                 {1, 6, "Steady State\r\nSimulation Time Unit: \r\n"}};
    for (const auto& c : cases) {
        s.Simulation_Mode = static_cast<std::int16_t>(c.mode);
        s.Time_Unit = static_cast<std::int16_t>(c.unit);
        const std::string text = Model_Information_Summary();
        EXPECT_EQ(text.substr(text.size() - std::string(c.tail).size()), c.tail);
    }
}

TEST_F(ModelInformation, OkSavesAChangedTitleWithItsPrefix) {
    auto& s = core::state();
    s.MODFLOW_ASCII_FLAGS_BAS1 = 1;
    core::Data_Status(1, 2) = 0;
    show([&](Model_Information& m) {
        EXPECT_EQ(child<QLineEdit>(m, "txtTitle")->text().toStdString(),
                  trimmed(s.Model_Header.Model_Description.str())); // without its trailing blanks
        set_text(m, "txtTitle", "Test");
        click(m, "Help");
        click(m, "OK");
    });
    EXPECT_EQ(s.Model_Header.Model_Description.str(), "Horizontal - Test" + std::string(115, ' '));
    EXPECT_EQ(trimmed(model_key("INFO", "DESCRIPTION")), "Horizontal - Test");
    EXPECT_EQ(s.MODFLOW_ASCII_FLAGS_BAS1, 0);
    EXPECT_EQ(core::Data_Status(1, 2), 1);
    EXPECT_EQ(help, std::vector<int>{18});

    // Unchanged: no prefix for a vertical model, still the edited mark.
    core::Data_Status(2, 5) = 1;
    core::Data_Status(1, 2) = 0;
    s.MODFLOW_ASCII_FLAGS_BAS1 = 1;
    show([&](Model_Information& m) { click(m, "OK"); });
    EXPECT_EQ(trimmed(s.Model_Header.Model_Description.str()), "Horizontal - Test");
    EXPECT_EQ(s.MODFLOW_ASCII_FLAGS_BAS1, 1);
    EXPECT_EQ(core::Data_Status(1, 2), 1);

    // Cancel changes nothing.
    core::Data_Status(1, 2) = 0;
    show([&](Model_Information& m) {
        set_text(m, "txtTitle", "Other");
        click(m, "Cancel");
    });
    EXPECT_EQ(trimmed(s.Model_Header.Model_Description.str()), "Horizontal - Test");
    EXPECT_EQ(core::Data_Status(1, 2), 0);
}

// The box shows the title without its trailing blanks and takes no more than fits once the
// orientation's prefix is in front, counted in the model file's bytes (Windows-1252): a typed title
// is never cut, and one too long already can only be shortened.
TEST_F(ModelInformation, TheTitleBoxKeepsWhatIsTypedWhole) {
    auto& s = core::state();
    const std::string a119(119, 'a'), a130(130, 'a');
    const std::string u_umlaut = "\xc3\xbc"; // one byte in the file
    struct Step {
        Qt::Key key;      // a key pressed, or
        std::string text; // text typed
    };
    const struct {
        const char* name;
        std::string stored; // the description held
        std::vector<Step> steps;
        std::string shown;   // the box's text after the steps
        std::string message; // what OK says; empty: it saves
        std::string saved;   // DESCRIPTION without its trailing blanks after OK
    } rows[] = {
        {"text typed at the end",
         "Demo model",
         {{Qt::Key_End}, {{}, " X"}},
         "Demo model X",
         "",
         "Horizontal - Demo model X"},
        {"a prefix typed in front",
         "Demo",
         {{Qt::Key_Home}, {{}, "Horizontal - "}},
         "Horizontal - Demo",
         "",
         "Horizontal - Demo"},
        {"a title that just fits",
         a119.substr(1),
         {{Qt::Key_End}, {{}, u_umlaut + "bc"}},
         a119.substr(1) + u_umlaut,
         "",
         "Horizontal - " + a119.substr(1) + u_umlaut},
        {"a character the file cannot store", "Demo", {{Qt::Key_End}, {{}, "\xce\xa9"}}, "Demo", "", "Demo"},
        {"a full title: nothing more", a119, {{Qt::Key_End}, {{}, "b"}}, a119, "", a119},
        {"a title too long already, shortened by one",
         a130,
         {{Qt::Key_End}, {Qt::Key_Backspace}, {{}, "b"}},
         a130.substr(1),
         "The title is 10 characters too long: 119 fit after \"Horizontal - \". Shorten it.",
         a130},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        s.Model_Header.Model_Description = row.stored;
        core::Write_Model_File();
        const std::string file_before = bytes("model.qx1");
        ui.calls.clear();
        bool open_after_ok = false;
        show([&](Model_Information& m) {
            auto* box = child<QLineEdit>(m, "txtTitle");
            EXPECT_EQ(box->text().toStdString(), row.stored.substr(0, row.stored.find_last_not_of(' ') + 1));
            for (const Step& st : row.steps) {
                if (st.text.empty()) {
                    QKeyEvent press(QEvent::KeyPress, st.key, Qt::NoModifier);
                    QCoreApplication::sendEvent(box, &press);
                } else
                    type(box, st.text);
            }
            EXPECT_EQ(box->text().toStdString(), row.shown);
            click(m, "OK");
            open_after_ok = m.isVisible(); // OK closes the dialog
            if (open_after_ok) click(m, "Cancel");
        });
        EXPECT_EQ(ui.messages(),
                  row.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.message});
        EXPECT_EQ(open_after_ok, !row.message.empty());
        const std::string line = description_line();
        EXPECT_EQ(line.size(), 132u);
        EXPECT_EQ(line.substr(0, line.find_last_not_of(' ') + 1), utf8_to_cp1252(row.saved));
        if (row.saved == row.stored) {
            EXPECT_EQ(bytes("model.qx1"), file_before);
        } // nothing new saved
    }

    // A click into the empty part of the box puts what is typed right after the title.
    s.Model_Header.Model_Description = "Demo";
    show([&](Model_Information& m) {
        auto* box = child<QLineEdit>(m, "txtTitle");
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, box->height() / 2));
        type(box, "Z");
        EXPECT_EQ(box->text(), "DemoZ");
        click(m, "Cancel");
    });
}

// OK whose save fails keeps the dialog open with the typed title and says what happened, naming
// the folder or the file; the model keeps its title, and Cancel then leaves it so.
TEST_F(ModelInformation, AFailedSaveKeepsTheDialogOpenAndSaysWhy) {
    namespace fs = std::filesystem;
    auto& s = core::state();
    const fs::path stick = dir / "stick";
    const struct {
        const char* name;
        std::function<void()> arrange, undo;
        std::string message;
    } rows[] = {
        {"the stick pulled", [&] { fs::rename(stick, dir / "pulled"); },
         [&] { fs::rename(dir / "pulled", stick); },
         "The folder " + stick.string() +
             " is no longer the folder this model was opened from; nothing was written. Open the model "
             "again."},
        {"a full disk", [] { Whole_File_Write_Hook = [](const fs::path&) { return ENOSPC; }; },
         [] { Whole_File_Write_Hook = nullptr; }, "Disk full: " + (stick / "model.qx1").string()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fs::create_directories(stick);
        open_model(stick / "model.qx1");
        s.Model_Header.Model_Description = "Demo";
        core::Write_Model_File();
        const std::string before = read_bytes(stick / "model.qx1");
        hold_root(stick);
        ui.calls.clear();
        bool open_after_ok = false;
        std::string shown;
        show([&](Model_Information& m) {
            set_text(m, "txtTitle", "Typed title");
            row.arrange();
            click(m, "OK");
            row.undo();
            open_after_ok = m.isVisible();
            shown = child<QLineEdit>(m, "txtTitle")->text().toStdString();
            click(m, "Cancel");
        });
        release_root();
        EXPECT_EQ(ui.messages(), std::vector<std::string>{row.message});
        EXPECT_TRUE(open_after_ok);
        EXPECT_EQ(shown, "Typed title");
        EXPECT_EQ(trimmed(s.Model_Header.Model_Description.str()), "Demo");
        EXPECT_EQ(read_bytes(stick / "model.qx1"), before);
        fs::remove_all(stick);
    }
}

TEST_F(ModelInformation, PrintsOnlyAfterTheUserConfirmsThePrinter) {
    // Without a printer the form goes into a file of its own beside the model.
    const auto pdf = Printer::has_printer() ? dir / "info.pdf" : dir / "model_info.pdf";
    if (Printer::has_printer()) printer().set_output_file(QString::fromStdString(pdf.string()));
    ui.answer(0).answer(1);
    show([&](Model_Information& m) {
        click(m, "Print");
        EXPECT_FALSE(std::filesystem::exists(pdf));
        click(m, "Print");
        click(m, "Cancel");
    });
    printer().set_output_file({});
    EXPECT_EQ(ui.of_kind("printer").size(), 2u);
    EXPECT_TRUE(ui.messages().empty());
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(qx::test::read_bytes(pdf).substr(0, 5), "%PDF-");
}

// The printer dialog proposes the form's own file, in a fresh run (no file set) and after another
// Print set the printer's file; that other file stays as it was.
TEST_F(ModelInformation, PrintProposesItsOwnFileBesideTheModel) {
    if (Printer::has_printer()) GTEST_SKIP() << "a printer is installed";
    const auto own = dir / "model_info.pdf", other = dir / "model_chart.pdf";
    const std::string chart = "%PDF-1.4 the chart's page";
    qx::test::write_bytes(other, chart);
    // The dialog is asked with the file the printer then holds.
    struct Printer_Dialog_Ui : ScriptedUi {
        QString proposed;
        bool choose_printer() override {
            proposed = printer().output_file();
            return ScriptedUi::choose_printer();
        }
    } dialog_ui;
    ScriptedUi::Install installed{dialog_ui};
    for (const QString& before : {QString(), QString::fromStdString(other.string())}) {
        printer().set_output_file(before);
        std::filesystem::remove(own);
        dialog_ui.calls.clear();
        dialog_ui.answer(1);
        show([&](Model_Information& m) {
            click(m, "Print");
            click(m, "Cancel");
        });
        EXPECT_EQ(dialog_ui.of_kind("printer").size(), 1u);
        EXPECT_EQ(dialog_ui.proposed.toStdString(), own.string()) << before.toStdString();
        EXPECT_EQ(qx::test::read_bytes(own).substr(0, 5), "%PDF-") << before.toStdString();
        EXPECT_EQ(qx::test::read_bytes(other), chart);
    }
    printer().set_output_file({});
}

} // namespace
