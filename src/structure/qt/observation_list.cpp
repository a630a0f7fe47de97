/*
 * Edits the monitoring boreholes and the observations in two tables that show the arrays of the
 * core state directly. Loading reads the observation file into the state and then keeps copies;
 * cell edits, Clear, Load and the insert and delete keys work on the state itself. OK commits the
 * observation file together with the model file and drops the copies, while closing in another way
 * moves the copies back. The tables count rows from 0 and the records from 1, so row numbers are
 * shifted by one wherever the two meet.
 */
#include "structure/qt/observation_list.h"

#include "core/companion/observation_file.h"
#include "core/errors/error_log.h"
#include "core/modelfile/model_change.h"
#include "core/modelfile/model_file.h"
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
#include "platform/typed_numbers.h"
#include "platform/ui.h"
#include "structure/bore_files.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qx::structure {

namespace {

constexpr int kHelpContext = 34;
constexpr const char* kModule = "ObservationList";

QPushButton* button(QWidget* parent, const QString& name, const char* caption) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(name);
    // Keeps a focused button from becoming the default, which Enter would then press.
    b->setAutoDefault(false);
    return b;
}

QString number_text(float v) {
    return QString::fromStdString(short_text(v));
}

// The texts that differ between the two pages; kPages is indexed by page number, 0 for boreholes
// and 1 for observations. load_ext also serves the save dialog, and refusal begins with a blank
// because it is appended to a file name.
struct Page_Texts {
    const char *question, *load_ext, *load_title, *load_filter, *save_title, *save_filter, *refusal;
};
constexpr Page_Texts kPages[] = {
    {"This will clear the Table of Boreholes. Continue?", "BOR", "Load Bore File",
     "Bore Files (*.BOR)|*.BOR|All Files (*.dat)|*.dat", "Save Boreholes As", "Borehole Files (*.BOR)|*.BOR",
     " does not contain the borehole data."},
    {"This will clear the Table of Observations. Continue?", "OBS", "Load Observation File",
     "Observation Files (*.OBS)|*.OBS|All Files (*.dat)|*.dat", "Save Observations As",
     "Observation Files (*.OBS)|*.OBS", " does not contain the observation data."},
};

// Turns a refusal of the entry functions into a cancelled update. No refusal lets the update go
// on; a refusal with an empty message only beeps.
void refuse(UnboundTable::UpdateRequest& q, const std::optional<Cell_Refusal>& refusal) {
    if (!refusal) return;
    ui().beep();
    if (!refusal->message.empty()) ui().message_box(refusal->message, MsgButtons::OK, MsgIcon::Critical, "");
    q.cancel = true;
}

// The number cells read "," as "."; a text that would still be read as another number ("1.000,5")
// is refused naming its column, and the cell stays in editing. True when it was.
bool refuse_misread(const UnboundTable& table, UnboundTable::UpdateRequest& q) {
    const auto refusal = cell_number_refusal(table.column(q.col).caption.toStdString(), q.text.toStdString());
    if (!refusal) return false;
    ui().beep();
    ui().message_box(*refusal, MsgButtons::OK, MsgIcon::Exclamation, "");
    q.cancel = true;
    return true;
}

} // namespace

ObservationList::ObservationList() : QDialog(nullptr) {
    setObjectName(QStringLiteral("ObservationList"));
    setWindowTitle(QStringLiteral("Points of Monitoring"));
    setModal(true);
    using K = UnboundTable::Kind;

    SSTab1_ = new QTabWidget(this);
    SSTab1_->setObjectName(QStringLiteral("SSTab1"));

    // Page 1: the boreholes.
    auto* page1 = new QWidget(SSTab1_);
    TDBGrid1_ = new UnboundTable(page1);
    TDBGrid1_->setObjectName(QStringLiteral("TDBGrid1"));
    TDBGrid1_->set_columns({{QStringLiteral("No."), K::Text, {}},
                            {QStringLiteral("Node Name"), K::Text, {}},
                            {QStringLiteral("Active"), K::Flag, {}},
                            {QStringLiteral("X - easting [m]"), K::Text, {}},
                            {QStringLiteral("Y - northing [m]"), K::Text, {}},
                            {QStringLiteral("Z (Layer-No.)"), K::Text, {}}});
    widen_to_headings(*TDBGrid1_);
    TDBGrid1_->cell_text = [this](int r, int c) { return bore_text(r, c); };
    // Runs before a typed cell is taken over. The number column is turned away first, then texts
    // that would be misread as numbers, and what is left goes to Bore_Cell_Entry with the row
    // counted from 1.
    TDBGrid1_->before_update = [this](UnboundTable::UpdateRequest& q) {
        if (q.col == Bore_Col_Number) {
            q.cancel = q.revert = true; // shown only
            return;
        }
        // The name is free text, so a name such as "1.000,5" must not be tested as a number.
        if (q.col != Bore_Col_Name && refuse_misread(*TDBGrid1_, q)) return;
        refuse(q, Bore_Cell_Entry(q.row + 1, q.col, q.text.toStdString()));
    };
    auto* p1 = new QVBoxLayout(page1);
    p1->addWidget(TDBGrid1_, 1);
    auto* b1 = new QHBoxLayout;
    // Page 2: the observations, built whole but shown as a notice only.
    auto* page2 = new QWidget(SSTab1_);
    auto* notice = new QLabel(QStringLiteral("Sorry, but this table isn't active yet."), page2);
    notice->setObjectName(QStringLiteral("Label1"));
    TDBGrid2_ = new UnboundTable(page2);
    TDBGrid2_->setObjectName(QStringLiteral("TDBGrid2"));
    TDBGrid2_->set_columns({{QStringLiteral("Borehole Name"), K::Text, {}},
                            {QStringLiteral("Observation Time"), K::Text, {}},
                            {QStringLiteral("Weight"), K::Text, {}},
                            {QStringLiteral("Head"), K::Text, {}},
                            {QStringLiteral("Drawdown"), K::Text, {}},
                            {QStringLiteral("Concentration"), K::Text, {}},
                            {QStringLiteral("Compaction"), K::Text, {}},
                            {QStringLiteral("Preconsolidation Head"), K::Text, {}},
                            {QStringLiteral("Subsidence"), K::Text, {}}});
    widen_to_headings(*TDBGrid2_);
    TDBGrid2_->cell_text = [this](int r, int c) { return observation_text(r, c); };
    TDBGrid2_->before_update = [this](UnboundTable::UpdateRequest& q) {
        if (q.col != Obs_Col_Name && refuse_misread(*TDBGrid2_, q)) return;
        refuse(q, Observation_Cell_Entry(q.row + 1, q.col, q.text.toStdString()));
    };
    auto* frame = new QGroupBox(QStringLiteral("Options"), page2);
    frame->setObjectName(QStringLiteral("Frame1"));
    Option1_[0] = new QRadioButton(QStringLiteral("Use observed heads for the calibration"), frame);
    Option1_[1] = new QRadioButton(QStringLiteral("Use observed drawdowns for the calibration"), frame);
    auto* fl = new QVBoxLayout(frame);
    for (int i = 0; i < 2; ++i) {
        Option1_[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        fl->addWidget(Option1_[i]);
    }
    auto* p2 = new QVBoxLayout(page2);
    p2->addWidget(notice);
    p2->addWidget(TDBGrid2_, 1);
    p2->addWidget(frame);
    auto* b2 = new QHBoxLayout;
    // These two are hidden after the layout is built, while the notice stays visible. The table
    // still exists, so load, OK and reject can use it without a special case.
    QWidget* page2_hidden[] = {TDBGrid2_, frame};
    const char* captions[] = {"Clear", "Load...", "Save..."};
    // Entry i of captions, procedures and names belongs to the same button, so the three arrays
    // must keep the same order. The procedures share one signature and learn the page from their
    // argument.
    void (ObservationList::*procedures[])(int) = {&ObservationList::Clear_Click, &ObservationList::Load_Click,
                                                  &ObservationList::Save_Click};
    const char* names[] = {"Clear", "Load", "Save"};
    for (int page = 0; page < 2; ++page) {
        for (int i = 0; i < 3; ++i) {
            // The object name joins the procedure and the page: "Load_1" is the load button of the
            // observations.
            auto* b = button(page == 0 ? page1 : page2,
                             QStringLiteral("%1_%2").arg(QLatin1String(names[i])).arg(page), captions[i]);
            (page == 0 ? b1 : b2)->addWidget(b);
            // The lambda captures this copy and the page by value, because the array and the loop
            // counters are gone when the button is clicked.
            auto procedure = procedures[i];
            connect(b, &QPushButton::clicked, this,
                    [this, procedure, page] { guard_event([&] { (this->*procedure)(page); }); });
            if (page == 1) b->setVisible(false);
        }
    }
    b1->addStretch();
    p1->addLayout(b1);
    p2->addLayout(b2);
    for (QWidget* w : page2_hidden)
        w->setVisible(false);
    SSTab1_->addTab(page1, QStringLiteral("Monitoring"));
    // The tab stays in place with a caption of 15 blanks.
    SSTab1_->addTab(page2, QString(15, QLatin1Char(' ')));

    // OK is no default button: Enter ends a cell's edit without closing the dialog.
    auto* ok = button(this, QStringLiteral("OK"), "OK");
    auto* cancel = button(this, QStringLiteral("Cancel"), "Cancel");
    auto* help = button(this, QStringLiteral("Help"), "Help");
    connect(ok, &QPushButton::clicked, this, [this] { guard_event([&] { OK_Click(); }); });
    connect(cancel, &QPushButton::clicked, this, [this] { guard_event([&] { Cancel_Click(); }); });
    connect(help, &QPushButton::clicked, this, [this] { guard_event([&] { Help_Click(); }); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1_, 1);
    layout->addLayout(buttons);
    TDBGrid1_->setMinimumSize(640, 360);
    // Key presses in the tables pass through eventFilter first, which picks out Ctrl+Insert and
    // Ctrl+Delete.
    TDBGrid1_->installEventFilter(this);
    TDBGrid2_->installEventFilter(this);
}

void ObservationList::load() {
    auto& s = core::state();
    core::Center_Window(this);
    // The status entry decides how the model's axes are named: with 0 the columns read northing
    // and layer, otherwise height towards the top and section number.
    const bool horizontal = core::Data_Status(2, 5) == 0;
    TDBGrid1_->set_column_caption(Bore_Col_Y, horizontal ? QStringLiteral("Y - northing [m]")
                                                         : QStringLiteral("Z - towards top [m]"));
    TDBGrid1_->set_column_caption(Bore_Col_Layer, horizontal ? QStringLiteral("Z (Layer-No.)")
                                                             : QStringLiteral("Y (Sect.-No.)"));
    TDBGrid1_->set_row_count(kBoreRows);
    // A negative maximum gives an empty table.
    TDBGrid2_->set_row_count(std::max<int>(0, s.Max_Observations));
    // Counts as cancelled until OK sets 0 at its very end, so neither closing the window nor a
    // failed save can look like a confirmation.
    s.Dialog_Cancelled = -1;
    core::Read_Observation_File();
    // An option not yet set becomes 1, the observed heads. This comes before the copies are taken,
    // so after Cancel the option is 1 as well, not 0.
    if (s.Observation_Option == 0) s.Observation_Option = 1;
    Option1_[s.Observation_Option == 2 ? 1 : 0]->setChecked(true);
    // Taken after the file has been read, so Cancel returns to what the file gave and not to what
    // the state held before the dialog.
    saved_bores_ = s.Observation_Bores;
    saved_data_ = s.Observation_Data;
    saved_option_ = s.Observation_Option;
    saved_ = true;
    SSTab1_->setCurrentIndex(0);
    TDBGrid1_->refresh();
    TDBGrid2_->refresh();
}

// Gives the table the text of one borehole cell straight from the state, so after a change of the
// records a refresh is enough to show it.
QString ObservationList::bore_text(int row, int col) const {
    const core::Bore_Record& b = core::state().Observation_Bores(row + 1);
    switch (col) {
    case Bore_Col_Number:
        return QString::number(row + 1);
    case Bore_Col_Name:
        return QString::fromStdString(b.name.str());
    case Bore_Col_Active:
        return QString::number(b.active);
    case Bore_Col_X:
        return number_text(b.x);
    case Bore_Col_Y:
        return number_text(b.y);
    default:
        return QString::number(b.layer);
    }
}

QString ObservationList::observation_text(int row, int col) const {
    const core::Observation_Record& o = core::state().Observation_Data(row + 1);
    if (col == Obs_Col_Name) return QString::fromStdString(o.name.str());
    // The name is no number field, so Observation_Fields begins one column later: column 3, Head,
    // uses entry 2. A column outside the range gives an empty text instead of reading past the
    // array.
    return col >= Obs_Col_Time && col <= Obs_Col_Subsidence ? number_text(o.*Observation_Fields[col - 1])
                                                            : QString();
}

// Moves the copies back into the state, which empties them. Clearing saved_ makes a second call do
// nothing; otherwise it would overwrite the records with the emptied copies.
void ObservationList::restore() {
    if (!saved_) return;
    auto& s = core::state();
    s.Observation_Bores = std::move(saved_bores_);
    s.Observation_Data = std::move(saved_data_);
    s.Observation_Option = saved_option_;
    saved_ = false;
}

void ObservationList::OK_Click() {
    // A cell still being edited is entered first, so its text is part of what is saved. When the
    // entry is refused the dialog stays open and nothing is written.
    if (!TDBGrid1_->commit_edit() || !TDBGrid2_->commit_edit()) return;
    auto& s = core::state();
    s.Observation_Option = Option1_[1]->isChecked() ? 2 : 1;
    // The observation file and the model file, marked as changed, go in place as one change; an
    // error leaves both as they were and the dialog open.
    {
        core::BusyPointer busy;
        core::Commit_Model_Change([&](core::Model_Change& change) {
            // The bytes are made from the state as it is now, so the option and the cell edits
            // above must already be in it.
            change.add(core::Companion_File(".pol"), core::Observation_File_Bytes());
            core::Count_Named_Records(s.Observation_Named_Count);
            core::Data_Status(1, 2) = 1;
        });
    }
    // Reached only when the commit raised no error. After a failed one the copies are still there,
    // and Cancel can put the old records back.
    saved_ = false;
    saved_bores_ = {};
    saved_data_ = {};
    accept();
    s.Dialog_Cancelled = 0;
}

void ObservationList::Cancel_Click() {
    reject();
}

// Cancel, Esc and the window's close button all end here. Open edits are dropped before the
// records are restored, so a half-typed cell cannot be entered into the restored ones.
void ObservationList::reject() {
    TDBGrid1_->cancel_edit();
    TDBGrid2_->cancel_edit();
    restore();
    QDialog::reject();
}

void ObservationList::Help_Click() {
    hooks().Call_Help(kHelpContext);
}

void ObservationList::Clear_Click(int page) {
    // The page is an index into kPages, so any other number must stop here.
    if (page != 0 && page != 1) return;
    if (ui().message_box(kPages[page].question, MsgButtons::YesNo, MsgIcon::Question, "") != MsgAnswer::Yes)
        return;
    if (page == 0) {
        // Acts on the state at once, but the copies taken by load are untouched and Cancel brings
        // the records back.
        Clear_Bores();
        TDBGrid1_->refresh();
    } else {
        Clear_Observations();
        TDBGrid2_->refresh();
    }
}

void ObservationList::Load_Click(int page) {
    if (page != 0 && page != 1) return;
    const Page_Texts& t = kPages[page];
    std::string name, title;
    bool chosen = false;
    std::int16_t index = 1;
    core::Show_Open_Dialog(name, title, t.load_ext, t.load_title, t.load_filter, chosen, index);
    if (!chosen) return;
    core::BusyPointer busy;
    ErrorScope err{kModule, page == 0 ? "Load_Bores" : "Load_Observations", Trap::Next};
    bool read = false; // a file that is there but cannot be read is named by the trap
    // The result starts as false and stays so when reading raises an error. False alone therefore
    // does not tell a file with the wrong content from one that could not be read.
    err.step([&] { read = page == 0 ? Read_Bore_File(name) : Read_Observation_Text_File(name); });
    // Only a file that was read without an error but did not hold the expected data gets this
    // message; a raised error has been dealt with by the trap. The table is redrawn in both cases.
    if (!read && !err.failed()) {
        ui().beep();
        ui().message_box("The file " + name + t.refusal, MsgButtons::OK, MsgIcon::Critical, "");
    }
    (page == 0 ? TDBGrid1_ : TDBGrid2_)->refresh();
}

void ObservationList::Save_Click(int page) {
    if (page != 0 && page != 1) return;
    const Page_Texts& t = kPages[page];
    std::string name, title;
    bool chosen = false;
    std::int16_t index = 1;
    core::Show_Save_Dialog(name, title, t.load_ext, t.save_title, t.save_filter, chosen, index);
    if (!chosen) return;
    core::BusyPointer busy;
    // A write error is shown under the procedure name of the page, and the dialog stays open with
    // its records.
    try {
        if (page == 0)
            Write_Bore_File(name);
        else
            Write_Observation_Text_File(name);
    } catch (const RuntimeError& e) {
        core::Show_Error_Message(e.number(), kModule, page == 0 ? "Save_Bores" : "Save_Observations",
                                 error_case_text(e));
    }
    if (page == 1) TDBGrid2_->refresh();
}

// Inserts or deletes a record at the current row and returns true when the key was used up. While
// a cell is being edited the keys are left to its editor.
bool ObservationList::Table_KeyDown(int page, int key, bool ctrl) {
    if (!ctrl || (key != Qt::Key_Insert && key != Qt::Key_Delete)) return false;
    UnboundTable* table = page == 0 ? TDBGrid1_ : TDBGrid2_;
    if (table->editing()) return false;
    // Row 4 of the table is record 5. Without a current cell the first record is meant, for
    // deleting too.
    const int k = table->currentIndex().isValid() ? table->currentIndex().row() + 1 : 1;
    if (page == 0)
        key == Qt::Key_Insert ? Insert_Bore(k) : Delete_Bore(k);
    else
        key == Qt::Key_Insert ? Insert_Observation(k) : Delete_Observation(k);
    table->refresh();
    return true;
}

bool ObservationList::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == TDBGrid1_ || watched == TDBGrid2_)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Ctrl must be held without Shift or Alt. Other modifier bits are masked out, so the
        // Insert and Delete keys of the number pad, which carry a keypad bit, work as well.
        const bool ctrl = (key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) ==
                          Qt::ControlModifier;
        bool handled = false;
        guard_event([&] { handled = Table_KeyDown(watched == TDBGrid1_ ? 0 : 1, key->key(), ctrl); });
        // A key that was used goes no further; the others continue to the table as usual.
        if (handled) return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Show_ObservationList() {
    ObservationList dialog;
    // Must come before the dialog is shown: it sets the row counts, reads the file and takes the
    // copies that Cancel needs.
    dialog.load();
    exec_modal(dialog);
}

} // namespace qx::structure
