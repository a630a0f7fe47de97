#include "properties/qt/perm_por_form.h"

#include "core/errors/error_log.h"
#include "core/formats/typ_file.h"
#include "core/modelfile/model_change.h"
#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"
#include "core/modelfile/update_menus.h"
#include "core/services/qt/center_window.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/guard.h"
#include "platform/qt/modal.h"
#include "platform/qt/unbound_table.h"
#include "platform/runtime_error.h"
#include "platform/typed_numbers.h"
#include "platform/ui.h"
#include "properties/perm_por.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx::properties {

namespace {

enum Row { Porosity = 0, Permeability, Anisotropy_X, Anisotropy_Y, Compressibility };

constexpr const char* kDamaged =
    "The Properties file of the current project is of a wrong format. It will be initialised afresh. "
    "Close the Properties window and re-open it. Please check the Heat|Rock Properties and "
    "Chemistry|Rock Composition, too, if necessary.";

} // namespace

PermPor::PermPor()
    : Zone_Property_Form("PermPor", "Fluid Flow Rock Properties",
                         "Define permeability and porosity for different property zones", 38) {
    OK_->setToolTip(QStringLiteral("Define permeability and porosity via the geological structure"));
    Load_->setToolTip(QStringLiteral("Load Matrix Properties from a different project"));
    Cancel_->setText(QStringLiteral("Exit"));
    // Kept as a member because OK_Click uses its text as the field's name when it refuses the
    // value.
    auto* label = Label_COMPM_ =
        new QLabel(QStringLiteral("Rock Compressibillity (valid for all available zones) [1/Pa] :"), this);
    label->setObjectName(QStringLiteral("Label_COMPM"));
    COMPM_Value_ = new QLineEdit(this);
    COMPM_Value_->setObjectName(QStringLiteral("COMPM_Value"));
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(COMPM_Value_);
    row->addStretch();
    layout_->insertLayout(2, row);
    connect(OK_, &QPushButton::clicked, this, [this] { guard_event([&] { OK_Click(); }); });
    connect(Load_, &QPushButton::clicked, this, [this] { guard_event([&] { Load_Click(); }); });
}

bool PermPor::load() {
    set_rows({{"Porosity [-]", 2, "Por"},
              {"Permeability [m²]", 3, "Perm"},
              {"Anisotropy x-Direction", 5, "ANISOI"},
              {"Anisotropy y-Direction", 6, "ANISOJ"},
              {"Compressibility [1/Pa]", 4, "Compress"}});
    COMPM_Value_->clear();
    {
        // A failed read of ".typ" does not stop the loading: the box was cleared above and stays
        // empty.
        ErrorScope err{"PermPor", "Form_Load", Trap::Next};
        err.step([&] {
            COMPM_Value_->setText(
                QString::fromStdString(core::Read_Typ_File(core::Companion_File(".typ")).line(19)));
        });
    }
    // Remembers what the box showed at loading, so that OK_Click can tell a line left alone from
    // one typed anew.
    COMPM_Shown_ = COMPM_Value_->text().toStdString();
    if (!read_model_mco("PermPor", kDamaged)) return false;
    for (int r : {Porosity, Permeability, Anisotropy_X, Anisotropy_Y})
        fill_row(r, MCO_Lines);
    if (MCO_Lines.line(4).compare(0, 8, "Compress") == 0) {
        fill_row(Compressibility, MCO_Lines);
    } else {
        for (int z = 1; z < MaxCol(); ++z)
            set_cell(Compressibility, z, COMPM_Value_->text());
    }
    TDBGrid1().refresh();
    TDBGrid1().setCurrentIndex(TDBGrid1().model()->index(0, 0));
    core::Center_Window(this);
    return true;
}

void PermPor::OK_Click() {
    if (!TDBGrid1().commit_edit()) return;
    // Everything is checked and built before anything is written.
    core::Typ_File typ;
    // Read afresh instead of being kept from load, so that the lines other than 19 go back as the
    // file holds them now.
    try {
        typ = core::Read_Typ_File(core::Companion_File(".typ"));
    } catch (const std::exception& e) {
        const RuntimeError err = as_runtime_error(e);
        core::Show_Error_Message(err.number(), "PermPor", "OK", err.text());
        return;
    }
    if (!typ.complete) {
        refuse("The run settings file " + core::Companion_File(".typ") +
               " is incomplete. Save Type|Settings again before the rock properties.");
        return;
    }
    const std::string compm = COMPM_Value_->text().trimmed().toStdString();
    const std::string compm_field = Label_COMPM_->text().toStdString();
    // The line as loaded, left so, goes back as read though the layout cannot hold it (a value typed
    // elsewhere with a decimal comma).
    const bool kept = core::Typ_Box_Kept(typ.line(19), COMPM_Shown_, COMPM_Value_->text().toStdString());
    if (const auto refusal = kept ? std::nullopt : number_refusal(compm_field, compm, Number_Type::Double)) {
        refuse(*refusal);
        return;
    }
    // This holds for an unchanged box as well: a line that was empty at loading cannot be saved
    // empty.
    if (compm.empty()) {
        refuse(empty_number_refusal(compm_field));
        return;
    }
    if (!check_cells(Porosity)) return;
    std::vector<std::string> lines{"Fluid Flow"};
    try {
        for (int r : {Porosity, Permeability, Compressibility, Anisotropy_X, Anisotropy_Y})
            lines.push_back(zone_line(r));
    } catch (const RuntimeError& e) {
        refuse(e.text());
        return;
    }

    // ".typ", ".mco", the arrays built from the zones and the model file go in place as one change.
    typ.line(19) = compm;
    const core::Mco_File f = SavePermPorProperties(lines);
    core::Mco_File written = f;
    written.lines_read = core::Mco_Line_Count; // the file written holds every line
    // The questions about arrays set cell by cell come before the lambda runs. A No to them only
    // spares the array: both files are still written.
    const bool saved = Save_Per_Por(
        [&](core::Model_Change& change) {
            change.add(core::Companion_File(".typ"), core::Typ_File_Bytes(typ));
            change.add(core::Companion_File(".mco"), core::Mco_File_Bytes(f, true));
            core::Data_Status(1, 2) = 1;
        },
        &written);
    // After a failure the dialog stays open with the typed values, and MCO_Lines keeps the lines
    // from before the save.
    if (!saved) return;
    MCO_Lines = f;
    accept();
}

core::Mco_File PermPor::SavePermPorProperties(const std::vector<std::string>& lines) const {
    core::Mco_File f = MCO_Lines;
    for (std::size_t n = 0; n < lines.size(); ++n)
        f.line(static_cast<int>(n) + 1) = lines[n];
    return f;
}

// Compressibility is left out: its row and the box keep the values of this model. MCO_Lines is not
// changed either, so leaving the dialog without OK drops what was loaded.
void PermPor::Load_Click() {
    TDBGrid1().cancel_edit();
    const auto f = load_other_mco("Fluid Flow Rock Properties File (*.MCO)|*.MCO", 8, false);
    if (!f) return;
    for (int r : {Porosity, Permeability, Anisotropy_X, Anisotropy_Y})
        fill_row(r, *f);
    TDBGrid1().refresh();
}

void Show_PermPor() {
    PermPor form;
    if (!form.load()) return;
    exec_modal(form);
}

} // namespace qx::properties
