/*
 * Collects the settings for rewriting a Tecplot result file and hands them to Rewrite_Tecplot.
 * Browse puts the chosen path and an output name derived from it into two labels, which hold them
 * until Rewrite; form() then copies labels, check boxes, names, values and operations into a
 * Tal2plt_Form, and the rewriting works on that copy, not on the widgets. The constructor and
 * load() take the starting names from a default Tal2plt_Form, so the two agree. Browse has to come
 * before Rewrite, which turns down an empty input.
 */
#include "results/qt/tal2plt_dialog.h"

#include "core/services/busy_pointer.h"
#include "core/services/file_dialogs.h"
#include "core/services/hooks.h"
#include "core/services/qt/center_window.h"
#include "platform/error_scope.h"
#include "platform/guard.h"
#include "platform/ui.h"
#include "results/qt/modeless_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qx::results {

namespace {

// Doubles as the mark for "no file chosen": form() compares the input label with this text, so the
// label must be set from this constant and not from a copy of the wording.
constexpr const char* kInitialInput = "File to rewrite (*.tal/*.plt)";
constexpr const char* kInitialOutput = "Save *.tal/*.plt as *.plt";
constexpr const char* kTitle = "Rewrite *.tal to *.plt";

void message(const std::string& text) {
    ui().message_box(text, MsgButtons::OK, MsgIcon::Information, kTitle);
}

} // namespace

tal2plt::tal2plt() : QDialog(nullptr) {
    setObjectName(QStringLiteral("tal2plt"));
    setWindowTitle(QStringLiteral("Rewrite TecPlot Result Files"));
    setModal(false);
    auto* g = new QGridLayout(this);
    // A default form supplies the starting column names; load() uses the same source to restore
    // them.
    const Tal2plt_Form initial;

    // Creates the edit field for column name n and stores it in Text_[n]. The calls below cover 1
    // to 18; slot 0 stays null, which is why the loops over Text_ start at 1.
    auto name_field = [&](int n) {
        Text_[n] = new QLineEdit(q(initial.Text[n]), this);
        Text_[n]->setObjectName(QStringLiteral("Text%1").arg(n));
        Text_[n]->setToolTip(QStringLiteral("change name of column"));
        return Text_[n];
    };
    auto value_field = [&](const char* name) {
        auto* e = new QLineEdit(QStringLiteral("Value"), this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    // The operation lists take only their four entries.
    auto operation = [&](const char* name) {
        // The order of the entries matters: form() passes on the index, not the sign, so 0 is +, 1
        // is -, 2 is * and 3 is /.
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->addItems({QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("*"), QStringLiteral("/")});
        c->setEditable(false);
        return c;
    };
    // The index ties a box to its slot in Tal2plt_Form::Check. Boxes are made for 1, 2, 3, 5 and
    // 6; slots 0 and 4 stay null, so loops over Check_ must test the pointer.
    auto check = [&](int index, const char* caption, const char* tip) {
        Check_[index] = new QCheckBox(QString::fromLatin1(caption), this);
        Check_[index]->setObjectName(QStringLiteral("Check_%1").arg(index));
        Check_[index]->setToolTip(QString::fromLatin1(tip));
        return Check_[index];
    };

    Label1_ = new QLabel(QString::fromLatin1(kInitialInput), this);
    Label1_->setObjectName(QStringLiteral("Label1"));
    Label2_ = new QLabel(QString::fromLatin1(kInitialOutput), this);
    Label2_->setObjectName(QStringLiteral("Label2"));
    for (QLabel* l : {Label1_, Label2_}) {
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
    }
    auto* cmdBrowse = make_button(this, "cmdBrowse", "Browse", "Browse for *.tal file to be rewritten in a *.plt file");
    auto* cmdExit = make_button(this, "cmdExit", "Exit", "");
    auto* cmdRewrite = make_button(this, "cmdRewrite", "Rewrite", "Rewrite *.tal file to *.plt file");
    auto* cmdHelp = make_button(this, "cmdHelp", "Help", "");
    int row = 0;
    g->addWidget(Label1_, row, 0, 1, 5);
    g->addWidget(cmdBrowse, row, 5);
    g->addWidget(cmdExit, row, 6);
    ++row;
    g->addWidget(Label2_, row, 0, 1, 5);
    g->addWidget(cmdRewrite, row, 5);
    g->addWidget(cmdHelp, row, 6);
    ++row;
    g->addWidget(check(6, "X-Y-Z", "Change values and names of axis"), row, 0);
    g->addWidget(name_field(12), row, 1);
    g->addWidget(name_field(13), row, 3);
    g->addWidget(name_field(14), row, 5);
    ++row;
    txtValueX_ = value_field("txtValueX");
    txtValueY_ = value_field("txtValueY");
    txtValueZ_ = value_field("txtValueZ");
    comX_ = operation("comX");
    comY_ = operation("comY");
    comZ_ = operation("comZ");
    g->addWidget(txtValueX_, row, 1);
    g->addWidget(comX_, row, 2);
    g->addWidget(txtValueY_, row, 3);
    g->addWidget(comY_, row, 4);
    g->addWidget(txtValueZ_, row, 5);
    g->addWidget(comZ_, row, 6);
    ++row;
    g->addWidget(check(1, "Minerals", "Change mineral names in the header and values"), row, 0);
    g->addWidget(name_field(1), row, 1);
    g->addWidget(name_field(15), row, 2);
    g->addWidget(name_field(2), row, 3);
    g->addWidget(name_field(16), row, 4);
    // Has to follow the name_field calls, which create these two fields and give them the general
    // column-name tip that is replaced here.
    for (int n : {15, 16})
        Text_[n]->setToolTip(QStringLiteral("molar weight of mineral for recalculation"));
    ++row;
    g->addWidget(check(2, "Head", "change name of the hydraulic head value and name"), row, 0);
    g->addWidget(name_field(17), row, 1);
    txtValueH_ = value_field("txtValueH");
    comH_ = operation("comH");
    g->addWidget(txtValueH_, row, 2);
    g->addWidget(comH_, row, 3);
    ++row;
    g->addWidget(check(3, "Permeability", "change name and recalculate permeability"), row, 0);
    g->addWidget(name_field(18), row, 1);
    txtValuePerm_ = value_field("txtValuePerm");
    comPerm_ = operation("comPerm");
    g->addWidget(txtValuePerm_, row, 2);
    g->addWidget(comPerm_, row, 3);
    ++row;
    g->addWidget(check(5, "Elements", "change element names and values"), row, 0);
    // Nine fields in three rows of three, starting in column 1: n = 7 gives row + 1 and column 1 +
    // 4 % 3 = 2.
    for (int n = 3; n <= 11; ++n)
        g->addWidget(name_field(n), row + (n - 3) / 3, 1 + (n - 3) % 3);
    // One value and one operation serve all nine element columns; they sit beside the first of the
    // three rows.
    txtValueElements_ = value_field("txtValueElements");
    comElements_ = operation("comElements");
    g->addWidget(txtValueElements_, row, 4);
    g->addWidget(comElements_, row, 5);

    connect(cmdBrowse, &QPushButton::clicked, this, [this] { guard_event([&] { cmdBrowse_Click(); }); });
    connect(cmdRewrite, &QPushButton::clicked, this, [this] { guard_event([&] { cmdRewrite_Click(); }); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { guard_event([&] { cmdHelp_Click(); }); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { guard_event([&] { cmdExit_Click(); }); });
}

void tal2plt::load() {
    const Tal2plt_Form initial;
    Label1_->setText(QString::fromLatin1(kInitialInput));
    Label2_->setText(QString::fromLatin1(kInitialOutput));
    for (QCheckBox* c : Check_)
        if (c) c->setChecked(false);
    // Slot 0 has no widget, so starting at 0 would dereference a null pointer.
    for (std::size_t n = 1; n < Text_.size(); ++n)
        Text_[n]->setText(q(initial.Text[n]));
    for (QLineEdit* e : {txtValueX_, txtValueY_, txtValueZ_, txtValueH_, txtValuePerm_, txtValueElements_})
        e->setText(QStringLiteral("Value"));
    for (QComboBox* c : {comX_, comY_, comZ_, comH_, comPerm_, comElements_})
        c->setCurrentIndex(0);
    // Forgetting the last file makes the next Browse start afresh, in step with the input label
    // that has just been reset.
    last_name_.clear();
    last_title_.clear();
    filter_ = 1;
    // The size is settled first, so that the centring works with the final dimensions.
    adjustSize();
    core::Center_Window(this);
}

Tal2plt_Form tal2plt::form() const {
    Tal2plt_Form f;
    // The prompt text in the label means that no file was chosen and becomes an empty Input, which
    // cmdRewrite_Click tests for.
    f.Input = Label1_->text() == QString::fromLatin1(kInitialInput) ? std::string() : Label1_->text().toStdString();
    f.Output = Label2_->text().toStdString();
    // Slots without a check box come out as false.
    for (std::size_t i = 0; i < Check_.size(); ++i)
        f.Check[i] = Check_[i] && Check_[i]->isChecked();
    for (std::size_t n = 1; n < Text_.size(); ++n)
        f.Text[n] = Text_[n]->text().toStdString();
    f.txtValueX = txtValueX_->text().toStdString();
    f.txtValueY = txtValueY_->text().toStdString();
    f.txtValueZ = txtValueZ_->text().toStdString();
    f.txtValueH = txtValueH_->text().toStdString();
    f.txtValuePerm = txtValuePerm_->text().toStdString();
    f.txtValueElements = txtValueElements_->text().toStdString();
    // The operations travel as list indexes, 0 to 3 in the order given in the constructor.
    f.comX = comX_->currentIndex();
    f.comY = comY_->currentIndex();
    f.comZ = comZ_->currentIndex();
    f.comH = comH_->currentIndex();
    f.comPerm = comPerm_->currentIndex();
    f.comElements = comElements_->currentIndex();
    return f;
}

void tal2plt::cmdBrowse_Click() {
    ErrorScope err{"tal2plt", "cmdBrowse_Click", Trap::Dialog, "Private Sub cmdBrowse_Click()"};
    bool chosen = false;
    err.step([&] {
        core::Show_Open_Dialog(last_name_, last_title_, "plt", "Open *.tal Data File",
                               "TERVAN Result file (*.PLT)|*.PLT|TERVAN Result file (*.TAL)|*.TAL", chosen,
                               filter_);
    });
    // A cancelled dialog leaves both labels alone, so an earlier choice of file stays in force.
    if (!chosen || last_name_.empty()) return;
    Label1_->setText(q(last_name_));
    // The output name follows from the input name, and the label is the place it is kept: form()
    // reads it back from there.
    Label2_->setText(q(Tal2plt_Output_Name(last_name_)));
}

void tal2plt::cmdRewrite_Click() {
    // The fields are copied once, before any work, so a repeated step uses the same settings as
    // the first attempt.
    const Tal2plt_Form f = form();
    if (f.Input.empty()) {
        message("Browse for a *.tal file first!");
        return;
    }
    // Names the five slots that have a check box; a new box must be added here too, or checking it
    // alone would count as nothing to do.
    if (!(f.Check[1] || f.Check[2] || f.Check[3] || f.Check[5] || f.Check[6])) {
        message("Nothing checked, nothing to be changed!");
        return;
    }
    ErrorScope err{"tal2plt", "cmdRewrite_Click", Trap::Dialog, "Private Sub cmdRewrite_Click()"};
    Tal2plt_Result result;
    // Becomes true after Rewrite_Tecplot has returned; a failure that ends the step leaves it
    // false, and the closing message is then skipped.
    bool done = false;
    {
        // The inner block ends the busy pointer's lifetime before the message boxes below wait for
        // the user.
        core::BusyPointer busy;
        err.step([&] {
            result = Rewrite_Tecplot(f);
            done = true;
        });
    }
    if (!done) return;
    // Values that could not be formed don't stop the rewriting: the file is complete, with 0 in
    // their places, and the user is told how many there are before the closing message.
    if (result.Not_Formed > 0)
        ui().message_box(std::to_string(result.Not_Formed) + " values of " + f.Output +
                             " could not be formed and were written as 0.",
                         MsgButtons::OK, MsgIcon::Exclamation, kTitle);
    message("Rewrite has finished!");
}

void tal2plt::cmdHelp_Click() {
    hooks().Call_Help(99);
}

void tal2plt::cmdExit_Click() {
    close();
}

tal2plt& tal2plt_Form() {
    // Kept for the whole run, so fields and the last file name outlive a closing of the window
    // until load() resets them.
    static tal2plt* form = new tal2plt();
    return *form;
}

void Show_tal2plt() {
    Show_Modeless(tal2plt_Form());
}

} // namespace qx::results
