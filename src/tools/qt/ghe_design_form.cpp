/*
 * Collects the design of a ground heat exchanger as texts, has them checked, and generates the
 * model from them on OK. The dialog is built once and reused, so load() must run before each
 * showing to clear what the last one left. The operation option is shared with the rest of the
 * program through the cell Data_Status(1, 5): 0 is periodical, 1 aperiodical, and 2 tells the time
 * dialog that it was opened from here. Periods entered in that dialog are held in kept_periods_
 * and reach the model only through OK. Leaving by any other way puts the mode cell back.
 */
#include "tools/qt/ghe_design_form.h"

#include "core/formats/ghe_file.h"
#include "core/modelfile/status_table.h"
#include "platform/error_scope.h"
#include "platform/guard.h"
#include "platform/number_forms.h"
#include "platform/numbers.h"
#include "platform/qt/modal.h"
#include "platform/text_units.h"
#include "platform/ui.h"
#include "structure/qt/grid_number_form.h"
#include "tools/qt/ghe_time_form.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qx::tools {

namespace {

// The captions hold characters such as "°" and "³" as UTF-8 bytes, which need this conversion.
QString q(const char* s) {
    return QString::fromUtf8(s);
}

// The fields that Load fills from the lines of the design file (line 9 and 19 apart).
constexpr std::pair<int, const char*> Loaded_Lines[] = {
    {2, "txtLength"},          {3, "txtDepth"},           {4, "txtExtent"},          {5, "txtInner"},
    {6, "txtInner_and_Outer"}, {7, "txtInner_thickness"}, {8, "txtOuter_thickness"}, {10, "txtModel_Temp"},
    {12, "txtInner_Cond"},     {13, "txtOuter_Cond"},     {14, "txtModel_Cond"},     {15, "txtInner_Cap"},
    {16, "txtOuter_Cap"},      {17, "txtModel_Cap"},      {18, "txtModel_Por"},      {21, "txtOp_length"},
    {22, "txtRest_length"},    {23, "txtOp_Rate"},        {24, "txtRest_Rate"},      {25, "txtOp_Temp"},
    {26, "txtRest_Temp"},      {27, "txtTotalTime"}};

// The six periodical fields.
constexpr const char* Periodical_Fields[] = {"txtOp_length", "txtRest_length", "txtOp_Rate",
                                             "txtOp_Temp",   "txtRest_Rate",   "txtRest_Temp"};

} // namespace

Ground_Heat_Exchanger::Ground_Heat_Exchanger() : QDialog(nullptr) {
    setObjectName("Ground_Heat_Exchanger");
    setWindowTitle("Ground Heat Exchanger / Grid Generator");
    setModal(true);

    // Every field is entered in fields_ under its object name, and load(), texts() and
    // cmdLoad_Click() find it only by that name. Fields made with `filtered` false, the model
    // temperature and the total time, take any character.
    auto make = [this](QWidget* parent, const char* name, bool filtered) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(name);
        e->setMinimumWidth(90);
        fields_[name] = e;
        if (filtered)
            connect(e, &QLineEdit::textChanged, this, [this, e] { guard_event([&] { filter(e); }); });
        return e;
    };

    // General Parameters
    auto* general = new QGroupBox("General Parameters", this);
    auto* g = new QGridLayout(general);
    const std::pair<const char*, const char*> general_fields[] = {
        {"txtLength", "Exchanger length [m]:"},
        {"txtDepth", "Model depth [m]:"},
        {"txtExtent", "Model extent [m]:"},
        {"txtInner", "Radius inner tube [m]:"},
        {"txtInner_and_Outer", "Radius inner and outer tube [m]:"},
        {"txtInner_thickness", "Thickness inner tube wall [m]:"},
        {"txtOuter_thickness", "Thickness outer tube wall [m]:"}};
    int row = 0;
    for (const auto& [name, caption] : general_fields) {
        g->addWidget(new QLabel(q(caption), general), row, 0);
        g->addWidget(make(general, name, true), row++, 1);
    }
    // Radio buttons exclude each other among the children of one parent. The tube options
    // therefore need a box of their own; the operation options below have another parent and form
    // a separate pair.
    auto* source = new QGroupBox("Source / Injection into:", general);
    optInner_ = new QRadioButton("Inner tube", source);
    optInner_->setObjectName("optInner");
    optOuter_ = new QRadioButton("Outer tube", source);
    optOuter_->setObjectName("optOuter");
    auto* sl = new QHBoxLayout(source);
    sl->addWidget(optInner_);
    sl->addWidget(optOuter_);
    g->addWidget(source, row++, 0, 1, 2);
    g->addWidget(new QLabel(q("Initial temperature model area [°C]:"), general), row, 0);
    g->addWidget(make(general, "txtModel_Temp", false), row++, 1);

    // Material Properties
    auto* material = new QGroupBox("Material Properties", this);
    auto* m = new QGridLayout(material);
    const char* columns[] = {"Thermal Conductivity [W/(mK)]", "Thermal Capacity [MJ/(m³K)]",
                             "          Porosity       [-]", "         Permeability   [m²]"};
    for (int c = 0; c < 4; ++c)
        m->addWidget(new QLabel(q(columns[c]), material), 0, c + 1);
    const char* rows[] = {"Inner tube wall:", "Outer tube wall:", "Model area:"};
    // The spelling is not uniform ("txtOuter_por", "txtOuterPerm"), and the lookup in fields_ is
    // exact. A name changed here must be changed in load(), texts() and Loaded_Lines as well.
    const char* names[3][4] = {{"txtInner_Cond", "txtInner_Cap", "txtInner_Por", "txtInner_Perm"},
                               {"txtOuter_Cond", "txtOuter_Cap", "txtOuter_por", "txtOuterPerm"},
                               {"txtModel_Cond", "txtModel_Cap", "txtModel_Por", "txtModelPerm"}};
    for (int r = 0; r < 3; ++r) {
        m->addWidget(new QLabel(q(rows[r]), material), r + 1, 0);
        for (int c = 0; c < 4; ++c)
            m->addWidget(make(material, names[r][c], true), r + 1, c + 1);
    }

    // Operation Parameters
    auto* operation = new QGroupBox("Operation Parameters", this);
    auto* o = new QGridLayout(operation);
    o->addWidget(new QLabel("Total Time of Operation [days]:", operation), 0, 0, 1, 2);
    o->addWidget(make(operation, "txtTotalTime", false), 0, 2);
    optPeriodical_ = new QRadioButton("Periodical", operation);
    optPeriodical_->setObjectName("optPeriodical");
    OptAperiodical_ = new QRadioButton("Aperiodical", operation);
    OptAperiodical_->setObjectName("OptAperiodical");
    o->addWidget(optPeriodical_, 2, 0);
    o->addWidget(OptAperiodical_, 4, 0);
    const char* captions[] = {"Cycle [h]",  "Operation [h]", "Rate [m³/h]",
                              "Temp. [°C]", "dT [°C/day]",   "dT [°C/year]"};
    // Captions and Periodical_Fields run in parallel, three to a line, each caption above its
    // field. For k = 4 the caption "dT [°C/day]" goes to row 3, column 2 and its field
    // txtRest_Rate to row 4, column 2. Go by the captions and not the names: txtOp_length is the
    // cycle and txtRest_length the operation time.
    for (int k = 0; k < 6; ++k) {
        periodical_captions_[k] = new QLabel(q(captions[k]), operation);
        o->addWidget(periodical_captions_[k], 1 + 2 * (k / 3), 1 + k % 3);
        o->addWidget(make(operation, Periodical_Fields[k], true), 2 + 2 * (k / 3), 1 + k % 3);
    }

    cmdOK_ = new QPushButton("OK", this);
    cmdOK_->setObjectName("cmdOK");
    cmdOK_->setToolTip("Save parameters and generate grid");
    cmdLoad_ = new QPushButton("Load", this);
    cmdLoad_->setObjectName("cmdLoad");
    cmdLoad_->setToolTip("Load ground heat exchanger parameters from another project");
    cmdQuit_ = new QPushButton("Cancel", this);
    cmdQuit_->setObjectName("cmdQuit");
    cmdQuit_->setToolTip("Quit without saving");
    // Buttons in a QDialog are auto-default by themselves, so Enter in a field would otherwise
    // press one of them.
    for (QPushButton* b : {cmdOK_, cmdLoad_, cmdQuit_})
        b->setAutoDefault(false);

    auto* right = new QVBoxLayout;
    right->addWidget(material);
    right->addWidget(operation);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK_);
    buttons->addWidget(cmdLoad_);
    buttons->addWidget(cmdQuit_);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(general);
    layout->addLayout(right);
    layout->addLayout(buttons);

    // Switching the option toggles both buttons, one off and one on. Acting on the button that
    // goes on runs one handler for each change.
    connect(optPeriodical_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) guard_event([&] { optPeriodical_Click(); });
    });
    connect(OptAperiodical_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) guard_event([&] { OptAperiodical_Click(); });
    });
    connect(cmdOK_, &QPushButton::clicked, this, [this] { guard_event([&] { cmdOK_Click(); }); });
    connect(cmdLoad_, &QPushButton::clicked, this, [this] { guard_event([&] { cmdLoad_Click(); }); });
    connect(cmdQuit_, &QPushButton::clicked, this, [this] { guard_event([&] { cmdQuit_Click(); }); });
}

// Null for an unknown name. load(), texts() and the setters use the result without a test, so
// their names must be ones given to make().
QLineEdit* Ground_Heat_Exchanger::field(const std::string& name) const {
    const auto it = fields_.find(name);
    return it == fields_.end() ? nullptr : it->second;
}

// Brings the reused window back to its starting state. The mode cell is remembered before any
// option is touched, because reject() restores that value. All fields are emptied first and the
// defaults written afterwards, so the geometry and material fields of the model area start blank.
void Ground_Heat_Exchanger::load() {
    Valid_Input = -1;
    setResult(QDialog::Rejected);
    kept_periods_.reset();
    loaded_mode_ = core::Data_Status(1, 5);
    structure::Grid_Number_Form().hide();
    for (auto& [name, box] : fields_)
        box->setText(QString());
    // The wall porosities and permeabilities are shown but cannot be edited, and texts() does not
    // collect them. The "-" survives the change filter because a sign is an admitted character.
    for (const char* name : {"txtInner_Por", "txtInner_Perm", "txtOuter_por", "txtOuterPerm"}) {
        field(name)->setText("-");
        field(name)->setEnabled(false);
    }
    const std::pair<const char*, const char*> defaults[] = {
        {"txtTotalTime", "10.0"}, {"txtOp_length", "24.0"}, {"txtRest_length", "24.0"}, {"txtOp_Rate", "2.0"},
        {"txtOp_Temp", "10.0"},   {"txtRest_Rate", "0.0"},  {"txtRest_Temp", "0.0"}};
    for (const auto& [name, text] : defaults)
        field(name)->setText(text);
    optInner_->setChecked(true);
    {
        // The periodical option of a fresh window, without the handler's change of the mode cell.
        const QSignalBlocker b1(optPeriodical_), b2(OptAperiodical_);
        optPeriodical_->setChecked(true);
    }
    // The blocked signals kept optPeriodical_Click() from running, so its enabling of the fields
    // is done by hand.
    set_periodical_enabled(true);
}

// Valid_Input stays 0 after a refusal until the caller sets it back to -1; an admitted character
// does not reset it. An empty text leaves it as it is.
void Ground_Heat_Exchanger::Input_Control(const QString& sInput) {
    if (sInput.isEmpty()) return;
    const QChar c = sInput.back();
    const bool admitted = c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 'E' || c == 'e';
    if (!admitted) {
        ui().beep();
        Valid_Input = 0;
    }
}

// Removes refused characters one at a time. After a removal the next character moves into the
// freed place and this pass skips it, but setText() with a changed text fires textChanged and runs
// the filter again. "1,,5" becomes "1,5" in the first pass and "15" in the nested one. The
// recursion ends because setting an equal text sends no signal.
void Ground_Heat_Exchanger::filter(QLineEdit* box) {
    QString text = box->text();
    const int L = static_cast<int>(text.size());
    for (int i = 1; i <= L; ++i) {
        // L is the length before any removal, so i can run past the shortened text; the empty
        // string then passes without effect.
        Input_Control(i <= text.size() ? QString(text.at(i - 1)) : QString());
        if (!Valid_Input) {
            Valid_Input = -1;
            text.remove(i - 1, 1);
        }
    }
    box->setText(text);
}

void Ground_Heat_Exchanger::set_periodical_enabled(bool on) {
    for (int k = 0; k < 6; ++k) {
        field(Periodical_Fields[k])->setEnabled(on);
        periodical_captions_[k]->setEnabled(on);
    }
}

void Ground_Heat_Exchanger::optPeriodical_Click() {
    set_periodical_enabled(true);
    core::Data_Status(1, 5) = 0;
}

// Asks whether periods are to be entered now. Yes opens the time dialog with the current texts of
// the design; any other answer returns to the periodical option, so the aperiodical mode stands
// only after a visit to that dialog.
void Ground_Heat_Exchanger::OptAperiodical_Click() {
    set_periodical_enabled(false);
    const MsgAnswer a = ui().message_box("Do you want to insert individual periods now?", MsgButtons::YesNo,
                                         MsgIcon::Question, "Ground Heat Exchanger - Time Parameters");
    if (a == MsgAnswer::Yes) {
        // The time dialog reads this 2 while it loads and then takes its values from `design` and
        // not from the model. Its own option handlers overwrite the cell, which is why 1 is set
        // once more after it closes.
        core::Data_Status(1, 5) = 2;
        const Ghe_Design_Texts t = texts();
        Ghe_Time_Design design;
        design.Op_length = t.Op_length;
        design.Rest_length = t.Rest_length;
        design.Op_Rate = t.Op_Rate;
        design.Op_Temp = t.Op_Temp;
        design.Rest_Rate = t.Rest_Rate;
        design.Rest_Temp = t.Rest_Temp;
        design.TotalTime = t.TotalTime;
        design.From_Design = true;
        design.Kept = kept_periods_;
        Show_GHE_Time(design);
        // The time dialog empties its kept periods on each load. A visit that was cancelled or not
        // saved therefore returns none, and the periods of an earlier visit stay.
        if (GHE_Time_Form().kept()) kept_periods_ = GHE_Time_Form().kept();
        core::Data_Status(1, 5) = 1;
        return;
    }
    // Checking the button fires its toggled signal, and optPeriodical_Click() enables the six
    // fields again.
    optPeriodical_->setChecked(true);
    core::Data_Status(1, 5) = 0;
}

// Hands the texts over as typed, without reading them as numbers; Ghe_Design_Check() judges them
// when OK is pressed.
Ghe_Design_Texts Ground_Heat_Exchanger::texts() const {
    auto t_ = [this](const char* name) { return field(name)->text().toStdString(); };
    Ghe_Design_Texts t;
    t.Length = t_("txtLength");
    t.Depth = t_("txtDepth");
    t.Extent = t_("txtExtent");
    t.Inner = t_("txtInner");
    t.Inner_and_Outer = t_("txtInner_and_Outer");
    t.Inner_thickness = t_("txtInner_thickness");
    t.Outer_thickness = t_("txtOuter_thickness");
    t.Inner_Injection = optInner_->isChecked();
    t.Model_Temp = t_("txtModel_Temp");
    t.Inner_Cond = t_("txtInner_Cond");
    t.Outer_Cond = t_("txtOuter_Cond");
    t.Model_Cond = t_("txtModel_Cond");
    t.Inner_Cap = t_("txtInner_Cap");
    t.Outer_Cap = t_("txtOuter_Cap");
    t.Model_Cap = t_("txtModel_Cap");
    t.Model_Por = t_("txtModel_Por");
    t.ModelPerm = t_("txtModelPerm");
    t.Op_length = t_("txtOp_length");
    t.Rest_length = t_("txtRest_length");
    t.Op_Rate = t_("txtOp_Rate");
    t.Rest_Rate = t_("txtRest_Rate");
    t.Op_Temp = t_("txtOp_Temp");
    t.Rest_Temp = t_("txtRest_Temp");
    t.TotalTime = t_("txtTotalTime");
    t.Periodical = optPeriodical_->isChecked();
    return t;
}

// Fills the fields from another design file. The file is read, its headers are tested and the
// permeability is converted before the first field changes, so a failure up to there leaves the
// entered design as it was.
void Ground_Heat_Exchanger::cmdLoad_Click() {
    FileDialogRequest request;
    request.title = "Load Ground Heat Exchanger Parameters";
    request.filter = "Ground Heat Exchanger Parameters File (*.GHE)|*.GHE";
    const std::optional<std::string> chosen = ui().open_file(request);
    if (!chosen || chosen->empty()) return;
    ErrorScope err{"Ground_Heat_Exchanger", "cmdLoad_Click", Trap::Dialog, "Private Sub cmdLoad_Click()"};
    core::Ghe_Lines lines;
    err.step([&] { lines = core::Read_Ghe_File(*chosen); });
    if (err.left() || err.failed()) return;
    if (!core::Ghe_Headers_Valid(lines)) {
        ui().beep();
        ui().message_box("File is of wrong format.", MsgButtons::OK, MsgIcon::Exclamation, "Message");
        return;
    }
    auto line = [&](int n) -> const std::string& { return lines[static_cast<std::size_t>(n - 1)]; };
    auto trimmed = [&](int n) { return std::string(strip_blanks(line(n), " ")); };
    std::string permeability;
    err.step([&] { permeability = short_text(core::Ghe_Single(line(19))); });
    if (err.left() || err.failed()) return;
    for (const auto& [n, name] : Loaded_Lines) {
        field(name)->setText(QString::fromStdString(trimmed(n)));
        if (n == 8) {
            if (trimmed(9) == "INNER")
                optInner_->setChecked(true);
            else
                optOuter_->setChecked(true);
        }
        if (n == 18) field("txtModelPerm")->setText(QString::fromStdString(permeability));
    }
}

// The dialog stays open when the check refuses a value or the generation fails, so the entries can
// be corrected. The refusal carries the name of the field to return to. Leaving through accept()
// bypasses reject(), and the mode cell keeps the chosen option.
void Ground_Heat_Exchanger::cmdOK_Click() {
    const Ghe_Design_Texts t = texts();
    if (const auto refusal = Ghe_Design_Check(t)) {
        ui().message_box(refusal->message, MsgButtons::OK, MsgIcon::Information, "Input Error");
        if (QLineEdit* box = field(refusal->focus)) box->setFocus();
        return;
    }
    if (!Generate_Ghe_Model(t, kept_periods_ ? &*kept_periods_ : nullptr)) return;
    accept();
}

// QDialog sends Escape and the window's close button here too, so one override covers every way of
// leaving without OK. Restoring the cell is enough, because the time dialog writes no file when it
// is opened from a design.
void Ground_Heat_Exchanger::reject() {
    core::Data_Status(1, 5) = loaded_mode_;
    QDialog::reject();
}

// load() hid the model dimension dialog; Cancel brings it back once the mode cell is restored.
void Ground_Heat_Exchanger::cmdQuit_Click() {
    reject();
    structure::Show_Grid_Number_Again();
}

// One instance serves the whole run and is never deleted, so no widget destructor runs after the
// application object has gone. Its fields outlive each showing, hence the load() before
// exec_modal().
Ground_Heat_Exchanger& Ground_Heat_Exchanger_Form() {
    static Ground_Heat_Exchanger* form = new Ground_Heat_Exchanger;
    return *form;
}

void Show_Ground_Heat_Exchanger() {
    Ground_Heat_Exchanger& form = Ground_Heat_Exchanger_Form();
    form.load();
    exec_modal(form);
}

} // namespace qx::tools
