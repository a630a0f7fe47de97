/*
 * Edits the minerals' reaction parameters, the rate law and the charge balance in one modal dialog
 * that works on in_ until OK saves it. The two grids hold no data: their callbacks read and write
 * the records of in_ by row, so both pages show the same minerals. The charge-balance frame
 * instead keeps its state in the combo boxes and is gathered by frame() when OK saves. load must
 * run before the dialog is shown, because it sets the row counts, the visible parts of the kinetic
 * page and the DH or Pitzer path that fills the ion boxes.
 */
#include "chemistry/qt/reaction_dialog.h"

#include "chemdb/database_copies.h"
#include "chemdb/pitzer_database.h"
#include "chemistry/qt/secret_dialog.h"
#include "core/modelfile/status_table.h"
#include "core/services/hooks.h"
#include "platform/error_scope.h"
#include "platform/guard.h"
#include "platform/qt/modal.h"
#include "platform/qt/unbound_table.h"
#include "platform/ui.h"
#include "settings/qt/widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qx::chemistry {

namespace {

using core::Data_Status;

QPushButton* button(QWidget* parent, const char* name, const char* caption, const char* tip) {
    QPushButton* b = settings::make_button(parent, name, caption);
    b->setToolTip(QString::fromLatin1(tip));
    return b;
}

QComboBox* combo(QWidget* parent, const char* name, const char* text) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    // A typed text stays in the edit line and is not added to the list, so the item indexes keep
    // the order in which the list was filled.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->completer()->setCaseSensitivity(Qt::CaseSensitive); // a typed ion keeps its letters
    c->setEditText(QString::fromLatin1(text));
    return c;
}

using settings::qs;

// The widths of the editable fields of grid 1 (columns 2, 3) and grid 2 (columns 2, 3, 4).
std::size_t field_width(int grid, int col) {
    // The fallback of 10 serves columns 2 and 3 of grid 1 and column 2 of grid 2. The refusal
    // check and store_number both take their width from here, so that they judge a text by the
    // same limit.
    if (grid == 2 && col == 3) return 20;
    if (grid == 2 && col == 4) return 30;
    return 10;
}

constexpr const char* kHelpText =
    "Selection of molar volumes for minerals.\n\r\rTypical values are for example [m³/mol] :"
    "\n\r  Albite 1.0E-04\n\r  Anhydrite 4.6E-05\n\r  Barite 5.19E-05\n\r  Calcite 3.7E-05"
    "\n\r  Gypsum 5.5E-05\n\r  Halite 2.8E-05\n\r  Illite 1.32E-04\n\r  K-Feldspar 1.09E-04"
    "\n\r  Quartz 2.27E-05\n\r\rDo you want more help?";

constexpr const char* kClearText =
    "This will clear the active and the kinetic flags, set the SI to zero, as well as the molar volume, "
    "the portion of surface, the reaction rate, and the activation energy to mean values.\n\rContinue?";

} // namespace

ReactionDialog::ReactionDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("Reaction");
    setWindowTitle("Specify Reaction Properties");
    SSTab1_ = new QTabWidget(this);
    SSTab1_->setObjectName("SSTab1");

    // Equilibrium page
    auto* equilibrium = new QWidget;
    TDBGrid1_ = new UnboundTable(equilibrium);
    TDBGrid1_->setObjectName("TDBGrid1");
    // The position in this list is the column number used by cell_text, before_update and
    // store_number; a reordered column needs changes in all of them. Columns 0 and 1 are the name
    // and the flag in both grids, and numbers start at column 2.
    TDBGrid1_->set_columns({{"Mineral"},
                            {"Active", UnboundTable::Kind::Flag},
                            {"Saturation Index [log(IAP/K)]"},
                            {QString::fromUtf8("Molar Volume [m³/mol]")}});
    auto* frameChargeRedox = new QGroupBox("Charge balance and redox conditions", equilibrium);
    frameChargeRedox->setObjectName("frameChargeRedox");
    auto* labelCharge = new QLabel("Charge Balance", frameChargeRedox);
    labelCharge->setObjectName("Label_Charge");
    Charge_ = combo(frameChargeRedox, "Charge", "Imbalance");
    Cation_ = combo(frameChargeRedox, "Cation", "NA+");
    Anion_ = combo(frameChargeRedox, "Anion", "Cl-");
    Label_Redox_ = new QLabel("Redox", frameChargeRedox);
    Label_Redox_->setObjectName("Label_Redox");
    optPeConst_ = new QRadioButton("Disregard pe changes", frameChargeRedox);
    optPeConst_->setObjectName("optPeConst");
    optPeVar_ = new QRadioButton("Update pe with simulation", frameChargeRedox);
    optPeVar_->setObjectName("optPeVar");
    auto* frameGrid = new QGridLayout(frameChargeRedox);
    frameGrid->addWidget(labelCharge, 0, 0);
    frameGrid->addWidget(Charge_, 0, 1);
    frameGrid->addWidget(Cation_, 0, 2);
    frameGrid->addWidget(Anion_, 0, 3);
    frameGrid->addWidget(Label_Redox_, 1, 0);
    frameGrid->addWidget(optPeConst_, 1, 1, 1, 2);
    frameGrid->addWidget(optPeVar_, 1, 3);
    auto* eqLayout = new QVBoxLayout(equilibrium);
    eqLayout->addWidget(TDBGrid1_, 1);
    eqLayout->addWidget(frameChargeRedox);
    SSTab1_->addTab(equilibrium, "Equilibrium");

    // Kinetic page
    auto* kinetic = new QWidget;
    TDBGrid2_ = new UnboundTable(kinetic);
    TDBGrid2_->setObjectName("TDBGrid2");
    TDBGrid2_->set_columns({{"Mineral"},
                            {"Kinetic", UnboundTable::Kind::Flag},
                            {"Portion of surface [-]"},
                            {QString::fromUtf8("Reaction Rate [mol/(s m²)]")},
                            {"Activation Energy [J]"}});
    Frame1_ = new QGroupBox("Rate Law of Reaction", kinetic);
    Frame1_->setObjectName("Frame1");
    auto* rateLayout = new QVBoxLayout(Frame1_);
    for (std::size_t i = 0; i < optRateLaw_.size(); ++i) {
        optRateLaw_[i] = new QRadioButton(QString::fromLatin1(kRateLawCaptions[i]), Frame1_);
        optRateLaw_[i]->setObjectName(QString("optRateLaw_%1").arg(i));
        rateLayout->addWidget(optRateLaw_[i]);
        const auto index = static_cast<std::int16_t>(i);
        connect(optRateLaw_[i], &QRadioButton::toggled, this, [this, index](bool on) {
            // The button that is switched off emits toggled as well; without the test on `on` it
            // could write its own index over the new one.
            if (on) in_.Rate_Law_Index = index;
        });
    }
    Label1_ = new QLabel("Kinetic reactions were not selected in Type|Settings ", kinetic);
    Label1_->setObjectName("Label1");
    auto* kinLayout = new QVBoxLayout(kinetic);
    kinLayout->addWidget(TDBGrid2_, 1);
    kinLayout->addWidget(Frame1_);
    kinLayout->addWidget(Label1_);
    SSTab1_->addTab(kinetic, "Kinetic");

    QPushButton* ok = button(this, "OK", "OK", "Save all parameter (thermodynamic and kinetic)");
    QPushButton* clear = button(this, "Clear", "Clear", "Clear all parameter and set default");
    QPushButton* cancel = button(this, "Cancel", "Cancel", "Leave window without saving");
    QPushButton* help = button(this, "Help", "Help", "Molar volumes of typical minerals");
    QPushButton* options = button(this, "Options", "Options", "Set calculating options");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {ok, clear, cancel, help, options})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1_, 1);
    layout->addLayout(buttons);
    resize(720, 520);

    // The grids serve the records.
    const auto record = [this](int row) -> Mineral_Reaction_Record* {
        return row >= 0 && row < in_.Reaction_Mineral_Count
                   ? &in_.Reaction_Minerals[static_cast<std::size_t>(row)]
                   : nullptr;
    };
    TDBGrid1_->cell_text = [record](int row, int col) {
        const Mineral_Reaction_Record* r = record(row);
        if (!r) return QString();
        switch (col) {
        case 0:
            return qs(r->name);
        case 1:
            // Flags travel to the grid as text, \"-1\" for on and \"0\" for off; after_update
            // turns the text back into a number.
            return r->active ? QString("-1") : QString("0");
        case 2:
            return qs(r->saturation_index);
        default:
            return qs(r->molar_volume);
        }
    };
    TDBGrid2_->cell_text = [record](int row, int col) {
        const Mineral_Reaction_Record* r = record(row);
        if (!r) return QString();
        switch (col) {
        case 0:
            return qs(r->name);
        case 1:
            return r->kinetic ? QString("-1") : QString("0");
        case 2:
            return qs(r->portion);
        case 3:
            return qs(r->rate);
        default:
            return qs(r->energy);
        }
    };
    for (int grid : {1, 2}) {
        UnboundTable* t = grid == 1 ? TDBGrid1_ : TDBGrid2_;
        t->before_edit = [this](int, int col, int key, bool& cancel) {
            if (col == 0) cancel = true; // the name is not edited here
            // after_update is not told which key changed the cell, so the key is kept here for it.
            if (col == 1) flag_key_ = key;
        };
        t->before_update = [this, t, grid, record](UnboundTable::UpdateRequest& r) {
            // Columns 0 and 1 hold no numbers and need no number check.
            if (r.col < 2) return;
            const Mineral_Reaction_Record* m = record(r.row);
            // A refusal text is ready to show to the user; an empty one means the number is
            // accepted. The column caption and mineral name are passed along for the message.
            const std::string refusal =
                Reaction_Number_Refusal(r.text.toStdString(), field_width(grid, r.col),
                                        t->column(r.col).caption.toStdString(), m ? m->name : "");
            if (refusal.empty()) return;
            // The cell goes back to its stored number and the user is told why.
            r.cancel = true;
            r.revert = true;
            // OK_Click reads this after committing the open edits, so that a refused number keeps
            // the dialog open even if commit_edit reports success.
            refused_ = true;
            ui().beep();
            ui().message_box(refusal, MsgButtons::OK, MsgIcon::Exclamation, "Message");
        };
        t->after_update = [this, grid, record](int row, int col, const QString& text) {
            Mineral_Reaction_Record* r = record(row);
            if (!r) return;
            if (col == 1) {
                // Just \"0\", with or without blanks around it, counts as off; any other text,
                // even an empty one, stores -1.
                const std::int16_t on = text.trimmed() == "0" ? 0 : -1;
                if (grid == 2) {
                    r->kinetic = on;
                    return;
                }
                r->active = on;
                // Switching Active off with the mouse also drops the kinetic flag of the same
                // record: active -1 and kinetic -1 become 0 and 0. With a nonzero key, kinetic
                // stays -1. Switching Kinetic in grid 2 does not touch the active flag.
                if (!on && flag_key_ == 0) r->kinetic = 0; // a click, not the space key
                return;
            }
            store_number(grid, row, col, text);
        };
    }
    TDBGrid1_->head_click = [this](int col) { TDBGrid1_HeadClick(col); };
    for (const auto& [grid, widths] : {std::pair{TDBGrid1_, std::vector<int>{110, 60, 200, 180}},
                                       std::pair{TDBGrid2_, std::vector<int>{110, 60, 160, 190, 170}}})
        for (std::size_t c = 0; c < widths.size(); ++c)
            grid->setColumnWidth(static_cast<int>(c), widths[c]);

    // Each page can change records that the other one shows, such as the kinetic flag cleared from
    // grid 1, so both grids are redrawn on a page change.
    connect(SSTab1_, &QTabWidget::currentChanged, this, [this] { refresh(); });
    connect(Charge_, &QComboBox::currentIndexChanged, this, [this] { guard_event([&] { Charge_Click(); }); });
    connect(ok, &QPushButton::clicked, this, [this] { guard_event([&] { OK_Click(); }); });
    connect(clear, &QPushButton::clicked, this, [this] { guard_event([&] { Clear_Click(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { guard_event([&] { Help_Click(); }); });
    // The options dialog saves through its own OK, so a later Cancel here does not take those
    // options back.
    connect(options, &QPushButton::clicked, this, [this] { guard_event([&] { Show_Secret(this); }); });
}

// Brings the text into its stored form and writes it to the field that grid and column select; an
// empty result or a row out of range leaves the record unchanged. Grid 2, column 3, for example,
// uses width 20 and writes r.rate. Callers must keep columns 0 and 1 out, since the last branch of
// each grid takes any other column: column 1 would land in molar_volume or energy.
bool ReactionDialog::store_number(int grid, int row, int col, const QString& text) {
    const std::string value = Reaction_Number_Text(text.toStdString(), field_width(grid, col));
    if (value.empty() || row < 0 || row >= in_.Reaction_Mineral_Count) return false;
    Mineral_Reaction_Record& r = in_.Reaction_Minerals[static_cast<std::size_t>(row)];
    std::string* target = grid == 1 ? (col == 2 ? &r.saturation_index : &r.molar_volume)
                                    : (col == 2   ? &r.portion
                                       : col == 3 ? &r.rate
                                                  : &r.energy);
    *target = value;
    return true;
}

void ReactionDialog::load() {
    // This status cell decides whether the Kinetic page shows its grid and rate laws or just the
    // label saying that kinetics were not selected.
    const bool kinetic = Data_Status(10, 8) == 2;
    TDBGrid2_->setVisible(kinetic);
    Frame1_->setVisible(kinetic);
    Label1_->setVisible(!kinetic);
    const bool dh = Is_DH_Family();
    // The pe option can be changed only in the DH family. The button is still set from the status
    // table when disabled, because OK_Click passes its state to the save in both cases.
    optPeVar_->setEnabled(dh);
    optPeConst_->setEnabled(dh);
    Label_Redox_->setEnabled(dh);
    (Data_Status(11, 14) == 1 ? optPeVar_ : optPeConst_)->setChecked(true);

    // Starting from an empty input keeps records of an earlier load from mixing with the new ones.
    in_ = Reaction_Input{};
    {
        ErrorScope err{"Reaction", "Form_Load", Trap::Dialog, "[Reaction] Private Sub Form_Load()"};
        err.step([&] { Load_Reaction_Input(in_); });
    }
    // The index selects one of the four buttons, so it must lie between 0 and 3. If this changes
    // the check, the toggled handler writes the same index back, which does no harm.
    optRateLaw_[static_cast<std::size_t>(in_.Rate_Law_Index)]->setChecked(true);
    // Both grids get the same count because row n is the same mineral in each.
    TDBGrid1_->set_row_count(in_.Reaction_Mineral_Count);
    TDBGrid2_->set_row_count(in_.Reaction_Mineral_Count);

    {
        // Keeps the refill from running Charge_Click on passing indexes; show_frame later sets
        // whether the ion boxes are enabled.
        const QSignalBlocker block(Charge_);
        Charge_->clear();
        for (const std::string& item : kChargeItems)
            Charge_->addItem(qs(item));
        // Adding the first item to an empty combo box makes it current, so the selection is
        // removed before the default text is set.
        Charge_->setCurrentIndex(-1);
        Charge_->setEditText("Imbalance");
    }
    // The DH path offers just the cation box.
    Anion_->setVisible(!dh);
    if (dh) {
        // The database belonging to the chosen path is asked for before the frame is filled, since
        // the ion lists come from it.
        chemdb::MirtalDH_File_available();
        Charge_Balance_DH();
    } else {
        chemdb::Datfiles_available();
        Charge_Balance_Pitzer();
    }
    refresh();
}

// Shows a filled frame without triggering Charge_Click, so the ion boxes take their enabled state
// from f.ions_enabled and not from the charge item.
void ReactionDialog::show_frame(const Charge_Frame& f) {
    const QSignalBlocker b1(Charge_), b2(Cation_), b3(Anion_);
    Cation_->clear();
    for (const std::string& c : f.cations)
        Cation_->addItem(qs(c));
    Anion_->clear();
    for (const std::string& a : f.anions)
        Anion_->addItem(qs(a));
    // The index goes first and the text second: setting the index of an editable box overwrites
    // its edit line, so the reverse order would lose the frame's ion.
    Cation_->setCurrentIndex(-1);
    Anion_->setCurrentIndex(-1);
    Cation_->setEditText(qs(f.cation));
    Anion_->setEditText(qs(f.anion));
    // A charge text that is not in the list gives index -1; the text set afterwards still shows
    // it.
    const int item = Charge_->findText(qs(f.charge));
    Charge_->setCurrentIndex(item);
    Charge_->setEditText(qs(f.charge));
    Cation_->setEnabled(f.ions_enabled);
    Anion_->setEnabled(f.ions_enabled);
}

// Reads the visible texts and not the indexes, so an ion typed by hand counts like a listed one.
// The ion lists and ions_enabled keep their defaults in the returned frame.
Charge_Frame ReactionDialog::frame() const {
    Charge_Frame f;
    f.charge = Charge_->currentText().toStdString();
    f.cation = Cation_->currentText().toStdString();
    f.anion = Anion_->currentText().toStdString();
    return f;
}

void ReactionDialog::Charge_Balance_Pitzer() {
    ErrorScope err{"Reaction", "Charge_Balance_Pitzer", Trap::Dialog,
                   "[Reaction] Public Function Charge_Balance_Pitzer()"};
    Charge_Frame f;
    // The namespace prefix is needed: inside the class the bare name finds this method, which
    // takes no argument.
    err.step([&] { chemistry::Charge_Balance_Pitzer(f); });
    show_frame(f);
}

void ReactionDialog::Charge_Balance_DH() {
    ErrorScope err{"Reaction", "Charge_Balance_DH", Trap::Dialog,
                   "[Reaction] Public Function Charge_Balance_DH()"};
    Charge_Frame f;
    err.step([&] { chemistry::Charge_Balance_DH(f); });
    show_frame(f);
}

void ReactionDialog::Charge_Click() {
    // Item 2 in the order of kChargeItems is the one that needs a chosen ion, so reordering those
    // items would change the meaning of this test. Any other index, including -1 for no item,
    // locks both ion boxes.
    const bool neutral = Charge_->currentIndex() == 2;
    Cation_->setEnabled(neutral);
    Anion_->setEnabled(neutral);
}

void ReactionDialog::refresh() {
    TDBGrid1_->refresh();
    TDBGrid2_->refresh();
}

void ReactionDialog::TDBGrid1_HeadClick(int col) {
    // Only the molar volume heading offers a value for all minerals.
    if (col != 3) return;
    const std::string answer =
        ui().input_box("Enter average molar volume [m³/mol] for all minerals", "Molar Volume", "0.00003");
    // An empty return means the volume was accepted. The grid is redrawn in both cases, so it
    // shows what the records hold.
    if (const std::string refusal = Set_All_Molar_Volumes(in_, answer); !refusal.empty()) {
        ui().beep();
        ui().message_box(refusal, MsgButtons::OK, MsgIcon::Exclamation, "Message");
    }
    TDBGrid1_->refresh();
}

void ReactionDialog::Clear_Click() {
    // Open edits are dropped before the question, so that a half-typed number cannot be written
    // over the cleared values later. The typed text is therefore lost even when the user answers
    // No.
    TDBGrid1_->cancel_edit();
    TDBGrid2_->cancel_edit();
    // Clearing changes just in_; Cancel still leaves without saving it.
    if (ui().message_box(kClearText, MsgButtons::YesNo, MsgIcon::Question) == MsgAnswer::Yes)
        Clear_Reaction(in_);
    refresh();
}

void ReactionDialog::Help_Click() {
    ui().beep();
    if (ui().message_box(kHelpText, MsgButtons::YesNo, MsgIcon::Exclamation, "Help", 2) == MsgAnswer::Yes)
        hooks().Call_Help(60);
}

void ReactionDialog::OK_Click() {
    // A pending edit that is refused keeps the dialog open: its number was not taken.
    refused_ = false;
    // refused_ is reset first because an earlier refusal has already been reverted and must not
    // block this OK. If a bad rate is still being typed, commit_edit runs before_update, which
    // shows the message and restores the stored number, and the dialog stays open; a second OK
    // then goes on with the stored number. A failed commit in grid 1 returns before grid 2 is
    // tried.
    if (!TDBGrid1_->commit_edit() || !TDBGrid2_->commit_edit() || refused_) return;
    refresh();
    // The charge frame is read only now, after the grids have taken their last edits. If saving
    // fails, the dialog stays open and grid 1 is redrawn from the records.
    if (Save_Reaction_Input(in_, frame(), optPeVar_->isChecked()))
        accept();
    else
        TDBGrid1_->refresh();
}

void Show_Reaction() {
    // The dialog lives just for this call, so whatever OK did not save is gone on return.
    ReactionDialog dialog(QApplication::activeWindow());
    dialog.load();
    exec_modal(dialog);
}

} // namespace qx::chemistry
