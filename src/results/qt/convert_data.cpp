/*
 * Offers the conversion of a Result Viewer data file to an ASCII array as a small window. Open
 * puts a path into the File box, and Convert passes that text with data_ to Convert_Data, which
 * does the reading, asking and writing. The array read stays in data_ after the conversion until
 * the Exit button clears it.
 */
#include "results/qt/convert_data.h"

#include "core/services/file_dialogs.h"
#include "core/services/hooks.h"
#include "core/services/qt/center_window.h"
#include "platform/error_scope.h"
#include "platform/guard.h"
#include "results/qt/modeless_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace qx::results {

// The File box can be edited, so a path may be typed without using Open. It is not checked here; a
// bad one shows up when Convert_Data tries to read it.
ConvertData::ConvertData() : QDialog(nullptr) {
    setObjectName(QStringLiteral("ConvertData"));
    setWindowTitle(QStringLiteral("Convert Data to ASCII"));
    setModal(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        make_label(this, "Label_Convert", "Convert *.dat (from Result Viewer) to QX ASCII Format :", false));
    layout->addWidget(make_label(
        this, "Label1", "With this tool you are able to convert *.dat files which where created ", false));
    layout->addWidget(make_label(this, "Label2",
                                 "from the Result Viewer into an ASCII format which can be reloaded", false));
    layout->addWidget(make_label(this, "Label3", "in: Grid Editor|Array|Load", false));

    auto* file_row = new QHBoxLayout;
    File_ = new QLineEdit(this);
    File_->setObjectName(QStringLiteral("File"));
    File_->setMinimumWidth(320);
    Open_ = make_button(this, "Open", "", "Load *.dat");
    Open_->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    Convert_ = make_button(this, "Convert", "", "Convert *.dat");
    Convert_->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    file_row->addWidget(File_);
    file_row->addWidget(Open_);
    file_row->addWidget(Convert_);
    layout->addLayout(file_row);

    auto* buttons = new QHBoxLayout;
    OK_ = make_button(this, "OK", "Exit", "Close window");
    Help_ = make_button(this, "Help", "Help", "");
    buttons->addStretch();
    buttons->addWidget(OK_);
    buttons->addWidget(Help_);
    layout->addLayout(buttons);

    // Qt does not support exceptions that leave a slot, so the handlers are called through
    // guard_event.
    connect(Open_, &QPushButton::clicked, this, [this] { guard_event([&] { Open_Click(); }); });
    connect(Convert_, &QPushButton::clicked, this, [this] { guard_event([&] { Convert_Click(); }); });
    connect(OK_, &QPushButton::clicked, this, [this] { guard_event([&] { OK_Click(); }); });
    connect(Help_, &QPushButton::clicked, this, [this] { guard_event([&] { Help_Click(); }); });
}

// Only places the window. The File box and data_ are not reset, so a path from an earlier showing
// is still there.
void ConvertData::load() {
    core::Center_Window(this);
}

void ConvertData::Open_Click() {
    ErrorScope err{"ConvertData", "Open", Trap::Next};
    std::string name, title;
    // Remains false if the dialog call fails before setting it; the path in the File box is then
    // left alone.
    bool chosen = false;
    std::int16_t filter = 1;
    err.step([&] {
        core::Show_Open_Dialog(name, title, "DAT", "Open Data File", "Result Viewer Data File (*.DAT)|*.DAT",
                               chosen, filter);
    });
    if (chosen) File_->setText(QString::fromStdString(name));
}

void ConvertData::Convert_Click() {
    // data_ is replaced only by a successful read. After a failed one it still holds the array of
    // the previous conversion, which data() then returns.
    Convert_Data(File_->text().toStdString(), data_);
}

void ConvertData::OK_Click() {
    // Releases the array, which can be large, since the dialog object lives on after closing.
    // Closing by the title bar does not pass through here and keeps the array.
    data_ = {};
    close();
}

void ConvertData::Help_Click() {
    hooks().Call_Help(99);
}

// Held by pointer so that the widget is not destroyed after the QApplication at program end. The
// same object is returned on each call and must not be deleted.
ConvertData& ConvertData_Form() {
    static ConvertData* form = new ConvertData();
    return *form;
}

void Show_ConvertData() {
    Show_Modeless(ConvertData_Form());
}

} // namespace qx::results
