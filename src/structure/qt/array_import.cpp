/*
 * Runs a modal dialog that merges a number file into the slot the array browser is showing. The
 * form is built once per opening, load() presets its fields, and OK_Click checks the file name and
 * start position before anything is read. The slot is then copied into a Value_Block,
 * Load_Array_File works on that block, and the result goes back into Browse_Buffer only when the
 * outcome is done. Callers get no return value: the outcome shows in the buffer and in
 * Matrix_Modified, while the chosen file type outlives the dialog in Load_File_Type.
 */
#include "structure/qt/array_import.h"

#include "core/services/busy_pointer.h"
#include "core/services/file_dialogs.h"
#include "core/services/hooks.h"
#include "core/services/qt/center_window.h"
#include "core/state/state.h"
#include "platform/files.h"
#include "platform/guard.h"
#include "platform/number_forms.h"
#include "platform/numbers.h"
#include "platform/qt/modal.h"
#include "platform/runtime_error.h"
#include "platform/typed_numbers.h"
#include "platform/ui.h"
#include "structure/array_files.h"
#include "structure/qt/array_browser.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace qx::structure {

namespace {

constexpr int kHelpContext = 73;

// With auto-default off, Enter pressed in a text field does not click the button. The parent
// widget owns the button and deletes it.
QPushButton* button(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// A start position by the number rule without its comma replacement, to the nearest integer;
// nothing when outside 1..limit.
std::optional<int> start_position(const QString& text, int limit) {
    double v = 0;
    try {
        // Rounding comes before the range test, so 0.6 becomes 1 and is accepted, while 0.5 rounds
        // to the even 0 and is refused. With a limit of 10, 10.5 rounds to 10 and passes.
        v = round_half_even(read_typed_number(text.toStdString()));
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
    // The negated form also refuses NaN, for which both comparisons are false. Testing before the
    // cast matters, since converting a double outside the range of int is undefined.
    if (!(v >= 1 && v <= limit)) return std::nullopt;
    return static_cast<int>(v);
}

} // namespace

// Counted from 0 in the order of the open dialog's filters: 0 for *.DAT, 1 for *.GRD. Being
// static, it keeps the last choice for the next opening.
std::int16_t& Load_File_Type() {
    static std::int16_t type = 0;
    return type;
}

Matrix_Load::Matrix_Load() {
    setObjectName(QStringLiteral("Matrix_Load"));
    setWindowTitle(QStringLiteral("Load Array"));
    Text1_ = new QLineEdit(this);
    Text1_->setObjectName(QStringLiteral("Text1"));
    LoadMatrixOpenFile_ = new QPushButton(this);
    LoadMatrixOpenFile_->setObjectName(QStringLiteral("LoadMatrixOpenFile"));
    LoadMatrixOpenFile_->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    LoadMatrixOpenFile_->setAutoDefault(false);
    StartCol_ = new QLineEdit(this);
    StartCol_->setObjectName(QStringLiteral("StartCol"));
    StartRow_ = new QLineEdit(this);
    StartRow_->setObjectName(QStringLiteral("StartRow"));
    // The order is binding: OK_Click casts the index of the checked button straight to Load_Mode,
    // so captions and enumerators must stay in step.
    static constexpr const char* kOptions[] = {"Replace", "Add", "Subtract", "Multiply", "Divide"};
    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    auto* options_layout = new QVBoxLayout(options);
    for (std::size_t i = 0; i < LoadOption_.size(); ++i) {
        // Sharing the group box as parent makes the radio buttons exclusive, so checking one
        // clears the others.
        LoadOption_[i] = new QRadioButton(QString::fromLatin1(kOptions[i]), options);
        LoadOption_[i]->setObjectName(QStringLiteral("LoadOption_%1").arg(i));
        options_layout->addWidget(LoadOption_[i]);
    }
    Label1_ = new QLabel(this);
    Label1_->setObjectName(QStringLiteral("Label1"));
    OK_ = button(this, "OK", "OK");
    Cancel_ = button(this, "Cancel", "Cancel");
    Help_ = button(this, "Help", "Help");

    auto* file = new QHBoxLayout;
    file->addWidget(new QLabel(QStringLiteral("File:"), this));
    file->addWidget(Text1_, 1);
    file->addWidget(LoadMatrixOpenFile_);
    auto* start = new QGroupBox(QStringLiteral("Start Position"), this);
    auto* start_layout = new QGridLayout(start);
    start_layout->addWidget(new QLabel(QStringLiteral("Column ( J ):"), start), 0, 0);
    start_layout->addWidget(StartCol_, 0, 1);
    start_layout->addWidget(new QLabel(QStringLiteral("Row ( I ):"), start), 1, 0);
    start_layout->addWidget(StartRow_, 1, 1);
    auto* middle = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(start);
    left->addWidget(Label1_);
    left->addStretch(1);
    middle->addLayout(left);
    middle->addWidget(options);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {OK_, Cancel_, Help_})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(file);
    layout->addLayout(middle);
    layout->addLayout(buttons);

    connect(LoadMatrixOpenFile_, &QPushButton::clicked, this,
            [this] { guard_event([&] { LoadMatrixOpenFile_Click(); }); });
    connect(OK_, &QPushButton::clicked, this, [this] { guard_event([&] { OK_Click(); }); });
    connect(Cancel_, &QPushButton::clicked, this, [this] { guard_event([&] { Cancel_Click(); }); });
    connect(Help_, &QPushButton::clicked, this, [this] { guard_event([&] { Help_Click(); }); });
}

void Matrix_Load::load() {
    const core::State& s = core::state();
    core::Center_Window(this);
    StartCol_->setText(QStringLiteral("1"));
    StartRow_->setText(QStringLiteral("1"));
    Text1_->clear();
    // Presetting one button ensures that an option is checked by the time OK is clicked.
    LoadOption_[0]->setChecked(true);
    Label1_->setText(QString::fromStdString("Maximum Numbers:\nColumn=" + sign_blank(s.Model_Header.NCOL) +
                                            "; Row=" + sign_blank(s.Model_Header.NROW)));
}

void Matrix_Load::LoadMatrixOpenFile_Click() {
    std::string name, title;
    bool chosen = false;
    // The dialog counts filters from 1 and the stored type from 0, so type 1 is offered as filter
    // 2, and a returned filter 1 is stored as 0.
    std::int16_t filter = static_cast<std::int16_t>(Load_File_Type() + 1);
    core::Show_Open_Dialog(name, title, "DAT", "Load Matrix",
                           "ASCII Array Files (*.DAT)|*.DAT|SURFER GRD Files(*.GRD)|*.GRD", chosen, filter);
    // A cancelled dialog leaves both the stored type and the file field as they were.
    if (!chosen) return;
    Load_File_Type() = static_cast<std::int16_t>(filter - 1);
    if (!name.empty() && file_exists(name)) Text1_->setText(QString::fromStdString(name));
}

// Each failed check shows a message and returns with the dialog still open, so the entries can be
// corrected.
void Matrix_Load::OK_Click() {
    core::State& s = core::state();
    const int ncol = s.Model_Header.NCOL, nrow = s.Model_Header.NROW;
    const std::string name = Text1_->text().toStdString();
    if (name.empty() || !file_exists(name)) {
        ui().message_box("The file " + name + " does not exist.", MsgButtons::OK, MsgIcon::Exclamation);
        return;
    }
    // A decimal comma or a thousands point would be read as another number.
    for (const auto& [box, caption] :
         {std::pair{StartCol_, "Column ( J )"}, std::pair{StartRow_, "Row ( I )"}})
        if (const auto refusal = typed_number_refusal(caption, box->text().toStdString(), true)) {
            ui().message_box(*refusal, MsgButtons::OK, MsgIcon::Exclamation);
            box->setFocus();
            return;
        }
    const auto column = start_position(StartCol_->text(), ncol);
    if (!column) {
        ui().message_box("Valid range is 1 to " + digits_or_empty(ncol), MsgButtons::OK,
                         MsgIcon::Exclamation);
        StartCol_->setFocus();
        return;
    }
    const auto row = start_position(StartRow_->text(), nrow);
    if (!row) {
        ui().message_box("Valid range is 1 to " + digits_or_empty(nrow), MsgButtons::OK,
                         MsgIcon::Exclamation);
        StartRow_->setFocus();
        return;
    }
    // Set before the file is read, so the new position stays even when the load then fails.
    s.Current_Column = static_cast<std::int16_t>(*column);
    s.Current_Row = static_cast<std::int16_t>(*row);

    VbArray<float, 3>& buffer = Browse_Buffer();
    const std::int16_t slot = Browse_Slot();
    // The load works on a copy of the shown slot, which keeps a failed read from leaving the
    // buffer half changed. The copy starts with the present values because the arithmetic options
    // need them as operands.
    Value_Block block;
    block.ncol = ncol;
    block.nrow = nrow;
    block.values.resize(static_cast<std::size_t>(ncol) * static_cast<std::size_t>(nrow));
    for (int r = 1; r <= nrow; ++r)
        for (int c = 1; c <= ncol; ++c)
            block.at(c, r) = buffer(c, r, slot);
    int mode = 0;
    for (std::size_t i = 0; i < LoadOption_.size(); ++i)
        if (LoadOption_[i]->isChecked()) mode = static_cast<int>(i);

    // Declared outside the inner block so that the busy pointer object is destroyed before a
    // failure message appears.
    Load_Outcome outcome;
    {
        core::BusyPointer busy;
        outcome =
            Load_Array_File(name, name, Load_File_Type(), static_cast<Load_Mode>(mode), *column, *row, block);
    }
    if (!outcome.done) {
        ui().message_box(outcome.message, MsgButtons::OK, outcome.icon);
        return;
    }
    for (int r = 1; r <= nrow; ++r)
        for (int c = 1; c <= ncol; ++c)
            buffer(c, r, slot) = block.at(c, r);
    // Set only after the whole block is copied back; a refused or failed load leaves the flag
    // untouched.
    Matrix_Modified() = -1;
    accept();
}

void Matrix_Load::Cancel_Click() {
    reject();
}

void Matrix_Load::Help_Click() {
    hooks().Call_Help(kHelpContext);
}

// The form lives only for this call, and load() must run before exec_modal because the constructor
// leaves the fields empty and no option checked.
void Show_Matrix_Load() {
    Matrix_Load form;
    form.load();
    exec_modal(form);
}

} // namespace qx::structure
