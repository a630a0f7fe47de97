/*
 * Runs the window that converts a result file for MayaVi: the user picks file, dataset type, axis
 * factors and fields, and cmdConvert_Click hands them to Convert_MayaVi as one request. Whenever
 * load() or Browse sets a file, Prepare_CheckBoxes reads its chemistry counts into counts_,
 * Adjust_Form shows the boxes that fit them, and Get_Names supplies their captions. request()
 * depends on both results: the counts bound its loops and the captions become field titles. The
 * chemistry boxes are created once and afterwards only moved, shown, hidden and renamed.
 */
#include "results/qt/convert_mayavi.h"

#include "core/companion/program_outputs.h"
#include "core/services/busy_pointer.h"
#include "core/services/file_dialogs.h"
#include "core/services/hooks.h"
#include "core/services/qt/center_window.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/guard.h"
#include "platform/numbers.h"
#include "platform/typed_numbers.h"
#include "platform/ui.h"
#include "results/qt/modeless_window.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace qx::results {

namespace {

// The parent owns the box and deletes it, so the pointers kept in the class need no cleanup.
QCheckBox* check(QWidget* parent, const QString& name, const QString& caption) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    return c;
}

} // namespace

ConvertMayaVi::ConvertMayaVi() : QDialog(nullptr) {
    setObjectName(QStringLiteral("ConvertMayaVi"));
    setWindowTitle(QStringLiteral("Convert Result Data for MayaVi"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);

    auto* top = new QGridLayout;
    auto* lblDescription =
        make_label(this, "lblDescription",
                   "This is a tool to convert results from the current model out of a "
                   "TERVAN result file (*.nlo) into initial input data readable by MayaVi");
    top->addWidget(lblDescription, 0, 0, 1, 4);
    auto* cmdBrowse =
        make_button(this, "cmdBrowse", "Browse", "Browse for other *.nlo file belonging to the project");
    auto* cmdConvert = make_button(this, "cmdConvert", "", "Convert Results out of *.nlo to MayaVi format");
    cmdConvert->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    auto* cmdExit = make_button(this, "cmdExit", "Exit", "Close Window");
    auto* cmdHelp = make_button(this, "cmdHelp", "Help", "");
    top->addWidget(cmdBrowse, 1, 0);
    top->addWidget(
        make_label(this, "lblBrowse", "for result file from which you want to extract data", false), 1, 1);
    top->addWidget(cmdConvert, 1, 2);
    top->addWidget(make_label(this, "lblConvert", "launch conversion", false), 1, 3);
    top->addWidget(cmdExit, 1, 4);
    top->addWidget(cmdHelp, 1, 5);
    lblFilename_ = make_label(this, "lblFilename", "", false);
    lblFilename_->setFrameShape(QFrame::Panel);
    lblFilename_->setFrameShadow(QFrame::Sunken);
    top->addWidget(lblFilename_, 2, 0, 1, 3);

    auto* frmDataType = new QGroupBox(QStringLiteral("Dataset Type"), this);
    frmDataType->setObjectName(QStringLiteral("frmDataType"));
    auto* types = new QVBoxLayout(frmDataType);
    optTypeStrPoints_ = new QRadioButton(QStringLiteral("Structured Points (equidistant grid)"), frmDataType);
    optTypeStrPoints_->setObjectName(QStringLiteral("optTypeStrPoints"));
    optTypeRectGrid_ = new QRadioButton(QStringLiteral("Rectilinear Grid"), frmDataType);
    optTypeRectGrid_->setObjectName(QStringLiteral("optTypeRectGrid"));
    types->addWidget(optTypeStrPoints_);
    types->addWidget(optTypeRectGrid_);
    top->addWidget(frmDataType, 2, 3, 1, 2);

    auto* frmScaleAxes = new QGroupBox(QStringLiteral("Scale axis"), this);
    frmScaleAxes->setObjectName(QStringLiteral("frmScaleAxes"));
    auto* axes = new QGridLayout(frmScaleAxes);
    // Adds one row of label and edit box to the frame and returns the edit box for the member. The
    // start value "1.0" is the one load() restores.
    auto axis = [&](int row, const char* lbl, const char* caption, const char* name) {
        axes->addWidget(make_label(frmScaleAxes, lbl, caption, false), row, 0);
        auto* e = new QLineEdit(QStringLiteral("1.0"), frmScaleAxes);
        e->setObjectName(QString::fromLatin1(name));
        axes->addWidget(e, row, 1);
        return e;
    };
    txtXAxis_ = axis(0, "lblXAxis", "X-Axis", "txtXAxis");
    txtYAxis_ = axis(1, "lblYAxis", "Y-Axis", "txtYAxis");
    txtZAxis_ = axis(2, "lblZAxis", "Z-Axis", "txtZAxis");
    top->addWidget(frmScaleAxes, 0, 6, 3, 1);
    layout->addLayout(top);

    auto* calc = new QHBoxLayout;
    calc->addWidget(
        make_label(this, "lblCalculate", "Check on this line parameters to be calculated ...", false));
    chkugradT_ = check(this, QStringLiteral("chkugradT"), QStringLiteral("u.grad(T)"));
    calc->addWidget(chkugradT_);
    calc->addWidget(make_label(this, "lblParams", "... and below parameters to be converted:", false));
    calc->addStretch();
    layout->addLayout(calc);

    auto* base = new QGridLayout;
    chkTemp_ = check(this, QStringLiteral("chkTemp"), QStringLiteral("Temperature"));
    chkPres_ = check(this, QStringLiteral("chkPres"), QStringLiteral("Pressure"));
    chkHead_ = check(this, QStringLiteral("chkHead"), QStringLiteral("Head"));
    chkDichte_ = check(this, QStringLiteral("chkDichte"), QStringLiteral("Density"));
    chkVector_ = check(this, QStringLiteral("chkVector"), QStringLiteral("Fluid Vectors"));
    chkPor_ = check(this, QStringLiteral("chkPor"), QStringLiteral("Porosity"));
    chkPerm_ = check(this, QStringLiteral("chkPerm"), QStringLiteral("Permeability"));
    int column = 0;
    // This order is only that of the screen, from left to right; request() lists the same boxes in
    // an order of its own.
    for (QCheckBox* c : {chkTemp_, chkPres_, chkHead_, chkDichte_, chkVector_, chkPor_, chkPerm_})
        base->addWidget(c, 0, column++);
    layout->addLayout(base);

    // The grid stays empty here, because the places depend on the counts of the chosen file;
    // Adjust_Form fills it. The boxes get default captions until a file supplies names, and their
    // object names count from 0, as the arrays do.
    chemistry_ = new QGridLayout;
    const Box_Captions captions = Default_Captions();
    for (int n = 0; n < MayaVi_Tracer_Boxes; ++n)
        chkTracer_[n] = check(this, QStringLiteral("chkTracer_%1").arg(n), q(captions.Tracer[n]));
    for (int n = 0; n < MayaVi_Component_Boxes; ++n)
        chkChem_[n] = check(this, QStringLiteral("chkChem_%1").arg(n), q(captions.Chem[n]));
    for (int n = 0; n < MayaVi_Mineral_Boxes; ++n)
        chkMin_[n] = check(this, QStringLiteral("chkMin_%1").arg(n), q(captions.Min[n]));
    layout->addLayout(chemistry_);
    layout->addStretch();

    connect(cmdBrowse, &QPushButton::clicked, this, [this] { guard_event([&] { cmdBrowse_Click(); }); });
    connect(cmdConvert, &QPushButton::clicked, this, [this] { guard_event([&] { cmdConvert_Click(); }); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { guard_event([&] { cmdExit_Click(); }); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { guard_event([&] { cmdHelp_Click(); }); });
    // toggled also fires when code changes the box, so clearing the ticks in load() can reach
    // chkugradT_Click, which returns at once for an unticked box.
    connect(chkugradT_, &QCheckBox::toggled, this, [this] { guard_event([&] { chkugradT_Click(); }); });
}

// Stores and shows the path without reading the file. A caller must run Prepare_CheckBoxes next,
// or counts_ and the captions still describe the previous file.
void ConvertMayaVi::set_file(const std::string& path) {
    sResultFile_ = path;
    lblFilename_->setText(q(Press_Name_on_Label(path)));
    lblFilename_->setToolTip(q("File to convert: " + path));
}

// Puts the window back to its start state. The path must be set before Prepare_CheckBoxes, which
// reads the file named in sResultFile_.
void ConvertMayaVi::load() {
    // findChildren searches all levels below the dialog, so the chemistry boxes that are hidden at
    // the moment are cleared as well.
    for (QCheckBox* c : findChildren<QCheckBox*>())
        c->setChecked(false);
    // Leaves neither dataset type selected, so that the user has to choose one; cmdConvert_Click
    // refuses to start without a choice.
    clear_options({optTypeStrPoints_, optTypeRectGrid_});
    for (QLineEdit* e : {txtXAxis_, txtYAxis_, txtZAxis_})
        e->setText(QStringLiteral("1.0"));
    std::string path;
    ErrorScope err{"ConvertMayaVi", "Form_Load", Trap::Dialog, "Private Sub Form_Load()"};
    // If this step fails, path stays empty, and cmdConvert_Click then asks the user to browse for
    // a file.
    err.step([&] { path = core::Companion_File(core::Result_Extension); });
    set_file(path);
    Prepare_CheckBoxes();
    core::Center_Window(this);
}

// Works in two rounds: default captions first, then the counts and the layout, and last the names
// from the file. Without the first round, names of the previous file would stay on the boxes
// whenever the new file has none or cannot be read.
void ConvertMayaVi::Prepare_CheckBoxes() {
    const Box_Captions captions = Default_Captions();
    for (int n = 0; n < MayaVi_Tracer_Boxes; ++n)
        chkTracer_[n]->setText(q(captions.Tracer[n]));
    for (int n = 0; n < MayaVi_Component_Boxes; ++n)
        chkChem_[n]->setText(q(captions.Chem[n]));
    for (int n = 0; n < MayaVi_Mineral_Boxes; ++n)
        chkMin_[n]->setText(q(captions.Min[n]));
    counts_ = {};
    ErrorScope err{"ConvertMayaVi", "Prepare_CheckBoxes", Trap::Dialog, "Private Sub Prepare_CheckBoxes()"};
    err.step([&] { counts_ = Check_Chemistry(sResultFile_); });
    // After a failed read the counts are set back to their empty state, so that nothing of an
    // earlier file is used for the layout or by request().
    if (err.failed()) counts_ = {};
    Adjust_Form();
    // Without substances there are no names to fetch, and the default captions set above remain.
    if (counts_.nAnzSubs == 0) return;
    // Starts as a copy of the defaults, so an entry that Get_Names does not fill keeps its default
    // caption, also when the reading breaks off with an error.
    Box_Captions names = captions;
    ErrorScope names_err{"ConvertMayaVi", "Get_Names", Trap::Dialog, "Private Sub Get_Names()"};
    names_err.step([&] { Get_Names(sResultFile_, counts_, names); });
    // These texts are more than display: request() passes the caption of a ticked box on as the
    // title of its field.
    for (int n = 0; n < MayaVi_Tracer_Boxes; ++n)
        chkTracer_[n]->setText(q(names.Tracer[n]));
    for (int n = 0; n < MayaVi_Component_Boxes; ++n)
        chkChem_[n]->setText(q(names.Chem[n]));
    for (int n = 0; n < MayaVi_Mineral_Boxes; ++n)
        chkMin_[n]->setText(q(names.Min[n]));
}

// Lays the chemistry boxes out anew for counts_. Everything is first taken out, unticked and
// hidden, then the boxes named by Box_Places come back. Dropping the ticks matters, because the
// same box may stand for another substance in the new file.
void ConvertMayaVi::Adjust_Form() {
    // Gives the first element of the array for a kind of box, so that p.index can be applied to it
    // directly. The index counts from 0 and must lie below the size of that array.
    auto boxes = [&](Box_Place::Kind kind) -> QCheckBox** {
        return kind == Box_Place::Tracer ? chkTracer_.data()
               : kind == Box_Place::Chem ? chkChem_.data()
                                         : chkMin_.data();
    };
    for (auto* set : {chkTracer_.data(), chkChem_.data(), chkMin_.data()}) {
        // set is a bare pointer that no longer knows its length, so the length is found by
        // comparing it with the start of each array.
        const int n = set == chkTracer_.data() ? MayaVi_Tracer_Boxes
                      : set == chkChem_.data() ? MayaVi_Component_Boxes
                                               : MayaVi_Mineral_Boxes;
        for (int i = 0; i < n; ++i) {
            // removeWidget takes the box out of the grid only; it remains a child of the dialog
            // and would still be drawn at its old place if it were not hidden below.
            chemistry_->removeWidget(set[i]);
            set[i]->setChecked(false);
            set[i]->setVisible(false);
        }
    }
    for (const Box_Place& p : Box_Places(counts_)) {
        QCheckBox* b = boxes(p.kind)[p.index];
        chemistry_->addWidget(b, p.row, p.column);
        b->setVisible(true);
    }
    adjustSize();
}

void ConvertMayaVi::cmdBrowse_Click() {
    ErrorScope err{"ConvertMayaVi", "cmdBrowse_Click", Trap::Dialog, "Private Sub cmdBrowse_Click()"};
    // filter_ is a member passed by reference, so a value the dialog leaves in it is used again at
    // the next Browse.
    const std::string name = Browse_Result_File(err, filter_);
    // With no file chosen, the current file, its counts and all ticks stay as they are. A new file
    // resets the chemistry boxes, while base fields, dataset type and axis factors are kept.
    if (name.empty()) return;
    set_file(name);
    Prepare_CheckBoxes();
}

// Reads the controls and changes nothing. Fields are listed as base fields, components, tracers,
// then minerals. counts_ must belong to sResultFile_ and must not exceed the box arrays, as it is
// used to index them.
MayaVi_Request ConvertMayaVi::request() const {
    MayaVi_Request r;
    r.sResultFile = sResultFile_;
    // With neither option selected this yields Structured_Points; cmdConvert_Click rules that case
    // out before it calls here.
    r.Options.Dataset =
        optTypeRectGrid_->isChecked() ? Vtk_Dataset::Rectilinear_Grid : Vtk_Dataset::Structured_Points;
    r.Options.Axis_Factor = {read_number(txtXAxis_->text().toStdString()),
                             read_number(txtYAxis_->text().toStdString()),
                             read_number(txtZAxis_->text().toStdString())};
    // Each box is paired with the key and the title of its field. Fluid Vectors is asked for by
    // the single key VX.
    const std::pair<QCheckBox*, MayaVi_Field> base[] = {
        {chkPres_, {"PRES", "Pressure"}},     {chkPor_, {"POR", "Porosity"}},
        {chkDichte_, {"DICHTE", "Density"}},  {chkPerm_, {"PERM", "Permeability"}},
        {chkHead_, {"PHI", "HydraulicHead"}}, {chkVector_, {"VX", "FlowVectors"}},
        {chkTemp_, {"TEMP", "Temperature"}}};
    for (const auto& [box, field] : base)
        if (box->isChecked()) r.Fields.push_back(field);
    // Keys count from 1 and boxes from 0, so component 1 is read from chkChem_[0].
    for (int n = 1; n <= counts_.nAnzChem; ++n)
        if (chkChem_[n - 1]->isChecked())
            r.Fields.push_back({Built_Key_Chemistry(n, "CONC"), chkChem_[n - 1]->text().toStdString()});
    // Tracers share the CONC numbering with the components and follow them: with 3 components,
    // tracer 1 gets number 4, although its box is chkTracer_[0].
    for (int n = 1; n <= counts_.tracers(); ++n)
        if (chkTracer_[n - 1]->isChecked())
            r.Fields.push_back(
                {Built_Key_Chemistry(counts_.nAnzChem + n, "CONC"), chkTracer_[n - 1]->text().toStdString()});
    // Minerals have numbers of their own from 1; the name CONCM keeps mineral 1 apart from
    // component 1.
    for (int n = 1; n <= counts_.nAnzMins; ++n)
        if (chkMin_[n - 1]->isChecked())
            r.Fields.push_back({Built_Key_Chemistry(n, "CONCM"), chkMin_[n - 1]->text().toStdString()});
    r.UGradT = chkugradT_->isChecked();
    return r;
}

void ConvertMayaVi::cmdConvert_Click() {
    if (sResultFile_.empty() || !find_nocase(sResultFile_)) {
        ui().message_box("Default file does not exist!\n\rPlease browse for a valid file.", MsgButtons::OK,
                         MsgIcon::None, "Convert Data");
        return;
    }
    if (!optTypeStrPoints_->isChecked() && !optTypeRectGrid_->isChecked()) {
        ui().message_box("No data set type chosen!\n\rPlease opt for one.", MsgButtons::OK, MsgIcon::None,
                         "Convert Data");
        return;
    }
    // A decimal comma or a thousands point would be read as another number.
    const std::pair<QLineEdit*, const char*> factors[] = {
        {txtXAxis_, "X-Axis"}, {txtYAxis_, "Y-Axis"}, {txtZAxis_, "Z-Axis"}};
    // Stops at the first refused factor and puts the cursor into its box; the axes after it are
    // checked on the next try.
    for (const auto& [box, caption] : factors)
        if (const auto refusal = typed_number_refusal(caption, box->text().toStdString())) {
            ui().beep();
            ui().message_box(*refusal, MsgButtons::OK, MsgIcon::None, "Convert Data");
            box->setFocus();
            return;
        }
    const MayaVi_Request r = request();
    MayaVi_Outcome outcome;
    {
        // The inner block ends the scope of BusyPointer before the closing message opens and waits
        // for the user.
        core::BusyPointer busy;
        ErrorScope err{"ConvertMayaVi", "cmdConvert_Click", Trap::Dialog, "Private Sub cmdConvert_Click()"};
        err.step([&] { outcome = Convert_MayaVi(r); });
    }
    // If the conversion step failed, outcome may still hold its initial value. An empty text means
    // that there is nothing to report, and no box is shown.
    const std::string text = MayaVi_Closing_Text(r, outcome);
    if (!text.empty()) ui().message_box(text, MsgButtons::OK, MsgIcon::Exclamation, "Convert Data");
}

// Acts only when u.grad(T) is ticked while Temperature or Fluid Vectors is missing. It tells the
// user and then ticks both; for the one that was already ticked this changes nothing.
void ConvertMayaVi::chkugradT_Click() {
    if (!chkugradT_->isChecked() || (chkTemp_->isChecked() && chkVector_->isChecked())) return;
    ui().message_box("To calculate u.grad(T), Temperature and Fluid Vectors need to be converted.",
                     MsgButtons::OK, MsgIcon::None, "Parameter missing");
    chkTemp_->setChecked(true);
    chkVector_->setChecked(true);
}

void ConvertMayaVi::cmdExit_Click() {
    close();
}

void ConvertMayaVi::cmdHelp_Click() {
    hooks().Call_Help(99);
}

ConvertMayaVi& ConvertMayaVi_Form() {
    // The first call builds the window and needs a running QApplication. Closing only hides it, so
    // later calls return the same object, which Show_Modeless loads again.
    static ConvertMayaVi* form = new ConvertMayaVi();
    return *form;
}

void Show_ConvertMayaVi() {
    Show_Modeless(ConvertMayaVi_Form());
}

} // namespace qx::results
