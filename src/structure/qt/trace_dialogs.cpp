/*
 * Runs two modal dialogs over the trace table and search levels held in core::state().
 * Show_TraceCellValue builds the dialog, load() reads the default trace file and fills the
 * widgets, and the grid then draws its cells from the state through callbacks. A typed cell passes
 * through before_update to Trace_Cell_Entry, while a chosen colour is written to the state at
 * once. Clicking a column heading can open a colour or level dialog that refills part of the
 * table. Answers come back as cancel flags in the state: load() sets them to -1 and only OK writes
 * 0, so load() must run before the dialog is shown.
 */
#include "structure/qt/trace_dialogs.h"

#include "core/errors/error_log.h"
#include "core/services/busy_pointer.h"
#include "core/services/file_dialogs.h"
#include "core/services/hooks.h"
#include "core/services/qt/center_window.h"
#include "core/state/parameter_list.h"
#include "core/state/state.h"
#include "display/contours/qt/contour_dialogs.h"
#include "display/maps/qt/maps_dialog.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/guard.h"
#include "platform/numbers.h"
#include "platform/qt/modal.h"
#include "platform/qt/unbound_table.h"
#include "platform/runtime_error.h"
#include "platform/typed_numbers.h"
#include "platform/ui.h"
#include "structure/trace_table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx::structure {

namespace {

constexpr int kHelpTrace = 77;
constexpr int kHelpLevel = 72;
constexpr const char* kModule = "TraceCellValue";
constexpr const char* kFilter = "Trace Files (*.TRS)|*.trs";

QPushButton* button(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    // QDialog makes its push buttons auto-default, so Enter in a text field would press one of
    // them. With this off, Enter presses a button only where a dialog calls setDefault.
    b->setAutoDefault(false);
    return b;
}

// Red sits in the lowest byte, then green, then blue: 255 gives pure red, 65280 (255 * 256) pure
// green.
QColor rgb_color(std::int32_t c) {
    return QColor(c & 255, (c >> 8) & 255, (c >> 16) & 255);
}

// Writes a trace file; a failure is reported with the error's own text and the table stays.
void write_reported(const std::string& path, const char* procedure) {
    // Only RuntimeError is caught here. Any other exception passes on to the caller, which for a
    // button click is inside guard_event.
    try {
        Write_Trace_File(path);
    } catch (const RuntimeError& e) {
        core::Show_Error_Message(e.number(), kModule, procedure, error_case_text(e));
    }
}

} // namespace

// ---- Trace_Level ----

Trace_Level::Trace_Level() : QDialog(nullptr) {
    setObjectName(QStringLiteral("Trace_Level"));
    setWindowTitle(QStringLiteral("Search Level"));
    setModal(true);
    auto* grid = new QGridLayout;
    const char* labels[] = {"Minimum:", "Maximum:"};
    for (int i = 0; i < 2; ++i) {
        Trace_Level_Value_[i] = new QLineEdit(this);
        Trace_Level_Value_[i]->setObjectName(QStringLiteral("Trace_Level_Value_%1").arg(i));
        grid->addWidget(new QLabel(QString::fromLatin1(labels[i]), this), i, 0);
        grid->addWidget(Trace_Level_Value_[i], i, 1);
    }
    auto* ok = button(this, "OK", "OK");
    ok->setDefault(true);
    auto* cancel = button(this, "Cancel", "Cancel");
    auto* help = button(this, "Help", "Help");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // Qt does not support exceptions that leave a slot and cross its event loop, so each handler
    // is run inside guard_event.
    connect(ok, &QPushButton::clicked, this, [this] { guard_event([&] { OK_Click(); }); });
    connect(cancel, &QPushButton::clicked, this, [this] { guard_event([&] { Cancel_Click(); }); });
    connect(help, &QPushButton::clicked, this, [this] { guard_event([&] { Help_Click(); }); });
}

void Trace_Level::load() {
    auto& s = core::state();
    // The flag stays -1 unless OK_Click reaches its end, so Cancel, Esc and the window's close
    // button count as cancelled with no code of their own.
    s.Trace_Level_Cancelled = -1;
    core::Center_Window(this);
    Trace_Level_Value_[0]->setText(QString::fromStdString(sign_blank(s.Trace_Level_Min)));
    Trace_Level_Value_[1]->setText(QString::fromStdString(sign_blank(s.Trace_Level_Max)));
}

// Works in two passes over both boxes and collects the numbers in v. The state is written only
// after both were read, so a bad Maximum cannot leave a new Minimum stored beside the old Maximum.
void Trace_Level::OK_Click() {
    float v[2] = {0, 0};
    // A decimal comma or a thousands point would be read as another number.
    const char* captions[] = {"Minimum", "Maximum"};
    for (int i = 0; i < 2; ++i)
        if (const auto refusal =
                typed_number_refusal(captions[i], Trace_Level_Value_[i]->text().toStdString(), true)) {
            ui().beep();
            ui().message_box(*refusal, MsgButtons::OK, MsgIcon::Exclamation);
            Trace_Level_Value_[i]->setFocus();
            return;
        }
    for (int i = 0; i < 2; ++i) {
        const auto read = Typed_Single(Trace_Level_Value_[i]->text().toStdString(), false);
        // A text that passed the first check but cannot be read as a number gets a beep and the
        // focus, without a message, and the dialog stays open.
        if (!read) {
            ui().beep();
            Trace_Level_Value_[i]->setFocus();
            return;
        }
        v[i] = *read;
    }
    // Reversed input is accepted and put in order: 10 and 2 are stored as minimum 2 and maximum
    // 10.
    if (v[0] > v[1]) std::swap(v[0], v[1]);
    auto& s = core::state();
    s.Trace_Level_Min = v[0];
    s.Trace_Level_Max = v[1];
    s.Trace_Level_Cancelled = 0;
    accept();
}

void Trace_Level::Cancel_Click() {
    reject();
}

void Trace_Level::Help_Click() {
    hooks().Call_Help(kHelpLevel);
}

// The answer is read from the state and not from the dialog's result code. The dialog lives on the
// stack, so its widgets go with it on return.
bool Show_Trace_Level() {
    Trace_Level dialog;
    dialog.load();
    exec_modal(dialog);
    return core::state().Trace_Level_Cancelled == 0;
}

// ---- TraceCellValue ----

TraceCellValue::TraceCellValue() : QDialog(nullptr) {
    setObjectName(QStringLiteral("TraceCellValue"));
    setWindowTitle(QStringLiteral("Search And Modify"));
    setModal(true);

    Trace_Parameter_ = new QComboBox(this);
    Trace_Parameter_->setObjectName(QStringLiteral("Trace_Parameter"));
    Ignore_Inactive_Cells_ = new QCheckBox(QStringLiteral("Ignore Inactive Cells"), this);
    Ignore_Inactive_Cells_->setObjectName(QStringLiteral("Ignore_Inactive_Cells"));

    TDBGrid1_ = new UnboundTable(this);
    TDBGrid1_->setObjectName(QStringLiteral("TDBGrid1"));
    using K = UnboundTable::Kind;
    QStringList options;
    // Options are offered in the order 0 to 3, the same numbers that before_update turns a chosen
    // text back into.
    for (int i = 0; i <= 3; ++i)
        options << QString::fromLatin1(Trace_Option_Text(i));
    // The callbacks receive a column's position and compare it with the Trace_Col_ constants, so
    // the order of this list must agree with them.
    TDBGrid1_->set_columns({{QStringLiteral("Active"), K::Flag, {}},
                            {QStringLiteral("Color"), K::Button, {}},
                            {QStringLiteral("Minimum"), K::Text, {}},
                            {QStringLiteral("Maximum"), K::Text, {}},
                            {QStringLiteral("Value"), K::Text, {}},
                            {QStringLiteral("Options"), K::ValueList, options}});
    TDBGrid1_->cell_text = [this](int r, int c) { return cell_text(r, c); };
    // Only the Color column gets a colour. Grid rows count from 0 and the table's entries from 1,
    // so grid row 0 shows Trace_Color[1].
    TDBGrid1_->cell_background = [](int r, int c) {
        if (c != Trace_Col_Color) return QColor();
        return rgb_color(core::state().Trace_Color[std::size_t(r + 1)]);
    };
    TDBGrid1_->before_update = [this](UnboundTable::UpdateRequest& q) {
        std::string text = q.text.toStdString();
        // The cells read "," as "."; a text that would still be read as another number ("1.000,5")
        // is refused naming its column, and the cell stays in editing.
        if (q.col != Trace_Col_Options) {
            if (const auto refusal =
                    cell_number_refusal(TDBGrid1_->column(q.col).caption.toStdString(), text, true)) {
                ui().beep();
                ui().message_box(*refusal, MsgButtons::OK, MsgIcon::Exclamation, "");
                q.cancel = true;
                return;
            }
        }
        // The list delivers the option's text, but the number is what gets stored: the text of
        // option 2 becomes "2". A text that matches no option goes on unchanged, for
        // Trace_Cell_Entry to judge.
        if (q.col == Trace_Col_Options) {
            for (int i = 0; i <= 3; ++i)
                if (q.text == QLatin1String(Trace_Option_Text(i))) text = std::to_string(i);
        }
        // Trace_Cell_Entry takes the row counted from 1 and answers false for an entry it refuses;
        // cancel then tells the grid not to take the text.
        if (!Trace_Cell_Entry(q.row + 1, q.col, text)) {
            ui().beep();
            ui().message_box(kOutOfRangeText, MsgButtons::OK, MsgIcon::None, "");
            q.cancel = true;
        }
    };
    TDBGrid1_->head_click = [this](int c) { guard_event([&] { TDBGrid1_HeadClick(c); }); };
    TDBGrid1_->button_click = [this](int r, int) { guard_event([&] { TDBGrid1_ButtonClick(r); }); };

    auto* ok = button(this, "OK", "OK");
    auto* cancel = button(this, "Cancel", "Cancel");
    auto* help = button(this, "Help", "Help");
    auto* maps = button(this, "Command1", "Maps...");
    auto* load = button(this, "Trace_load", "Load...");
    auto* save = button(this, "Trace_save", "Save...");

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Parameter:"), this));
    top->addWidget(Trace_Parameter_, 1);
    top->addWidget(Ignore_Inactive_Cells_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(load);
    buttons->addWidget(save);
    buttons->addWidget(maps);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(TDBGrid1_, 1);
    layout->addLayout(buttons);
    TDBGrid1_->setMinimumSize(620, 360);

    // The member pointer is captured by value because the connection outlives this call, and with
    // it the parameter.
    auto on_click = [this](QPushButton* b, void (TraceCellValue::*procedure)()) {
        connect(b, &QPushButton::clicked, this,
                [this, procedure] { guard_event([&] { (this->*procedure)(); }); });
    };
    on_click(ok, &TraceCellValue::OK_Click);
    on_click(cancel, &TraceCellValue::Cancel_Click);
    on_click(help, &TraceCellValue::Help_Click);
    on_click(maps, &TraceCellValue::Maps_Click);
    on_click(load, &TraceCellValue::Trace_load_Click);
    on_click(save, &TraceCellValue::Trace_save_Click);
}

void TraceCellValue::load() {
    auto& s = core::state();
    s.Dialog_Cancelled = -1;
    core::Center_Window(this);
    // Must be empty before the read below, since OK_Click skips the default file when its path
    // equals unread_.
    unread_.clear();
    std::string path;
    {
        ErrorScope err{kModule, "Form_Load", Trap::Quiet};
        // When the path cannot be worked out, path stays empty, nothing is read and the table
        // keeps what the state holds.
        err.step([&] { path = Default_Trace_File(); });
    }
    if (!path.empty()) {
        // A default file that is there but cannot be read is named, and OK leaves it as it is.
        ErrorScope err{kModule, "Form_Load", Trap::Next};
        // Only an error sets unread_. A plain false result is passed over here, whereas
        // Trace_load_Click reports it.
        err.step([&] { Read_Trace_File(path); });
        if (err.failed()) unread_ = path;
    }
    Trace_Parameter_->clear();
    for (const std::string& item : core::Edited_Parameter_List())
        Trace_Parameter_->addItem(QString::fromStdString(item));
    // Index -1 means no selection, for an empty list. OK_Click turns that into slot 1.
    Trace_Parameter_->setCurrentIndex(Trace_Parameter_->count() > 0 ? 0 : -1);
    Ignore_Inactive_Cells_->setChecked(s.Trace_Ignore_Inactive != 0);
    TDBGrid1_->set_row_count(core::DisplayState::Trace_Rows);
    TDBGrid1_->refresh();
}

// Supplies the grid's text from entry row + 1 of the state. The Color column falls to the default
// and stays blank, as its cell shows the colour itself.
QString TraceCellValue::cell_text(int row, int col) const {
    const auto& s = core::state();
    const auto i = std::size_t(row + 1);
    switch (col) {
    case Trace_Col_Active:
        return QString::number(s.Trace_Active[i]);
    case Trace_Col_Minimum:
        return QString::fromStdString(short_text(s.Trace_Minimum[i]));
    case Trace_Col_Maximum:
        return QString::fromStdString(short_text(s.Trace_Maximum[i]));
    case Trace_Col_Value:
        return QString::fromStdString(short_text(s.Trace_Value[i]));
    case Trace_Col_Options:
        return QString::fromLatin1(Trace_Option_Text(s.Trace_Option[i]));
    default:
        return {};
    }
}

void TraceCellValue::OK_Click() {
    // A cell still being edited is stored first. If its text is refused, the dialog stays open and
    // nothing below happens.
    if (!TDBGrid1_->commit_edit()) return;
    auto& s = core::state();
    // Must come before the write below, so that the file gets the rows already in order.
    Swap_Reversed_Trace_Rows();
    s.Dialog_Cancelled = 0;
    // Slots count from 1: index 2 becomes slot 3, and index -1 of an empty list is raised to 0 and
    // becomes slot 1.
    s.Trace_Slot = static_cast<std::int16_t>(std::max(0, Trace_Parameter_->currentIndex()) + 1);
    s.Trace_Ignore_Inactive = Ignore_Inactive_Cells_->isChecked() ? -1 : 0;
    std::string path;
    try {
        // A failure is shown but does not stop the OK: path stays empty, the write is skipped and
        // the dialog still closes as confirmed.
        path = Default_Trace_File();
    } catch (const RuntimeError& e) {
        core::Show_Error_Message(e.number(), kModule, "OK_Click", error_case_text(e));
    }
    // unread_ changes only in load(), so a default file that could not be read stays untouched
    // even after another file was loaded with the Load button.
    if (!path.empty() && path != unread_) write_reported(path, "OK_Click");
    accept();
}

void TraceCellValue::Cancel_Click() {
    reject();
}

void TraceCellValue::Help_Click() {
    hooks().Call_Help(kHelpTrace);
}

void TraceCellValue::Maps_Click() {
    display::Show_Maps_Dialog();
}

void TraceCellValue::Trace_load_Click() {
    std::string name, title;
    bool chosen = false;
    std::int16_t index = 1;
    core::Show_Open_Dialog(name, title, "TRS", "Load Trace File", kFilter, chosen, index);
    if (!chosen) return;
    ErrorScope err{kModule, "Trace_load_Click", Trap::Next}; // a refused read names the file
    bool read = false;
    err.step([&] { read = Read_Trace_File(name); });
    // After an error read is still false, so err.failed() is asked as well; without it a second
    // message would follow the one for the error.
    if (!read && !err.failed())
        ui().message_box(name + " is not a trace file!", MsgButtons::OK, MsgIcon::Exclamation,
                         "Load Trace File");
    // Runs after a failed read too, so the grid shows whatever the state now holds.
    TDBGrid1_->refresh();
}

void TraceCellValue::Trace_save_Click() {
    std::string name, title;
    bool chosen = false;
    std::int16_t index = 1;
    core::Show_Save_Dialog(name, title, "trs", "Save Trace File As", kFilter, chosen, index);
    if (!chosen) return;
    {
        core::BusyPointer busy;
        // The rows are put in order in the state itself, and the refresh then shows the same table
        // that goes into the file.
        Swap_Reversed_Trace_Rows();
        TDBGrid1_->refresh();
        write_reported(name, "Trace_save_Click");
    }
}

void TraceCellValue::TDBGrid1_HeadClick(int col) {
    auto& s = core::state();
    if (col == Trace_Col_Color) {
        display::Show_ColorSpecturm(2);
        // Only this dialog's own OK confirms the search.
        const bool cancelled = s.Dialog_Cancelled != 0;
        s.Dialog_Cancelled = -1;
        if (cancelled) return;
        Trace_Gradient();
    } else if (col == Trace_Col_Minimum || col == Trace_Col_Maximum) {
        // Both headings open the same level dialog, which has stored the new levels by the time
        // Trace_Level_Split runs. A cancel leaves the table as it was.
        if (!Show_Trace_Level()) return;
        Trace_Level_Split();
    } else {
        return;
    }
    TDBGrid1_->refresh();
}

void TraceCellValue::TDBGrid1_ButtonClick(int row) {
    auto& s = core::state();
    const auto i = std::size_t(row + 1);
    // The conversion to an unsigned type makes negative rows fail too: row -1 gives 0, and row -2
    // gives a huge number above Trace_Rows.
    if (i < 1 || i > std::size_t(core::DisplayState::Trace_Rows)) return;
    const auto color = ui().choose_color(s.Trace_Color[i]);
    if (!color) return;
    s.Trace_Color[i] = *color;
    TDBGrid1_->refresh();
}

void Show_TraceCellValue() {
    TraceCellValue dialog;
    dialog.load();
    exec_modal(dialog);
}

} // namespace qx::structure
