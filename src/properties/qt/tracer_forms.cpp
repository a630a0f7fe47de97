/*
 * Two dialogs work on the same ".ttc" table of five tracers. The first edits the records
 * themselves and writes them back whole. The second chooses which tracers are active and opens the
 * value editor for the initial distribution of one of them. It is a single lasting instance that
 * hides while handing over to that editor and keeps its choices until saved or cancelled. On
 * saving it therefore reads the file again and changes only the active flags. Both save the table
 * in one change with the model file.
 */
#include "properties/qt/tracer_forms.h"

#include "core/errors/error_log.h"
#include "core/modelfile/model_change.h"
#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"
#include "core/modelfile/update_menus.h"
#include "core/services/hooks.h"
#include "core/services/qt/center_window.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/qt/modal.h"
#include "platform/qt/unbound_table.h"
#include "platform/typed_numbers.h"
#include "platform/ui.h"
#include "properties/qt/transport_helpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx::properties {

using namespace transport;

namespace {

std::string ttc_path() {
    return core::Companion_File(".ttc");
}

// tracer_number() reads the number back from the last character, so names work only with one
// digit; the dialogs use 1 to 5.
std::string tracer_name(int n) {
    return "Tracer " + std::to_string(n);
}

// The number of a tracer name: the value of its last character.
int tracer_number(const std::string& name) {
    // "Tracer 3" gives 3. The 0 for an empty name lies outside the range 1 to 5 that callers test
    // before indexing.
    return name.empty() ? 0 : static_cast<int>(read_number(name.substr(name.size() - 1)));
}

} // namespace

// ---- Tracer ----------------------------------------------------------------------------------

Tracer::Tracer() : QDialog(nullptr) {
    setObjectName(QStringLiteral("Tracer"));
    setWindowTitle(QStringLiteral("Tracer"));
    setModal(true);
    TDBGrid1_ = named(new UnboundTable(this), "TDBGrid1");
    // The callbacks below rely on these positions: 0 number, 1 flag, 2 concentration, 3 BetaC.
    // Moving a column means changing them too.
    TDBGrid1_->set_columns({{QStringLiteral("Tracer")},
                            {QStringLiteral("Active"), UnboundTable::Kind::Flag},
                            {QStringLiteral("Concentration [mmol/L]")},
                            {QStringLiteral("BetaC * [kg/mol]")}});
    auto* label = named(
        new QLabel(QStringLiteral("* Density = Density(T) + BetaC * delta Concentration"), this), "Label3");
    auto* ok = named(new QPushButton(QStringLiteral("OK"), this), "OK");
    ok->setToolTip(QStringLiteral("Save parameter"));
    auto* cancel = named(new QPushButton(QStringLiteral("Cancel"), this), "Cancel");
    cancel->setToolTip(QStringLiteral("Quit without saving"));
    auto* help = named(new QPushButton(QStringLiteral("Help"), this), "Help");
    for (QPushButton* b : {ok, cancel, help})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TDBGrid1_);
    layout->addWidget(label);
    layout->addLayout(buttons);
    setMinimumSize(560, 300);
    for (const auto& [col, width] : {std::pair{0, 60}, {1, 60}, {2, 190}, {3, 160}})
        TDBGrid1_->setColumnWidth(col, width);

    // The tracer number is not stored but follows from the position: row 2 shows tracer 3.
    TDBGrid1_->cell_text = [this](int row, int col) -> QString {
        const core::Tracer_Record& r = Tracers.at(static_cast<std::size_t>(row));
        switch (col) {
        case 0:
            return QString::number(row + 1);
        case 1:
            return r.active() ? QStringLiteral("-1") : QStringLiteral("0"); // only -1 is active
        case 2:
            return qs(plain_text(r.Concentration));
        default:
            return qs(plain_text(r.BetaC));
        }
    };
    TDBGrid1_->before_edit = [](int, int col, int, bool& cancel) {
        if (col == 0) cancel = true; // the tracer number is not edited
    };
    // A text that is no number (a decimal comma, a thousands point, a word) or a number beyond the
    // double range would be stored as another number: it is refused at Return and the cell stays in
    // editing. An empty cell stores 0.
    TDBGrid1_->before_update = [this](UnboundTable::UpdateRequest& r) {
        if (r.col < 2) return;
        if (const auto refusal =
                number_refusal(ss(TDBGrid1_->column(r.col).caption), ss(r.text), Number_Type::Double)) {
            ui().beep();
            ui().message_box(*refusal, MsgButtons::OK, MsgIcon::Exclamation, "Message");
            r.cancel = true;
        }
    };
    TDBGrid1_->after_update = [this](int row, int col, const QString& text) {
        core::Tracer_Record& r = Tracers.at(static_cast<std::size_t>(row));
        // Only "-1", apart from surrounding blanks, switches a tracer on; other text stores 0.
        // Numbers have already passed before_update.
        if (col == 1)
            r.Active = text.trimmed() == QLatin1String("-1") ? std::int16_t{-1} : std::int16_t{0};
        else if (col == 2)
            r.Concentration = read_number(ss(text));
        else if (col == 3)
            r.BetaC = read_number(ss(text));
    };
    on_clicked(ok, [this] { OK_Click(); });
    on_clicked(cancel, [this] { Cancel_Click(); });
    on_clicked(help, [this] { Help_Click(); });
}

// Starts from default records, so the dialog opens with five rows to fill in even when there is no
// stored table.
void Tracer::load() {
    core::Center_Window(this);
    Tracers = {};
    Tracer_Count = 5;
    if (core::Data_Status(10, 9) == 2) {
        ErrorScope err{"Tracer", "Form_Load", Trap::Next};
        err.step([&] { core::Read_Ttc_File(ttc_path(), Tracers); });
    }
    TDBGrid1_->set_row_count(Tracer_Count);
    TDBGrid1_->refresh();
}

void Tracer::OK_Click() {
    // Comes first because the file is built from Tracers, which the open cell reaches only when
    // committed. A refused value stops the save.
    if (!TDBGrid1_->commit_edit()) return;
    // The table and the model file, marked as changed, go in place as one change; a failure is
    // reported and leaves every file as it was and the dialog open.
    ErrorScope err{"Tracer", "OK_Click", Trap::Leave};
    if (!core::Commit_File_Change(
            err, ttc_path(), [&] { return core::Ttc_File_Bytes(Tracers); }, 10, 9))
        return;
    accept();
}

void Tracer::Cancel_Click() {
    reject();
}

void Tracer::Help_Click() {
    hooks().Call_Help(50);
}

void Show_Tracer() {
    show_loaded<Tracer>();
}

// ---- TracerIndividual ------------------------------------------------------------------------

TracerIndividual::TracerIndividual() : QDialog(nullptr) {
    setObjectName(QStringLiteral("TracerIndividual"));
    setWindowTitle(QStringLiteral("Tracer distribution individually defined"));
    setModal(true);
    auto* available = named(new QLabel(QStringLiteral("Available Tracer"), this), "Available");
    auto* actual = named(new QLabel(QStringLiteral("Current Tracer"), this), "Actual");
    List1_ = named(new QListWidget(this), "List1");
    List2_ = named(new QListWidget(this), "List2");
    EditTracer_ = named(new QLineEdit(this), "EditTracer");
    // Edit_Click() takes the tracer number from this text; read-only limits it to names picked in
    // List2_.
    EditTracer_->setReadOnly(true);
    Add_ = named(new QPushButton(QStringLiteral(">>"), this), "Add");
    Remove_ = named(new QPushButton(QStringLiteral("<<"), this), "Remove");
    Edit_ = named(new QPushButton(QStringLiteral("Edit"), this), "Edit");
    auto* save = named(new QPushButton(QStringLiteral("Save"), this), "Save");
    auto* cancel = named(new QPushButton(QStringLiteral("Cancel"), this), "Cancel");
    for (QPushButton* b : {Add_, Remove_, Edit_, save, cancel})
        b->setAutoDefault(false);
    auto* grid = new QGridLayout;
    grid->addWidget(available, 0, 0);
    grid->addWidget(actual, 0, 2);
    grid->addWidget(List1_, 1, 0, 2, 1);
    grid->addWidget(Add_, 1, 1);
    grid->addWidget(Remove_, 2, 1);
    grid->addWidget(List2_, 1, 2, 2, 1);
    grid->addWidget(EditTracer_, 3, 2);
    grid->addWidget(Edit_, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(List1_, &QListWidget::itemClicked, this, [this] { guard_event([&] { List1_Click(); }); });
    connect(List2_, &QListWidget::itemClicked, this, [this] { guard_event([&] { List2_Click(); }); });
    on_clicked(Add_, [this] { Add_Click(); });
    on_clicked(Remove_, [this] { Remove_Click(); });
    on_clicked(Edit_, [this] { Edit_Click(); });
    on_clicked(save, [this] { Save_Click(); });
    on_clicked(cancel, [this] { Cancel_Click(); });
}

// A failed read does not stop load(), which goes on with what Tracers holds.
void TracerIndividual::LoadTracer() {
    ErrorScope err{"TracerIndividual", "LoadTracer", Trap::Next};
    err.step([&] { core::Read_Ttc_File(ttc_path(), Tracers); });
}

void TracerIndividual::load() {
    core::Center_Window(this);
    Tracer_Count = 5;
    Tracers = {};
    List1_->clear();
    List2_->clear();
    EditTracer_->clear();
    for (int n = 1; n <= 5; ++n)
        List1_->addItem(qs(tracer_name(n)));
    // Both lists show the five tracers whole.
    for (QListWidget* list : {List1_, List2_})
        list->setMinimumHeight(5 * List1_->sizeHintForRow(0) + 2 * list->frameWidth());
    // Chosen_Names mirrors List2_: entry i names row i, and the unused entries at the end are
    // empty. With tracers 2 and 5 active it starts "Tracer 2", "Tracer 5", then empty. Adding and
    // removing must keep this, because SaveTracer() reads the names and not the list.
    Chosen_Names = {};
    LoadTracer();
    int m = 0;
    for (int n = 1; n <= 5; ++n)
        if (Tracers[static_cast<std::size_t>(n - 1)].active()) {
            List2_->addItem(qs(tracer_name(n)));
            Chosen_Names[static_cast<std::size_t>(m++)] = tracer_name(n);
        }
    Add_->setEnabled(false);
    Remove_->setEnabled(false);
    Edit_->setEnabled(false);
    // Show_TracerIndividual() now reuses the lists as they stand until unload() clears this flag.
    loaded_ = true;
}

void TracerIndividual::List1_Click() {
    Add_->setEnabled(true);
    Edit_->setEnabled(false);
}

void TracerIndividual::List2_Click() {
    Remove_->setEnabled(true);
    Edit_->setEnabled(true);
    if (const QListWidgetItem* item = List2_->currentItem()) EditTracer_->setText(item->text());
}

void TracerIndividual::Add_Click() {
    const QListWidgetItem* item = List1_->currentItem();
    if (!item) return;
    const std::string name = ss(item->text());
    // A tracer is chosen once, so the list never holds more than the five tracers.
    if (!List2_->findItems(item->text(), Qt::MatchExactly).isEmpty() || List2_->count() >= 5) {
        ui().beep();
        return;
    }
    List2_->addItem(item->text());
    // The list has already grown, so count() - 1 is the new row: the third choice goes to entry 2.
    // The limit above keeps the index at 4 or less.
    Chosen_Names[static_cast<std::size_t>(List2_->count() - 1)] = name;
    const int n = tracer_number(name);
    if (n >= 1 && n <= 5) Tracers[static_cast<std::size_t>(n - 1)].Active = -1;
}

// The removed tracer's Active flag is left alone, since SaveTracer() clears all flags before
// setting the chosen ones.
void TracerIndividual::Remove_Click() {
    const int p = List2_->currentRow(); // 0-based
    if (p < 0) return;
    // Taken before the row goes, as the shift needs the old length. Removing row 1 of tracers 1,
    // 3, 4 moves "Tracer 4" to entry 1 and empties entry 2.
    const int m = List2_->count();
    for (int i = p; i < m - 1; ++i)
        Chosen_Names[static_cast<std::size_t>(i)] = Chosen_Names[static_cast<std::size_t>(i + 1)];
    Chosen_Names[static_cast<std::size_t>(m - 1)].clear();
    // takeItem() gives up the list's ownership, so the item has to be deleted here.
    delete List2_->takeItem(p);
    EditTracer_->clear();
    Remove_->setEnabled(false);
    Edit_->setEnabled(false);
}

// The editor gets its task through shared state, which has to be complete before the hook at the
// end is called.
void TracerIndividual::Edit_Click() {
    const std::string name = ss(EditTracer_->text());
    const int n = tracer_number(name);
    if (n < 1 || n > 5) return;
    auto& s = core::state();
    s.Edit_Integer_Values = -1;
    s.Edit_Value_Range_Text.clear();
    s.Edit_Value_Label = "Initial Distribution of " + name + " [mmol/L]:";
    s.Edit_Parameter_Title = "Initial Distribution of " + name;
    s.Edit_Transient = 0;
    s.Current_Period = 1;
    s.Edit_Show_Period = 0;
    s.First_Parameter_Index = 1;
    s.Last_Parameter_Index = 1;
    // Tracer 1 gives 1441, tracer 5 gives 1445. First and last index are both 1, matching this
    // single entry.
    s.Parameter_Array_No(1) = static_cast<std::int16_t>(1440 + n);
    s.Edit_Values_Per_Cell = 1;
    hide(); // ends the modal run; the dialog keeps its lists
    // loaded_ stays true here, unlike after Save or Cancel, so choices not yet saved are there
    // when the dialog is shown again.
    setResult(QDialog::Rejected);
    ErrorScope err{"TracerIndividual", "Edit_Click", Trap::Next};
    err.step([&] { hooks().Edit_data_for("Initial Distribution of " + name + " [mmol/L]", 0.0f); });
}

void TracerIndividual::SaveTracer() {
    // The table may have changed while this dialog stayed hidden (the tracer dialog saves the
    // concentrations): start from the file as it is now and change only the active flags. A file
    // that is still missing is written whole from what this dialog holds.
    if (find_nocase(ttc_path())) {
        // Reads into a copy, so a read that throws leaves the member as it was. The exception
        // passes to the step in Save_Click(), and nothing is written.
        core::Tracer_Table now = Tracers;
        core::Read_Ttc_File(ttc_path(), now);
        Tracers = now;
    }
    // Clearing first makes removals count. Choosing tracers 3 and 4 over a file with 1 and 3
    // active leaves 3 and 4 active, with the concentrations untouched.
    for (core::Tracer_Record& r : Tracers)
        r.Active = 0;
    for (const std::string& name : Chosen_Names) {
        // The first empty name ends the list, which holds because Remove_Click() closes gaps.
        if (name.empty()) break;
        const int n = tracer_number(name);
        if (n >= 1 && n <= 5) Tracers[static_cast<std::size_t>(n - 1)].Active = -1;
    }
}

void TracerIndividual::Save_Click() {
    // Saving makes the individual distribution the data source, so the user is asked when the
    // general one is defined. No leaves the dialog open with its choices.
    if (core::Data_Status(3, 14) == 2) {
        const MsgAnswer a = ui().message_box(
            "The Tracer Composition is already defined in:\n\r"
            "Transport|Initial Tracer Distribution|Generally Defined.\n\r\r"
            "If you go on data will be fetched from Tracer Distribution|Individually Defined\n\r"
            "writing the TERVAN input file!\n\r\r"
            "Do you want to go on?",
            MsgButtons::YesNo, MsgIcon::None, "Data Source for TERVAN input file");
        if (a == MsgAnswer::No) return;
    }
    // The table and the model file, marked as changed (the simulator input now differs from the
    // model), go in place as one change; a failure is reported and changes nothing.
    ErrorScope err{"TracerIndividual", "SaveTracer", Trap::Leave};
    err.step([&] {
        // Shares the step with the commit, so a failed read also prevents writing.
        SaveTracer();
        core::Commit_Model_Change([&](core::Model_Change& change) {
            change.add(ttc_path(), core::Ttc_File_Bytes(Tracers));
            // The two sources exclude each other: the general one is cleared as the individual one
            // is set. Inside the callback, these settings belong to the same change as the table.
            core::Data_Status(3, 14) = 0;
            core::Data_Status(4, 14) = 2;
            core::Data_Status(1, 2) = 1;
        });
    });
    // The dialog stays open and loaded, so the same choices can be saved again.
    if (err.failed()) return;
    accept();
    unload();
}

void TracerIndividual::Cancel_Click() {
    reject();
    unload();
}

// Only marks the lists as out of date; the widgets live on, and the next showing calls load() to
// fill them afresh.
void TracerIndividual::unload() {
    loaded_ = false;
    hide();
}

TracerIndividual& TracerIndividual_Form() {
    // Created at the first call, when a QApplication has to exist, and kept until the program
    // ends; callers get a reference and must not delete it.
    static TracerIndividual* form = new TracerIndividual;
    return *form;
}

void Show_TracerIndividual() {
    TracerIndividual& form = TracerIndividual_Form();
    // After Edit_Click() the form is still loaded, and loading again would lose the unsaved
    // choices.
    if (!form.loaded()) form.load();
    exec_modal(form);
}

} // namespace qx::properties
