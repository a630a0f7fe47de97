/*
 * Edits the operation times of a ground heat exchanger: the total time, the periodical values and
 * a table of single periods. load() takes the periods from those kept for a design or else from
 * the model's "ghe.ini", turns them into Ini_Lines, and take_ini_lines() spreads these over the
 * boxes and store_. The table shows and changes store_ through callbacks. The mode cell
 * Data_Status(1, 5) decides where the box values come from, and the option handlers write it, so
 * the order of steps in load() matters. OK checks everything, then Save_Data() either keeps the
 * periods for the design dialog or writes the model's files as one change.
 */
#include "tools/qt/ghe_time_form.h"

#include "core/companion/stress_periods.h"
#include "core/formats/ghe_file.h"
#include "core/formats/ghe_ini_file.h"
#include "core/modelfile/model_change.h"
#include "core/modelfile/status_table.h"
#include "core/modelfile/update_menus.h"
#include "core/state/state.h"
#include "platform/codepage.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/guard.h"
#include "platform/number_forms.h"
#include "platform/numbers.h"
#include "platform/point_numbers.h"
#include "platform/qt/fit_captions.h"
#include "platform/qt/modal.h"
#include "platform/qt/unbound_table.h"
#include "platform/text_file.h"
#include "platform/text_units.h"
#include "platform/typed_numbers.h"
#include "platform/ui.h"
#include "writer/title_validation.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace qx::tools {

namespace {

constexpr const char* Title = "Ground Heat Exchanger - Time Parameters";

// Widths are given in twips, 15 to a pixel at 96 dpi; the division drops the remainder, so 1100
// gives 73.
int twips(int t) {
    return t / 15;
}

// The six periodical fields: name, caption, default.
struct Periodical_Field {
    const char* name;
    const char* caption;
    const char* text;
};
// The order fixes the place in the grid and is also used by index: Rate_Field and Temp_Field
// below, and 0, 1, 3 and 4 in cmdOK_Click(). It differs from the order in the design dialog, so
// the two tables cannot be exchanged.
constexpr Periodical_Field Periodical_Fields[] = {
    {"txtOp_length", "Cycle [h]", "24.0"},   {"txtRest_length", "Operation [h]", "24.0"},
    {"txtOp_Rate", "Rate [m³/h]", "2.0"},    {"txtRest_Rate", "dT [°C/day]", "0.0"},
    {"txtRest_Temp", "dT [°C/year]", "0.0"}, {"txtOp_Temp", "Temp. [°C]", "10.0"}};
constexpr int Rate_Field = 2, Temp_Field = 5;

double value(const QString& text) {
    return read_typed_number(text.toStdString());
}

// A table cell that the number module reads whole: an optional sign, digits with at most one
// point, an optional exponent; blanks at both ends do not count.
bool whole_number(const RowStore::Cell& cell) {
    // A cell stored as a double needs no look at its text.
    if (cell.typeId() == QMetaType::Double) return true;
    std::string t = cell.toString().trimmed().toStdString();
    for (char& c : t)
        if (c == 'e') c = 'E';
    return is_number_text(t);
}

} // namespace

GHE_Time::GHE_Time() : QDialog(nullptr) {
    setObjectName("GHE_Time");
    setWindowTitle(Title);
    setModal(true);

    auto* frame = new QGroupBox("Operation Parameters", this);
    auto* f = new QGridLayout(frame);
    lblTotalTime_ = new QLabel("Total Time of Operation [days]:", frame);
    lblTotalTime_->setObjectName("lblTotalTime");
    txtTotalTime_ = new QLineEdit(frame);
    txtTotalTime_->setObjectName("txtTotalTime");
    f->addWidget(lblTotalTime_, 0, 0, 1, 2);
    f->addWidget(txtTotalTime_, 0, 2);
    optPeriodical_ = new QRadioButton("Periodical", frame);
    optPeriodical_->setObjectName("optPeriodical");
    OptAperiodical_ = new QRadioButton("Aperiodical", frame);
    OptAperiodical_->setObjectName("OptAperiodical");
    f->addWidget(optPeriodical_, 2, 0);
    f->addWidget(OptAperiodical_, 4, 0);
    for (int k = 0; k < 6; ++k) {
        auto* caption = new QLabel(QString::fromUtf8(Periodical_Fields[k].caption), frame);
        auto* e = new QLineEdit(frame);
        e->setObjectName(Periodical_Fields[k].name);
        f->addWidget(caption, 1 + 2 * (k / 3), 1 + k % 3);
        f->addWidget(e, 2 + 2 * (k / 3), 1 + k % 3);
        periodical_captions_.push_back(caption);
        periodical_fields_.push_back(e);
    }

    TDBGrid1_ = new UnboundTable(this);
    TDBGrid1_->setObjectName("TDBGrid1");
    TDBGrid1_->setToolTip("Ctrl+Del deletes the current row");
    TDBGrid1_->set_columns({{QString::fromUtf8("Period\ntime length\n[h]"),
                             UnboundTable::Kind::Text,
                             {},
                             {},
                             Qt::AlignLeft | Qt::AlignVCenter},
                            {QString::fromUtf8("Injection\nrate\n[m³/h]"),
                             UnboundTable::Kind::Text,
                             {},
                             {},
                             Qt::AlignLeft | Qt::AlignVCenter},
                            {QString::fromUtf8("Injection\ntemperature\n[°C]"),
                             UnboundTable::Kind::Text,
                             {},
                             {},
                             Qt::AlignLeft | Qt::AlignVCenter}});
    for (int c = 0; c < 3; ++c) {
        TDBGrid1_->setColumnWidth(c, twips(1100));
        store_.set_default(c, QString());
    }
    widen_to_headings(*TDBGrid1_);
    // The table asks for each text when it paints and hands each edit to after_update, so the
    // periods live in store_ alone.
    TDBGrid1_->cell_text = [this](int row, int col) { return cell_display(row, col); };
    // A value typed into the line after the last row appends a period.
    TDBGrid1_->after_update = [this](int row, int col, const QString& text) {
        if (row >= store_.rows()) {
            // Only the typed column gets a value; the other two cells of the new period stay unset
            // until they are typed.
            std::vector<RowStore::Cell> cells(3);
            cells[static_cast<std::size_t>(col)] = text;
            store_.AddData(cells);
        } else {
            store_.set_cell(row, col, text);
        }
    };
    TDBGrid1_->follow_store_rows(store_);
    TDBGrid1_->after_edit = [this](int row, int col) { TDBGrid1_AfterColEdit(row, col); };
    // The previous cell is passed on because a refused entry sends the cursor back to it.
    connect(TDBGrid1_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex&, const QModelIndex& previous) {
                guard_event([&] { TDBGrid1_RowColChange(previous.row(), previous.column()); });
            });
    TDBGrid1_->installEventFilter(this);

    auto* note = new QLabel("Start to insert period time lengths and add previous times to preceeding", this);

    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(name);
        // Enter must not press a button while values are being typed.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* ok = button("cmdOK", "OK");
    QPushButton* load_button = button("cmdLoad", "Load");
    load_button->setToolTip("Load ground heat exchanger parameters from another project");
    QPushButton* help = button("cmdHelp", "&Help");
    QPushButton* quit = button("cmdQuit", "&Cancel");

    auto* left = new QVBoxLayout;
    left->addWidget(frame);
    left->addWidget(TDBGrid1_, 1);
    left->addWidget(note);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {ok, load_button, help, quit})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    resize(560, 520);

    connect(optPeriodical_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) guard_event([&] { optPeriodical_Click(); });
    });
    connect(OptAperiodical_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) guard_event([&] { OptAperiodical_Click(); });
    });
    connect(ok, &QPushButton::clicked, this, [this] { guard_event([&] { cmdOK_Click(); }); });
    connect(load_button, &QPushButton::clicked, this, [this] { guard_event([&] { cmdLoad_Click(); }); });
    connect(help, &QPushButton::clicked, this, [this] { guard_event([&] { cmdHelp_Click(); }); });
    connect(quit, &QPushButton::clicked, this, [this] { guard_event([&] { cmdQuit_Click(); }); });
}

// Null for a name that is not in Periodical_Fields. The callers use the result without a test, so
// the names they pass must match that table.
QLineEdit* GHE_Time::box(const char* name) const {
    for (QLineEdit* e : periodical_fields_)
        if (e->objectName() == QLatin1String(name)) return e;
    return nullptr;
}

// Save_Data() writes these same texts into the period lines, so a change to the display form also
// changes the file.
QString GHE_Time::cell_display(int row, int col) const {
    const RowStore::Cell c = store_.cell(row, col);
    if (c.typeId() == QMetaType::Double) return QString::fromStdString(plain_text(c.toDouble()));
    return c.toString();
}

// Resets the reused window, chooses the source of the periods, fills store_ and at last applies
// the operation mode. The mode cell must still hold the caller's value when take_ini_lines() reads
// it, so nothing before that may fire an option handler.
void GHE_Time::load(const Ghe_Time_Design& design) {
    design_ = design;
    Wrong_Format = 0;
    Ini_Lines.clear();
    // The design-time state of a fresh window.
    txtTotalTime_->setText("10.0");
    for (int k = 0; k < 6; ++k) {
        periodical_fields_[static_cast<std::size_t>(k)]->setText(
            QString::fromUtf8(Periodical_Fields[k].text));
        periodical_fields_[static_cast<std::size_t>(k)]->setVisible(true);
        periodical_captions_[static_cast<std::size_t>(k)]->setVisible(true);
    }
    for (QWidget* w : {static_cast<QWidget*>(optPeriodical_), static_cast<QWidget*>(lblTotalTime_),
                       static_cast<QWidget*>(txtTotalTime_)})
        w->setEnabled(true);
    {
        // With its signal on, the option would call optPeriodical_Click() and set the mode cell to
        // 0, and the 1 or 2 of the caller would be lost.
        const QSignalBlocker b1(optPeriodical_), b2(OptAperiodical_);
        optPeriodical_->setChecked(true);
    }
    set_periodical_enabled(true);

    ErrorScope err{"GHE_Time", "Form_Load", Trap::Dialog, "Private Sub Form_Load()"};
    // Emptied on each load, so a visit that ends without saving hands nothing to the design
    // dialog.
    kept_.reset();
    Ini_Found = 0;
    std::int32_t rows = 0;
    const bool from_kept = design.From_Design && design.Kept.has_value();
    const auto ini = from_kept ? std::nullopt : find_nocase(core::Ghe_Ini_Path());
    if (from_kept) {
        // The periods kept for the design stand in for the file they were not written to.
        const Ghe_Kept_Periods& k = *design.Kept;
        // The kept periods are written out as the text of the file and split into lines again, so
        // take_ini_lines() needs to know only one form.
        err.step(
            [&] { Ini_Lines = read_lines(utf8_to_cp1252(core::Ghe_Ini_Text(k.head, k.count, k.tail))); });
        Number_of_Rows = rows = k.count;
        Ini_Found = -1;
    } else if (ini) {
        err.step([&] { rows = Get_Number_of_Rows(ini->string()); });
    }
    if (err.failed()) {
        // A damaged file offers no periods.
        rows = 0;
        Ini_Found = 0;
    }
    // The store must have its rows before the lines are taken over, because take_ini_lines() sets
    // cells of existing rows. The table gets one row more, the blank line in which a new period is
    // typed.
    store_.reset(rows);
    TDBGrid1_->set_row_count(rows + 1);
    if (from_kept) {
        if (Ini_Found) take_ini_lines();
    } else if (Ini_Found) {
        err.step([&] { Read_GHE_INI_Data(ini->string()); });
    }

    // Checking a button that is already checked sends no toggled signal, so its handler is called
    // directly in that case. Otherwise the signal runs it, and the handler runs once either way.
    auto select = [](QRadioButton* option, void (GHE_Time::*handler)(), GHE_Time* self) {
        if (option->isChecked())
            (self->*handler)();
        else
            option->setChecked(true);
    };
    switch (core::Data_Status(1, 5)) {
    case 0:
        select(optPeriodical_, &GHE_Time::optPeriodical_Click, this);
        err.step([] { core::Read_TRN_File(); });
        break;
    case 1:
        select(OptAperiodical_, &GHE_Time::OptAperiodical_Click, this);
        err.step([] { core::Read_TRN_File(); });
        break;
    case 2:
        select(OptAperiodical_, &GHE_Time::OptAperiodical_Click, this);
        // Option and total time belong to the design dialog and are locked here. The handler has
        // already turned the 2 into a 1, so later code tells this visit by design_.From_Design.
        for (QWidget* w : {static_cast<QWidget*>(optPeriodical_), static_cast<QWidget*>(lblTotalTime_),
                           static_cast<QWidget*>(txtTotalTime_)})
            w->setEnabled(false);
        break;
    default:
        break;
    }
    TDBGrid1_->refresh();
}

void GHE_Time::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // While returning_ is set, TDBGrid1_RowColChange() ignores the move, so placing the cursor by
    // code is not taken for the user leaving a cell.
    returning_ = true;
    TDBGrid1_->setCurrentIndex(TDBGrid1_->model()->index(0, 0));
    returning_ = false;
}

bool GHE_Time::eventFilter(QObject* watched, QEvent* e) {
    if (TDBGrid1_->row_delete_key(watched, e)) {
        guard_event([&] { delete_row(TDBGrid1_->currentIndex().row()); });
        // True ends the handling of the key here, so the table does not act on it as well.
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void GHE_Time::delete_row(int row) {
    TDBGrid1_->delete_store_row(store_, row);
}

void GHE_Time::set_periodical_enabled(bool on) {
    for (std::size_t k = 0; k < 6; ++k) {
        periodical_fields_[k]->setEnabled(on);
        periodical_captions_[k]->setEnabled(on);
    }
}

// Writes the mode cell at once and not at OK. When the dialog was opened from a design, that
// dialog's Cancel restores the cell.
void GHE_Time::OptAperiodical_Click() {
    set_periodical_enabled(false);
    TDBGrid1_->setFocusPolicy(Qt::StrongFocus);
    core::Data_Status(1, 5) = 1;
}

void GHE_Time::optPeriodical_Click() {
    set_periodical_enabled(true);
    // With ClickFocus the Tab key passes over the period table, which can still be entered with
    // the mouse; the aperiodical option puts it back into the tab order.
    TDBGrid1_->setFocusPolicy(Qt::ClickFocus);
    core::Data_Status(1, 5) = 0;
}

// A file without a count and one with a count of 0 both give 0 rows; Ini_Found tells them apart,
// -1 for found and 0 for not. The row count is cleared first, so a failing read does not leave the
// old one.
std::int32_t GHE_Time::Get_Number_of_Rows(const std::string& sFile) {
    Number_of_Rows = 0;
    bool found = false;
    const std::int32_t n = core::Count_Ghe_Ini_Periods(sFile, found);
    Ini_Found = found ? -1 : 0;
    Number_of_Rows = n;
    return Number_of_Rows;
}

// Number_of_Rows must be set before this call, as it tells the reader how many periods to expect.
void GHE_Time::Read_GHE_INI_Data(const std::string& sFile) {
    Ini_Lines = core::Read_Ghe_Ini_Lines(sFile, Number_of_Rows);
    take_ini_lines();
}

// Moves Ini_Lines into the boxes and store_. It needs at least 15 + Number_of_Rows lines and a
// store with that many rows. In modes 0 and 1 the box values come from the file, in mode 2 from
// the design; the periods come from the lines in every mode.
void GHE_Time::take_ini_lines() {
    auto line = [&](int n) -> const std::string& { return Ini_Lines[static_cast<std::size_t>(n - 1)]; };
    auto number = [&](int n) { return QString::fromStdString(plain_text(read_typed_number(line(n)))); };
    const std::int16_t mode = core::Data_Status(1, 5);
    if (mode == 0 || mode == 1) {
        box("txtOp_length")->setText(number(4));
        box("txtRest_length")->setText(number(6));
        box("txtRest_Rate")->setText(number(8));
        box("txtRest_Temp")->setText(number(10));
        // Save_Data() puts neither the rate nor the temperature into the head of the file, so the
        // two boxes are hidden when its values are shown.
        for (int k : {Rate_Field, Temp_Field}) {
            periodical_fields_[static_cast<std::size_t>(k)]->setVisible(false);
            periodical_captions_[static_cast<std::size_t>(k)]->setVisible(false);
        }
        // The first stress period is held in hours: a length of 240 is shown as 10 days.
        txtTotalTime_->setText(QString::fromStdString(short_text(core::state().Period_Length(1) / 24.0f)));
        // Checking the other option fires its handler and so changes the mode cell; `mode` above
        // keeps the value read before. Apart from blanks around it, the word must match exactly,
        // and anything else means periodical.
        if (strip_blanks(line(2), " ") == "individual")
            OptAperiodical_->setChecked(true);
        else
            optPeriodical_->setChecked(true);
    } else if (mode == 2) {
        // The texts just typed in the design dialog may not be in any file yet, so they are taken
        // from design_.
        box("txtOp_length")->setText(QString::fromStdString(design_.Op_length));
        box("txtRest_length")->setText(QString::fromStdString(design_.Rest_length));
        box("txtOp_Rate")->setText(QString::fromStdString(design_.Op_Rate));
        box("txtOp_Temp")->setText(QString::fromStdString(design_.Op_Temp));
        box("txtRest_Rate")->setText(QString::fromStdString(design_.Rest_Rate));
        box("txtRest_Temp")->setText(QString::fromStdString(design_.Rest_Temp));
        txtTotalTime_->setText(QString::fromStdString(design_.TotalTime));
    }
    for (std::int32_t i = 1; i <= Number_of_Rows; ++i) {
        const auto v = core::Split_Ghe_Period_Line(line(15 + i));
        for (int c = 0; c < 3; ++c)
            store_.set_cell(i - 1, c, v[static_cast<std::size_t>(c)]);
    }
}

// Only marks the entry, -1 for a refused text. The cursor is sent back when the current cell
// changes.
void GHE_Time::TDBGrid1_AfterColEdit(int row, int ColIndex) {
    const std::string text = TDBGrid1_->text(row, ColIndex).toStdString();
    Wrong_Format = writer::Value_Validation(text, Wrong_Format) ? -1 : 0;
}

// Returns the cursor once to a refused entry. Setting the current cell fires this handler again,
// which returning_ stops. The mark is cleared afterwards, so a second move leaves the cell, and
// cmdOK_Click() tests it again. The indexes are -1 when there was no previous cell.
void GHE_Time::TDBGrid1_RowColChange(int LastRow, int LastCol) {
    if (!Wrong_Format || returning_ || LastRow < 0 || LastCol < 0) return;
    returning_ = true;
    TDBGrid1_->setCurrentIndex(TDBGrid1_->model()->index(LastRow, LastCol));
    returning_ = false;
    Wrong_Format = 0;
}

void GHE_Time::cmdOK_Click() {
    // An editor still open holds its text outside store_. It is committed before the rows are
    // counted, because an entry in the blank last line adds a period.
    TDBGrid1_->commit_edit();
    Number_of_Rows = store_.rows();
    // A decimal comma or a thousands point would be read as another number: the total time and the
    // four periodical values the save reads are refused naming their box.
    std::vector<std::pair<QLabel*, QLineEdit*>> typed{{lblTotalTime_, txtTotalTime_}};
    // Cycle, operation and the two drifts. The rate and the temperature, 2 and 5, are left out
    // because the save does not read them.
    for (std::size_t k : {0, 1, 3, 4})
        typed.emplace_back(periodical_captions_[k], periodical_fields_[k]);
    for (const auto& [caption, field] : typed) {
        if (const auto refusal =
                typed_number_refusal(caption->text().toStdString(), field->text().toStdString())) {
            ui().beep();
            ui().message_box(*refusal, MsgButtons::OK, MsgIcon::Exclamation, "Input Error");
            field->setFocus();
            return;
        }
    }
    // Equal lengths pass, so the defaults of 24.0 for cycle and operation are accepted.
    if (value(box("txtOp_length")->text()) < value(box("txtRest_length")->text())) {
        ui().message_box("Operation time length must be smaller than cycle time length!", MsgButtons::OK,
                         MsgIcon::Information, "Input Error");
        box("txtRest_length")->setFocus();
        return;
    }
    // "ghe.ini" is read by the simulator: every period cell must be a number.
    for (int r = 0; r < store_.rows(); ++r) {
        for (int c = 0; c < 3; ++c) {
            if (whole_number(store_.cell(r, c))) continue;
            ui().message_box("Period " + std::to_string(r + 1) + " needs three numbers.", MsgButtons::OK,
                             MsgIcon::Information, "Input Error");
            TDBGrid1_->setFocus();
            // The move to the faulty cell is made by code, so the handler that sends the cursor
            // back must not answer it.
            returning_ = true;
            TDBGrid1_->setCurrentIndex(TDBGrid1_->model()->index(r, c));
            returning_ = false;
            return;
        }
    }
    const MsgAnswer a = ui().message_box("Do you want to save your changes?", MsgButtons::YesNoCancel,
                                         MsgIcon::Question, Title);
    // Cancel returns to the dialog, No closes it without saving, and Yes closes it only if the
    // save succeeded, so a failed save does not lose the entries.
    if (a == MsgAnswer::Cancel) return;
    if (a == MsgAnswer::Yes && !Save_Data()) return;
    accept();
}

// True only when every step went through; a failure inside the step shows in err and gives false.
bool GHE_Time::Save_Data() {
    ErrorScope err{"GHE_Time", "Save_Data", Trap::Dialog, "Public Sub Save_Data()"};
    err.step([&] {
        core::Ghe_Ini_Head head;
        if (Ini_Found && !Ini_Lines.empty()) {
            // The first line of the file that was read is carried over unchanged, while the other
            // head values come from the boxes.
            head.Type_Key = Ini_Lines[0];
            head.Periodical = core::Data_Status(1, 5) == 0;
            head.Cycle = value(box("txtOp_length")->text());
            head.Operation = value(box("txtRest_length")->text());
            head.Day_Drift = value(box("txtRest_Rate")->text());
            head.Year_Drift = value(box("txtRest_Temp")->text());
        } else {
            // Without lines read from a file, the head takes its four values from the design's
            // texts and is marked as not periodical.
            head.Periodical = false;
            head.Cycle = read_typed_number(design_.Op_length);
            head.Operation = read_typed_number(design_.Rest_length);
            head.Day_Drift = read_typed_number(design_.Rest_Rate);
            head.Year_Drift = read_typed_number(design_.Rest_Temp);
        }
        std::vector<std::string> tail{core::Ghe_Ini_Period_Header};
        // One line for each period with its length, rate and temperature separated by tabs, below
        // the header line.
        for (int r = 0; r < store_.rows(); ++r)
            tail.push_back(
                (cell_display(r, 0) + "\t" + cell_display(r, 1) + "\t" + cell_display(r, 2)).toStdString());
        if (design_.From_Design) {
            // The design's OK writes them with the design; its Cancel leaves every file as it was.
            kept_ = Ghe_Kept_Periods{head, Number_of_Rows, tail, value(txtTotalTime_->text())};
            return;
        }
        // The periods, the total time, the first stress period and the model file, whose mark
        // says the simulator input now differs from them, go in place as one change; a failure
        // is reported and leaves every file and the first period as they were.
        const double days = value(txtTotalTime_->text());
        // A reference into the model's state: assigning to it changes the first stress period
        // itself, so the old length is kept for the case of a failure.
        float& length = core::state().Period_Length(1);
        const float old_length = length;
        try {
            core::Commit_Model_Change([&](core::Model_Change& change) {
                change.add(core::Ghe_Ini_Path(), core::Ghe_Ini_Bytes(head, Number_of_Rows, tail));
                const std::string ghe = core::Companion_File(".ghe");
                change.add(ghe, core::Ghe_Total_Time_Bytes(ghe, days));
                // Days become hours, 10 giving 240. This must come before TRN_File_Bytes(), which
                // gets no length passed to it and would otherwise be called with the old one still
                // in the state.
                length = static_cast<float>(days * 24);
                change.add(core::Companion_File(".TRN"), core::TRN_File_Bytes());
                core::Data_Status(1, 2) = 1;
            });
        } catch (...) {
            // The state is put back first; the exception then goes on to err.step(), which makes
            // Save_Data() return false.
            length = old_length;
            throw;
        }
    });
    return !err.failed() && !err.left();
}

// Replaces the periods by those of another file. Nothing in the dialog changes until that file has
// given a period count, so a cancelled choice or an unsuitable file keeps the present entries. As
// in load(), the count and the sized store come before the lines are read.
void GHE_Time::cmdLoad_Click() {
    FileDialogRequest request;
    request.title = "Load GHE Time Parameters";
    request.filter = "GHE Time Parameters File (GHE.INI)|GHE.INI";
    const std::optional<std::string> chosen = ui().open_file(request);
    if (!chosen || chosen->empty()) return;
    ErrorScope err{"GHE_Time", "cmdLoad_Click", Trap::Dialog, "Private Sub cmdLoad_Click()"};
    bool found = false;
    std::int32_t count = 0;
    err.step([&] { count = core::Count_Ghe_Ini_Periods(*chosen, found); });
    if (err.left() || err.failed()) return;
    if (!found) {
        ui().message_box(*chosen + " holds no period count.", MsgButtons::OK, MsgIcon::Exclamation, "");
        return;
    }
    Ini_Found = -1;
    Number_of_Rows = count;
    store_.reset(count);
    err.step([&] { Read_GHE_INI_Data(*chosen); });
    // The store's rows and the blank line for a further period.
    TDBGrid1_->set_row_count(store_.rows() + 1);
    TDBGrid1_->refresh();
}

void GHE_Time::cmdHelp_Click() {
    ui().message_box("On-line Help not connected until now, please refer to the TERVAN documentation.\r\n\r\n"
                     "Edit the Ground Heat Exchanger time parameters to enable an aperiodical simulation.",
                     MsgButtons::OK, MsgIcon::Information, Title);
}

// kept_ is still empty from load(), so the design dialog finds no new periods.
void GHE_Time::cmdQuit_Click() {
    reject();
}

// The single instance outlives its showing, which lets the design dialog ask it for kept() after
// it has closed.
GHE_Time& GHE_Time_Form() {
    static GHE_Time* form = new GHE_Time;
    return *form;
}

void Show_GHE_Time(const Ghe_Time_Design& design) {
    GHE_Time& form = GHE_Time_Form();
    form.load(design);
    exec_modal(form);
}

} // namespace qx::tools
