#include "settings/qt/simulation_type.h"

#include "chemdb/database_copies.h"
#include "core/formats/typ_file.h"
#include "core/modelfile/model_change.h"
#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"
#include "core/modelfile/update_menus.h"
#include "core/services/hooks.h"
#include "core/services/qt/center_window.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/qt/modal.h"
#include "platform/ui.h"
#include "settings/qt/widgets.h"
#include "settings/typ_settings.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace qx::settings {

namespace {

// The blank first entry makes the index equal to the radio button's index. The order must also
// match the letters "-IZSU5" in load(), where "I" is 1 and "U" is 4.
constexpr const char* kSchemeCaptions[] = {"",       "Il'in",   "Central Diff.", "Smolarkiewicz",
                                           "Upwind", "Scheme 5"};
// Indexed like optActivity_, from 1 to 6. load() takes the index as the value of Data_Status(10,
// 13) plus one, so a new entry in the middle would shift the meaning of stored models.
constexpr const char* kActivityCaptions[] = {
    "",         "Pitzer Equations",          "Debye-Hückel Theory (DH)", "Anhydrite (solubility function)",
    "CO2 + DH", "Quartz (solubility P / T)", "Pitzer / DH (Kinetic)"};

// Both ends of the range are included. Groups counted from 1 hold a null pointer in slot 0, so
// `first` must be 1 for them; only optPermafrost_ and optBox_ start at 0.
template <std::size_t N>
void set_enabled(const std::array<QRadioButton*, N>& group, int first, int last, bool on) {
    for (int i = first; i <= last; ++i)
        group[static_cast<std::size_t>(i)]->setEnabled(on);
}

// Makes sure the model folder holds the database files of the activity option `option` (2 the
// Debye-Hückel model: its mineral file ".dhm" and "mirtaldh.dat"; 6 the kinetic model:
// "components.dat", "kinetik.dat" and "pitz_coeff.dat"); each file missing there is made or copied.
// False when one is not there at the end (the failure said by the copy).
bool chemistry_databases_available(int option) {
    if (option == 2) {
        // The mineral file is made only when the search finds none, so an existing one is kept. If
        // making it fails, the second file is not tried.
        if (!find_nocase(core::Companion_File(".dhm")) &&
            !chemdb::Create_DHM_from_MCO(core::Companion_File(".mco"), core::Companion_File(".dhm")))
            return false;
        return chemdb::MirtalDH_File_available();
    }
    if (option == 6) {
        // Each is tried, so that every file missing beside the program is named at once.
        const bool components = chemdb::Components_Available();
        const bool kinetik = chemdb::Kinetik_Available();
        const bool coefficients = chemdb::Pitz_Coeff_Available();
        return components && kinetik && coefficients;
    }
    return true;
}

} // namespace

SimulationType::SimulationType() : QDialog(nullptr) {
    setObjectName(QStringLiteral("SimulationType"));
    setWindowTitle(QStringLiteral("Definition of Simulation Type"));
    setModal(true);
    auto* top = new QLabel(QStringLiteral("Check Characteristics for the TERVAN Simulation Run"), this);

    // The box gets its layout at once, because `option` below adds its buttons through
    // g->layout().
    auto group = [this](const std::string& name, const char* caption) {
        auto* g = named(new QGroupBox(QString::fromUtf8(caption), this), name);
        new QVBoxLayout(g);
        return g;
    };
    // The buttons get the group box as parent, and Qt makes radio buttons with the same parent
    // exclude each other. Each group therefore has its own selection. The object name joins array
    // and index, as in "FlowType_1".
    auto option = [](QGroupBox* g, const std::string& array, int index, const char* caption) {
        auto* r = named(new QRadioButton(QString::fromUtf8(caption), g), array + "_" + std::to_string(index));
        g->layout()->addWidget(r);
        return r;
    };
    FluidFlowCheck_ = named(new QCheckBox(QStringLiteral("Groundwater Flow"), this), "FluidFlowCheck");
    Flow_ = group("Flow", "Flow Field");
    FlowType_[1] = option(Flow_, "FlowType", 1, "Simulated");
    FlowType_[2] = option(Flow_, "FlowType", 2, "Prescribed");
    HeatCheck_ = named(new QCheckBox(QStringLiteral("Heat Transfer"), this), "HeatCheck");
    Heat_ = group("Heat", "Advection Algorithm");
    for (int i = 1; i <= 5; ++i)
        HeatAdvection_[static_cast<std::size_t>(i)] = option(Heat_, "HeatAdvection", i, kSchemeCaptions[i]);
    Heat2_ = group("Heat2", "Permafrost");
    optPermafrost_[0] = option(Heat2_, "optPermafrost", 0, "No");
    optPermafrost_[1] = option(Heat2_, "optPermafrost", 1, "Yes");
    TransportCheck_ = named(new QCheckBox(QStringLiteral("Species Transport"), this), "TransportCheck");
    Transport_ = group("Transport", "Advection Algorithm");
    for (int i = 1; i <= 5; ++i)
        TransportAdvection_[static_cast<std::size_t>(i)] =
            option(Transport_, "TransportAdvection", i, kSchemeCaptions[i]);
    Flow2_ = group("Flow2", "Multiple Porosity");
    optBox_[0] = option(Flow2_, "optBox", 0, "No");
    optBox_[1] = option(Flow2_, "optBox", 1, "Yes");
    ChemistryCheck_ = named(new QCheckBox(QStringLiteral("Chemical Reactions"), this), "ChemistryCheck");
    Chemical_ = group("Chemical", "Type");
    ReactionType_[1] = option(Chemical_, "ReactionType", 1, "Equilibrium");
    ReactionType_[2] = option(Chemical_, "ReactionType", 2, "Kinetic");
    frmActivity_ = group("frmActivity", "Activity Approach / Solubility");
    for (int i = 1; i <= 6; ++i)
        optActivity_[static_cast<std::size_t>(i)] =
            option(frmActivity_, "optActivity", i, kActivityCaptions[i]);
    // The hidden schemes stay in the arrays, so a key with the letter "Z" or "5" can still select
    // one, and choice() reads it back unchanged.
    HeatAdvection_[2]->hide();
    HeatAdvection_[5]->hide();
    TransportAdvection_[2]->hide();
    TransportAdvection_[5]->hide();
    SimulationTypeSave_ = make_button(this, "SimulationTypeSave", "OK");
    SimulationTypeQuit_ = make_button(this, "SimulationTypeQuit", "Quit");
    SimulationTypeHelp_ = make_button(this, "SimulationTypeHelp", "Help");

    auto* grid = new QGridLayout;
    grid->addWidget(FluidFlowCheck_, 0, 0, Qt::AlignTop);
    grid->addWidget(Flow_, 0, 1);
    grid->addWidget(HeatCheck_, 1, 0, Qt::AlignTop);
    grid->addWidget(Heat_, 1, 1);
    grid->addWidget(Heat2_, 1, 2);
    grid->addWidget(TransportCheck_, 2, 0, Qt::AlignTop);
    grid->addWidget(Transport_, 2, 1);
    grid->addWidget(Flow2_, 2, 2);
    grid->addWidget(ChemistryCheck_, 3, 0, Qt::AlignTop);
    grid->addWidget(Chemical_, 3, 1);
    grid->addWidget(frmActivity_, 3, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SimulationTypeSave_);
    buttons->addWidget(SimulationTypeQuit_);
    buttons->addWidget(SimulationTypeHelp_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // Connected after all widgets exist, since a handler reaches into other groups as well. The
    // handlers read the check box themselves, so the signal's argument is dropped.
    on_toggled(FluidFlowCheck_, [this](bool) { FluidFlowCheck_Click(); });
    on_toggled(HeatCheck_, [this](bool) { HeatCheck_Click(); });
    on_toggled(TransportCheck_, [this](bool) { TransportCheck_Click(); });
    on_toggled(ChemistryCheck_, [this](bool) { ChemistryCheck_Click(); });
    // The index is captured by value, because the loop variable is gone by the time a button is
    // clicked.
    for (int i = 1; i <= 2; ++i)
        on_selected(ReactionType_[static_cast<std::size_t>(i)], [this, i] { ReactionType_Click(i); });
    for (int i = 1; i <= 6; ++i)
        on_selected(optActivity_[static_cast<std::size_t>(i)], [this, i] { optActivity_Click(i); });
    on_clicked(SimulationTypeSave_, [this] { SimulationTypeSave_Click(); });
    on_clicked(SimulationTypeQuit_, [this] { SimulationTypeQuit_Click(); });
    on_clicked(SimulationTypeHelp_, [this] { SimulationTypeHelp_Click(); });
}

// Falls back to `first` when no button is checked, so the result stays within the range. A
// disabled or hidden button counts if it is checked. The pointers from `first` to `last` must not
// be null.
int SimulationType::selected(const QRadioButton* const* options, int first, int last) {
    for (int i = first; i <= last; ++i)
        if (options[i]->isChecked()) return i;
    return first;
}

// Reads the options of switched-off processes too. The four process flags travel beside them, so
// Build_Simulation_Type() gets both.
Simulation_Type_Choice SimulationType::choice() const {
    Simulation_Type_Choice c;
    c.flow = FluidFlowCheck_->isChecked();
    c.heat = HeatCheck_->isChecked();
    c.transport = TransportCheck_->isChecked();
    c.chemistry = ChemistryCheck_->isChecked();
    c.flow_type = selected(FlowType_.data(), 1, 2);
    c.heat_scheme = selected(HeatAdvection_.data(), 1, 5);
    c.permafrost = selected(optPermafrost_.data(), 0, 1);
    c.transport_scheme = selected(TransportAdvection_.data(), 1, 5);
    c.box = selected(optBox_.data(), 0, 1);
    c.reaction = selected(ReactionType_.data(), 1, 2);
    c.activity = selected(optActivity_.data(), 1, 6);
    return c;
}

// ---- Dependency rules ----

void SimulationType::FluidFlowCheck_Click() {
    set_enabled(FlowType_, 1, 2, FluidFlowCheck_->isChecked());
}

void SimulationType::HeatCheck_Click() {
    // A status of 2 in this cell keeps the heat options closed even when the box is ticked.
    // TransportCheck_Click() follows the same rule for its own groups.
    const bool on = HeatCheck_->isChecked() && core::Data_Status(2, 5) != 2;
    set_enabled(HeatAdvection_, 1, 5, on);
    set_enabled(optPermafrost_, 0, 1, on);
}

void SimulationType::TransportCheck_Click() {
    const bool on = TransportCheck_->isChecked() && core::Data_Status(2, 5) != 2;
    set_enabled(TransportAdvection_, 1, 5, on);
    set_enabled(optBox_, 0, 1, on);
}

void SimulationType::ChemistryCheck_Click() {
    // Opens or closes both groups as a whole; the pairing of reaction type and activity option is
    // handled in the two handlers below.
    const bool on = ChemistryCheck_->isChecked();
    set_enabled(ReactionType_, 1, 2, on);
    set_enabled(optActivity_, 1, 6, on);
}

// Equilibrium opens options 2 to 5 and closes 6; the kinetic type does the reverse. Option 1 is
// left alone because it goes with both types.
void SimulationType::ReactionType_Click(int index) {
    const bool equilibrium = index == 1;
    set_enabled(optActivity_, 2, 5, equilibrium);
    optActivity_[6]->setEnabled(!equilibrium);
}

// Options 2 and 4 require equilibrium and option 6 the kinetic type; 1, 3 and 5 leave both open.
// The required type is checked before the other is disabled, so the selection does not remain on a
// disabled button.
void SimulationType::optActivity_Click(int index) {
    if (index == 2 || index == 4) {
        ReactionType_[1]->setChecked(true);
        ReactionType_[2]->setEnabled(false);
    } else if (index == 6) {
        ReactionType_[2]->setChecked(true);
        ReactionType_[1]->setEnabled(false);
    } else {
        set_enabled(ReactionType_, 1, 2, true);
    }
}

// ---- Loading ----

void SimulationType::load() {
    core::Center_Window(this);
    // Every opening starts from the design state.
    {
        // Keeps the check box handlers from running during the reset, since they would change the
        // enabled states that are set directly below.
        const QSignalBlocker b1(FluidFlowCheck_), b2(HeatCheck_), b3(TransportCheck_), b4(ChemistryCheck_);
        FluidFlowCheck_->setChecked(false);
        HeatCheck_->setChecked(false);
        TransportCheck_->setChecked(false);
        ChemistryCheck_->setChecked(false);
        FlowType_[1]->setChecked(true);
        HeatAdvection_[1]->setChecked(true);
        optPermafrost_[0]->setChecked(true);
        TransportAdvection_[1]->setChecked(true);
        optBox_[0]->setChecked(true);
        // Slot 0 of these arrays is null, hence the test. Signals are blocked so that checking the
        // defaults does not set off the pairing rules between reaction type and activity.
        for (auto* r : ReactionType_)
            if (r) r->blockSignals(true);
        for (auto* r : optActivity_)
            if (r) r->blockSignals(true);
        ReactionType_[1]->setChecked(true);
        optActivity_[1]->setChecked(true);
        for (auto* r : ReactionType_)
            if (r) r->blockSignals(false);
        for (auto* r : optActivity_)
            if (r) r->blockSignals(false);
        // A box that remains unticked later sends no toggle signal, so the options of an absent
        // process must already be closed here. Permafrost and porosity start open, but both
        // branches of their key letter set them again.
        set_enabled(FlowType_, 1, 2, false);
        set_enabled(HeatAdvection_, 1, 5, false);
        set_enabled(optPermafrost_, 0, 1, true);
        set_enabled(TransportAdvection_, 1, 5, false);
        set_enabled(optBox_, 0, 1, true);
        set_enabled(ReactionType_, 1, 2, false);
        set_enabled(optActivity_, 1, 6, false);
    }
    auto& s = core::state();
    // Remembers whether the file was read completely; saving is refused later if it was not.
    typ_complete_ = Load_Typ(typ_, "SimulationType", "Form_Load", false);
    s.KEY = trimmed(typ_.line(1));
    // A position beyond the end of the key gives '\0'. As this differs from '-', a missing letter
    // ticks its process but leaves the scheme at its default.
    auto c = [&](std::size_t n) { return n < s.KEY.size() ? s.KEY[n] : '\0'; };
    const char c1 = c(0), c2 = c(1), c3 = c(2), c5 = c(4);
    // Gives the position in the list: "S" is 3, "-" is 0, and a letter not in the list becomes -1
    // through the cast of npos. The tests for k >= 1 below drop the last two.
    auto scheme = [](char letter) { return static_cast<int>(std::string("-IZSU5").find(letter)); };

    // The box was unticked by the reset, so ticking it here sends the signal that opens the flow
    // types.
    FluidFlowCheck_->setChecked(c1 != '-');
    FlowType_[core::Data_Status(4, 2) == 1 ? 2 : 1]->setChecked(true);
    if (c2 == '-') {
        HeatCheck_->setChecked(false);
        set_enabled(optPermafrost_, 0, 1, false);
    } else {
        HeatCheck_->setChecked(true);
        const int k = scheme(c2);
        if (c2 != '\0' && k >= 1) HeatAdvection_[static_cast<std::size_t>(k)]->setChecked(true);
        // Comes after setChecked(), because the toggle handler switches this group too; the state
        // set here is the one that holds after loading.
        set_enabled(optPermafrost_, 0, 1, true);
    }
    optPermafrost_[core::Data_Status(11, 6) == 1 ? 1 : 0]->setChecked(true);
    if (c3 == '-') {
        TransportCheck_->setChecked(false);
        set_enabled(optBox_, 0, 1, false);
    } else {
        TransportCheck_->setChecked(true);
        const int k = scheme(c3);
        if (c3 != '\0' && k >= 1) TransportAdvection_[static_cast<std::size_t>(k)]->setChecked(true);
        set_enabled(optBox_, 0, 1, true);
    }
    optBox_[core::Data_Status(11, 7) == 1 ? 1 : 0]->setChecked(true);
    if (c5 == '-') {
        ChemistryCheck_->setChecked(false);
        set_enabled(optActivity_, 1, 6, false);
        set_enabled(ReactionType_, 1, 2, false);
    } else {
        ChemistryCheck_->setChecked(true);
        if (c5 == 'C') {
            ReactionType_[1]->setChecked(true);
            // Equilibrium is already checked from the reset, so the call above toggles nothing,
            // and the activity options have to be narrowed here directly.
            set_enabled(optActivity_, 1, 5, true);
            optActivity_[6]->setEnabled(false);
        } else if (c5 == 'K') {
            ReactionType_[2]->setChecked(true);
            optActivity_[1]->setEnabled(true);
            optActivity_[6]->setEnabled(true);
            set_enabled(optActivity_, 2, 5, false);
        }
    }
    const int model = core::Data_Status(10, 13);
    // The stored model counts from 0 and the buttons from 1: model 1 selects option 2 and model 5
    // option 6. A value outside 1 to 5 selects option 1.
    optActivity_[static_cast<std::size_t>(model >= 1 && model <= 5 ? model + 1 : 1)]->setChecked(true);
    const int orientation = core::Data_Status(2, 5);
    // Runs after the key has been applied and overrides it: a heat letter "U" first selects scheme
    // 4, and an orientation of 2 or 3 then sets it back to 1.
    if (orientation == 2 || orientation == 3) {
        HeatAdvection_[1]->setChecked(true);
        TransportAdvection_[1]->setChecked(true);
    }
    frmActivity_->show();
    // Without the flag, multiple porosity and options 4 and 6 are hidden but not unchecked, so a
    // loaded selection among them stays. The flag is also passed to Build_Simulation_Type() on
    // saving.
    if (s.Feature_Flag) {
        Flow2_->show();
        optActivity_[4]->show();
        optActivity_[6]->show();
    } else {
        for (int i : {1, 2, 3, 5})
            optActivity_[static_cast<std::size_t>(i)]->show();
        optActivity_[4]->hide();
        optActivity_[6]->hide();
        Flow2_->hide();
    }
}

// ---- Saving ----

void SimulationType::SimulationTypeSave_Click() {
    // The whole ".typ" is written again from the loaded copy, so a file that was read only in part
    // must not go back.
    if (!typ_complete_) {
        Refuse_Incomplete_Typ();
        return;
    }
    auto& s = core::state();
    const Simulation_Type_Result r = Build_Simulation_Type(choice(), s.Feature_Flag != 0);
    // Tested on the finished key before any database file is made or a status cell changed.
    if (Only_Transport(r.KEY)) {
        ui().beep();
        ui().message_box("Only Transport is not possible", MsgButtons::OK, MsgIcon::Exclamation, "Message");
        return;
    }
    // The database files the chemistry model needs come first, outside the change: each is only
    // made where the folder has none. A failure, said in its own words by the copy, stops the OK
    // with nothing of the settings in place and the dialog open.
    if (!chemistry_databases_available(choice().activity)) return;
    // The key goes into a copy, so typ_ stays as loaded if the commit fails, and another OK starts
    // from the same content.
    core::Typ_File out = typ_;
    out.line(1) = r.KEY;
    // ".typ" and the model file with the process flags go in place as one change; a failure is
    // reported and leaves both files as they were and the dialog open.
    ErrorScope err{"SimulationType", "SimulationTypeSave", Trap::Next};
    err.step([&] {
        // The status cells and the ".typ" bytes are set in one callback from the same result, so
        // the key and the process flags agree.
        core::Commit_Model_Change([&](core::Model_Change& change) {
            core::Data_Status(10, 5) = r.flow;
            core::Data_Status(10, 6) = r.heat;
            core::Data_Status(11, 6) = r.permafrost;
            core::Data_Status(10, 7) = r.transport;
            core::Data_Status(11, 7) = r.multiple_porosity;
            core::Data_Status(4, 2) = r.prescribed;
            core::Data_Status(10, 8) = r.reactions;
            core::Data_Status(10, 13) = r.chemistry_model;
            core::Data_Status(10, 1) = 2;
            core::Data_Status(1, 2) = 1;
            change.add(Typ_Path(), core::Typ_File_Bytes(out));
        });
    });
    if (err.failed()) return;
    // Reached only after a successful commit. With heat on, the menu entry follows the flow flag;
    // with heat off, it keeps its present state.
    if (r.heat == 1) hooks().set_menu_enabled("mnuHeatWell", r.flow == 1);
    s.KEY = r.KEY;
    accept();
}

void SimulationType::SimulationTypeQuit_Click() {
    // No files need restoring, because the click handlers change nothing but widgets until OK is
    // pressed.
    reject();
}

void SimulationType::SimulationTypeHelp_Click() {
    hooks().Call_Help(28);
}

SimulationType& SimulationType_Form() {
    // The form lives until the program ends and keeps its widget states between openings, which is
    // why load() begins with a full reset.
    static SimulationType* form = new SimulationType;
    return *form;
}

void Show_SimulationType() {
    SimulationType& form = SimulationType_Form();
    form.load();
    exec_modal(form);
}

} // namespace qx::settings
