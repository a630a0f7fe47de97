/*
 * Supplies the common parts of a dialog that edits rock properties in a table, with properties as
 * rows and zones as columns. The table widget asks cell for its text and hands edits to set_cell,
 * so UserData holds the working values, column first, and rows_ holds the names and file lines.
 * set_rows has to run before values are filled in, because it sizes UserData and empties it. From
 * there fill_row copies fields out of a parsed ".mco" file, check_cells tests what was typed and
 * zone_line turns a row back into a file line.
 */
#include "properties/qt/zone_property_form.h"

#include "core/errors/error_log.h"
#include "core/formats/default_settings_files.h"
#include "core/services/hooks.h"
#include "core/services/qt/center_window.h"
#include "core/state/state.h"
#include "platform/guard.h"
#include "platform/qt/unbound_table.h"
#include "platform/runtime_error.h"
#include "platform/typed_numbers.h"
#include "platform/ui.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx::properties {

namespace {

QPushButton* button(QWidget* parent, const char* name, const char* caption, const char* tip) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    if (tip) b->setToolTip(QString::fromLatin1(tip));
    b->setAutoDefault(false);
    return b;
}

} // namespace

Zone_Property_Form::Zone_Property_Form(const char* name, const char* caption, const char* table_caption,
                                       int help_context)
    : QDialog(nullptr), help_context_(help_context) {
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(QString::fromLatin1(caption));
    setModal(true);
    auto* label = new QLabel(QString::fromUtf8(table_caption), this);
    label->setObjectName(QStringLiteral("TDBGrid1_Caption"));
    label->setAlignment(Qt::AlignCenter);
    TDBGrid1_ = new UnboundTable(this);
    TDBGrid1_->setObjectName(QStringLiteral("TDBGrid1"));
    std::vector<UnboundTable::Column> columns{{QStringLiteral("Property"), UnboundTable::Kind::Text, {}}};
    // The number of zones is fixed when the form is built. With Max_Zones at 10 there are 11
    // columns, and a zone's number is also its column index.
    for (int z = 1; z <= core::state().Max_Zones; ++z)
        columns.push_back({QStringLiteral("Zone %1").arg(z), UnboundTable::Kind::Text, {}});
    TDBGrid1_->set_columns(std::move(columns));
    // Sized from the table, so it has to follow set_columns. The inner vectors stay empty until
    // set_rows knows how many properties there are.
    UserData.assign(static_cast<std::size_t>(TDBGrid1_->column_count()), {});
    TDBGrid1_->cell_text = [this](int r, int c) { return cell(r, c); };
    // The name column cannot be edited.
    TDBGrid1_->before_edit = [](int, int col, int, bool& cancel) {
        if (col == 0) cancel = true;
    };
    TDBGrid1_->after_update = [this](int r, int c, const QString& text) { set_cell(r, c, text); };
    TDBGrid1_->setColumnWidth(0, 210);
    for (int c = 1; c < TDBGrid1_->column_count(); ++c)
        TDBGrid1_->setColumnWidth(c, 80);
    // The minimum width is 210 + 6 x 80 + 30 = 720 pixels, room for the names and six zones. The
    // opening width below allows for eight, at 890.
    TDBGrid1_->setMinimumSize(210 + 6 * 80 + 30, 200);

    OK_ = button(this, "OK", "OK", nullptr);
    Load_ = button(this, "Load", "Load", nullptr);
    Clear_ = button(this, "Clear", "Clear", nullptr);
    Cancel_ = button(this, "Cancel", "Cancel", "Quit without saving");
    Help_ = button(this, "Help", "Help", nullptr);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {OK_, Load_, Clear_, Cancel_, Help_})
        buttons->addWidget(b);
    buttons->addStretch();
    layout_ = new QVBoxLayout(this);
    layout_->addWidget(label);
    layout_->addWidget(TDBGrid1_);
    layout_->addLayout(buttons);
    resize(210 + 8 * 80 + 40, 330);

    // OK and Load get no handler in this constructor, so a form built on it has to connect them
    // itself.
    connect(Clear_, &QPushButton::clicked, this, [this] { guard_event([&] { Clear_Click(); }); });
    connect(Cancel_, &QPushButton::clicked, this, [this] { guard_event([&] { Cancel_Click(); }); });
    connect(Help_, &QPushButton::clicked, this, [this] { guard_event([&] { Help_Click(); }); });
}

int Zone_Property_Form::MaxCol() const {
    return TDBGrid1_->column_count();
}

// Positions outside the table give an empty text instead of an invalid index, which also covers
// calls made before set_rows. Column 0 comes from the row definitions, not from UserData.
QString Zone_Property_Form::cell(int row, int col) const {
    if (col < 0 || col >= MaxCol() || row < 0 || row >= MaxRow()) return {};
    if (col == 0) return QString::fromUtf8(rows_[static_cast<std::size_t>(row)].name);
    return UserData[static_cast<std::size_t>(col)][static_cast<std::size_t>(row)];
}

// Column 0 is refused here too, so a property name cannot be overwritten even by a call that
// bypasses the edit check. Positions outside the table are ignored without a message.
void Zone_Property_Form::set_cell(int row, int col, const QString& text) {
    if (col < 1 || col >= MaxCol() || row < 0 || row >= MaxRow()) return;
    UserData[static_cast<std::size_t>(col)][static_cast<std::size_t>(row)] = text;
}

// Replaces the row definitions and discards all values entered so far, so cells must be filled
// afterwards. The table learns its new row count before it redraws.
void Zone_Property_Form::set_rows(std::vector<Zone_Row> rows) {
    rows_ = std::move(rows);
    for (auto& column : UserData)
        column.assign(rows_.size(), QString());
    TDBGrid1_->set_row_count(MaxRow());
    TDBGrid1_->refresh();
}

// The file line comes from the row definition, so the order of rows on screen need not follow the
// order in the file.
void Zone_Property_Form::fill_row(int r, const core::Mco_File& f) {
    for (int z = 1; z < MaxCol(); ++z)
        set_cell(r, z, QString::fromStdString(core::Mco_Field(f, row(r).line, z)));
}

// Returns false once the user has been told, so the caller only has to stop. An unreadable file
// and one with too few lines are reported differently, and only the second runs TERVAN_MIRTAL_INI.
bool Zone_Property_Form::read_model_mco(const char* module, const char* damaged_message) {
    try {
        MCO_Lines = core::Read_Mco_File(core::Companion_File(".mco"));
    } catch (const std::exception& e) {
        const RuntimeError err = as_runtime_error(e);
        core::Show_Error_Message(err.number(), module, "Form_Load", err.text());
        return false;
    }
    if (MCO_Lines.lines_read < core::Mco_Line_Count) {
        ui().beep();
        ui().message_box(damaged_message, MsgButtons::OK, MsgIcon::Exclamation, "Message");
        core::TERVAN_MIRTAL_INI();
        return false;
    }
    return true;
}

// Reads a file the user picks and returns it without touching MCO_Lines. An empty result means
// either a cancelled choice, which is silent, or a failure already reported here.
std::optional<core::Mco_File> Zone_Property_Form::load_other_mco(const char* filter, int lines, bool heat) {
    FileDialogRequest request;
    request.title = "Load Rock Properties";
    request.filter = filter;
    request.initial_folder = core::state().Model_Directory;
    const std::optional<std::string> path = ui().open_file(request);
    if (!path || path->empty()) return std::nullopt;
    core::Mco_File f;
    try {
        f = core::Read_Mco_File(*path);
    } catch (const std::exception& e) {
        const RuntimeError err = as_runtime_error(e);
        core::Show_Error_Message(err.number(), objectName().toStdString(), heat ? "Load" : "PermPorLoad",
                                 err.text() + " (" + *path + ")");
        return std::nullopt;
    }
    if (f.lines_read < lines || f.line(1).compare(0, 10, "Fluid Flow") != 0 ||
        (heat && f.line(9).compare(0, 4, "Heat") != 0)) {
        ui().beep();
        ui().message_box("File has a wrong format.", MsgButtons::OK, MsgIcon::Exclamation, "Message");
        return std::nullopt;
    }
    return f;
}

// Builds the file line from the trimmed cells. When zone1 is given it stands in for the first
// zone's cell only, and the remaining zones still come from the table.
std::string Zone_Property_Form::zone_line(int r, const std::optional<std::string>& zone1) const {
    std::vector<std::string> values;
    for (int z = 1; z <= core::state().Max_Zones && z < MaxCol(); ++z)
        values.push_back(z == 1 && zone1 ? *zone1 : cell(r, z).trimmed().toStdString());
    return core::Mco_Zone_Line(row(r).line, row(r).keyword, values);
}

// Stops at the first bad cell, so the user sees one message at a time. Blank cells pass except in
// required_row; an index that matches no row, such as -1, makes every row optional.
bool Zone_Property_Form::check_cells(int required_row) const {
    for (int r = 0; r < MaxRow(); ++r) {
        for (int z = 1; z < MaxCol(); ++z) {
            const std::string text = cell(r, z).trimmed().toStdString();
            const std::string where = "Zone " + std::to_string(z) + " of \"" + row(r).name + "\"";
            if (text.empty()) {
                if (r != required_row) continue;
                refuse(where + " is empty. Every zone needs a value there.");
                return false;
            }
            // The porosity and the permeability become arrays of single precision.
            const int line = row(r).line;
            const Number_Type type =
                line == 2 || line == core::Mco_Perm_Line ? Number_Type::Single : Number_Type::Double;
            auto refusal = number_refusal(where, text, type);
            // The width is checked only for text that already passed as a number, because a valid
            // number can still be too long for its field in the file.
            if (!refusal)
                refusal =
                    field_width_refusal(where, text, static_cast<std::size_t>(core::Mco_Field_Width(line)));
            if (refusal) {
                refuse(*refusal);
                return false;
            }
        }
    }
    return true;
}

void Zone_Property_Form::refuse(const std::string& text) {
    ui().beep();
    ui().message_box(text, MsgButtons::OK, MsgIcon::Exclamation, "Message");
}

void Zone_Property_Form::Clear_Click() {
    // An open editor is dropped before the question, so its text cannot be written back into a
    // cell after clearing. Property names survive, since they live in rows_.
    TDBGrid1_->cancel_edit();
    if (ui().message_box("This will clear the Table of Properties. Continue?", MsgButtons::YesNo,
                         MsgIcon::Question) == MsgAnswer::Yes) {
        for (auto& column : UserData)
            column.assign(rows_.size(), QString());
    }
    TDBGrid1_->refresh();
}

void Zone_Property_Form::Help_Click() {
    hooks().Call_Help(help_context_);
}

void Zone_Property_Form::Cancel_Click() {
    TDBGrid1_->cancel_edit();
    reject();
}

// Closing the window from its title bar does not go through Cancel_Click, so the open editor has
// to be dropped here as well.
void Zone_Property_Form::closeEvent(QCloseEvent* e) {
    TDBGrid1_->cancel_edit();
    QDialog::closeEvent(e);
}

} // namespace qx::properties
