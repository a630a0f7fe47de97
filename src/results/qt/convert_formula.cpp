/*
 * Collects a result file, a formula and a grid type and passes them to Convert_Formula, which does
 * the calculation. The full path is kept in file_; the label shows a form of it that may be
 * shortened, so the label must not be read back as a path. load() sets file_ from the current
 * model and cmdBrowse_Click replaces it. The grid type starts unset at each load, and that state
 * is passed on as a null pointer.
 */
#include "results/qt/convert_formula.h"

#include "core/companion/program_outputs.h"
#include "core/services/file_dialogs.h"
#include "core/services/qt/center_window.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/guard.h"
#include "platform/text_units.h"
#include "platform/ui.h"
#include "results/formula.h"
#include "results/qt/modeless_window.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace qx::results {

// For display only. Lengths are counted in characters, not bytes, so that a cut does not split a
// multi-byte letter. A name of 120 characters keeps its first and last 45 with the dots between
// them.
std::string Formula_Name_on_Label(const std::string& sName) {
    if (utf8_length(sName) <= 50) return sName;
    return utf8_left(sName, 45) + "... " + " ..." + utf8_right(sName, 45);
}

// Describes the syntax that Convert_Formula is to accept: keywords parted by blanks, a zone number
// directly behind GEOLOGY, and the name of the output file. A change to the formula rules has to
// be repeated in this text.
std::string Formula_Help_Text() {
    return std::string("Convert Formula is a new feature in Quorvex which ") +
           "can be used to manipulate results. Any 3D array can be " +
           "added to, substracted from, multiplied with , or divided by " + "any other." + "\n\r\r" +
           "The syntax of the formula follows the actual keywords of the 3D array. " +
           "For example to sum up the concentrations of tracers, one could define: " + "\n\r" +
           "CONC1 + CONC2 + CONC3 (blanks are compulsory)" + "\n\r\r" +
           "A special case is the GEOLOGY array. Any number defined behind the " +
           "keyword is interpreted from QX as Geological Zone to be used " + "for the calculation. An example is: " +
           "\n\r" + "GEOLOGY7 * PERM (outputs the permeability of zone 7 only)" + "\n\r\r" +
           "The name of the output file is: *-Calc.vtk";
}

// Widgets that are read or changed later are kept as members. The buttons are local variables
// because they are needed only for their connections; the dialog owns them through Qt's parent
// links.
ConvertFormula::ConvertFormula() : QDialog(nullptr) {
    setObjectName(QStringLiteral("ConvertFormula"));
    setWindowTitle(QStringLiteral("Convert TERVAN results with Formula"));
    setModal(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        make_label(this, "lblDescription",
                   "This is a tool to use tracer distributions from the current TERVAN model and bucket "
                   "chemistry to calculate mineral assemblages and convert them into MayaVi readable "
                   "data files"));
    auto* browse_row = new QHBoxLayout;
    auto* cmdBrowse = make_button(this, "cmdBrowse", "Browse", "Browse for other *.nlo file belonging to the project");
    browse_row->addWidget(cmdBrowse);
    browse_row->addWidget(
        make_label(this, "lblBrowse", "for result file from which you want to extract data"), 1);
    layout->addLayout(browse_row);
    lblFilename_ = make_label(this, "lblFilename", "", false);
    lblFilename_->setFrameShape(QFrame::Panel);
    lblFilename_->setFrameShadow(QFrame::Sunken);
    layout->addWidget(lblFilename_);
    layout->addWidget(make_label(this, "lblFormula", "Type a formula for the data conversion to be done"));
    // The prompt is real text in the field, not a Qt placeholder, so it is what cmdConvert_Click
    // passes on if the user leaves it unchanged.
    txtFormula_ = new QLineEdit(QStringLiteral("Formula for data conversion"), this);
    txtFormula_->setObjectName(QStringLiteral("txtFormula"));
    layout->addWidget(txtFormula_);

    auto* frmDataType = new QGroupBox(QStringLiteral("Dataset Type"), this);
    frmDataType->setObjectName(QStringLiteral("frmDataType"));
    auto* types = new QVBoxLayout(frmDataType);
    // Both buttons have the group box as parent, and Qt makes radio buttons of one parent exclude
    // each other.
    optTypeStrPoints_ = new QRadioButton(QStringLiteral("Structured Points (equidistant grid)"), frmDataType);
    optTypeStrPoints_->setObjectName(QStringLiteral("optTypeStrPoints"));
    optTypeRectGrid_ = new QRadioButton(QStringLiteral("Rectilinear Grid"), frmDataType);
    optTypeRectGrid_->setObjectName(QStringLiteral("optTypeRectGrid"));
    types->addWidget(optTypeStrPoints_);
    types->addWidget(optTypeRectGrid_);
    layout->addWidget(frmDataType);

    auto* convert_row = new QHBoxLayout;
    auto* cmdConvert = make_button(this, "cmdConvert", "", "Convert Results out of *.nlo to MayaVi format");
    cmdConvert->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    convert_row->addWidget(cmdConvert);
    convert_row->addWidget(make_label(this, "lblConvert", "launch conversion"), 1);
    auto* cmdHelp = make_button(this, "cmdHelp", "Help", "");
    auto* cmdExit = make_button(this, "cmdExit", "Exit", "Close Window");
    convert_row->addWidget(cmdHelp);
    convert_row->addWidget(cmdExit);
    layout->addLayout(convert_row);

    // Each handler is wrapped in guard_event, since an exception must not travel through Qt's
    // event loop.
    connect(cmdBrowse, &QPushButton::clicked, this, [this] { guard_event([&] { cmdBrowse_Click(); }); });
    connect(cmdConvert, &QPushButton::clicked, this, [this] { guard_event([&] { cmdConvert_Click(); }); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { guard_event([&] { cmdHelp_Click(); }); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { guard_event([&] { cmdExit_Click(); }); });
}

void ConvertFormula::load() {
    core::Center_Window(this);
    // Leaves neither grid type chosen, so the user has to pick one. A helper does this because Qt
    // does not let the checked button of an exclusive group be unchecked by a plain
    // setChecked(false).
    clear_options({optTypeStrPoints_, optTypeRectGrid_});
    ErrorScope err{"ConvertFormula", "Form_Load", Trap::Dialog, "[ConvertFormula] Private Sub Form_Load()"};
    // The assignment happens only if Companion_File returns. On an error file_ keeps its earlier
    // value, which is empty at the first load.
    err.step([&] { file_ = core::Companion_File(core::Result_Extension); });
    // The label may be shortened, so the tooltip carries the full path.
    lblFilename_->setText(q(Formula_Name_on_Label(file_)));
    lblFilename_->setToolTip(q("File to read: " + file_));
    adjustSize();
}

void ConvertFormula::cmdBrowse_Click() {
    ErrorScope err{"ConvertFormula", "cmdBrowse_Click", Trap::Dialog,
                   "[ConvertFormula] Private Sub cmdBrowse_Click()"};
    std::int16_t filter = 1;
    const std::string name = Browse_Result_File(err, filter);
    // An empty name means that no file was chosen; the file, the label and the tooltip then stay
    // as they are.
    if (name.empty()) return;
    // file_ and the label are changed together, so the name on show belongs to the file that will
    // be converted.
    file_ = name;
    lblFilename_->setText(q(Formula_Name_on_Label(name)));
    lblFilename_->setToolTip(q("File to convert: " + name));
}

// Passes the grid type as a pointer so that "none chosen" can be told from a choice; what follows
// from null is decided in Convert_Formula. The pointer refers to a local variable and is valid
// only during the call.
void ConvertFormula::cmdConvert_Click() {
    Vtk_Dataset type = Vtk_Dataset::Structured_Points;
    const bool chosen = optTypeStrPoints_->isChecked() || optTypeRectGrid_->isChecked();
    if (optTypeRectGrid_->isChecked()) type = Vtk_Dataset::Rectilinear_Grid;
    Convert_Formula(file_, txtFormula_->text().toStdString(), chosen ? &type : nullptr);
}

void ConvertFormula::cmdHelp_Click() {
    ui().message_box(Formula_Help_Text(), MsgButtons::OK, MsgIcon::Information, "Convert Formula");
}

void ConvertFormula::cmdExit_Click() {
    close();
}

// Kept by pointer and not destroyed at program end, when the QApplication may already be gone.
// Since the object is reused, the formula typed earlier is still in the field when the window is
// shown again.
ConvertFormula& ConvertFormula_Form() {
    static ConvertFormula* form = new ConvertFormula();
    return *form;
}

void Show_ConvertFormula() {
    Show_Modeless(ConvertFormula_Form());
}

} // namespace qx::results
