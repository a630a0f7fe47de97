#include "settings/qt/coupling.h"

#include "core/modelfile/model_change.h"
#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"
#include "core/modelfile/update_menus.h"
#include "core/services/hooks.h"
#include "core/services/qt/center_window.h"
#include "core/services/settings_files.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/numbers.h"
#include "platform/qt/modal.h"
#include "platform/typed_numbers.h"
#include "platform/ui.h"
#include "settings/qt/widgets.h"
#include "settings/typ_settings.h"
#include "writer/title_validation.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cstring>
#include <string>
#include <vector>

namespace qx::settings {

namespace {

constexpr const char kLawLetters[] = "UWBLHS";
constexpr const char* kLawNames[] = {"optFracKozCar", "optDepRhombSpheres", "optBlakeKoz",
                                     "optOrwen",      "optKozStein",        "optTalbrin"};
constexpr const char* kLawCaptions[] = {
    "Fractal Kozeny-Carman",
    "Deposition on spheres in rhombohedral packing",
    "Blake-Kozeny: packed columns and matrix acidizing in hydrocarbon wells",
    "Blake-Kozeny: for mixture of K-feldspar, gibbsite, kaolinite, and muscovite",
    "Kozeny-Stein: precipitation of silica near injection well",
    "Matrix acidizing in limestone"};
constexpr const char* kWaterCaptions[] = {"",
                                          "Density [kg /m³]",
                                          "Thermal conductivity [W / (K m)]",
                                          "Compressibility [1 / MPa]",
                                          "Thermal capacity [J / (kg K)]",
                                          "Viscosity [1 / Pa = kg / (s m)]"};

std::string text_of(const QLineEdit* e) {
    return ss(e->text());
}

// These two stand in messages, where an ampersand is plain text; the check box caption of the
// second one needs "&&" to show the same words.
constexpr const char* kFullCoupling = "Full coupling";
constexpr const char* kReactions = "Flow & Chemical Reactions (Permeability - Porosity Coupling)";

// What the refusal of a text in a grey box adds: why the box is grey and each click that gives it
// back, in the order they are made: Its box is grey while "A" is ticked, "B" is not ticked and "C" is
// not selected; untick "A", tick "B" and select "C" to change it.
class GreyBoxHint {
public:
    void untick(const std::string& caption) {
        add(quoted(caption) + " is ticked", "untick " + quoted(caption));
    }
    void tick(const std::string& caption) {
        add(quoted(caption) + " is not ticked", "tick " + quoted(caption));
    }
    void select(const std::string& caption) {
        add(quoted(caption) + " is not selected", "select " + quoted(caption));
    }
    // A ticked check box whose text stays grey for `reason`: unticked and ticked again, it gives the
    // text back.
    void click_twice(const std::string& caption, const std::string& reason) {
        add(reason, "click " + quoted(caption) + " twice");
    }
    // Needs at least one reason, or the sentence would have gaps. The order of the calls becomes
    // the order of the clicks the user is told to make.
    std::string text() const {
        return "Its box is grey while " + listed(reasons_) + "; " + listed(steps_) + " to change it.";
    }

private:
    static std::string quoted(const std::string& caption) { return "\"" + caption + "\""; }
    // "a", "a and b", "a, b and c".
    static std::string listed(const std::vector<std::string>& items) {
        std::string out;
        for (std::size_t i = 0; i < items.size(); ++i)
            out += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
        return out;
    }
    // A reason and its step are added as a pair, so both halves of the sentence speak of the same
    // controls in the same order.
    void add(std::string reason, std::string step) {
        reasons_.push_back(std::move(reason));
        steps_.push_back(std::move(step));
    }
    std::vector<std::string> reasons_, steps_;
};

} // namespace

// Builds the controls with their default texts and connects the signals last, so that filling the
// boxes here runs no handler. What the open model holds is put in later by load().
Coupling::Coupling() : QDialog(nullptr) {
    setObjectName(QStringLiteral("Coupling"));
    setWindowTitle(QStringLiteral("Process Coupling"));
    setModal(true);
    auto check = [this](const std::string& name, const char* caption, const char* tip) {
        auto* c = named(new QCheckBox(QString::fromUtf8(caption), this), name);
        c->setToolTip(QString::fromUtf8(tip));
        return c;
    };
    auto edit = [this](const std::string& name) { return named(new QLineEdit(this), name); };
    CompleteCheck_ =
        check("CompleteCheck", "Full coupling", "Coupled simulation of flow, heat, transport, and reaction");
    FlowHeatCheck_ = check("FlowHeatCheck", "Flow && Heat Transport", "Coupled simulation of flow and heat");
    HeatConductivityCheck_ = check("HeatConductivityCheck", "Rock Thermal Properties = f (temperature)",
                                   "Coupling of the rock thermal conductivity on the temperature");
    FlowTransportCheck_ = check("FlowTransportCheck", "Density = f (concentration)", "Density driven flow");
    FlowChemistryCheck_ =
        check("FlowChemistryCheck", "Flow && Chemical Reactions (Permeability - Porosity Coupling)",
              "Coupling of flow and reaction with permeability-porosity relation");
    // A check box shows "&&" as "&".
    FlowHeatCheck_->setText(QStringLiteral("Flow && Heat Transport"));

    auto* water = named(new QGroupBox(QStringLiteral("Water Properties kept constant at value:"), this),
                        "frmWaterProp");
    auto* water_grid = new QGridLayout(water);
    // Counts from 1, like the water keys, the captions and the second index of the status table;
    // entry 0 of the arrays stays unused.
    for (int i = 1; i <= 5; ++i) {
        auto idx = static_cast<std::size_t>(i);
        chkWater_[idx] = named(new QCheckBox(QString::fromUtf8(kWaterCaptions[i]), water),
                               "chkWater_" + std::to_string(i));
        txtPropVal_[idx] = named(new QLineEdit(QString::fromLatin1(Water_Defaults[idx]), water),
                                 "txtPropVal_" + std::to_string(i));
        water_grid->addWidget(chkWater_[idx], i, 0);
        water_grid->addWidget(txtPropVal_[idx], i, 1);
    }
    auto* rock = named(new QGroupBox(QStringLiteral("Rock Properties"), this), "frmRockProp");
    auto* rock_grid = new QGridLayout(rock);
    const char* cp_captions[] = {"A0 : ", "A1 : ", "A2 : ", "Rock density [kg/m³] :"};
    txtA0_ = edit("txtA0");
    txtA1_ = edit("txtA1");
    txtA2_ = edit("txtA2");
    txtDensity_ = edit("txtDensity");
    // The order must match cpLabel_, the defaults and the result of Coupling_Coefficients: three
    // polynomial terms, then the density. The grid layout makes the boxes children of the group,
    // although they were created on the dialog.
    QLineEdit* coefficient_boxes[] = {txtA0_, txtA1_, txtA2_, txtDensity_};
    rock_grid->addWidget(new QLabel(QStringLiteral("Thermal conductivity = Thermal conductivity (T)"), rock),
                         0, 0, 1, 2);
    rock_grid->addWidget(new QLabel(QStringLiteral("Thermal capactity = Thermal capacity (T)"), rock), 1, 0,
                         1, 2);
    rock_grid->addWidget(
        new QLabel(QString::fromUtf8("Rho*cp(T) = Rho*cp(0) * (A0 + A1 * T + A2 * T² )  / A0"), rock), 2, 0,
        1, 2);
    for (int i = 0; i < 4; ++i) {
        cpLabel_[static_cast<std::size_t>(i)] =
            named(new QLabel(QString::fromUtf8(cp_captions[i]), rock), "cpLabel_" + std::to_string(i));
        coefficient_boxes[i]->setText(QString::fromLatin1(Coefficient_Defaults[static_cast<std::size_t>(i)]));
        rock_grid->addWidget(cpLabel_[static_cast<std::size_t>(i)], 3 + i, 0);
        rock_grid->addWidget(coefficient_boxes[i], 3 + i, 1);
    }
    auto* law =
        named(new QGroupBox(QStringLiteral("Permeability - Porosity Coupling"), this), "PermPorCoupling");
    auto* law_grid = new QGridLayout(law);
    for (int i = 0; i < 6; ++i) {
        laws_[static_cast<std::size_t>(i)] =
            named(new QRadioButton(QString::fromUtf8(kLawCaptions[i]), law), kLawNames[i]);
        law_grid->addWidget(laws_[static_cast<std::size_t>(i)], i, 0, 1, 2);
    }
    const char* p_captions[] = {"", "f1 (porosity  0 - 1%): ", "f2 (porosity  1 - 10%): ",
                                "f3 (porosity 10  - 100%): ", "Critical porosity [-]: "};
    Exp1_ = edit("Exp1");
    Exp2_ = edit("Exp2");
    Exp3_ = edit("Exp3");
    CritPor_ = edit("CritPor");
    QLineEdit* law_boxes[] = {nullptr, Exp1_, Exp2_, Exp3_, CritPor_};
    // Labels 1 to 3 belong to the exponents and label 4 to the critical porosity, a split the
    // enabling functions rely on. The grid rows 6 to 9 lie below the six law options in rows 0 to
    // 5.
    for (int i = 1; i <= 4; ++i) {
        PLabel_[static_cast<std::size_t>(i)] =
            named(new QLabel(QString::fromUtf8(p_captions[i]), law), "PLabel_" + std::to_string(i));
        if (i <= 3)
            law_boxes[i]->setToolTip(
                QStringLiteral("Exponent of fractal dimension for the porosity range ..."));
        law_grid->addWidget(PLabel_[static_cast<std::size_t>(i)], 5 + i, 0);
        law_grid->addWidget(law_boxes[i], 5 + i, 1);
    }
    laws_[0]->setChecked(true);

    CouplingSave_ = make_button(this, "CouplingSave", "OK");
    CouplingSave_->setToolTip(QStringLiteral("Save parameter"));
    CouplingQuit_ = make_button(this, "CouplingQuit", "Quit");
    CouplingQuit_->setToolTip(QStringLiteral("Leave window without saving"));
    Help_ = make_button(this, "Help", "Help");

    auto* left = new QVBoxLayout;
    left->addWidget(CompleteCheck_);
    left->addWidget(named(
        new QLabel(QStringLiteral("Coupling via temperature and pressure dependence"), this), "Label1_0"));
    left->addWidget(FlowHeatCheck_);
    left->addWidget(water);
    left->addWidget(HeatConductivityCheck_);
    left->addWidget(rock);
    left->addWidget(
        named(new QLabel(QStringLiteral("Coupling via concentration dependence"), this), "Label1_1"));
    left->addWidget(FlowTransportCheck_);
    auto* right = new QVBoxLayout;
    right->addWidget(named(new QLabel(QStringLiteral("Coupling via chemcial reactions"), this), "Label1_2"));
    right->addWidget(FlowChemistryCheck_);
    right->addWidget(law);
    right->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CouplingSave_);
    buttons->addWidget(CouplingQuit_);
    buttons->addWidget(Help_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);

    // "Flow & Heat Transport" and "Density = f (concentration)" get no handler: their ticks are
    // read when needed. So ticking the first does not by itself give a grey water text back, which
    // grey_water_hint has to allow for.
    on_toggled(CompleteCheck_, [this](bool) { CompleteCheck_Click(); });
    on_toggled(FlowChemistryCheck_, [this](bool) { FlowChemistryCheck_Click(); });
    on_toggled(HeatConductivityCheck_, [this](bool) { HeatConductivityCheck_Click(); });
    for (int i = 1; i <= 5; ++i)
        on_toggled(chkWater_[static_cast<std::size_t>(i)], [this, i](bool) { chkWater_Click(i); });
    on_selected(laws_[0], [this] { optFracKozCar_Click(); });
    on_selected(laws_[1], [this] { optDepRhombSpheres_Click(); });
    for (int i = 2; i < 6; ++i) {
        // Has to follow kLawLetters. Laws 0 and 1 have handlers of their own because they alone
        // use parameters; the other four differ only in their letter.
        static constexpr const char* kLetters[] = {"U", "W", "B", "L", "H", "S"};
        on_selected(laws_[static_cast<std::size_t>(i)], [this, i] { law_Click(kLetters[i]); });
    }
    struct Box {
        QLineEdit* box;
        QLabel* label;
        bool warn;
    };
    for (const Box& b :
         {Box{txtA0_, cpLabel_[0], false}, Box{txtA1_, cpLabel_[1], true}, Box{txtA2_, cpLabel_[2], true},
          Box{txtDensity_, cpLabel_[3], false}, Box{Exp1_, PLabel_[1], false}, Box{Exp2_, PLabel_[2], false},
          Box{Exp3_, PLabel_[3], false}, Box{CritPor_, PLabel_[4], false}}) {
        // The entry is captured by value, because the table exists only during this loop while the
        // connection lasts as long as the dialog. The handler runs at each change of the text,
        // also when load() sets it.
        QObject::connect(b.box, &QLineEdit::textChanged, this, [this, b](const QString&) {
            guard_event([&] { check_number(b.box, b.label, b.warn); });
        });
    }
    on_clicked(CouplingSave_, [this] { CouplingSave_Click(); });
    on_clicked(CouplingQuit_, [this] { CouplingQuit_Click(); });
    on_clicked(Help_, [this] { Help_Click(); });
}

// ---- Rules ----

void Coupling::set_coefficients_enabled(bool on) {
    // The four boxes are switched together, and CouplingSave_Click reads the state of A0 as the
    // answer for the whole group. Enabling one of them alone would make that answer wrong.
    for (QWidget* w : {static_cast<QWidget*>(txtA0_), static_cast<QWidget*>(txtA1_),
                       static_cast<QWidget*>(txtA2_), static_cast<QWidget*>(txtDensity_)})
        w->setEnabled(on);
    for (QLabel* l : cpLabel_)
        l->setEnabled(on);
}

void Coupling::set_law_parameters_enabled(bool on) {
    // Covers the exponents and their labels only; callers set the critical porosity and its label
    // separately, since it belongs to another law.
    for (int i = 1; i <= 3; ++i)
        PLabel_[static_cast<std::size_t>(i)]->setEnabled(on);
    Exp1_->setEnabled(on);
    Exp2_->setEnabled(on);
    Exp3_->setEnabled(on);
}

void Coupling::HeatConductivityCheck_Click() {
    set_coefficients_enabled(HeatConductivityCheck_->isChecked());
}

// Ticking gives back the exponents whatever law is selected, but the critical porosity only with
// the second law. Unticking greys the options and parameters alike. grey_law_hint describes these
// rules to the user.
void Coupling::FlowChemistryCheck_Click() {
    const bool on = FlowChemistryCheck_->isChecked();
    for (QRadioButton* r : laws_)
        r->setEnabled(on);
    set_law_parameters_enabled(on);
    PLabel_[4]->setEnabled(on);
    if (on) {
        const bool critical = laws_[1]->isChecked();
        PLabel_[4]->setEnabled(critical);
        CritPor_->setEnabled(critical);
    } else {
        CritPor_->setEnabled(false);
    }
}

// The first law works with the three exponents and has no use for the critical porosity. The
// letter is kept for the code that CouplingSave_Click builds.
void Coupling::optFracKozCar_Click() {
    Law_Letter_ = "U";
    set_law_parameters_enabled(true);
    PLabel_[4]->setEnabled(false);
    CritPor_->setEnabled(false);
}

// The reverse of the first law: the critical porosity is needed and the exponents are not.
void Coupling::optDepRhombSpheres_Click() {
    Law_Letter_ = "W";
    PLabel_[4]->setEnabled(true);
    CritPor_->setEnabled(true);
    set_law_parameters_enabled(false);
}

// Shared by the laws without parameters, so the exponents and the critical porosity both go grey.
void Coupling::law_Click(const char* letter) {
    Law_Letter_ = letter;
    set_law_parameters_enabled(false);
    PLabel_[4]->setEnabled(false);
    CritPor_->setEnabled(false);
}

void Coupling::chkWater_Click(int index) {
    const auto i = static_cast<std::size_t>(index);
    const bool on = chkWater_[i]->isChecked();
    txtPropVal_[i]->setEnabled(on);
    // The tick goes into the status table at the click itself, and load() takes it from there at
    // the next opening. CouplingSave_Click deals with the value beside it.
    core::Data_Status(11, index) = on ? 1 : 0;
}

// Full coupling takes over the single choices: their boxes go grey with their ticks untouched, so
// that unticking it can rebuild the state from them. The law options are not switched here and
// stay as the reactions box left them.
void Coupling::CompleteCheck_Click() {
    if (CompleteCheck_->isChecked()) {
        for (QCheckBox* c :
             {FlowHeatCheck_, FlowTransportCheck_, FlowChemistryCheck_, HeatConductivityCheck_})
            c->setEnabled(false);
        // Full coupling includes the thermal coefficients, so they can be edited whatever the tick
        // of their own box.
        set_coefficients_enabled(true);
        set_law_parameters_enabled(laws_[0]->isChecked());
        PLabel_[4]->setEnabled(laws_[0]->isChecked());
        const bool critical = laws_[1]->isChecked();
        PLabel_[4]->setEnabled(critical);
        CritPor_->setEnabled(critical);
        for (int i = 1; i <= 5; ++i) {
            chkWater_[static_cast<std::size_t>(i)]->setEnabled(false);
            txtPropVal_[static_cast<std::size_t>(i)]->setEnabled(false);
        }
    } else {
        for (QCheckBox* c :
             {FlowHeatCheck_, FlowTransportCheck_, FlowChemistryCheck_, HeatConductivityCheck_})
            c->setEnabled(true);
        set_coefficients_enabled(HeatConductivityCheck_->isChecked());
        set_law_parameters_enabled(FlowChemistryCheck_->isChecked());
        PLabel_[4]->setEnabled(FlowChemistryCheck_->isChecked());
        for (int i = 1; i <= 5; ++i) {
            const auto idx = static_cast<std::size_t>(i);
            chkWater_[idx]->setEnabled(true);
            // A water text comes back only when both its own box and "Flow & Heat Transport" are
            // ticked. With its own box alone it stays grey until that box is clicked again, the
            // case grey_water_hint explains.
            txtPropVal_[idx]->setEnabled(FlowHeatCheck_->isChecked() && chkWater_[idx]->isChecked());
        }
    }
}

// Runs at each change of a number box. The temperature message comes at most once after load() has
// armed it, and only for the boxes marked with `warn`, A1 and A2.
void Coupling::check_number(QLineEdit* box, const QLabel* label, bool warn) {
    if (warn && Temperature_Warning_) {
        ui().beep();
        ui().message_box(
            "When using a value different from '0' in 'A1' or 'A2' be sure that the temperature\n\r"
            "within the model domain do not exceed 300°C!",
            MsgButtons::OK, MsgIcon::Exclamation, "Changing Default Value");
        Temperature_Warning_ = false;
    }
    std::int16_t wrong = 0;
    // False ends the check here: a text is taken further, to the focus or the message, only when
    // the call returns true.
    if (!writer::Value_Validation(text_of(box), wrong)) return;
    if (isVisible()) {
        box->setFocus();
        return;
    }
    // The focus cannot go back to a box of a dialog not shown yet: the text, as the run settings file
    // holds it, is refused naming its box; OK refuses it again until it is a number, unless it comes
    // from a line the layout cannot hold and the user leaves it (that line is written back as read).
    if (const auto refusal = number_refusal(ss(label->text()), text_of(box), Number_Type::Double)) {
        ui().beep();
        ui().message_box(*refusal, MsgButtons::OK, MsgIcon::Exclamation, "Message");
    }
}

// ---- Loading ----

void Coupling::load() {
    core::Center_Window(this);
    loading_ = true;
    auto& s = core::state();
    // The design state.
    for (QCheckBox* c :
         {CompleteCheck_, FlowHeatCheck_, FlowTransportCheck_, FlowChemistryCheck_, HeatConductivityCheck_}) {
        // Signals are held back so that the reset does not run the click handlers on a
        // half-cleared dialog.
        const QSignalBlocker b(c);
        c->setChecked(false);
        c->setEnabled(true);
    }
    {
        // All six are blocked, not just the first, because selecting one option unselects another,
        // and that one would signal too.
        for (QRadioButton* r : laws_)
            r->blockSignals(true);
        laws_[0]->setChecked(true);
        for (QRadioButton* r : laws_) {
            r->blockSignals(false);
            r->setEnabled(true);
        }
    }
    Law_Letter_ = "U";
    // Off while the boxes are filled, so that loading A1 and A2 does not bring up the temperature
    // message.
    Temperature_Warning_ = false;

    // 1, 2: the water properties.
    for (int i = 1; i <= 5; ++i) {
        const auto idx = static_cast<std::size_t>(i);
        std::string value = core::Get_IZV_Data("koppx", Water_Keys[idx]);
        // A missing or empty entry shows the default, so a property saved empty comes back with
        // its default value.
        if (value.empty()) value = Water_Defaults[idx];
        txtPropVal_[idx]->setText(qs(value));
        chkWater_[idx]->setEnabled(true);
        const bool on = core::Data_Status(11, i) == 1;
        {
            // The click handler would write the tick back into the status table it was just read
            // from. With the signal blocked, the text box has to be enabled by hand below.
            const QSignalBlocker b(chkWater_[idx]);
            chkWater_[idx]->setChecked(on);
        }
        txtPropVal_[idx]->setEnabled(on);
    }
    Law_Letter_ = "U";
    // The result is kept: CouplingSave_Click refuses to write when the file was not read
    // completely.
    typ_complete_ = Load_Typ(typ_, "Coupling", "Form_Load", false);
    s.KOPLNG = trimmed(typ_.line(2));
    auto c = [&](std::size_t n) { return n < s.KOPLNG.size() ? s.KOPLNG[n] : '\0'; };
    const char c1 = c(0), c2 = c(1), c3 = c(2), c4 = c(3);
    const int flow = core::Data_Status(10, 5), heat = core::Data_Status(10, 6),
              transport = core::Data_Status(10, 7), reactions = core::Data_Status(10, 8);
    // Full coupling is offered only when the four processes are active in the status table. The
    // reactions entry may hold any value but 0, while the other three must be 1.
    const bool all = flow == 1 && heat == 1 && transport == 1 && reactions != 0;
    CompleteCheck_->setEnabled(all);
    if (!all) CompleteCheck_->setChecked(false);
    // The letters "COUP" stand for full coupling with the first law. Other codes are read letter
    // by letter below: "COWP" ticks the four single boxes and selects the second law.
    if (all && s.KOPLNG.compare(0, 4, "COUP") == 0) {
        CompleteCheck_->setChecked(true);
        FlowHeatCheck_->setChecked(true);
        FlowTransportCheck_->setChecked(true);
        FlowChemistryCheck_->setChecked(true);
        HeatConductivityCheck_->setChecked(true);
    } else {
        // A tick shows what the file says, while the enabling follows the processes of the model,
        // so a box can be ticked and grey at once.
        if (c1 == 'C') FlowHeatCheck_->setChecked(true);
        FlowHeatCheck_->setEnabled(flow == 1 && heat == 1);
        if (c2 == 'O') FlowTransportCheck_->setChecked(true);
        FlowTransportCheck_->setEnabled(flow == 1 && transport == 1);
        if (reactions == 0 || transport == 0) FlowChemistryCheck_->setEnabled(false);
        if (reactions != 0 && c3 != '-') {
            FlowChemistryCheck_->setChecked(true);
            // The null character must be kept from strchr, which would find the end of the string
            // and give index 6, one past the last law. "B" gives index 2; a missing or unknown
            // letter falls back to the first law.
            const char* pos = c3 != '\0' ? std::strchr(kLawLetters, c3) : nullptr;
            const int law = pos ? static_cast<int>(pos - kLawLetters) : 0;
            laws_[static_cast<std::size_t>(law)]->setChecked(true);
            // Set directly because the first law is already selected after the reset, and
            // selecting it again sends no signal.
            Law_Letter_ = std::string(1, kLawLetters[law]);
        } else {
            FlowChemistryCheck_->setChecked(false);
            // Called by hand: the box is already unticked, so nothing is signalled, and without
            // the call the law options would stay enabled from the reset.
            FlowChemistryCheck_Click();
        }
        if (c4 == 'P') {
            HeatConductivityCheck_->setChecked(true);
            set_coefficients_enabled(true);
        } else {
            HeatConductivityCheck_->setChecked(false);
            // For the same reason the coefficients are greyed directly when the fourth letter is
            // not "P".
            set_coefficients_enabled(false);
        }
        HeatConductivityCheck_->setEnabled(heat == 1);
    }
    Temperature_Warning_ = false;
    const std::array<std::string, 4> k = Coupling_Coefficients(typ_.line(2));
    txtA0_->setText(qs(k[0]));
    txtA1_->setText(qs(k[1]));
    txtA2_->setText(qs(k[2]));
    txtDensity_->setText(qs(k[3]));
    // Armed after the texts are in place, and only when A1 reads as 0, so the first edit of A1 or
    // A2 brings the message. With A1 at 1.8 there is none.
    Temperature_Warning_ = read_number(k[1]) == 0;
    const std::string& line3 = typ_.line(3);
    // A line 3 that the layout cannot hold (a decimal comma typed) shows its exponent as it stands, up
    // to its "#", not the number it begins with.
    Exp1_->setText(qs(core::Typ_Line_Off_Layout(line3) ? trimmed(line3.substr(0, line3.find('#')))
                                                       : number_text(read_number(line3))));
    Exp2_->setText(qs(typ_.line(4)));
    Exp3_->setText(qs(typ_.line(5)));
    const std::size_t hash = line3.find('#');
    CritPor_->setText(hash != std::string::npos && hash + 1 < line3.size()
                          ? qs(trimmed(line3.substr(hash + 2 <= line3.size() ? hash + 2 : line3.size())))
                          : QStringLiteral("0.0"));
    // Has to follow the last setText, because kept() compares the boxes with these texts to see
    // what the user has changed.
    shown_.clear();
    for (const QLineEdit* box : {txtA0_, txtA1_, txtA2_, txtDensity_, Exp1_, Exp2_, Exp3_, CritPor_})
        shown_[box] = text_of(box);
    loading_ = false;
}

// Passes on the line as read, the text shown after loading and the text now in the box. A box that
// was not recorded counts as changed.
bool Coupling::kept(const QLineEdit* box, int line) const {
    const auto shown = shown_.find(box);
    return shown != shown_.end() && core::Typ_Box_Kept(typ_.line(line), shown->second, text_of(box));
}

// ---- Saving ----

void Coupling::CouplingSave_Click() {
    // Saving writes the whole file again, so a file that was read only in part must not be the
    // basis for it.
    if (!typ_complete_) {
        Refuse_Incomplete_Typ();
        return;
    }
    // Every value goes to the simulator's input as it stands. The thermal coefficients are needed while
    // their coupling is on; the other values are read as numbers there, an empty one as 0, and every
    // water property is written as typed (an empty one as its default), also one whose box went grey
    // after it was typed: its refusal says how to change it, as does the refusal of a rock coefficient
    // or a law parameter left in a grey box. A box left as loading set it from a line the layout
    // cannot hold (a value typed elsewhere with a decimal comma) is not checked: its line goes back as
    // read.
    const bool thermal_on = txtA0_->isEnabled();
    std::vector<Typ_Number> fields;
    QLineEdit* coefficients[] = {txtA0_, txtA1_, txtA2_, txtDensity_};
    // A0, A1 and A2 may be empty only while the thermal coupling is off; the density may be empty
    // in either case. The hint is built only for a grey box.
    for (std::size_t i = 0; i < 4; ++i)
        fields.push_back({ss(cpLabel_[i]->text()), text_of(coefficients[i]), Number_Type::Double,
                          i == 3 || !thermal_on,
                          coefficients[i]->isEnabled() ? std::string() : grey_coefficient_hint(),
                          kept(coefficients[i], 2)});
    QLineEdit* law[] = {nullptr, Exp1_, Exp2_, Exp3_, CritPor_};
    constexpr int law_line[] = {0, 3, 4, 5, 3};
    for (std::size_t i : {std::size_t{1}, std::size_t{4}, std::size_t{2}, std::size_t{3}})
        fields.push_back({ss(PLabel_[i]->text()), text_of(law[i]), Number_Type::Double, true,
                          law[i]->isEnabled() ? std::string() : grey_law_hint(i == 4),
                          kept(law[i], law_line[i])});
    // No kept() here, since the water values come from the ".izv" file and not from a line of
    // ".typ".
    for (int i = 1; i <= 5; ++i) {
        const auto idx = static_cast<std::size_t>(i);
        fields.push_back({kWaterCaptions[i], text_of(txtPropVal_[idx]), Number_Type::Double, true,
                          txtPropVal_[idx]->isEnabled() ? std::string() : grey_water_hint(i)});
    }
    // Comes before the first change to state or files, so a refused number leaves the model as it
    // was and the dialog open.
    if (!Typ_Numbers_Valid(fields)) return;
    // Four places, read back in the same order by load(): heat, density, law, thermal properties.
    // Full coupling with the third law gives "COBP"; heat and thermal properties alone give
    // "C--P".
    std::string code;
    if (CompleteCheck_->isChecked()) {
        code = "CO" + trimmed(Law_Letter_) + "P";
    } else {
        code += FlowHeatCheck_->isChecked() ? "C" : "-";
        code += FlowTransportCheck_->isChecked() ? "O" : "-";
        code += FlowChemistryCheck_->isChecked() ? trimmed(Law_Letter_) : "-";
        code += HeatConductivityCheck_->isChecked() ? "P" : "-";
    }
    // A line the layout cannot hold goes back as read while the user changed nothing of it; lines 4
    // and 5 show as read.
    const bool line2_kept = code == typ_.line(2).substr(0, 4) && kept(txtA0_, 2) && kept(txtA1_, 2) &&
                            kept(txtA2_, 2) && kept(txtDensity_, 2);
    // The blanks around "#" are part of the layout: Coupling_Coefficients starts two characters
    // after a "#" and stops one before the next. Without them the first or last character of a
    // number would be lost.
    const std::string line2 = line2_kept ? typ_.line(2)
                                         : code + " # " + trimmed(text_of(txtA0_)) + " # " +
                                               trimmed(text_of(txtA1_)) + " # " + trimmed(text_of(txtA2_)) +
                                               " # " + trimmed(text_of(txtDensity_));
    // The edits go into a copy, so that a failed commit leaves typ_ matching what was read, and
    // the next attempt starts from the same lines.
    core::Typ_File out = typ_;
    out.line(2) = line2;
    out.line(3) = kept(Exp1_, 3) && kept(CritPor_, 3) ? typ_.line(3)
                                                      : text_of(Exp1_) + " # " + trimmed(text_of(CritPor_));
    out.line(4) = text_of(Exp2_);
    out.line(5) = text_of(Exp3_);
    // ".typ", the water properties of ".izv" and the model file go in place as one change.
    ErrorScope err{"Coupling", "CouplingSave", Trap::Next};
    err.step([&] {
        core::Commit_Model_Change([&](core::Model_Change& change) {
            change.add(Typ_Path(), core::Typ_File_Bytes(out));
            // The profile is added to the change only after the five values have been written into
            // it.
            ProfileFile izv = core::IZV_Profile();
            for (int i = 1; i <= 5; ++i) {
                const auto idx = static_cast<std::size_t>(i);
                izv.write_text("koppx", Water_Keys[idx], "\t" + trimmed(text_of(txtPropVal_[idx])));
            }
            change.add(izv);
            core::state().KOPLNG = line2;
            core::Data_Status(10, 2) = 2;
            core::Data_Status(1, 2) = 1;
        });
    });
    // After a failure the dialog stays open with the user's entries, so saving can be tried again.
    if (err.failed()) return;
    typ_ = out;
    accept();
}

// Called for a grey water text only. Under full coupling, with the box ticked but "Flow & Heat
// Transport" not, the advice is to untick "Full coupling" and then click the box twice. With
// neither full coupling nor its own tick, it is simply to tick the box.
std::string Coupling::grey_water_hint(int i) const {
    const std::string caption = kWaterCaptions[i];
    const bool full = CompleteCheck_->isChecked();
    const bool ticked = chkWater_[static_cast<std::size_t>(i)]->isChecked();
    // Unticking "Full coupling" leaves the text of a ticked box grey while "Flow & Heat Transport" is
    // not ticked, and ticking that box afterwards changes nothing: the box's own click gives the text
    // back.
    if (!full && ticked)
        return "Its box is grey since \"Full coupling\" was unticked while \"Flow & Heat Transport\" was "
               "not ticked; click \"" +
               caption + "\" twice to change it.";
    GreyBoxHint hint;
    if (full) hint.untick(kFullCoupling);
    if (!ticked)
        hint.tick(caption);
    else if (!FlowHeatCheck_->isChecked())
        hint.click_twice(caption, "\"Flow & Heat Transport\" is not ticked");
    return hint.text();
}

std::string Coupling::grey_coefficient_hint() const {
    // "Full coupling" enables the coefficients; only their own box greys them.
    GreyBoxHint hint;
    // The caption has to stay the same as the one given to the check box in the constructor, or
    // the message would name a control the user cannot find.
    hint.tick("Rock Thermal Properties = f (temperature)");
    return hint.text();
}

std::string Coupling::grey_law_hint(bool critical) const {
    // Without the reactions box the law options are grey too, and under full coupling that box as
    // well: "Full coupling" first, then the reactions box, which gives the exponents back whatever
    // the law and the critical porosity only with its own law, then that law.
    GreyBoxHint hint;
    // The exponents belong to law 0 and the critical porosity to law 1. With full coupling off,
    // reactions unticked and the first law selected, the critical porosity is reached by ticking
    // the reactions box and selecting the second law.
    const std::size_t law = critical ? 1 : 0;
    if (!FlowChemistryCheck_->isChecked()) {
        if (CompleteCheck_->isChecked()) hint.untick(kFullCoupling);
        hint.tick(kReactions);
        if (critical && !laws_[law]->isChecked()) hint.select(kLawCaptions[law]);
    } else {
        // With the reactions box ticked the law options can be clicked, so selecting the right law
        // is the one step needed.
        hint.select(kLawCaptions[law]);
    }
    return hint.text();
}

void Coupling::CouplingQuit_Click() {
    reject();
}

void Coupling::Help_Click() {
    hooks().Call_Help(29);
}

Coupling& Coupling_Form() {
    // Created at the first call and kept until the program ends, without being deleted. Its
    // controls keep their contents between openings, which is why load() resets them.
    static Coupling* form = new Coupling;
    return *form;
}

void Show_Coupling() {
    Coupling& form = Coupling_Form();
    // Loading comes before showing, so a bad number in the file is reported in a message instead
    // of by moving the focus.
    form.load();
    exec_modal(form);
}

} // namespace qx::settings
