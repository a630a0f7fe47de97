/*
 * Checks and stores one to three typed values for the cursor cell or the current zone, runs the
 * dialogs that collect them, and shows a window with twelve values of the cursor cell. A Show_
 * function picks a dialog, load() fills it from core::state(), and OK_Click hands the texts to
 * Cell_Values_Store or Zone_Values_Store. A returned Value_Refusal keeps the dialog open; an empty
 * result closes it. Editor_State chooses between cell and zone in both load() and OK_Click, so it
 * must be set beforehand and stay unchanged while the dialog is open. Callers learn the answer
 * from Dialog_Cancelled.
 */
#include "structure/qt/value_dialogs.h"

#include "core/arrays/dataset_file.h"
#include "core/modelfile/status_table.h"
#include "core/services/busy_pointer.h"
#include "core/services/hooks.h"
#include "core/services/qt/center_window.h"
#include "core/state/state.h"
#include "core/zones/zone_geometry.h"
#include "platform/error_scope.h"
#include "platform/guard.h"
#include "platform/numbers.h"
#include "platform/qt/modal.h"
#include "platform/runtime_error.h"
#include "platform/typed_numbers.h"
#include "platform/ui.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qx::structure {

namespace {

constexpr int kHelpContext = 84;
constexpr const char* kPositive = "Please enter a positive value.";
constexpr const char* kParameterNumber = "Parameter Number must >= 0.";

// Datasets whose first value must not be negative.
bool not_negative_dataset(int n) {
    // The rule is applied to the first value only, and only in the dialogs with one or two values.
    static constexpr int list[] = {6, 7, 8, 9, 51, 60, 61, 62};
    return std::find(std::begin(list), std::end(list), n) != std::end(list);
}

// A typed value by the lenient leading-number rule; nothing when it cannot be read.
std::optional<float> typed_value(const std::string& text) {
    try {
        // read_single throws on text it cannot read; turning that into an empty optional lets each
        // caller decide whether a missing value is an error or just leaves a slot alone.
        return read_single(text);
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
}

// The caption of value box k (1 to count) as load() sets it.
std::string value_caption(int count, int k) {
    // The fallbacks have to stay in step with the texts load() puts on the labels, because a
    // refusal names the box by this caption and the user looks for the same words in the dialog.
    const core::State& s = core::state();
    if (k == 1) return s.Edit_Value_Label;
    if (k == 3) return s.Edit_Value_Label_3;
    if (!s.Edit_Value_Label_2.empty()) return s.Edit_Value_Label_2;
    return count == 2 ? "Parameter Number [-]:" : "Value 2";
}

// A typed value k that the reading would take for another number, or that is too large for a single,
// is refused naming its box.
std::optional<Value_Refusal> comma_refusal(int count, int k, const std::string& text) {
    // Boxes are counted from 1 here but Value_Refusal::field from 0, so a refusal of box 3 carries
    // field 2.
    if (auto refusal = typed_number_refusal(value_caption(count, k), text, Number_Type::Single))
        return Value_Refusal{*refusal, k - 1};
    return std::nullopt;
}

// Goes through the boxes from first to last and reports only the first refusal, so the focus lands
// on the topmost bad box.
std::optional<Value_Refusal> comma_refusal(int count, const std::array<std::string, 3>& texts) {
    for (int k = 1; k <= count; ++k)
        if (auto refusal = comma_refusal(count, k, texts[static_cast<std::size_t>(k - 1)])) return refusal;
    return std::nullopt;
}

QPushButton* button(QWidget* parent, const QString& name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Works in two phases: every check comes before the first write, so a refusal leaves the cell as
// it was. Texts beyond `count` are ignored.
std::optional<Value_Refusal> Cell_Values_Store(int count, const std::array<std::string, 3>& texts) {
    core::State& s = core::state();
    const int dataset = s.Parameter_Array_No(1);
    // Has to come before typed_value, whose lenient reading could accept the start of a text as a
    // different number without any message.
    if (auto refusal = comma_refusal(count, texts)) return refusal;
    std::array<std::optional<float>, 3> v;
    for (int k = 0; k < count; ++k)
        v[static_cast<std::size_t>(k)] = typed_value(texts[static_cast<std::size_t>(k)]);
    // Only the first value is mandatory in every dialog; the empty message makes OK_Click beep
    // without a message box.
    if (!v[0]) return Value_Refusal{"", 0};
    // With three values a negative first value is accepted even for the listed datasets, since
    // this test covers one or two values only.
    if (count <= 2 && not_negative_dataset(dataset) && *v[0] < 0) return Value_Refusal{kPositive, 0};
    if (count == 1 && dataset == 1403 && !(*v[0] >= 1 && *v[0] <= s.Max_Zones))
        return Value_Refusal{"Please enter a value between 1 and " + std::to_string(s.Max_Zones) + ".", 0};
    if (count == 2) {
        // The second of two values is a parameter number and must round to 0 to 32767. An
        // unreadable text becomes -1 and so fails the same test. For example -0.4 rounds to 0 and
        // passes, while 32767.5 goes to the even 32768 and is refused. The negated condition also
        // turns away a NaN.
        const double p = v[1] ? round_half_even(*v[1]) : -1;
        if (!(p >= 0 && p <= 32767)) return Value_Refusal{kParameterNumber, 1};
    }
    const std::int16_t c = s.Current_Column, r = s.Current_Row;
    // Value k goes to slot k of all three arrays, so the cell, the copy buffer and the last
    // entered values agree after OK.
    for (int k = 1; k <= count; ++k) {
        const auto& value = v[static_cast<std::size_t>(k - 1)];
        if (!value) continue; // an unreadable second or third value leaves its slot
        s.Layer_Data(c, r, k) = *value;
        s.Copied_Cell_Values(k) = *value;
        s.Entered_Cell_Values(k) = *value;
    }
    // Three datasets have a second copy in a display array; it is written together with Layer_Data
    // so that both hold the same number. The first value is certain to be present here, because an
    // unreadable one was refused above.
    if (count == 1) {
        if (dataset == 5) s.Display_Array_1(c, r) = *v[0];
        if (dataset == 1405) s.Display_Array_2(c, r) = *v[0];
        if (dataset == 40) s.Display_Array_3(c, r) = *v[0];
    }
    return std::nullopt;
}

namespace {

// OK's test of value k (1 to count); nothing when it passes.
std::optional<Value_Refusal> value_test(int count, int k, const std::optional<float>& v) {
    // Applies to a single value the same rules that Cell_Values_Store applies to the whole set, so
    // that OK on the zone form and ">>" share them. A third value, or the second of three, passes
    // without a test even when it is unreadable.
    const core::State& s = core::state();
    const int dataset = s.Parameter_Array_No(1);
    if (k == 1) {
        if (!v) return Value_Refusal{"", 0};
        if (count <= 2 && not_negative_dataset(dataset) && *v < 0) return Value_Refusal{kPositive, 0};
        if (count == 1 && dataset == 1403 && !(*v >= 1 && *v <= s.Max_Zones))
            return Value_Refusal{"Please enter a value between 1 and " + std::to_string(s.Max_Zones) + ".",
                                 0};
    }
    if (k == 2 && count == 2) {
        // An absent value is turned into -1 to fail the range test; a number is rounded first, so
        // 7.4 is tested as 7.
        const double p = v ? round_half_even(*v) : -1;
        if (!(p >= 0 && p <= 32767)) return Value_Refusal{kParameterNumber, 1};
    }
    return std::nullopt;
}

// Guards the access to Zone_Table below: the zone number counts from 1, must not exceed
// Zone_Count, and is limited to 20 whatever Zone_Count says.
bool zone_selected() {
    const core::State& s = core::state();
    return s.Current_Zone >= 1 && s.Current_Zone <= s.Zone_Count && s.Current_Zone <= 20;
}

} // namespace

// Runs the same two phases as Cell_Values_Store, but writes to the zone record; cells change only
// through Zone_Value_Transfer.
std::optional<Value_Refusal> Zone_Values_Store(int count, const std::array<std::string, 3>& texts) {
    core::State& s = core::state();
    if (auto refusal = comma_refusal(count, texts)) return refusal;
    std::array<std::optional<float>, 3> v;
    for (int k = 0; k < count; ++k)
        v[static_cast<std::size_t>(k)] = typed_value(texts[static_cast<std::size_t>(k)]);
    // Stops at two because value_test has no rule for a third value; an unreadable third one is
    // skipped by the storing loop and keeps the number already in the record.
    for (int k = 1; k <= std::min(count, 2); ++k)
        if (auto refusal = value_test(count, k, v[static_cast<std::size_t>(k - 1)])) return refusal;
    // Without a usable zone the entry counts as accepted but nothing is stored, so OK still closes
    // the dialog.
    if (!zone_selected()) return std::nullopt;
    core::Zone_Record& z = s.Zone_Table(s.Current_Zone);
    for (int k = 1; k <= count; ++k) {
        const auto& value = v[static_cast<std::size_t>(k - 1)];
        if (!value) continue;
        z.Values(k) = *value;
    }
    if (count == 1) {
        // Only the one-value form passes its number on to the cell entry arrays; v[0] holds a
        // number because value_test refused an absent first value.
        s.Entered_Cell_Values(1) = *v[0];
        s.Copied_Cell_Values(1) = *v[0];
    }
    return std::nullopt;
}

// Writes to the cells at once and leaves the zone record alone, which only OK updates.
// Cancel_Click does not take back cells filled this way.
std::optional<Value_Refusal> Zone_Value_Transfer(int count, int k, const std::string& text,
                                                 const std::function<void(int)>& progress) {
    core::State& s = core::state();
    if (auto refusal = comma_refusal(count, k, text)) return refusal;
    const std::optional<float> v = typed_value(text);
    // Unlike OK, an unreadable text is refused here for every k, with a beep only, so the tests
    // and the loop below can rely on a number.
    if (!v) return Value_Refusal{"", k - 1};
    if (auto refusal = value_test(count, k, v)) return refusal;
    if (!zone_selected()) return std::nullopt;
    const std::int16_t zone = s.Current_Zone;
    const int dataset = s.Parameter_Array_No(1);
    const int ncol = s.Model_Header.NCOL, nrow = s.Model_Header.NROW;
    for (int i = 1; i <= ncol; ++i) {
        for (int j = 1; j <= nrow; ++j) {
            const float x = s.Cell_World_X(i, j), y = s.Cell_World_Y(i, j);
            if (!core::Zone_Of_Cell(x, y, zone)) continue;
            // Where zones overlap, the cell belongs to the one Zone_At_Point reports first. When
            // zones 2 and 4 both cover a cell and it reports 2, a transfer for zone 4 skips that
            // cell. With a single zone there can be no overlap and the second lookup is saved.
            if (s.Zone_Count > 1) {
                std::int16_t first = 0;
                if (!core::Zone_At_Point(x, y, first) || first != zone) continue;
            }
            s.Layer_Data(i, j, k) = *v;
            // Keeps the display copies in line with Layer_Data, by the same dataset rule as in
            // Cell_Values_Store.
            if (count == 1) {
                if (dataset == 5) s.Display_Array_1(i, j) = *v;
                if (dataset == 1405) s.Display_Array_2(i, j) = *v;
                if (dataset == 40) s.Display_Array_3(i, j) = *v;
            }
        }
        // Integer division makes the last column give exactly 100; with three columns the calls
        // are 33, 66 and 100.
        if (progress) progress(100 * i / ncol);
    }
    return std::nullopt;
}

std::string Zone_Hint(bool with_parameter) {
    const core::State& s = core::state();
    std::string hint = "Click >> to transfer the zone value to cells";
    if (with_parameter && zone_selected()) {
        const float p = s.Zone_Table(s.Current_Zone).Parameter_No;
        // Zero means that the zone has no parameter, so the second line appears only for a nonzero
        // number.
        if (p != 0) hint += "\r\nParameter: P" + short_text(p);
    }
    return hint;
}

std::string Position_Line() {
    const core::State& s = core::state();
    // The row's own sign blank supplies the space after the comma: column 3 and row 5 give "(3,
    // 5)".
    return "Current Position (Column, Row) = (" + short_text(static_cast<std::int64_t>(s.Current_Column)) +
           "," + sign_blank(static_cast<std::int64_t>(s.Current_Row)) + ")";
}

// The count is clamped before it is used to index `names` and the widget arrays, so a count of 0
// builds the one-value form and 7 the three-value form. Array entries beyond count_ stay null and
// must not be touched by the other methods.
Specify_Values::Specify_Values(int count) : QDialog(nullptr), count_(std::clamp(count, 1, 3)) {
    static const char* names[] = {"Specify_One_Real", "Specify_Two_values", "Specify_Three_values"};
    setObjectName(QString::fromLatin1(names[count_ - 1]));
    setModal(true);
    auto* grid = new QGridLayout;
    for (int k = 0; k < count_; ++k) {
        auto& label = Label_[static_cast<std::size_t>(k)];
        label = new QLabel(this);
        label->setObjectName(QStringLiteral("Label%1").arg(k + 1));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto& edit = ValueEdit_[static_cast<std::size_t>(k)];
        edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("ValueEdit_%1").arg(k));
        auto& transfer = Transfer_[static_cast<std::size_t>(k)];
        transfer = button(this, QStringLiteral("Transfer_%1").arg(k), ">>");
        grid->addWidget(label, k, 0);
        grid->addWidget(edit, k, 1);
        grid->addWidget(transfer, k, 2);
    }
    hint_ = new QLabel(this);
    hint_->setObjectName(QStringLiteral("Label"));
    Meter_ = new QProgressBar(this);
    Meter_->setObjectName(QStringLiteral("Meter"));
    Meter_->setRange(0, 100);
    Meter_->setVisible(false);
    OK_ = button(this, QStringLiteral("OK"), "OK");
    // The helper switches autoDefault off for each button, so Enter goes to OK even while another
    // button has the focus.
    OK_->setDefault(true);
    Cancel_ = button(this, QStringLiteral("Cancel"), "Cancel");
    Help_button_ = button(this, QStringLiteral("Help_button"), "Help");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OK_);
    buttons->addWidget(Cancel_);
    buttons->addWidget(Help_button_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(hint_);
    layout->addWidget(Meter_);
    layout->addLayout(buttons);
    // Qt does not support exceptions that leave a slot, so every handler connected here runs
    // inside guard_event.
    connect(OK_, &QPushButton::clicked, this, [this] { guard_event([&] { OK_Click(); }); });
    connect(Cancel_, &QPushButton::clicked, this, [this] { guard_event([&] { Cancel_Click(); }); });
    connect(Help_button_, &QPushButton::clicked, this, [this] { guard_event([&] { Help_button_Click(); }); });
    for (int k = 0; k < count_; ++k)
        connect(Transfer_[static_cast<std::size_t>(k)], &QPushButton::clicked, this,
                [this, k] { guard_event([&] { Transfer_Click(k); }); });
    // Only the one-value form holds the focus on an unreadable text; in the larger forms the text
    // is first judged by OK or ">>".
    if (count_ == 1) ValueEdit_[0]->installEventFilter(this);
}

bool Specify_Values::eventFilter(QObject* watched, QEvent* event) {
    // The isVisible() test keeps a focus loss while the dialog is hidden from beeping. The event
    // is still passed on to QDialog, so the line edit does its normal focus handling.
    if (watched == ValueEdit_[0] && event->type() == QEvent::FocusOut && isVisible() &&
        !typed_value(ValueEdit_[0]->text().toStdString())) {
        ui().beep();
        ValueEdit_[0]->setFocus();
    }
    return QDialog::eventFilter(watched, event);
}

// Must run before every showing, because the dialogs are kept and reused: it replaces the labels,
// values, visibility and answer left by the previous visit.
void Specify_Values::load() {
    core::State& s = core::state();
    Label_[0]->setText(QString::fromStdString(s.Edit_Value_Label));
    // Each load starts from the design text, as a freshly loaded dialog would.
    if (count_ == 2) Label_[1]->setText(QStringLiteral("Parameter Number [-]:"));
    if (count_ >= 2 && !s.Edit_Value_Label_2.empty())
        Label_[1]->setText(QString::fromStdString(s.Edit_Value_Label_2));
    if (count_ == 3) Label_[2]->setText(QString::fromStdString(s.Edit_Value_Label_3));
    // Starts as cancelled, so that closing the window without OK also counts as a cancel; only an
    // accepted OK sets 0.
    s.Dialog_Cancelled = -1;
    const bool cells = s.Editor_State == 1;
    setWindowTitle(cells ? QStringLiteral("Cell Value") : QStringLiteral("Zone Value"));
    // With zones the meter's place is kept while it is hidden, so showing it during ">>" does not
    // grow the dialog under the pointer.
    QSizePolicy meter_place = Meter_->sizePolicy();
    meter_place.setRetainSizeWhenHidden(!cells);
    Meter_->setSizePolicy(meter_place);
    Meter_->setVisible(false);
    ErrorScope err{objectName().toStdString(), "Form_Load", Trap::Next};
    for (int k = 0; k < count_; ++k) {
        Transfer_[static_cast<std::size_t>(k)]->setVisible(!cells);
        QLineEdit* edit = ValueEdit_[static_cast<std::size_t>(k)];
        // Cleared before the read, so that if the read throws, the field is empty and does not
        // show the number of another cell or zone.
        edit->clear();
        err.step([&] {
            const float v = cells ? s.Layer_Data(s.Current_Column, s.Current_Row, k + 1)
                                  : s.Zone_Table(s.Current_Zone).Values(k + 1);
            edit->setText(QString::fromStdString(short_text(v)));
        });
        // The three-value form selects the text in every field, the smaller ones only in the
        // first, so typing replaces the old number.
        if (count_ == 3 || k == 0) edit->selectAll();
    }
    // Each visit starts in the first field, whatever had the focus when it last closed.
    ValueEdit_[0]->setFocus();
    // The size is settled before centring, since the labels and the visible buttons may differ
    // from the last visit.
    adjustSize();
    core::Center_Window(this);
}

void Specify_Values::set_label(const std::string& text) {
    hint_->setText(QString::fromStdString(text));
}

// Passes the raw texts on and does no checking itself. On a refusal it returns before
// Dialog_Cancelled changes, so the dialog stays open with the answer still at cancelled.
void Specify_Values::OK_Click() {
    std::array<std::string, 3> texts;
    for (int k = 0; k < count_; ++k)
        texts[static_cast<std::size_t>(k)] = ValueEdit_[static_cast<std::size_t>(k)]->text().toStdString();
    const bool cells = core::state().Editor_State == 1;
    if (const auto refusal = cells ? Cell_Values_Store(count_, texts) : Zone_Values_Store(count_, texts)) {
        ui().beep();
        if (!refusal->text.empty()) ui().message_box(refusal->text, MsgButtons::OK, MsgIcon::Exclamation);
        // The field number of a refusal counts from 0 and matches the index of ValueEdit_
        // directly.
        ValueEdit_[static_cast<std::size_t>(refusal->field)]->setFocus();
        return;
    }
    core::state().Dialog_Cancelled = 0;
    accept();
}

void Specify_Values::Cancel_Click() {
    core::state().Dialog_Cancelled = -1;
    reject();
}

void Specify_Values::Help_button_Click() {
    hooks().Call_Help(kHelpContext);
}

// `index` counts from 0 as the widgets do, while Zone_Value_Transfer counts values from 1, hence
// the + 1. The meter is hidden again before a refusal is reported.
void Specify_Values::Transfer_Click(int index) {
    core::BusyPointer busy(true);
    Meter_->setValue(0);
    Meter_->setVisible(true);
    const auto refusal = Zone_Value_Transfer(
        count_, index + 1, ValueEdit_[static_cast<std::size_t>(index)]->text().toStdString(),
        [this](int percent) { Meter_->setValue(percent); });
    Meter_->setVisible(false);
    if (refusal) {
        ui().beep();
        if (!refusal->text.empty()) ui().message_box(refusal->text, MsgButtons::OK, MsgIcon::Exclamation);
        ValueEdit_[static_cast<std::size_t>(refusal->field)]->setFocus();
    }
}

// Keeps one dialog per count, made on first use and reused afterwards. The caller sets
// Editor_State to 1 and the current column, row and labels beforehand, because load() reads them.
// The hint is set after load(), which leaves it alone.
void Show_Specify_Values(int count, const std::string& label) {
    static Specify_Values* forms[3] = {};
    const int i = std::clamp(count, 1, 3) - 1;
    if (!forms[i]) forms[i] = new Specify_Values(i + 1);
    forms[i]->load();
    forms[i]->set_label(label);
    exec_modal(*forms[i]);
}

// Has its own three dialogs, separate from those of Show_Specify_Values. Editor_State must be
// something other than 1 and Current_Zone must be chosen before the call, otherwise load() and OK
// would work on the cursor cell.
void Show_Zone_Values(int count) {
    static Specify_Values* forms[3] = {};
    const int i = std::clamp(count, 1, 3) - 1;
    if (!forms[i]) forms[i] = new Specify_Values(i + 1);
    forms[i]->load();
    // Only the one-value form mentions the zone's parameter in its hint.
    forms[i]->set_label(Zone_Hint(i == 0));
    exec_modal(*forms[i]);
}

// ---- Cell information ----

namespace {

// Ties a field index to the dataset whose value it shows. The index also selects the caption in
// Show_Cell_Info, so both lists must change together: index 5 is dataset 1403 there and "Property
// Zone:" in the captions.
struct Info_Field {
    int index;
    std::int16_t dataset;
};
constexpr Info_Field kInfoFields[] = {{0, 3},    {1, 4}, {2, 10},   {3, 1404}, {4, 1402}, {5, 1403},
                                      {6, 1406}, {7, 5}, {8, 1401}, {9, 1405}, {10, 6},   {11, 40}};

} // namespace

std::array<std::string, 12> Cell_Info_Texts() {
    const core::State& s = core::state();
    std::array<std::string, 12> texts;
    // Each field is read in its own step and starts as an empty string, which is what it keeps if
    // its read throws.
    ErrorScope err{"cell_info", "setText", Trap::Next};
    for (const Info_Field& f : kInfoFields)
        err.step([&] {
            std::string& t = texts[static_cast<std::size_t>(f.index)];
            // The dataset being edited is taken from memory, so the window shows values entered in
            // this session and not those in its file.
            if (f.dataset == s.Parameter_Array_No(1)) {
                t = sign_blank(s.Layer_Data(s.Current_Column, s.Current_Row, 1));
                return;
            }
            float value = 0;
            std::int16_t ok = 0;
            core::Read_Array_Header(f.dataset, 1, s.Current_Column, s.Current_Row, s.Current_Layer, value, 0,
                                    ok);
            t = ok ? sign_blank(value) : "---";
        });
    return texts;
}

std::string Cell_Info_Position() {
    const core::State& s = core::state();
    return "Cell position: [" + std::to_string(s.Current_Column) + ", " + std::to_string(s.Current_Row) + "]";
}

void Show_Cell_Info() {
    QDialog d;
    d.setObjectName(QStringLiteral("cell_info"));
    d.setWindowTitle(QStringLiteral("Cell Information"));
    auto* layout = new QVBoxLayout(&d);
    auto* position = new QLabel(QString::fromStdString(Cell_Info_Position()), &d);
    position->setObjectName(QStringLiteral("Position"));
    layout->addWidget(position);
    // The same two fields, 0 and 1, serve both model orientations; only their captions differ.
    const bool vertical = core::Data_Status(2, 5) != 0;
    const char* captions[12] = {vertical ? "Front of vertical cross sections" : "Top of layer",
                                vertical ? "Back of vertical cross sections" : "Bottom of layer",
                                "Initial Head:",
                                "Fluid:",
                                "Initial Temperature:",
                                "Property Zone:",
                                "Tracer:",
                                "Flow Boundary:",
                                "Permeability:",
                                "Thermal Boundary:",
                                "Effective porosity:",
                                "Transport Boundary:"};
    // Lines of the two columns, by field index: left 2, 4, 5, 8, 10, 0; right 3, 6, 7, 9, 11, 1.
    static constexpr int left[6] = {2, 4, 5, 8, 10, 0};
    static constexpr int right[6] = {3, 6, 7, 9, 11, 1};
    const auto texts = Cell_Info_Texts();
    // Hides the last line of the grid, which holds fields 0 and 1, when this status is 1. The
    // widgets are still created, so the field numbering does not shift.
    const bool no_surfaces = core::Data_Status(1, 1) == 1;
    auto* grid = new QGridLayout;
    for (int line = 0; line < 6; ++line)
        for (int side = 0; side < 2; ++side) {
            const int i = side == 0 ? left[line] : right[line];
            auto* caption = new QLabel(QString::fromUtf8(captions[i]), &d);
            // The dialog owns all widgets and lives on the stack, so they go away with it. Text
            // typed into these fields is not read back.
            auto* field = new QLineEdit(QString::fromStdString(texts[static_cast<std::size_t>(i)]), &d);
            field->setObjectName(QStringLiteral("Text1_%1").arg(i));
            grid->addWidget(caption, line, side * 2);
            grid->addWidget(field, line, side * 2 + 1);
            if (line == 5 && no_surfaces) {
                caption->setVisible(false);
                field->setVisible(false);
            }
        }
    layout->addLayout(grid);
    auto* close = new QPushButton(QStringLiteral("Close"), &d);
    close->setObjectName(QStringLiteral("Close"));
    close->setDefault(true);
    QObject::connect(close, &QPushButton::clicked, &d, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(close);
    layout->addLayout(row);
    core::Center_Window(&d);
    exec_modal(d);
}

} // namespace qx::structure
