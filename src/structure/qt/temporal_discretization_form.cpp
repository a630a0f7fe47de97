/*
 * Edits the stress periods in a table that keeps no data of its own: cells are read from the
 * shared state when drawn, and an accepted edit is written there at once by the Period functions.
 * Whatever changes a period ends in show_totals, which recounts, rewrites the totals and redraws
 * the table. The time unit list acts as soon as its index changes, so code that sets it from the
 * state has to block its signal. Buttons that use the data first commit the open cell and stop if
 * it is refused. Dialog_Cancelled is -1 from load on and becomes 0 only after a completed save.
 */
#include "structure/qt/temporal_discretization_form.h"

#include "core/companion/stress_periods.h"
#include "core/modelfile/status_table.h"
#include "core/services/busy_pointer.h"
#include "core/services/file_dialogs.h"
#include "core/services/hooks.h"
#include "core/services/qt/center_window.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/guard.h"
#include "platform/numbers.h"
#include "platform/qt/fit_captions.h"
#include "platform/qt/modal.h"
#include "platform/qt/unbound_table.h"
#include "platform/runtime_error.h"
#include "platform/ui.h"
#include "structure/qt/small_dialogs.h"
#include "structure/stress_period_table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace qx::structure {

namespace {

// Description and pattern are separated by a bar; the save and the open dialog share this one
// filter.
constexpr const char* kFilter = "Time Parameter Files (*.TPR)|*.TPR";

QPushButton* button(QWidget* parent, const char* name, const char* caption, const char* tip) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    if (tip) b->setToolTip(QString::fromLatin1(tip));
    // No button in this dialog is made the default either, so Enter typed in the table does not
    // press OK.
    b->setAutoDefault(false);
    return b;
}

void refuse(const Period_Refusal& r) {
    ui().beep();
    ui().message_box(r.text, MsgButtons::OK, r.icon, r.title);
}

// The texts for one column of the one-number dialog: window caption, prompt and preset value. The
// entries below are found by col - Col_Length, so they must stand in the order of the column
// constants and cover each column up to Col_Multiplier. A column inserted in the middle needs its
// entry at the same place.
struct Column_Entry {
    const char *caption, *prompt, *value;
};
// The column value dialog's texts for the value columns, from Col_Length on.
constexpr Column_Entry kColumnEntries[] = {
    {"Period Length", "Period Length:", "1"},
    {"Time Steps", "Time Steps:", "1"},
    {"Frequency of Time Monitoring", "Frequency of Time Monitoring:", "1"},
    {"Temperature Shift", "Temperature Shift:", "0"},
    {"Max. Transport Steps", "Max. Transport Steps:", "5000"},
    {"Multiplier (Transport)", "Multiplier (Transport):", "1"},
};

} // namespace

Temporal_Discretization::Temporal_Discretization() : QDialog(nullptr) {
    setObjectName(QStringLiteral("Temporal_Discretization"));
    setWindowTitle(QStringLiteral("Time Parameters"));
    setModal(true);

    TDBGrid1_ = new UnboundTable(this);
    TDBGrid1_->setObjectName(QStringLiteral("TDBGrid1"));
    using K = UnboundTable::Kind;
    std::vector<UnboundTable::Column> columns;
    // Columns are added in the order of their constants, because the callbacks below compare the
    // column number they receive with those same constants.
    for (int c = Col_Period; c <= Col_Multiplier; ++c)
        columns.push_back(
            {QString::fromLatin1(Period_Column_Caption(c)), c == Col_Active ? K::Flag : K::Text, {}});
    TDBGrid1_->set_columns(columns);
    TDBGrid1_->cell_text = [this](int r, int c) { return cell_text(r, c); };
    // Runs before an edit is taken over, and stores the value itself through Period_Switch or
    // Period_Cell_Entry. Setting cancel alone keeps the typed text open for correction; cancel
    // with revert gives up the text and goes back to the stored value.
    TDBGrid1_->before_update = [this](UnboundTable::UpdateRequest& q) {
        // Table rows count from 0 and periods from 1, so row 0 edits period 1. cell_text makes the
        // same shift.
        const int period = q.row + 1;
        std::optional<Period_Refusal> refusal;
        if (q.col == Col_Period) {
            q.cancel = q.revert = true; // shown only
            return;
        }
        // The cells read "," as "."; a text that would still be read as another number ("1.000,5"),
        // or whose number is too large for its field ("1e400"), is refused naming its column, and the
        // cell stays in editing with the text typed.
        if (q.col != Col_Active) {
            if (const auto text = Period_Cell_Number_Refusal(q.col, q.text.toStdString())) {
                refuse(Period_Refusal{*text, MsgIcon::Exclamation, ""});
                q.cancel = true;
                return;
            }
        }
        // Only a trimmed "0" switches a period off; other texts, such as "1" or "-1", switch it
        // on.
        if (q.col == Col_Active)
            refusal = Period_Switch(period, q.text.trimmed() != QLatin1String("0"));
        else
            refusal = Period_Cell_Entry(period, q.col, q.text.toStdString());
        if (refusal) {
            refuse(*refusal);
            q.cancel = q.revert = true;
        }
    };
    // One edit can alter more than its own cell: switching a period changes the totals and also
    // whether its number is shown in the first column, so the whole table is redrawn.
    TDBGrid1_->after_update = [this](int, int, const QString&) { show_totals(); };
    TDBGrid1_->head_click = [this](int c) { TDBGrid1_HeadClick(c); };
    TDBGrid1_->keep_cells_on_one_line();

    auto* unit_frame = new QGroupBox(QStringLiteral("Simulation Time Unit"), this);
    Time_unit_combo_ = new QComboBox(unit_frame);
    Time_unit_combo_->setObjectName(QStringLiteral("Time_unit_combo"));
    // Units are added in the order 0 to 5, which makes the list index equal to Time_Unit. load,
    // Time_unit_combo_Click and Period_Save exchange the index without translating it.
    for (int u = 0; u <= 5; ++u)
        Time_unit_combo_->addItem(QString::fromLatin1(Time_Unit_Text(u)));
    AutoUpdate_ = new QCheckBox(QStringLiteral("Auto Update Period Length"), unit_frame);
    AutoUpdate_->setObjectName(QStringLiteral("AutoUpdate"));
    auto* uf = new QVBoxLayout(unit_frame);
    uf->addWidget(Time_unit_combo_);
    uf->addWidget(AutoUpdate_);

    auto* flow_frame = new QGroupBox(QStringLiteral("Simulation Flow Type"), this);
    // The two radio buttons exclude each other because they share this group box as parent; giving
    // them different parents would allow both to be checked.
    FlowSimulationType_0_ = new QRadioButton(QStringLiteral("Steady-State"), flow_frame);
    FlowSimulationType_0_->setObjectName(QStringLiteral("FlowSimulationType_0"));
    FlowSimulationType_1_ = new QRadioButton(QStringLiteral("Transient"), flow_frame);
    FlowSimulationType_1_->setObjectName(QStringLiteral("FlowSimulationType_1"));
    auto* ff = new QVBoxLayout(flow_frame);
    ff->addWidget(FlowSimulationType_0_);
    ff->addWidget(FlowSimulationType_1_);

    Label_ = new QLabel(this);
    Label_->setObjectName(QStringLiteral("Label"));
    OK_ = button(this, "OK", "OK", "Save Temporal Specifications for the current model");
    Cancel_Button_ = button(this, "Cancel_Button", "Cancel", "Quit without saving");
    Help_button_ = button(this, "Help_button", "Help", nullptr);
    SaveTime_ = button(this, "SaveTime", "Save...", "Save Temporal Specifications in a file for further use");
    LoadTime_ = button(this, "LoadTime", "Load...", "Load Temporal Specifications from another model");

    // The table across the window, the unit, flow type and totals in a row beneath it: the window is
    // as wide as the table's columns.
    auto* below = new QHBoxLayout;
    below->addWidget(unit_frame);
    below->addWidget(flow_frame);
    below->addWidget(Label_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(LoadTime_);
    buttons->addWidget(SaveTime_);
    buttons->addStretch();
    buttons->addWidget(OK_);
    buttons->addWidget(Cancel_Button_);
    buttons->addWidget(Help_button_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TDBGrid1_, 1);
    layout->addLayout(below);
    layout->addLayout(buttons);
    TDBGrid1_->setMinimumHeight(420);
    fit_table_to_columns(*TDBGrid1_);
    // A column widened to a longer number (or narrowed) takes the window's width with it.
    window_follows_columns(*TDBGrid1_);

    // Takes the member procedure as a parameter so that all five buttons go through guard_event in
    // the same way. The inner lambda copies the procedure pointer, since it outlives this call.
    auto on_click = [this](QPushButton* b, void (Temporal_Discretization::*procedure)()) {
        connect(b, &QPushButton::clicked, this,
                [this, procedure] { guard_event([&] { (this->*procedure)(); }); });
    };
    on_click(OK_, &Temporal_Discretization::OK_Click);
    on_click(Cancel_Button_, &Temporal_Discretization::Cancel_Button_Click);
    on_click(Help_button_, &Temporal_Discretization::Help_button_Click);
    on_click(SaveTime_, &Temporal_Discretization::SaveTime_Click);
    on_click(LoadTime_, &Temporal_Discretization::LoadTime_Click);
    // Connected after the list was filled. Adding the first item to an empty combo box moves its
    // index from -1 to 0 and emits this signal, which would otherwise run a unit change during
    // construction.
    connect(Time_unit_combo_, &QComboBox::currentIndexChanged, this,
            [this] { guard_event([&] { Time_unit_combo_Click(); }); });
}

void Temporal_Discretization::load() {
    auto& s = core::state();
    ErrorScope err{"Temporal_Discretization", "Form_Load", Trap::Quiet};
    // Preset as cancelled, so that leaving by Escape or the close box needs no code of its own.
    s.Dialog_Cancelled = -1;
    AutoUpdate_->setChecked(true);
    core::Center_Window(this);
    // Rows 0 to 99 stand for periods 1 to 100, active or not.
    TDBGrid1_->set_row_count(100);
    fit_table_to_columns(*TDBGrid1_);
    {
        // Without the blocker, setting the index would call Time_unit_combo_Click, and with
        // AutoUpdate just checked above, merely opening the dialog could change the period
        // lengths. A Time_Unit outside 0 to 5 selects nothing.
        const QSignalBlocker block(Time_unit_combo_);
        Time_unit_combo_->setCurrentIndex(s.Time_Unit >= 0 && s.Time_Unit <= 5 ? s.Time_Unit : -1);
    }
    const bool steady = s.Simulation_Mode == 1;
    (steady ? FlowSimulationType_0_ : FlowSimulationType_1_)->setChecked(true);
    err.step([&] {
        // The two entries are set as opposites: steady state gives 2 and 1, transient 1 and 2.
        // Clicking the radio buttons later does not touch them here; the choice is read in
        // OK_Click and passed to Period_Save.
        core::Data_Status(1, 3) = steady ? 2 : 1;
        core::Data_Status(1, 4) = steady ? 1 : 2;
    });
    err.step([&] { show_totals(); });
}

// Called by the table for the cells it shows, so a change in the state becomes visible with the
// next refresh and no copy has to be kept in step. An inactive period gets an empty number cell
// but still shows its other values. The default branch serves Col_Multiplier, the last column.
QString Temporal_Discretization::cell_text(int row, int col) const {
    const auto& s = core::state();
    const int p = row + 1;
    switch (col) {
    case Col_Period:
        return s.Period_Active(p) != 0 ? QString::number(s.Period_Number(p)) : QString();
    case Col_Active:
        return QString::number(s.Period_Active(p));
    case Col_Length:
        return QString::fromStdString(short_text(s.Period_Length(p)));
    case Col_Time_Steps:
        return QString::fromStdString(short_text(s.Period_Time_Steps(p)));
    case Col_Monitoring_Frequency:
        return QString::fromStdString(short_text(s.Period_Monitor_Frequency(p)));
    case Col_Temperature_Shift:
        return QString::fromStdString(short_text(s.Period_Temperature_Shift(p)));
    case Col_Max_Transport_Steps:
        return QString::number(s.Period_Max_Transport_Steps(p));
    default:
        return QString::fromStdString(short_text(s.Period_Multiplier(p)));
    }
}

void Temporal_Discretization::show_totals() {
    // The count comes first so that the totals text and the redrawn cells are based on the present
    // set of active periods.
    core::Count_Active_Periods();
    Label_->setText(
        QString::fromStdString(Period_Totals_Text(Time_unit_combo_->currentText().toStdString())));
    TDBGrid1_->refresh();
}

// Fills a whole column from one number. The columns before Col_Length hold the period number and
// the active flag, which take no common value, so they only beep.
void Temporal_Discretization::TDBGrid1_HeadClick(int col) {
    if (col < Col_Length) {
        ui().beep();
        return;
    }
    const Column_Entry& e = kColumnEntries[col - Col_Length];
    if (!Show_OneValue(e.caption, e.prompt, e.value)) return;
    // Both forms of the entry are handed over because OneValue_Value is single precision: 16777217
    // arrives there as 16777216, while the text keeps the digits as typed.
    if (const auto refusal = Period_Column_Entry(col, core::state().OneValue_Value, OneValue_Form().text())) {
        refuse(*refusal);
        return;
    }
    show_totals();
}

void Temporal_Discretization::Time_unit_combo_Click() {
    const int unit = Time_unit_combo_->currentIndex();
    // Index -1 means that no unit is selected, so there is nothing to convert to.
    if (unit < 0) return;
    Change_Time_Unit(unit, AutoUpdate_->isChecked());
    show_totals();
}

// The order matters: the open cell is committed, then the periods are checked, then saved. A
// refusal or exception on the way returns with the dialog open and Dialog_Cancelled still -1, so
// the user can correct the entry and press OK again.
void Temporal_Discretization::OK_Click() {
    if (!TDBGrid1_->commit_edit()) return;
    if (const auto refusal = Period_OK_Check()) {
        refuse(*refusal);
        return;
    }
    try {
        Period_Save(Time_unit_combo_->currentIndex(), FlowSimulationType_0_->isChecked());
    } catch (const std::exception& e) {
        ui().beep();
        ui().message_box(as_runtime_error(e).text(), MsgButtons::OK, MsgIcon::Exclamation, "Error");
        return;
    }
    core::state().Dialog_Cancelled = 0;
    accept();
}

void Temporal_Discretization::Cancel_Button_Click() {
    // Drops the open cell without running it through the checks, so a half-typed number cannot
    // hold up cancelling.
    TDBGrid1_->cancel_edit();
    reject();
}

void Temporal_Discretization::Help_button_Click() {
    hooks().Call_Help(87);
}

void Temporal_Discretization::SaveTime_Click() {
    // A value still being typed is not yet in the state that gets written, so it is committed
    // first; if it is refused, no file dialog appears.
    if (!TDBGrid1_->commit_edit()) return;
    std::string name, title;
    bool chosen = false;
    std::int16_t index = 1;
    core::Show_Save_Dialog(name, title, "TPR", "Save Time Parameters", kFilter, chosen, index);
    if (!chosen) return;
    core::BusyPointer busy;
    ErrorScope err{"Temporal_Discretization", "SaveTime_Click", Trap::Next};
    err.step([&] { Write_TPR_File(name); });
}

void Temporal_Discretization::LoadTime_Click() {
    if (!TDBGrid1_->commit_edit()) return;
    std::string name, title;
    bool chosen = false;
    std::int16_t index = 1;
    core::Show_Open_Dialog(name, title, "TPR", "Load Time Parameters", kFilter, chosen, index);
    if (!chosen) return;
    std::optional<Period_Refusal> refusal;
    bool loaded = false;
    {
        core::BusyPointer busy;
        loaded = Read_TPR_File(name, refusal);
    }
    // The refusal and the result are tested separately, as the reader returns both: a message
    // alone does not stop the display from being updated, only loaded being false does.
    if (refusal) refuse(*refusal);
    if (!loaded) return;
    {
        // The state already holds the unit to be shown. Letting the signal through would run
        // Change_Time_Unit on the periods just read.
        const QSignalBlocker block(Time_unit_combo_);
        const int unit = core::state().Time_Unit;
        Time_unit_combo_->setCurrentIndex(unit >= 0 && unit <= 5 ? unit : -1);
    }
    show_totals();
}

Temporal_Discretization& Temporal_Discretization_Form() {
    static Temporal_Discretization* form = new Temporal_Discretization;
    return *form;
}

// load runs at every showing because the form is kept between visits and would otherwise open with
// the unit, flow type and Dialog_Cancelled of the last one.
void Show_Temporal_Discretization() {
    Temporal_Discretization& form = Temporal_Discretization_Form();
    form.load();
    exec_modal(form);
}

} // namespace qx::structure
