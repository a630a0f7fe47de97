#include "platform/qt/modal.h"
#include "platform/qt/qt_ui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qx {
namespace {

QRect available() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// `count` lines naming files, each ending in CR LF as the program writes them.
std::string file_list(int count) {
    std::string text = "The model cannot be opened: these files were left out of place:\r\n";
    for (int i = 1; i <= count; ++i)
        text += "/home/modeller/projects/basin/model/.changes/layer_" + std::to_string(i) + ".qx1\r\n";
    return text + "Move them back and open the model again.";
}

// How a message opened: the kind of window, its size when shown, its buttons and the text it shows.
struct Opened {
    bool message_box = false;
    QSize size;
    QRect frame;
    bool buttons_in_reach = false;
    QString text;
    QPixmap icon;
};

struct QtMessageBox : ::testing::Test {
    QtUi ui;
    void TearDown() override { set_modal_handler(nullptr); }

    // Opens `text` and records the window as shown, then acts on it with `act` (which ends it).
    MsgAnswer open(const std::string& text, MsgButtons buttons, int default_button, Opened& seen,
                   const std::function<void(QDialog&)>& act) {
        set_modal_handler([&](QDialog& d) {
            d.show();
            QApplication::processEvents();
            seen.size = d.size();
            seen.frame = d.frameGeometry();
            auto* box = qobject_cast<QMessageBox*>(&d);
            seen.message_box = box != nullptr;
            if (box) {
                seen.text = box->text();
                seen.icon = box->iconPixmap();
            } else if (auto* edit = d.findChild<QPlainTextEdit*>()) {
                seen.text = edit->toPlainText();
                if (auto* icon = d.findChild<QLabel*>(QStringLiteral("MessageIcon")))
                    seen.icon = icon->pixmap();
            }
            const auto* row = d.findChild<QDialogButtonBox*>();
            seen.buttons_in_reach = row && !row->buttons().isEmpty();
            for (QAbstractButton* b : row ? row->buttons() : QList<QAbstractButton*>{})
                seen.buttons_in_reach = seen.buttons_in_reach && b->isVisible() &&
                                        d.rect().contains(QRect(b->mapTo(&d, QPoint(0, 0)), b->size()));
            act(d);
            d.hide();
            return d.result();
        });
        return ui.message_box(text, buttons, MsgIcon::Exclamation, "Open Model", default_button);
    }

    static void click(QDialog& d, QDialogButtonBox::StandardButton which) {
        if (QAbstractButton* b = d.findChild<QDialogButtonBox*>()->button(which)) b->click();
    }
};

// A message that fits opens as a message box; one taller than the screen allows shows its whole
// text in a scrolling area, within four fifths of the screen's height, with its buttons in reach.
TEST_F(QtMessageBox, ATextTooTallForTheScreenScrollsWithTheButtonsInReach) {
    struct Case {
        const char* name;
        std::string text;
        bool scrolls;
    };
    std::string paragraph;
    for (int i = 0; i < 1500; ++i)
        paragraph += "word" + std::to_string(i) + " ";
    const Case cases[] = {
        {"a short message", "The file basin.qx1\r\ndoes not exist.", false},
        {"120 file names", file_list(120), true},
        {"one paragraph of 1500 words", paragraph, true},
    };
    const QRect area = available();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opened seen;
        const MsgAnswer answer =
            open(c.text, MsgButtons::YesNo, 2, seen, [](QDialog& d) { click(d, QDialogButtonBox::Yes); });
        EXPECT_EQ(answer, MsgAnswer::Yes);
        EXPECT_EQ(seen.message_box, !c.scrolls);
        EXPECT_EQ(seen.text, message_text(c.text));
        EXPECT_FALSE(seen.icon.isNull());
        EXPECT_TRUE(seen.buttons_in_reach);
        EXPECT_LE(seen.size.height(), area.height() * 4 / 5);
        EXPECT_LE(seen.size.width(), area.width() * 4 / 5);
        EXPECT_TRUE(area.contains(seen.frame)) << seen.frame.x() << "," << seen.frame.y() << " "
                                               << seen.frame.width() << "x" << seen.frame.height();
    }
}

// Lists of a growing number of lines stay message boxes while they fit and scroll from then on:
// the box is never taller than four fifths of the screen, and the last one kept is not short.
TEST_F(QtMessageBox, AListGrowingLineByLineTurnsToAScrollingAreaOnlyWhenItNoLongerFits) {
    const int highest = available().height() * 4 / 5;
    int last_box = 0, tallest_box = 0, first_scrolling = 0;
    for (int lines = 1; lines <= 100; ++lines) {
        Opened seen;
        open(file_list(lines), MsgButtons::OK, 1, seen, [](QDialog& d) { click(d, QDialogButtonBox::Ok); });
        ASSERT_LE(seen.size.height(), highest) << lines << " lines";
        ASSERT_TRUE(seen.buttons_in_reach) << lines << " lines";
        if (seen.message_box) {
            ASSERT_EQ(first_scrolling, 0) << lines << " lines open as a message box again";
            last_box = lines;
            tallest_box = seen.size.height();
        } else if (first_scrolling == 0) {
            first_scrolling = lines;
        }
    }
    EXPECT_EQ(first_scrolling, last_box + 1);
    EXPECT_GT(tallest_box, highest * 3 / 4) << "the last message box kept had " << last_box << " lines";
}

// Escape (from the text or the buttons), Return and the window's close button answer in the
// scrolling window as in a message box.
TEST_F(QtMessageBox, KeysAndClosingAnswerAlikeInBothWindows) {
    struct Case {
        MsgButtons buttons;
        int default_button;
        MsgAnswer escape, enter;
    };
    const Case cases[] = {
        {MsgButtons::OK, 1, MsgAnswer::OK, MsgAnswer::OK},
        {MsgButtons::OKCancel, 1, MsgAnswer::Cancel, MsgAnswer::OK},
        {MsgButtons::YesNo, 1, MsgAnswer::No, MsgAnswer::Yes},
        {MsgButtons::YesNoCancel, 2, MsgAnswer::Cancel, MsgAnswer::No},
        {MsgButtons::AbortRetryIgnore, 2, MsgAnswer::Abort, MsgAnswer::Retry},
        {MsgButtons::RetryCancel, 2, MsgAnswer::Cancel, MsgAnswer::Cancel},
    };
    const auto key = [](Qt::Key k) {
        return [k](QDialog& d) {
            // Where the key goes first: the text of a scrolling window, else the focused button.
            QWidget* to = d.findChild<QPlainTextEdit*>();
            if (!to) to = d.focusWidget() ? d.focusWidget() : &d;
            QTest::keyClick(to, k);
        };
    };
    for (const Case& c : cases)
        for (const bool scrolls : {false, true}) {
            SCOPED_TRACE(std::to_string(int(c.buttons)) + (scrolls ? " scrolling" : " message box"));
            const std::string text = scrolls ? file_list(120) : "Save the changes?";
            Opened seen;
            EXPECT_EQ(open(text, c.buttons, c.default_button, seen, key(Qt::Key_Escape)), c.escape);
            ASSERT_EQ(seen.message_box, !scrolls);
            EXPECT_EQ(open(text, c.buttons, c.default_button, seen, key(Qt::Key_Return)), c.enter);
            EXPECT_EQ(open(text, c.buttons, c.default_button, seen, [](QDialog& d) { d.close(); }), c.escape);
        }
}

} // namespace
} // namespace qx
