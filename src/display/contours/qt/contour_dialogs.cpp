/*
 * Modal dialogs that collect the contour settings: spectrum colours, level range, label choice and
 * label number format. Each form is created once and reused, so its load function refills the
 * fields before every showing. The result travels through a flag in the shared state, Dialog_OK
 * or, for the colour dialog, Dialog_Cancelled, where 0 means confirmed; load presets it to -1, so
 * closing the window by other means counts as cancelled. The OK handlers check their input before
 * storing it, so a refused entry keeps the dialog open and the settings unchanged.
 */
#include "display/contours/qt/contour_dialogs.h"

#include "core/display/value_range.h"
#include "core/services/hooks.h"
#include "core/services/qt/center_window.h"
#include "core/state/state.h"
#include "display/contours/contour_engine.h"
#include "platform/guard.h"
#include "platform/numbers.h"
#include "platform/qt/modal.h"
#include "platform/runtime_error.h"
#include "platform/typed_numbers.h"
#include "platform/ui.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cfloat>
#include <cmath>
#include <functional>
#include <optional>

namespace qx::display {

using core::state;

namespace {

// Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a text field
// would then press one of them.
QPushButton* button(QWidget* parent, const QString& name, const char* caption) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// A field's leading number; nothing (after the beep and the message) when it lies beyond the
// single range, or when it would be read as another number (the message names the field's caption).
std::optional<double> field_number(QLineEdit* field, const QString& caption) {
    if (const auto refusal = typed_number_refusal(caption.toStdString(), field->text().toStdString())) {
        ui().beep();
        ui().message_box(*refusal, MsgButtons::OK, MsgIcon::Critical);
        field->setFocus();
        return std::nullopt;
    }
    // Text that cannot be read leaves v empty, so it gets the same message as a number that is too
    // large. The FLT_MAX limit matters because callers narrow the result to float: 1E39 fits a
    // double but not a float.
    std::optional<double> v;
    try {
        v = read_number(field->text().toStdString());
    } catch (const RuntimeError&) {
    }
    if (!v || std::fabs(*v) > FLT_MAX) {
        ui().beep();
        ui().message_box("Please enter a valid value", MsgButtons::OK, MsgIcon::Critical);
        field->setFocus();
        return std::nullopt;
    }
    return v;
}

// Returns nothing, so a handler can leave with "return refuse(...)". Since neither accept nor
// reject is called, the dialog stays open with the cursor in the offending field.
void refuse(const std::string& text, QLineEdit* field) {
    ui().beep();
    ui().message_box(text, MsgButtons::OK, MsgIcon::Critical);
    field->setFocus();
}

// The OK and Cancel row; each button calls click with its index.
QHBoxLayout* ok_cancel(QDialog* d, const std::function<void(int)>& click) {
    // The row has no parent until the caller adds it to the dialog's layout. Each connection holds
    // its own copy of click, because the reference passed in is gone by the time a button is
    // pressed.
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (int i = 0; i < 2; ++i) {
        auto* b = button(d, QStringLiteral("Command1_%1").arg(i), i == 0 ? "OK" : "Cancel");
        row->addWidget(b);
        QObject::connect(b, &QPushButton::clicked, d, [click, i] { guard_event([&] { click(i); }); });
    }
    return row;
}

// Rows of a label and a line field, named Label1_i and Text1_i.
template <std::size_t N>
QGridLayout* field_rows(QDialog* d, std::array<QLabel*, N>& labels, std::array<QLineEdit*, N>& fields) {
    // The number of rows follows from the array size, and both arrays are filled for the caller.
    // Labels start without text; the caller or the form's load function sets it.
    auto* grid = new QGridLayout;
    for (std::size_t i = 0; i < N; ++i) {
        labels[i] = new QLabel(d);
        labels[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
        fields[i] = new QLineEdit(d);
        fields[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        grid->addWidget(labels[i], int(i), 0);
        grid->addWidget(fields[i], int(i), 1);
    }
    return grid;
}

// A dialog of label and field rows above OK and Cancel.
template <class Dialog, std::size_t N>
void build_field_dialog(Dialog* d, const QString& name, std::array<QLabel*, N>& labels,
                        std::array<QLineEdit*, N>& fields) {
    // A template on the dialog class, because the buttons must reach that class's own
    // Command1_Click, which QDialog does not have. Fields are created before the buttons, which
    // also gives the tab order.
    d->setObjectName(name);
    d->setModal(true);
    auto* grid = field_rows(d, labels, fields);
    auto* buttons = ok_cancel(d, [d](int i) { d->Command1_Click(i); });
    auto* layout = new QVBoxLayout(d);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

// Cancel (any button but OK): marks the dialog cancelled and closes it; true when so.
bool cancelled(QDialog& d, int Index) {
    if (Index == 0) return false;
    state().Dialog_OK = -1;
    d.reject();
    return true;
}

// Loads the form and shows it modally; true when the user confirmed (Dialog_OK 0).
template <class Form> bool show_confirmed(Form& form) {
    // load has to run first: it sets Dialog_OK to -1, and without that a confirmation left by an
    // earlier dialog would be taken for this one.
    form.load();
    exec_modal(form);
    return state().Dialog_OK == 0;
}

// The limits are applied before the cast, since converting a floating value outside the target's
// range is undefined. 70000 becomes 32767.
std::int16_t clamp_int16(double v) {
    const double r = round_half_even(v);
    if (r > 32767) return 32767;
    if (r < -32768) return -32768;
    return static_cast<std::int16_t>(r);
}

} // namespace

// ---- ColorSpecturm ----

ColorSpecturm::ColorSpecturm() : QDialog(nullptr) {
    // The two colour buttons have no caption because their face shows the colour itself. The
    // handlers capture i by value, as the loop variable no longer exists when a button is clicked.
    // The row of three buttons is built here because ok_cancel makes only two.
    setObjectName(QStringLiteral("ColorSpecturm"));
    setWindowTitle(QStringLiteral("Color Spectrum"));
    setModal(true);
    auto* grid = new QGridLayout;
    const char* captions[2] = {"Minimum Color", "Maximum Color"};
    for (int i = 0; i < 2; ++i) {
        auto* label = new QLabel(QString::fromLatin1(captions[i]), this);
        label->setObjectName(QStringLiteral("Label1_%1").arg(i));
        CmdBtn1_[std::size_t(i)] = button(this, QStringLiteral("CmdBtn1_%1").arg(i), "");
        CmdBtn1_[std::size_t(i)]->setMinimumSize(60, 30);
        grid->addWidget(label, 0, i);
        grid->addWidget(CmdBtn1_[std::size_t(i)], 1, i);
        connect(CmdBtn1_[std::size_t(i)], &QPushButton::clicked, this,
                [this, i] { guard_event([&] { CmdBtn1_Click(i); }); });
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const char* names[3] = {"OK", "Cancel", "Help"};
    for (int i = 0; i < 3; ++i) {
        auto* b = button(this, QStringLiteral("Command1_%1").arg(i), names[i]);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, i] { guard_event([&] { Command1_Click(i); }); });
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

// Unpacks red from the lowest byte, then green and blue, the same packing AssignColor uses.
// 16711680 gives rgb(0, 0, 255).
void ColorSpecturm::show_color(int Index) {
    const std::int32_t c = colors_[std::size_t(Index)];
    // A flat face with a border: without one the style shades the colour into a gradient.
    CmdBtn1_[std::size_t(Index)]->setStyleSheet(
        QStringLiteral("background-color: rgb(%1, %2, %3); border: 1px solid black;")
            .arg(c & 255)
            .arg((c >> 8) & 255)
            .arg((c >> 16) & 255));
}

// Spectrum_Caller selects the pair to edit: 0 the end colours of the contour lines, 1 those of the
// fills, 2 the trace colours, anything else two blacks. colors_ is a working copy, so nothing in
// the state changes until OK.
void ColorSpecturm::load() {
    core::Center_Window(this);
    auto& s = state();
    s.Dialog_Cancelled = -1;
    switch (s.Spectrum_Caller) {
    case 0:
        colors_ = {static_cast<std::int32_t>(s.Spectrum_Value_1),
                   static_cast<std::int32_t>(s.Spectrum_Value_2)};
        break;
    case 1:
        colors_ = {static_cast<std::int32_t>(s.Spectrum_Value_3),
                   static_cast<std::int32_t>(s.Spectrum_Value_4)};
        break;
    case 2:
        colors_ = {s.Color_Min_Trace, s.Color_Max_Trace};
        break;
    default:
        colors_ = {0, 0};
        break;
    }
    show_color(0);
    show_color(1);
}

// A choice that returns no colour keeps the present one. Only the working copy and the button face
// change here.
void ColorSpecturm::CmdBtn1_Click(int Index) {
    if (Index < 0 || Index > 1) return;
    const std::optional<std::int32_t> c = ui().choose_color(colors_[std::size_t(Index)]);
    if (!c) return;
    colors_[std::size_t(Index)] = *c;
    show_color(Index);
}

// Writes the pair back to the place load took it from, so Spectrum_Caller must not change while
// the dialog is open. With a caller other than 0 to 2, OK confirms but stores nothing. The level
// table is not recoloured here; AssignColor does that from the stored values.
void ColorSpecturm::Command1_Click(int Index) {
    auto& s = state();
    if (Index == 0) {
        switch (s.Spectrum_Caller) {
        case 0:
            s.Spectrum_Value_1 = static_cast<float>(colors_[0]);
            s.Spectrum_Value_2 = static_cast<float>(colors_[1]);
            break;
        case 1:
            s.Spectrum_Value_3 = static_cast<float>(colors_[0]);
            s.Spectrum_Value_4 = static_cast<float>(colors_[1]);
            break;
        case 2:
            s.Color_Min_Trace = colors_[0];
            s.Color_Max_Trace = colors_[1];
            break;
        default:
            break;
        }
        s.Dialog_Cancelled = 0;
        accept();
        return;
    }
    if (Index == 1) {
        s.Dialog_Cancelled = -1;
        reject();
        return;
    }
    // Help also closes the dialog. Dialog_Cancelled still holds the -1 from load, so the caller
    // sees it as not confirmed.
    hooks().Call_Help(72);
    reject();
}

// Created on the first call and never deleted, so no widget destructor runs at program exit, when
// the QApplication may already be gone. The other form functions work the same way.
ColorSpecturm& ColorSpecturm_Form() {
    static ColorSpecturm* form = new ColorSpecturm;
    return *form;
}

// The caller number must be stored before load, which reads it to choose the colours. This dialog
// reports through Dialog_Cancelled and leaves Dialog_OK alone, so show_confirmed cannot be used
// for it.
bool Show_ColorSpecturm(std::int16_t caller) {
    state().Spectrum_Caller = caller;
    ColorSpecturm& form = ColorSpecturm_Form();
    form.load();
    exec_modal(form);
    return state().Dialog_Cancelled == 0;
}

// ---- ContourLevels ----

ContourLevels::ContourLevels() : QDialog(nullptr) {
    build_field_dialog(this, QStringLiteral("ContourLevels"), Label1_, Text1_);
}

// Proposes the layer's own value range and a tenth of it as the interval, so values from 0 to 50
// suggest 5. The range accepted last time is not shown again. Contour_Parameter must be set before
// the dialog opens.
void ContourLevels::load() {
    core::Center_Window(this);
    auto& s = state();
    s.Dialog_OK = -1;
    setWindowTitle(QStringLiteral("Contour Levels"));
    Label1_[0]->setText(QStringLiteral("Minimum="));
    Label1_[1]->setText(QStringLiteral("Maximum="));
    Label1_[2]->setText(QStringLiteral("Interval="));
    float mx = 0, mn = 0;
    core::Get_Layer_Value_Range(s.Contour_Parameter, s.Contour_Range_Mode, mx, mn);
    Text1_[0]->setText(qs(sign_blank(mn)));
    Text1_[1]->setText(qs(sign_blank(mx)));
    Text1_[2]->setText(qs(sign_blank((mx - mn) / 10)));
}

// Fields are read from top to bottom, stopping at the first one refused. The accepted range goes
// to contours(), where Build_Contour_Levels picks it up; the table itself is not changed here.
void ContourLevels::Command1_Click(int Index) {
    if (cancelled(*this, Index)) return;
    auto& s = state();
    double v[3];
    for (int i = 0; i < 3; ++i) {
        const auto n = field_number(Text1_[std::size_t(i)], Label1_[std::size_t(i)]->text());
        if (!n) return;
        v[i] = *n;
    }
    // Narrowing comes before the checks, so the values tested are the ones stored. An interval of
    // 1E-50 becomes 0 as a float and is refused, which keeps the later division by the interval
    // valid. Equal limits are accepted and lead to a single level.
    const float mn = static_cast<float>(v[0]), mx = static_cast<float>(v[1]), step = static_cast<float>(v[2]);
    if (mx < mn) return refuse("Minimum > Maximum", Text1_[0]);
    if (step <= 0) return refuse("Value must be > 0", Text1_[2]);
    s.Dialog_OK = 0;
    auto& c = contours();
    c.Contour_Min = mn;
    c.Contour_Max = mx;
    c.Contour_Interval = step;
    accept();
}

ContourLevels& ContourLevels_Form() {
    static ContourLevels* form = new ContourLevels;
    return *form;
}

bool Show_ContourLevels() {
    return show_confirmed(ContourLevels_Form());
}

// ---- ContourLabels ----

ContourLabels::ContourLabels() : QDialog(nullptr) {
    build_field_dialog(this, QStringLiteral("ContourLabels"), Label1_, Text1_);
}

// Both fields start at 1, which labels every level, whatever was accepted last time.
void ContourLabels::load() {
    core::Center_Window(this);
    state().Dialog_OK = -1;
    setWindowTitle(QStringLiteral("Contour Labels"));
    Label1_[0]->setText(QStringLiteral("First labeled contour line:"));
    Label1_[1]->setText(QStringLiteral("Labeled line frequency:"));
    for (int i = 0; i < 2; ++i) {
        Label1_[std::size_t(i)]->setVisible(true);
        Text1_[std::size_t(i)]->setVisible(true);
        Text1_[std::size_t(i)]->setText(QStringLiteral("1"));
    }
}

// Both fields are read before either is checked against its limits, so an unreadable frequency is
// reported ahead of a first line that is out of range. The limit for the first line follows the
// current Contour_Count, so the table must be filled before this dialog is shown.
void ContourLabels::Command1_Click(int Index) {
    if (cancelled(*this, Index)) return;
    auto& s = state();
    const auto first = field_number(Text1_[0], Label1_[0]->text());
    if (!first) return;
    const auto frequency = field_number(Text1_[1], Label1_[1]->text());
    if (!frequency) return;
    if (*first > s.Contour_Count || *first <= 0)
        return refuse("Valid range is 1 to" + sign_blank(s.Contour_Count), Text1_[0]);
    if (*frequency <= 0) return refuse("Value must be > 0", Text1_[1]);
    s.Dialog_OK = 0;
    // Only the choice is stored here; the label switches in the table change when
    // Label_Contour_Levels runs.
    contours().First_Labelled = clamp_int16(*first);
    contours().Label_Frequency = clamp_int16(*frequency);
    accept();
}

ContourLabels& ContourLabels_Form() {
    static ContourLabels* form = new ContourLabels;
    return *form;
}

bool Show_ContourLabels() {
    return show_confirmed(ContourLabels_Form());
}

// ---- labelFormat ----

labelFormat::labelFormat() : QDialog(nullptr) {
    setObjectName(QStringLiteral("labelFormat"));
    setWindowTitle(QStringLiteral("Label Format"));
    setModal(true);
    // The group makes the two options exclude each other, and their ids match the values of
    // Label_Format_Kind.
    auto* group = new QButtonGroup(this);
    auto* options = new QHBoxLayout;
    const char* kinds[2] = {"Fixed", "Exponential"};
    for (int i = 0; i < 2; ++i) {
        Option1_[std::size_t(i)] = new QRadioButton(QString::fromLatin1(kinds[i]), this);
        Option1_[std::size_t(i)]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        group->addButton(Option1_[std::size_t(i)], i);
        options->addWidget(Option1_[std::size_t(i)]);
    }
    // The label pointers are needed only here, since these captions never change. Command1_Click
    // therefore passes the first caption to field_number as text.
    std::array<QLabel*, 3> labels{};
    auto* grid = field_rows(this, labels, Text1_);
    const char* captions[3] = {"Decimal digits:", "Prefix:", "Suffix:"};
    for (std::size_t i = 0; i < 3; ++i)
        labels[i]->setText(QString::fromLatin1(captions[i]));
    auto* buttons = ok_cancel(this, [this](int i) { Command1_Click(i); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(options);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

void labelFormat::load() {
    core::Center_Window(this);
    auto& s = state();
    s.Dialog_OK = -1;
    // A style other than 0 or 1 selects neither option.
    auto* group = Option1_[0]->group();
    // An exclusive group does not let its checked button be switched off directly. Because the
    // form is reused, the option from the last showing would otherwise stay selected when the
    // style matches neither.
    group->setExclusive(false);
    for (int i = 0; i < 2; ++i)
        Option1_[std::size_t(i)]->setChecked(s.Label_Format_Kind == i);
    group->setExclusive(true);
    Text1_[0]->setText(qs(short_text(s.Label_Decimals)));
    Text1_[1]->setText(qs(s.Label_Format_1));
    Text1_[2]->setText(qs(s.Label_Format_2));
}

// The digits are the only entry that can be refused, and they are checked before anything is
// stored. Prefix and suffix are taken as typed and may be empty.
void labelFormat::Command1_Click(int Index) {
    if (cancelled(*this, Index)) return;
    auto& s = state();
    const auto digits = field_number(Text1_[0], QStringLiteral("Decimal digits:"));
    if (!digits) return;
    if (*digits < 0 || *digits > 9) return refuse("Valid range is 0 to 9", Text1_[0]);
    // With neither option selected, Label_Format_Kind keeps its value, so a style other than 0 or
    // 1 survives an OK.
    if (Option1_[0]->isChecked()) s.Label_Format_Kind = 0;
    if (Option1_[1]->isChecked()) s.Label_Format_Kind = 1;
    // A fraction within the range is rounded to a whole number of digits, so 2.7 is stored as 3.
    s.Label_Decimals = clamp_int16(*digits);
    s.Label_Format_1 = Text1_[1]->text().toStdString();
    s.Label_Format_2 = Text1_[2]->text().toStdString();
    s.Dialog_OK = 0;
    accept();
}

labelFormat& labelFormat_Form() {
    static labelFormat* form = new labelFormat;
    return *form;
}

// When this returns false, the label format in the state is as it was before, since it is written
// only by an accepted OK.
bool Show_labelFormat() {
    return show_confirmed(labelFormat_Form());
}

} // namespace qx::display
