/*
 * Holds two modal input dialogs over the shared core state. The cell size dialog is filled from
 * the element at the cursor, and its OK hands five raw texts to a store function that checks them
 * all before it writes the first. The one-number dialog reports back through Dialog_OK and
 * OneValue_Value instead of a return value of its own. Both are built once and reused, so load has
 * to run before each showing to replace what the last visit left. A refused entry beeps, shows a
 * message and returns the focus to its field with the dialog still open.
 */
#include "structure/qt/small_dialogs.h"

#include "core/display/grid_coordinates.h"
#include "core/modelfile/status_table.h"
#include "core/services/hooks.h"
#include "core/services/qt/center_window.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/guard.h"
#include "platform/number_forms.h"
#include "platform/numbers.h"
#include "platform/qt/modal.h"
#include "platform/runtime_error.h"
#include "platform/typed_numbers.h"
#include "platform/ui.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cfloat>
#include <cmath>

namespace qx::structure {

namespace {

QPushButton* button(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    // QPushButton inside a QDialog is an auto-default button unless told otherwise, so Enter in a
    // text field could press whichever button Qt picks. With this off, Enter presses a button only
    // where setDefault is called.
    b->setAutoDefault(false);
    return b;
}

// A typed size in single precision; nothing when it cannot be read or is too large.
std::optional<float> typed_single(const std::string& text) {
    try {
        const double v = read_typed_number(text);
        // The range is tested in double precision because converting an out-of-range double to
        // float is undefined. FLT_MAX is about 3.4e38, so 1e39 gives nothing while 1e38 passes.
        if (std::fabs(v) > FLT_MAX) return std::nullopt;
        return static_cast<float>(v);
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
}

} // namespace

// ---- GridSize ----

std::optional<GridSize_Refusal> GridSize_Store(const std::array<std::string, 5>& texts) {
    // A decimal comma or a thousands point would be read as another number.
    const char* captions[] = {"Column size", "Row size", "Column refinement", "Row refinement",
                              core::Data_Status(2, 5) != 0 ? "Cross Section refinement" : "Layer refinement"};
    // All five texts pass this test before a number is converted, so a badly written layer factor
    // is reported ahead of a negative width. The loop index is also the index of the box that gets
    // the focus.
    for (int i = 0; i < 5; ++i)
        if (auto refusal = typed_number_refusal(captions[i], texts[static_cast<std::size_t>(i)], true))
            return GridSize_Refusal{*refusal, "Error", i};
    float sizes[2] = {};
    for (int i = 0; i < 2; ++i) {
        const auto v = typed_single(texts[static_cast<std::size_t>(i)]);
        // The test is made on the single precision value and written as a negation, so zero, a NaN
        // and a positive number too small for a float are refused as well.
        if (!v || !(*v > 0)) return GridSize_Refusal{"Please enter a positive value!", "Error", i};
        sizes[i] = *v;
    }
    std::int16_t factors[3] = {};
    for (int i = 0; i < 3; ++i) {
        // An unreadable text and a number that does not fit 16 bits both end in the catch and
        // leave f empty, so they get the same range message as 0 or 11. Factor i sits in box i +
        // 2: a bad layer factor has i = 2 and sends the focus to box 4.
        std::optional<std::int16_t> f;
        try {
            f = to_int16(read_typed_number(texts[static_cast<std::size_t>(i + 2)]));
        } catch (const RuntimeError&) {
        }
        if (!f || *f < 1 || *f > 10) return GridSize_Refusal{"Valid range is 1 to 10", "", i + 2};
        factors[i] = *f;
    }
    core::State& s = core::state();
    // From here on nothing is refused: each assignment is a step of its own under this scope, and
    // the function reports success whatever the steps did.
    ErrorScope err{"GridSize", "OK_Click", Trap::Quiet};
    err.step([&] { s.DELR(s.Current_Column) = sizes[0]; });
    err.step([&] { s.DELC(s.Current_Row) = sizes[1]; });
    err.step([&] { s.Refine_Col(s.Current_Column) = factors[0]; });
    err.step([&] { s.Refine_Row(s.Current_Row) = factors[1]; });
    err.step([&] { s.Refine_Lay(s.Current_Layer) = factors[2]; });
    // Must follow the two size assignments, since the coordinates are to reflect the new width and
    // height.
    err.step([] { core::Calc_Cell_Coordinates(); });
    err.step([&] { s.Copied_Column_Width = s.DELR(s.Current_Column); });
    err.step([&] { s.Copied_Row_Height = s.DELC(s.Current_Row); });
    return std::nullopt;
}

std::string GridSize_Label() {
    const core::State& s = core::state();
    return "Number of Columns =" + sign_blank(s.Model_Header.NCOL) +
           "\rNumber of Rows =" + sign_blank(s.Model_Header.NROW) + "\rCurrent Position (Column, Row) = (" +
           short_text(s.Current_Column) + "," + sign_blank(s.Current_Row) + ")";
}

GridSize::GridSize() : QDialog(nullptr) {
    setObjectName(QStringLiteral("GridSize"));
    setWindowTitle(QStringLiteral("Size of Column and Row"));
    setModal(true);
    // The position in this array is a contract: 0 width, 1 height, 2 to 4 the refinement factors.
    // load, OK_Click, GridSize_Store and the box number of a refusal all use the same order.
    for (std::size_t i = 0; i < Grid_size_.size(); ++i) {
        Grid_size_[i] = new QLineEdit(this);
        Grid_size_[i]->setObjectName(QStringLiteral("Grid_size_%1").arg(i));
    }
    Frame1_ = new QGroupBox(QStringLiteral("Size"), this);
    Frame1_->setObjectName(QStringLiteral("Frame1"));
    auto* f1 = new QFormLayout(Frame1_);
    f1->addRow(QStringLiteral("Column:"), Grid_size_[0]);
    f1->addRow(QStringLiteral("Row:"), Grid_size_[1]);
    refinement_ = new QGroupBox(QStringLiteral("Refinement"), this);
    refinement_->setObjectName(QStringLiteral("refinement"));
    Label5_ = new QLabel(QStringLiteral("Layer:"), refinement_);
    Label5_->setObjectName(QStringLiteral("Label5"));
    auto* f2 = new QFormLayout(refinement_);
    f2->addRow(QStringLiteral("Column:"), Grid_size_[2]);
    f2->addRow(QStringLiteral("Row:"), Grid_size_[3]);
    f2->addRow(Label5_, Grid_size_[4]);
    Label_ = new QLabel(this);
    Label_->setObjectName(QStringLiteral("Label"));
    OK_ = button(this, "OK", "OK");
    OK_->setDefault(true);
    Cancel_ = button(this, "Cancel", "Cancel");
    Help_button_ = button(this, "Help_button", "Help");

    auto* frames = new QHBoxLayout;
    frames->addWidget(Frame1_);
    frames->addWidget(refinement_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OK_);
    buttons->addWidget(Cancel_);
    buttons->addWidget(Help_button_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(frames);
    layout->addWidget(Label_);
    layout->addLayout(buttons);

    connect(OK_, &QPushButton::clicked, this, [this] { guard_event([&] { OK_Click(); }); });
    connect(Cancel_, &QPushButton::clicked, this, [this] { guard_event([&] { Cancel_Click(); }); });
    connect(Help_button_, &QPushButton::clicked, this, [this] { guard_event([&] { Help_button_Click(); }); });
}

void GridSize::load() {
    core::Center_Window(this);
    core::State& s = core::state();
    // An element that does not exist shows as empty and is refused on OK.
    auto show = [](QLineEdit* box, auto read) {
        std::string text;
        // The callers pass lambdas, not values, so that the array subscript is evaluated inside
        // this try. Passing s.DELR(...) directly would throw before show was entered and leave the
        // remaining boxes unfilled.
        try {
            text = sign_blank(read());
        } catch (const RuntimeError&) {
        }
        box->setText(QString::fromStdString(text));
    };
    show(Grid_size_[0], [&] { return s.DELR(s.Current_Column); });
    show(Grid_size_[1], [&] { return s.DELC(s.Current_Row); });
    show(Grid_size_[2], [&] { return s.Refine_Col(s.Current_Column); });
    show(Grid_size_[3], [&] { return s.Refine_Row(s.Current_Row); });
    show(Grid_size_[4], [&] { return s.Refine_Lay(s.Current_Layer); });
    const bool defined = core::Data_Status(2, 3) == 2 || core::Data_Status(2, 4) == 2;
    // Disabling only stops typing. OK_Click still collects the three factors, and GridSize_Store
    // still checks and stores them.
    refinement_->setEnabled(defined);
    for (int i = 2; i <= 4; ++i)
        Grid_size_[static_cast<std::size_t>(i)]->setEnabled(defined);
    Label5_->setText(core::Data_Status(2, 5) != 0 ? QStringLiteral("Cross Section:")
                                                  : QStringLiteral("Layer:"));
    // Every visit starts in the width with its text selected: the dialog would otherwise keep the
    // focus of its last visit (often the OK button), and typed text would not reach the width.
    Grid_size_[0]->setFocus();
    Grid_size_[0]->selectAll();
}

// GridSize_Label separates its lines with a lone CR, while QLabel breaks plain text at LF, hence
// the replacement.
void GridSize::set_label(const std::string& text) {
    QString shown = QString::fromStdString(text);
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Label_->setText(shown);
}

void GridSize::OK_Click() {
    std::array<std::string, 5> texts;
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = Grid_size_[i]->text().toStdString();
    if (const auto refusal = GridSize_Store(texts)) {
        ui().beep();
        ui().message_box(refusal->text, MsgButtons::OK, MsgIcon::Exclamation, refusal->title);
        Grid_size_[static_cast<std::size_t>(refusal->box)]->setFocus();
        return;
    }
    accept();
}

void GridSize::Cancel_Click() {
    reject();
}

void GridSize::Help_button_Click() {
    hooks().Call_Help(6);
}

// Created on first call, because a widget needs a running QApplication, and kept through a pointer
// so that no static destructor deletes it at exit.
GridSize& GridSize_Form() {
    static GridSize* form = new GridSize;
    return *form;
}

void Show_GridSize(const std::string& label) {
    GridSize& form = GridSize_Form();
    form.load();
    form.set_label(label);
    exec_modal(form);
}

// ---- OneValue ----

OneValue::OneValue() : QDialog(nullptr) {
    setObjectName(QStringLiteral("OneValue"));
    setWindowTitle(QStringLiteral("OneValue"));
    setModal(true);
    Label1_ = new QLabel(QStringLiteral("Label1"), this);
    Label1_->setObjectName(QStringLiteral("Label1"));
    Label1_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Text1_ = new QLineEdit(QStringLiteral("Text1"), this);
    Text1_->setObjectName(QStringLiteral("Text1"));
    OK_ = button(this, "Command1_0", "OK");
    Cancel_ = button(this, "Command1_1", "Cancel");
    auto* row = new QHBoxLayout;
    row->addWidget(Label1_);
    row->addWidget(Text1_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OK_);
    buttons->addWidget(Cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    connect(OK_, &QPushButton::clicked, this, [this] { guard_event([&] { Command1_Click(0); }); });
    connect(Cancel_, &QPushButton::clicked, this, [this] { guard_event([&] { Command1_Click(1); }); });
    // Escape cancels (QDialog's reject); there is no default button, so Enter confirms nothing.
}

// Dialog_OK starts as -1, not confirmed. Escape and the close box reach QDialog's reject without
// passing Command1_Click, so they count as cancelled only because of this preset.
void OneValue::load() {
    core::Center_Window(this);
    core::state().Dialog_OK = -1;
}

void OneValue::set_texts(const std::string& caption, const std::string& prompt, const std::string& value) {
    setWindowTitle(QString::fromStdString(caption));
    Label1_->setText(QString::fromStdString(prompt));
    Text1_->setText(QString::fromStdString(value));
}

// Can still be read after the dialog has closed, as the form and its field live on until the next
// set_texts.
std::string OneValue::text() const {
    return Text1_->text().toStdString();
}

// Index is 0 for OK and 1 for Cancel. Dialog_OK becomes 0 only after the last check, so each
// earlier return leaves the dialog open and unconfirmed.
void OneValue::Command1_Click(int Index) {
    core::State& s = core::state();
    if (Index == 1) {
        s.Dialog_OK = -1;
        reject();
        return;
    }
    // The prompt doubles as the field name in the message, so it should read as one, for example
    // "Period Length:".
    if (const auto refusal = typed_number_refusal(Label1_->text().toStdString(), text(), true)) {
        ui().beep();
        ui().message_box(*refusal, MsgButtons::OK, MsgIcon::Critical);
        Text1_->setFocus();
        return;
    }
    const auto v = typed_single(text());
    if (!v) {
        ui().beep();
        ui().message_box("Please enter a valid value", MsgButtons::OK, MsgIcon::Critical);
        Text1_->setFocus();
        return;
    }
    // Stored before the sign is tested: typing -5 leaves -5 here with Dialog_OK still -1. Read
    // OneValue_Value only after Show_OneValue has returned true.
    s.OneValue_Value = *v;
    if (*v < 0) {
        ui().beep();
        ui().message_box("Value must be >= 0", MsgButtons::OK, MsgIcon::Critical);
        Text1_->setFocus();
        return;
    }
    s.Dialog_OK = 0;
    accept();
}

OneValue& OneValue_Form() {
    static OneValue* form = new OneValue;
    return *form;
}

// The result comes from Dialog_OK, so load must have reset it first; otherwise a 0 from an earlier
// confirmation would turn a later Escape into a confirmed value.
bool Show_OneValue(const std::string& caption, const std::string& prompt, const std::string& value) {
    OneValue& form = OneValue_Form();
    form.load();
    form.set_texts(caption, prompt, value);
    exec_modal(form);
    return core::state().Dialog_OK == 0;
}

} // namespace qx::structure
