/*
 * Edits the per-layer options in a table that works directly on the shared layer arrays: the table
 * asks cell_text for what to show, and accepted edits are written straight back to core::state().
 * A typed type or thickness first passes before_update, which may refuse it, and then
 * TDBGrid1_AfterColUpdate, which stores it. load() must run before each showing, since it reads
 * the layer file, sets the row count and fits the columns to the grid's orientation. OK commits
 * the open cell, checks the count field and saves; Dialog_Cancelled turns from -1 to 0 only after
 * that.
 */
#include "structure/qt/layer_type_form.h"

#include "core/companion/layer_file.h"
#include "core/modelfile/status_table.h"
#include "core/services/hooks.h"
#include "core/services/qt/center_window.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/guard.h"
#include "platform/number_forms.h"
#include "platform/numbers.h"
#include "platform/qt/fit_captions.h"
#include "platform/qt/modal.h"
#include "platform/qt/unbound_table.h"
#include "platform/runtime_error.h"
#include "platform/typed_numbers.h"
#include "platform/ui.h"
#include "structure/layer_options.h"
#include "structure/qt/small_dialogs.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qx::structure {

namespace {

// These values are the table's column indexes, so their order must stay the same as that of the
// list given to set_columns.
enum Col { Layer = 0, Type, Thickness, Transmissivity, Leakance, Storage, Interbed, Density };

constexpr const char* kPositive = "Please enter a positive value.";

// The title of the refusals of a typed or given value, the type refusal's included; the reset of the
// unconfined-layer count keeps its own.
constexpr const char* kWrongInput = "Wrong Data Input";

// This text is also compared when an edit is stored: a choice cell equal to it becomes -1, other
// text becomes 0.
const QString kCalculated = QStringLiteral("Calculated");
const QString kUserSpecified = QStringLiteral("User Specified");

QPushButton* button(QWidget* parent, const char* name, const char* caption, const char* tip) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    if (tip) b->setToolTip(QString::fromLatin1(tip));
    b->setAutoDefault(false);
    return b;
}

// Returns a reference, so callers both read and set the option through it. The index is the row,
// from 0. Any column not named falls to the density flag, so only the five option columns may be
// passed.
std::int16_t& option_of(int col, int k) {
    auto& s = core::state();
    switch (col) {
    case Transmissivity:
        return s.Layer_Transmissivity_Option(k);
    case Leakance:
        return s.Layer_Leakance_Option(k);
    case Storage:
        return s.Layer_Storage_Option(k);
    case Interbed:
        return s.Layer_Interbed_Flag(k);
    default:
        return s.Layer_Density_Flag(k);
    }
}

} // namespace

Layer_Type::Layer_Type() : QDialog(nullptr) {
    setObjectName(QStringLiteral("Layer_Type"));
    setWindowTitle(QStringLiteral("Layer Options"));
    setModal(true);
    TDBGrid1_ = new UnboundTable(this);
    TDBGrid1_->setObjectName(QStringLiteral("TDBGrid1"));
    const QStringList choice{kUserSpecified, kCalculated};
    TDBGrid1_->set_columns({
        {QStringLiteral("Layer"), UnboundTable::Kind::Text, {}},
        {QStringLiteral("Type"),
         UnboundTable::Kind::ValueList,
         {QStringLiteral("0: Confined"), QStringLiteral("1: Unconfined")}},
        {QStringLiteral("Thickness [m]"), UnboundTable::Kind::Text, {}},
        {QStringLiteral("Transmissivity"), UnboundTable::Kind::ValueList, choice},
        {QStringLiteral("Leakance"), UnboundTable::Kind::ValueList, choice},
        {QStringLiteral("Storage Coefficient"), UnboundTable::Kind::ValueList, choice},
        {QStringLiteral("Interbed Storage"), UnboundTable::Kind::Flag, {}},
        {QStringLiteral("Density"), UnboundTable::Kind::Flag, {}},
    });
    // The cells hold no copy of the data; after a change made outside a cell edit the table
    // therefore needs refresh() to show it.
    TDBGrid1_->cell_text = [this](int r, int c) { return cell_text(r, c); };
    TDBGrid1_->before_edit = [this](int r, int c, int key, bool& cancel) {
        TDBGrid1_BeforeColEdit(r, c, key, cancel);
    };
    TDBGrid1_->before_update = [this](UnboundTable::UpdateRequest& q) {
        // Rows count from 0 and layers from 1: row 0 is layer 1. The layer number is used for the
        // type refusal only.
        const int layer = q.row + 1;
        double v = 0;
        // The cells read "," as "."; a text that would still be read as another number ("1.000,5"),
        // or a thickness too large for its single-precision field ("1e400"), is refused naming its
        // column, and the cell stays in editing.
        if (q.col == Type || q.col == Thickness) {
            const std::string caption = TDBGrid1_->column(q.col).caption.toStdString();
            const std::string text = q.text.toStdString();
            // Thickness is also checked against the single-precision range because it is stored as
            // float; the type is not a float field and takes the plain check.
            if (const auto refusal = q.col == Thickness
                                         ? cell_number_refusal(caption, text, Number_Type::Single, true)
                                         : cell_number_refusal(caption, text, true)) {
                ui().beep();
                ui().message_box(*refusal, MsgButtons::OK, MsgIcon::Exclamation, kWrongInput);
                q.cancel = true;
                return;
            }
        }
        if (q.col == Type) {
            ErrorScope err{"Layer_Type", "TDBGrid1_BeforeColUpdate", Trap::Quiet};
            err.step([&] {
                // A text without a readable number is let through here; TDBGrid1_AfterColUpdate
                // then fails to read it too and keeps the old type.
                if (!Read_Cell_Number(q.text.toStdString(), v)) return;
                const std::string refusal = Layer_Type_Refusal(static_cast<std::int16_t>(layer), to_int16(v));
                if (refusal.empty()) return;
                ui().message_box(refusal, MsgButtons::OK, MsgIcon::Exclamation, kWrongInput);
                q.cancel = true;
                // A refused type is also reverted, whereas a refused thickness is only cancelled,
                // so that its text can be corrected.
                q.revert = true;
            });
        } else if (q.col == Thickness) {
            // Written as a negated comparison so that a value that is not a number is refused
            // along with 0 and negatives. The upper limit keeps the later conversion to float
            // within range.
            if (!Read_Cell_Number(q.text.toStdString(), v) || !(v > 0) || v > 3.402823e38) {
                ui().beep();
                ui().message_box(kPositive, MsgButtons::OK, MsgIcon::Exclamation, kWrongInput);
                q.cancel = true;
            }
        }
    };
    TDBGrid1_->after_update = [this](int r, int c, const QString& t) { TDBGrid1_AfterColUpdate(r, c, t); };
    TDBGrid1_->after_edit = [this](int r, int c) { TDBGrid1_AfterColEdit(r, c); };
    TDBGrid1_->head_click = [this](int c) { TDBGrid1_HeadClick(c); };
    TDBGrid1_->keep_cells_on_one_line();

    lblUnconf_ = new QLabel(QStringLiteral("Number of unconfined layers at top of model"), this);
    lblUnconf_->setObjectName(QStringLiteral("lblUnconf"));
    txtNFREE_ = new QLineEdit(this);
    txtNFREE_->setObjectName(QStringLiteral("txtNFREE"));
    OK_ = button(this, "OK", "OK", "Save options");
    Cancel_ = button(this, "Cancel", "Cancel", "Quit without saving");
    Help_button_ = button(this, "Help_button", "Help", nullptr);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OK_);
    buttons->addWidget(Cancel_);
    buttons->addWidget(Help_button_);
    auto* nfree = new QHBoxLayout;
    nfree->addWidget(lblUnconf_);
    nfree->addWidget(txtNFREE_);
    nfree->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TDBGrid1_);
    layout->addLayout(buttons);
    layout->addLayout(nfree);
    TDBGrid1_->setMinimumSize(780, 240);

    connect(OK_, &QPushButton::clicked, this, [this] { guard_event([&] { OK_Click(); }); });
    connect(Cancel_, &QPushButton::clicked, this, [this] { guard_event([&] { Cancel_Click(); }); });
    connect(Help_button_, &QPushButton::clicked, this, [this] { guard_event([&] { Help_button_Click(); }); });
    // textChanged also fires when the code sets the text, so load() and the reset to 0 pass
    // through txtNFREE_Change as well.
    connect(txtNFREE_, &QLineEdit::textChanged, this, [this] { guard_event([&] { txtNFREE_Change(); }); });
}

void Layer_Type::load() {
    const auto& s = core::state();
    // The rows are taken away first and come back only after the file has been read, so no cell is
    // drawn from the layer arrays while they are being filled.
    TDBGrid1_->set_row_count(0);
    const int created = core::Data_Status(1, 1);
    TDBGrid1_->set_column_visible(Thickness, created != 0);
    // Orientation code 0 is the horizontal grid. It shows the type column, and the other
    // orientations show the count of unconfined layers instead.
    const bool horizontal = core::Data_Status(2, 5) == 0;
    setWindowTitle(horizontal ? QStringLiteral("Layer Options") : QStringLiteral("Cross Section Options"));
    TDBGrid1_->set_column_caption(Layer,
                                  horizontal ? QStringLiteral("Layer") : QStringLiteral("Cross Section"));
    TDBGrid1_->set_column_visible(Type, horizontal);
    lblUnconf_->setVisible(!horizontal);
    txtNFREE_->setVisible(!horizontal);
    if (!horizontal) txtNFREE_->setText(QStringLiteral("0"));
    core::Center_Window(this);
    core::state().Dialog_Cancelled = -1;
    txtNFREE_->setText(QString::number(core::Data_Status(2, 10)));
    std::int16_t ok = 0;
    core::Read_L_File(ok);
    // Bounds the rows whatever the header holds: a negative NLAY gives no rows, and 1200 gives
    // 1000.
    TDBGrid1_->set_row_count(std::clamp<int>(s.Model_Header.NLAY, 0, 1000));
    TDBGrid1_->resizeColumnsToContents();
    hold_all_columns(*TDBGrid1_);
}

// Supplies the text of a cell at the moment the table needs it. The row is used unchanged as the
// index into the layer arrays; only the shown layer number is one higher.
QString Layer_Type::cell_text(int row, int col) const {
    const auto& s = core::state();
    switch (col) {
    case Layer:
        return QString::number(row + 1);
    case Type: {
        const int t = s.Layer_Type_Array(row);
        if (t == 0) return QStringLiteral("0: Confined");
        if (t == 1) return QStringLiteral("1: Unconfined");
        // Types other than 0 and 1 have no wording in the list and appear as the bare number, for
        // example 3.
        return QString::number(t);
    }
    case Thickness:
        return QString::fromStdString(short_text(s.Layer_Real_Array(row)));
    case Transmissivity:
    case Leakance:
    case Storage: {
        const int v = option_of(col, row);
        // Stored options are -1 for calculated and 0 for user specified; another stored value is
        // shown as its number instead of being passed off as one of the two.
        return v == -1 ? kCalculated : v == 0 ? kUserSpecified : QString::number(v);
    }
    default:
        return QString::number(option_of(col, row));
    }
}

void Layer_Type::set_density(int row, bool on) {
    auto& s = core::state();
    // The mark is stored before the type is looked at, and the warning does not take it back: for
    // a layer of type 1, switching on stores -1 and then shows the message, while type 2 stays
    // silent.
    s.Layer_Density_Flag(row) = on ? -1 : 0;
    const int type = s.Layer_Type_Array(row);
    if (on && type != 0 && type != 2) {
        ui().beep();
        ui().message_box("Warning: the layer type of a density-layer must be 0 or 2!", MsgButtons::OK,
                         MsgIcon::Exclamation);
    }
}

void Layer_Type::TDBGrid1_BeforeColEdit(int row, int col, int key, bool& cancel) {
    // A key of 0 leaves the edit to the table. With a real key the two flag columns never open an
    // editor: space toggles the mark, and other keys are swallowed.
    if ((col == Interbed || col == Density) && key != 0) {
        cancel = true;
        if (key == ' ') {
            // The new state is the opposite of the stored one: 0 becomes -1, and a nonzero value
            // becomes 0. Density goes through set_density for the sake of its warning.
            const bool on = option_of(col, row) == 0;
            if (col == Density)
                set_density(row, on);
            else
                option_of(col, row) = on ? -1 : 0;
            TDBGrid1_->refresh();
        }
    }
}

// Stores a cell's text in the shared arrays. An unreadable type or thickness leaves the old value
// in place, and the layer number column is not stored at all.
void Layer_Type::TDBGrid1_AfterColUpdate(int row, int col, const QString& text) {
    auto& s = core::state();
    double v = 0;
    switch (col) {
    case Type:
        if (Read_Cell_Number(text.toStdString(), v)) s.Layer_Type_Array(row) = to_int16(v);
        break;
    case Thickness:
        if (Read_Cell_Number(text.toStdString(), v)) s.Layer_Real_Array(row) = static_cast<float>(v);
        break;
    case Transmissivity:
    case Leakance:
    case Storage:
        option_of(col, row) = text == kCalculated ? -1 : 0;
        break;
    case Interbed:
        // Only "0", with or without surrounding blanks, clears the mark; any other text sets it to
        // -1.
        option_of(col, row) = text.trimmed() == QLatin1String("0") ? 0 : -1;
        break;
    case Density:
        set_density(row, text.trimmed() != QLatin1String("0"));
        break;
    default:
        break;
    }
}

// The column is unnamed because the same two values are stored whichever column was edited.
void Layer_Type::TDBGrid1_AfterColEdit(int row, int /*col*/) {
    // The type and thickness once more from what the row shows.
    TDBGrid1_AfterColUpdate(row, Type, TDBGrid1_->text(row, Type));
    TDBGrid1_AfterColUpdate(row, Thickness, TDBGrid1_->text(row, Thickness));
}

// A click on the thickness heading asks for one value and gives it to all rows; other headings
// only beep. Nothing changes if Show_OneValue returns false or the value is not above 0.
void Layer_Type::TDBGrid1_HeadClick(int col) {
    if (col != Thickness) {
        ui().beep();
        return;
    }
    const std::string caption = core::Data_Status(2, 5) != 0 ? "Cross-Section Options" : "Layer Options";
    if (!Show_OneValue(caption, "Thickness [m]:", "1")) return;
    auto& s = core::state();
    if (!(s.OneValue_Value > 0)) {
        ui().beep();
        ui().message_box(kPositive, MsgButtons::OK, MsgIcon::Exclamation, kWrongInput);
        return;
    }
    for (int k = 0; k < TDBGrid1_->row_count(); ++k)
        s.Layer_Real_Array(k) = s.OneValue_Value;
    // The array was changed behind the table's back, so the cells must be asked for again.
    TDBGrid1_->refresh();
}

// Runs at each change of the text, so half-typed input that cannot be read is passed over
// silently; OK_Click does the strict check.
void Layer_Type::txtNFREE_Change() {
    double v = 0;
    try {
        v = read_typed_number(txtNFREE_->text().toStdString());
    } catch (const RuntimeError&) {
        return;
    }
    const char* message = nullptr;
    // The limit is the grid's row count and is itself allowed: with NROW 30, typing 30 is accepted
    // and 31 is reset.
    if (v > core::state().Model_Header.NROW)
        message = "Too many unconfined layer defined!\n\rValue will be reset to none.";
    else if (v < 0)
        message = "The number of unconfined layers cannot be negative.";
    if (!message) return;
    ui().beep();
    ui().message_box(message, MsgButtons::OK, MsgIcon::Exclamation, "Input Error");
    // Setting the text calls this method again; 0 is neither negative nor above the row count, so
    // no second message follows.
    txtNFREE_->setText(QStringLiteral("0"));
}

void Layer_Type::OK_Click() {
    // The open cell must be committed first, or its text would be missing from the save. If the
    // table refuses it, the dialog stays open.
    if (!TDBGrid1_->commit_edit()) return;
    // A decimal comma or a thousands point would be read as another number; a number beyond the
    // 16-bit cell is too large.
    if (const auto refusal = typed_number_refusal(
            lblUnconf_->text().toStdString(), txtNFREE_->text().toStdString(), Number_Type::Integer, true)) {
        ui().beep();
        ui().message_box(*refusal, MsgButtons::OK, MsgIcon::Exclamation, kWrongInput);
        txtNFREE_->setFocus();
        return;
    }
    try {
        // The type, thickness and options are already in the shared arrays, so only the count is
        // passed, still as text. If the save throws, the message is shown and the dialog stays
        // open with Dialog_Cancelled at -1.
        Layer_Type_Save(txtNFREE_->text().toStdString());
    } catch (const std::exception& e) {
        ui().beep();
        ui().message_box(as_runtime_error(e).text(), MsgButtons::OK, MsgIcon::Exclamation, "Error");
        return;
    }
    core::state().Dialog_Cancelled = 0;
    accept();
}

void Layer_Type::Cancel_Click() {
    // Ends the cell edit without storing its text. Dialog_Cancelled needs no change, as it still
    // has the -1 from load().
    TDBGrid1_->cancel_edit();
    reject();
}

// The window's close button does not go through Cancel_Click, so the open cell edit is dropped
// here too before QDialog handles the closing.
void Layer_Type::closeEvent(QCloseEvent* e) {
    TDBGrid1_->cancel_edit();
    QDialog::closeEvent(e);
}

void Layer_Type::Help_button_Click() {
    hooks().Call_Help(95);
}

Layer_Type& Layer_Type_Form() {
    // Held by pointer and created on first use, so it is built after the QApplication and is not
    // destroyed by a static destructor at exit.
    static Layer_Type* form = new Layer_Type;
    return *form;
}

// The form is reused from one showing to the next, so load() comes first to replace the previous
// rows, captions and column visibility.
void Show_Layer_Type() {
    Layer_Type& form = Layer_Type_Form();
    form.load();
    exec_modal(form);
}

} // namespace qx::structure
