/*
 * Edits thermal values per zone in a table and writes them with the weighting choice folded into
 * the sign of zone 1's conductivity. load splits that sign off into the radio buttons and
 * HeatSave_Click puts it back; both find the cell through conductivity_row, which shifts with
 * flow_. Checks and line building come before the commit, and MCO_Lines takes the new lines only
 * after it has succeeded. The two prompts at the end work without the dialog: each reads ".typ",
 * asks for one value and commits the file with one line changed.
 */
#include "properties/qt/heat_form.h"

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
#include "platform/numbers.h"
#include "platform/point_numbers.h"
#include "platform/qt/modal.h"
#include "platform/qt/unbound_table.h"
#include "platform/runtime_error.h"
#include "platform/typed_numbers.h"
#include "platform/ui.h"
#include "properties/perm_por.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qx::properties {

namespace {

constexpr const char* kDamaged =
    "The Properties file of the current project is of a wrong format. It will be initialised afresh. "
    "Close the Properties window and re-open it. Please check the Fluid Flow|Permeability/Porosity and "
    "Chemistry|Rock Composition, too, if necessary.";

// A number text with "e" taken as "E"; empty when the text is none.
std::string number_text(const QString& cell) {
    // "1.5e-3" becomes "1.5E-3". A text that is no number comes back empty just as an empty cell
    // does, so a caller that must tell the two apart looks at the cell itself, as load does.
    std::string t = cell.trimmed().toStdString();
    for (char& c : t)
        if (c == 'e') c = 'E';
    return is_number_text(t) ? t : std::string();
}

// The text without its sign.
std::string magnitude(const std::string& t) {
    return t.starts_with('-') || t.starts_with('+') ? t.substr(1) : t;
}

// Offers the current text of the line and ends without a write when the file is incomplete, the
// answer is blank or the number is refused. The procedure name is the one that error reports
// carry.
void prompt(int line, const char* title, const char* text, int status_column, const char* procedure) {
    const std::string path = core::Companion_File(".typ");
    core::Typ_File typ;
    try {
        typ = core::Read_Typ_File(path);
        // Raised into the catch below, so that an incomplete file ends the prompt in the same way
        // as an unreadable one, before the user is asked.
        if (!typ.complete) raise(62, "The run settings file " + path + " is incomplete: nothing was changed");
    } catch (const std::exception& e) {
        const RuntimeError err = as_runtime_error(e);
        core::Show_Error_Message(err.number(), "Heat", procedure, err.text());
        return;
    }
    const std::string answer = ui().input_box(text, title, typ.line(line));
    std::string value = answer;
    // Blanks and tabs go at both ends: " 0.06 " gives "0.06". An answer of blanks alone becomes
    // empty and changes nothing, so a line cannot be emptied from here.
    const std::size_t first = value.find_first_not_of(" \t");
    value = first == std::string::npos ? std::string()
                                       : value.substr(first, value.find_last_not_of(" \t") - first + 1);
    if (value.empty()) return;
    // The line as read, answered unchanged, goes back as read though the layout cannot hold it (a
    // value typed elsewhere with a decimal comma).
    const bool kept = core::Typ_Box_Kept(typ.line(line), typ.line(line), answer);
    if (const auto refusal = kept ? std::nullopt : number_refusal(title, value, Number_Type::Double)) {
        ui().beep();
        ui().message_box(*refusal, MsgButtons::OK, MsgIcon::Exclamation, "Message");
        return;
    }
    typ.line(line) = value;
    // ".typ" and the model file, marked as changed, go in place as one change.
    ErrorScope err{"Heat", procedure, Trap::Leave};
    core::Commit_File_Change(
        err, path, [&] { return core::Typ_File_Bytes(typ); }, 11, status_column);
}

} // namespace

Heat::Heat()
    : Zone_Property_Form("Heat", "Thermal Rock Properties",
                         "Define the Thermal Rock Properties for  the different Property Zones", 45) {
    OK_->setObjectName(QStringLiteral("HeatSave"));
    OK_->setToolTip(QStringLiteral("Save parameters"));
    Load_->setToolTip(QStringLiteral("Load existing thermal matrix properties from another project"));
    Clear_->setToolTip(QStringLiteral("Clear table"));
    auto* label = new QLabel(QStringLiteral("Weighting between fluid and rock thermal conductivity:"), this);
    label->setObjectName(QStringLiteral("Label1"));
    optMean_ = new QRadioButton(QStringLiteral("geometric"), this);
    optMean_->setObjectName(QStringLiteral("optMean"));
    optPor_ = new QRadioButton(QStringLiteral("linear"), this);
    optPor_->setObjectName(QStringLiteral("optPor"));
    auto* group = new QButtonGroup(this);
    group->addButton(optMean_);
    group->addButton(optPor_);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(optMean_);
    row->addWidget(optPor_);
    row->addStretch();
    layout_->insertLayout(2, row);
    connect(OK_, &QPushButton::clicked, this, [this] { guard_event([&] { HeatSave_Click(); }); });
    connect(Load_, &QPushButton::clicked, this, [this] { guard_event([&] { Load_Click(); }); });
}

bool Heat::load() {
    // When flow_ is false the porosity row comes first and pushes the conductivity from row 1 to
    // row 2. It has to be set before the rows are built and before conductivity_row is used.
    flow_ = core::Data_Status(10, 5) == 1;
    std::vector<Zone_Row> rows;
    if (!flow_) rows.push_back({"Porosity [-]", 2, "Por"});
    rows.insert(rows.end(), {{"Thermal Capacity [MJ/(m³ K)]", 10, "Capacity"},
                             {"Thermal Conductivity [W/(m K)]", 11, "Cond"},
                             {"Heat Production Rate [W/m³]", 12, "HPF"},
                             {"Anisotropy x-Direction", 13, "WLXANI"},
                             {"Anisotropy y-Direction", 14, "WLYANI"}});
    set_rows(std::move(rows));
    if (!read_model_mco("Heat", kDamaged)) return false;
    for (int r = 0; r < MaxRow(); ++r)
        fill_row(r, MCO_Lines);
    const QString zone1 = cell(conductivity_row(), 1);
    // A zone 1 text that is no number has no sign to read, so it is reported and neither button is
    // checked here. An empty cell is no error: take_magnitude gives false for it and linear is
    // chosen.
    if (number_text(zone1).empty() && !zone1.trimmed().isEmpty()) {
        core::Show_Error_Message(13, "Heat", "Form_Load",
                                 "The conductivity of zone 1 \"" + zone1.trimmed().toStdString() +
                                     "\" is not a number");
    } else if (take_magnitude()) {
        optMean_->setChecked(true);
    } else {
        optPor_->setChecked(true);
    }
    TDBGrid1().refresh();
    TDBGrid1().setCurrentIndex(TDBGrid1().model()->index(0, 0));
    core::Center_Window(this);
    return true;
}

// "-2.5" is shown as "2.5" and gives true. Zero, a positive value, an empty cell and a text that
// is no number give false and leave the cell as it is.
bool Heat::take_magnitude() {
    const std::string t = number_text(cell(conductivity_row(), 1));
    if (t.empty() || !(read_number(t) < 0)) return false;
    set_cell(conductivity_row(), 1, QString::fromStdString(magnitude(t)));
    return true;
}

// Goes from a checked table to finished lines and only then to the files, so a refusal on the way
// leaves the files and MCO_Lines untouched and the dialog open.
void Heat::HeatSave_Click() {
    if (!TDBGrid1().commit_edit()) return;
    // The argument is the row of the porosity, or -1 for the table without one.
    if (!check_cells(flow_ ? -1 : 0)) return;
    // The weighting switch: geometric is written as -|v|, linear as |v|.
    const std::string zone1 = number_text(cell(conductivity_row(), 1));
    const bool geometric = optMean_->isChecked();
    // The sign carries the choice and load looks for a value below zero, so a zero or an empty
    // cell would come back as linear.
    if (geometric && (zone1.empty() || read_number(zone1) == 0)) {
        refuse("The geometric weighting needs a non-zero thermal conductivity in zone 1.");
        return;
    }
    // A typed 2.5 gives "-2.5" for geometric and "2.5" for linear. The typed sign is dropped
    // first, so "-2.5" under geometric does not get a second minus. An empty cell, which gets this
    // far only with linear, leaves this unset.
    std::optional<std::string> switched;
    if (!zone1.empty()) switched = (geometric ? "-" : "") + magnitude(zone1);
    // The minus sign of the geometric weighting takes a character of the field: a value that fills
    // the field as typed is refused for that sign, not for its own length.
    const int conductivity_width = core::Mco_Field_Width(row(conductivity_row()).line);
    // In a field of n characters a magnitude of n characters fits, but the added minus makes it n
    // + 1: that is the case refused here. A magnitude that is already longer than n passes on to
    // the line building below.
    if (geometric && switched && static_cast<int>(magnitude(zone1).size()) <= conductivity_width &&
        static_cast<int>(switched->size()) > conductivity_width) {
        refuse("The thermal conductivity of zone 1 is longer than its field of " +
               std::to_string(conductivity_width) +
               " characters with the minus sign that the geometric weighting adds to it.");
        return;
    }
    std::vector<std::pair<int, std::string>> lines;
    try {
        for (int r = 0; r < MaxRow(); ++r)
            lines.emplace_back(row(r).line, zone_line(r, r == conductivity_row() ? switched : std::nullopt));
    } catch (const RuntimeError& e) {
        refuse(e.text());
        return;
    }

    core::Mco_File f = MCO_Lines;
    if (!flow_) f.line(1) = "Fluid Flow";
    f.line(9) = "Heat";
    for (const auto& [n, text] : lines)
        f.line(n) = text;
    // ".mco", the porosity built from the zones (while the flow properties have not defined it)
    // and the model file go in place as one change.
    core::Mco_File written = f;
    written.lines_read = core::Mco_Line_Count; // the file written holds every line
    bool reported = false;
    ErrorScope err{"Heat", "SaveHeatProperties", Trap::Next};
    err.step([&] {
        // Perm_Por_Reported has to pass through the commit to end the change, and is caught before
        // the scope sees it because its message has already been given.
        try {
            core::Commit_Model_Change([&](core::Model_Change& change) {
                change.add(core::Companion_File(".mco"), core::Mco_File_Bytes(f, true));
                // Takes the values from the lines being written: the new ".mco" is still part of
                // the open change, and the file on disk may hold the old ones.
                if (!flow_) Build_Perm_Por_Reported(".por", change, &written);
                core::Data_Status(10, 14) = 2;
                core::Data_Status(1, 2) = 1;
            });
        } catch (const Perm_Por_Reported&) {
            reported = true;
        }
    });
    if (reported || err.failed()) return;
    MCO_Lines = f;
    accept();
}

// Fills the table from another model but leaves MCO_Lines alone, so nothing is kept until the
// save. The open cell edit is cancelled first, as it belongs to the values being replaced. A zone
// 1 that is empty or no number leaves the buttons as they were, unlike load, which picks linear
// for an empty cell.
void Heat::Load_Click() {
    TDBGrid1().cancel_edit();
    const auto f = load_other_mco("Heat Rock Properties File (*.MCO)|*.MCO", 14, true);
    if (!f) return;
    for (int r = 0; r < MaxRow(); ++r)
        fill_row(r, *f);
    // The other model's weighting comes with its values.
    if (take_magnitude())
        optMean_->setChecked(true);
    else if (!number_text(cell(conductivity_row(), 1)).empty())
        optPor_->setChecked(true);
    TDBGrid1().refresh();
}

void Show_Heat() {
    Heat form;
    if (!form.load()) return;
    exec_modal(form);
}

void Read_QBASAL() {
    prompt(17, "Basal Heat Flow", "Enter a constant heat flow [W/m²]", 10, "QBASAL");
}

void Read_HPF() {
    prompt(18, "Fluid Heat Production", "Enter a constant fluid heat production rate [W/m³]", 9, "Read_HPF");
}

} // namespace qx::properties
