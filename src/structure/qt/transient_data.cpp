/*
 * Shows the stress periods of the edited dataset as a table and lets the user switch, edit or copy
 * their data. Functions without a window change the flags in core::state(), and Transient_data
 * calls them and redraws its rows from those flags. CopyTransientData only collects two period
 * numbers, which reach its caller through the shared copy_periods(). A toggle changes memory
 * alone; Edit Data, Copy Data and Leave Editor call Write_Period_Flags. Period_Dialog_Result
 * carries the outcome: 0 at opening, 1 edit, 2 copy, 3 cancel, 4 leave. load() must run before
 * each showing, because the windows are kept and used again.
 */
#include "structure/qt/transient_data.h"

#include "core/arrays/period_flags.h"
#include "core/arrays/worksheet_arrays.h"
#include "core/companion/stress_periods.h"
#include "core/services/hooks.h"
#include "core/services/qt/center_window.h"
#include "core/state/state.h"
#include "platform/guard.h"
#include "platform/numbers.h"
#include "platform/qt/modal.h"
#include "platform/runtime_error.h"
#include "platform/typed_numbers.h"
#include "platform/ui.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qx::structure {

namespace {

core::State& st() {
    return core::state();
}

QPushButton* button(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// Crossed stands for flag -1. Grey appears only in the "Use" column, for flag 0, where the period
// has no data to use; the remaining values show as Empty.
enum class Box { Crossed, Empty, Grey };

// The 12 x 12 pictures of the "Data" and "Use" columns.
QIcon box_picture(Box kind) {
    QPixmap pm(12, 12);
    // A new QPixmap has undefined contents, so it is cleared before drawing.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(kind == Box::Grey ? QColor(160, 160, 160) : QColor(Qt::black));
    p.setBrush(kind == Box::Grey ? QColor(200, 200, 200) : QColor(Qt::white));
    // With a one-pixel pen the outline reaches one pixel beyond the given size, so 11 fills pixels
    // 0 to 11 of the 12.
    p.drawRect(0, 0, 11, 11);
    if (kind == Box::Crossed) {
        p.drawLine(2, 2, 9, 9);
        p.drawLine(9, 2, 2, 9);
    }
    // The painter has to let go of the pixmap before the icon takes a copy of it.
    p.end();
    return QIcon(pm);
}

// The number of a typed period: the nearest whole number of the number at the start of the text.
std::optional<std::int16_t> typed_period(const std::string& text) {
    // Any standard exception from reading or converting the text becomes an empty result, which
    // Copy_Periods_Store answers with the same message as a number below 1.
    try {
        return to_int16(read_number(text));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

// ---- The work without the window ----

Copy_Periods& copy_periods() {
    // One instance for the whole program: the copy button presets it, the copy dialog overwrites
    // it on OK and Period_Copy_Apply reads it.
    static Copy_Periods c;
    return c;
}

// Switches the flag between -1 (used) and -2 (present, not used). A period with flag 0 has no data
// to use and only gets a beep. Nothing is written to the file here.
bool Period_Use_Toggle(int p) {
    auto& s = st();
    if (p == 1) {
        ui().beep();
        ui().message_box(kFirstPeriodUsed, MsgButtons::OK, MsgIcon::Critical, "Quorvex");
        return false;
    }
    if (p < 1 || p > s.Period_Use_Flags.ubound()) return false;
    // Taken as a reference, so the assignments below change the state's own array.
    std::int16_t& use = s.Period_Use_Flags(p);
    if (use == -2) {
        use = -1;
    } else if (use == -1) {
        use = -2;
    } else {
        ui().beep();
        return false;
    }
    return true;
}

void Period_Edit_Data(int p) {
    auto& s = st();
    s.Period_Dialog_Result = 1;
    // The check guards only the two flag arrays; the period becomes the current one in either
    // case.
    if (p >= 1 && p <= s.Period_Use_Flags.ubound()) {
        s.Period_Use_Flags(p) = -1;
        s.Period_Data_Flags(p) = -1;
    }
    s.Current_Period = static_cast<std::int16_t>(p);
    // Comes last so that the file receives the flags set just above.
    core::Write_Period_Flags();
}

std::string Period_Overwrite_Question(int target) {
    // sign_blank puts a blank where a minus sign would stand, which is why the text before it ends
    // without a space: period 3 gives "stress period 3 already exists".
    return "Data for the stress period" + sign_blank(static_cast<std::int64_t>(target)) +
           " already exists. Overwrite?";
}

void Period_Copy_Apply() {
    auto& s = st();
    const auto& c = copy_periods();
    core::Copy_Layer_Arrays(c.Copy_From_Period, c.Copy_To_Period);
    const int t = c.Copy_To_Period;
    // One bound serves both arrays, so Period_Use_Flags must reach as far as Period_Data_Flags.
    if (t >= 1 && t <= s.Period_Data_Flags.ubound()) {
        s.Period_Data_Flags(t) = -1;
        // Copying period 2 onto a period 5 without data turns its flags from 0 and 0 into data -1
        // and use -2, so its grey box becomes an empty one. Use flags -1 and -2 are kept.
        if (s.Period_Use_Flags(t) == 0) s.Period_Use_Flags(t) = -2;
    }
    // The copy made the target its own source in the file; the period table is brought back to
    // what the table shows.
    core::Write_Period_Flags();
}

void Period_Leave_Editor() {
    auto& s = st();
    // Must stay ahead of the loop below, otherwise the cleared flags would be the ones written.
    core::Write_Period_Flags();
    s.Period_Dialog_Result = 4;
    for (int p = s.Period_Use_Flags.lbound(); p <= s.Period_Use_Flags.ubound(); ++p)
        s.Period_Use_Flags(p) = 0;
}

std::optional<Copy_Period_Refusal> Copy_Periods_Store(const std::array<std::string, 2>& texts) {
    const auto& s = st();
    std::array<std::int16_t, 2> periods{};
    // A decimal comma or a thousands point would be read as another number.
    const char* captions[] = {"From Stress Period", "To Stress Period"};
    // Both texts pass this check before either is read as a number, so an ambiguous target is
    // reported ahead of a source that is out of range.
    for (int b = 0; b < 2; ++b)
        if (auto refusal = typed_number_refusal(captions[b], texts[static_cast<std::size_t>(b)]))
            return Copy_Period_Refusal{*refusal, b};
    for (int b = 0; b < 2; ++b) {
        const auto p = typed_period(texts[static_cast<std::size_t>(b)]);
        if (!p || *p < 1) return Copy_Period_Refusal{"Please enter a positive integer!", b};
        // With NPER at 12, the numbers 1 to 12 pass and 13 is refused.
        if (*p > s.Model_Header.NPER)
            return Copy_Period_Refusal{
                "The period number must be smaller than" + sign_blank(s.Model_Header.NPER), b};
        periods[static_cast<std::size_t>(b)] = *p;
    }
    // Reached only when both texts passed, so a refusal leaves the earlier pair untouched. An
    // empty return value means success.
    copy_periods().Copy_From_Period = periods[0];
    copy_periods().Copy_To_Period = periods[1];
    return std::nullopt;
}

// ---- CopyTransientData ----

CopyTransientData::CopyTransientData() : QDialog(nullptr) {
    setObjectName(QStringLiteral("CopyTransientData"));
    setWindowTitle(QStringLiteral("Copy Data"));
    setModal(true);
    auto* form = new QFormLayout;
    for (int i = 0; i < 2; ++i) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("ValueEdit_%1").arg(i));
        ValueEdit_[static_cast<std::size_t>(i)] = box;
    }
    form->addRow(QStringLiteral("From Stress Period:"), ValueEdit_[0]);
    form->addRow(QStringLiteral("To Stress Period:"), ValueEdit_[1]);
    auto* ok = button(this, "OK", "OK");
    auto* cancel = button(this, "Cancel", "Cancel");
    auto* help = button(this, "Help_button", "Help");
    // button() turned auto-default off, so OK is the one button that Enter presses from the text
    // boxes.
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { guard_event([&] { OK_Click(); }); });
    connect(cancel, &QPushButton::clicked, this, [this] { guard_event([&] { Cancel_Click(); }); });
    connect(help, &QPushButton::clicked, this, [this] { guard_event([&] { Help_button_Click(); }); });
}

void CopyTransientData::load() {
    core::Center_Window(this);
    st().Dialog_Cancelled = -1;
    const auto& c = copy_periods();
    // The boxes start with the pair that copy_button_Click preset, both being the period selected
    // in the table.
    ValueEdit_[0]->setText(QString::fromStdString(sign_blank(c.Copy_From_Period)));
    ValueEdit_[1]->setText(QString::fromStdString(sign_blank(c.Copy_To_Period)));
    ValueEdit_[0]->setFocus();
}

void CopyTransientData::OK_Click() {
    const std::array<std::string, 2> texts{ValueEdit_[0]->text().toStdString(),
                                           ValueEdit_[1]->text().toStdString()};
    if (const auto refusal = Copy_Periods_Store(texts)) {
        ui().beep();
        ui().message_box(refusal->text, MsgButtons::OK, MsgIcon::Exclamation, "Copy Data");
        ValueEdit_[static_cast<std::size_t>(refusal->box)]->setFocus();
        return;
    }
    // Only the numbers are stored by now; the question about overwriting and the copy itself
    // follow in copy_button_Click.
    accept();
}

void CopyTransientData::Cancel_Click() {
    // The preset pair stays equal, which copy_button_Click takes as nothing to copy.
    reject();
}

void CopyTransientData::Help_button_Click() {
    hooks().Call_Help(10);
}

// ---- Transient_data ----

Transient_data::Transient_data() : QDialog(nullptr) {
    setObjectName(QStringLiteral("Transient_data"));
    setWindowTitle(QStringLiteral("Time Dependent Data"));
    setModal(true);
    Label1_ =
        new QLabel(QStringLiteral("To edit the model data for a specific stress period, select a period from "
                                  "the table below then press \"Edit Data\"."),
                   this);
    Label1_->setObjectName(QStringLiteral("Label1"));
    Label1_->setWordWrap(true);
    TDBGrid1_ = new QTableWidget(0, 3, this);
    TDBGrid1_->setObjectName(QStringLiteral("TDBGrid1"));
    TDBGrid1_->setHorizontalHeaderLabels(
        {QStringLiteral("Period"), QStringLiteral("Data"), QStringLiteral("Use")});
    TDBGrid1_->verticalHeader()->setVisible(false);
    // The three columns share the table's width, so none reaches past its edge.
    TDBGrid1_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Cells are never typed into; a flag changes only through TDBGrid1_Toggle, by a click or by
    // Space.
    TDBGrid1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TDBGrid1_->setSelectionBehavior(QAbstractItemView::SelectRows);
    TDBGrid1_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Lets eventFilter see the table's keys before the table handles them.
    TDBGrid1_->installEventFilter(this);
    auto* edit = button(this, "Edit_data", "Edit Data");
    auto* copy = button(this, "copy_button", "Copy Data");
    auto* ok = button(this, "OK", "Leave Editor");
    auto* cancel = button(this, "Cancel", "Cancel");
    auto* help = button(this, "Help", "Help");
    auto* buttons = new QVBoxLayout;
    for (auto* b : {edit, copy, ok, cancel, help})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* row = new QHBoxLayout;
    row->addWidget(TDBGrid1_, 1);
    row->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1_);
    layout->addLayout(row);
    resize(380, 360);
    // Although whole rows are selected, the signal still tells the column, which TDBGrid1_Toggle
    // needs to react to "Use" alone.
    connect(TDBGrid1_, &QTableWidget::cellClicked, this,
            [this](int r, int c) { guard_event([&] { TDBGrid1_Toggle(r, c); }); });
    connect(edit, &QPushButton::clicked, this, [this] { guard_event([&] { Edit_data_Click(); }); });
    connect(copy, &QPushButton::clicked, this, [this] { guard_event([&] { copy_button_Click(); }); });
    connect(ok, &QPushButton::clicked, this, [this] { guard_event([&] { OK_Click(); }); });
    connect(cancel, &QPushButton::clicked, this, [this] { guard_event([&] { Cancel_Click(); }); });
    connect(help, &QPushButton::clicked, this, [this] { guard_event([&] { Help_Click(); }); });
}

void Transient_data::load() {
    auto& s = st();
    core::Count_Active_Periods();
    s.Dialog_Cancelled = -1;
    core::Center_Window(this);
    // 0 means no answer yet; closeEvent and Show_Transient_data turn a remaining 0 into 3.
    s.Period_Dialog_Result = 0;
    // The flags have to be read before refresh(), which draws the rows from them.
    core::Read_Period_Flags(s.Edit_Dataset);
    refresh();
    // Periods count from 1 and rows from 0, so period 4 selects row 3. A period outside the table
    // leaves the selection alone.
    const int row = s.Current_Period - 1;
    if (row >= 0 && row < TDBGrid1_->rowCount()) TDBGrid1_->setCurrentCell(row, 0);
    TDBGrid1_->setFocus();
}

void Transient_data::refresh() {
    const auto& s = st();
    // The table shows at most 1000 rows and none for a negative count. Both flag arrays must reach
    // the last period shown.
    const int rows = std::clamp<int>(s.Total_Period_Number, 0, 1000);
    // Drawn once, at the first call, and shared by all rows. A QPixmap needs a running application
    // object, which a static at file level would not yet have.
    static const QIcon crossed = box_picture(Box::Crossed), empty = box_picture(Box::Empty),
                       grey = box_picture(Box::Grey);
    const int current = TDBGrid1_->currentRow();
    TDBGrid1_->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        const int p = r + 1;
        auto* period = new QTableWidgetItem(QString::number(p));
        auto* data = new QTableWidgetItem(s.Period_Data_Flags(p) == -1 ? crossed : empty, QString());
        const std::int16_t use_flag = s.Period_Use_Flags(p);
        auto* use = new QTableWidgetItem(use_flag == 0 ? grey : use_flag == -1 ? crossed : empty, QString());
        // The raw flag is kept beside the picture, since an icon does not tell its value.
        data->setData(Qt::UserRole, s.Period_Data_Flags(p));
        use->setData(Qt::UserRole, use_flag);
        // The table takes ownership of each item and deletes the one it replaces, so repeated
        // refreshes do not pile up items.
        TDBGrid1_->setItem(r, 0, period);
        TDBGrid1_->setItem(r, 1, data);
        TDBGrid1_->setItem(r, 2, use);
    }
    if (current >= 0 && current < rows) TDBGrid1_->setCurrentCell(current, TDBGrid1_->currentColumn());
}

int Transient_data::current_period() const {
    // With no row selected currentRow() is -1, which is raised to 0 and gives period 1; row 4
    // gives period 5.
    return std::max(TDBGrid1_->currentRow(), 0) + 1;
}

void Transient_data::TDBGrid1_Toggle(int row, int column) {
    if (column != 2) return;
    Period_Use_Toggle(row + 1);
    refresh();
}

void Transient_data::Edit_data_Click() {
    Period_Edit_Data(current_period());
    accept();
}

void Transient_data::copy_button_Click() {
    auto& s = st();
    s.Period_Dialog_Result = 2;
    core::Write_Period_Flags();
    auto& c = copy_periods();
    // Equal numbers are the sign for no copy: they survive a cancelled copy dialog, and the same
    // period typed twice ends the same way.
    c.Copy_From_Period = c.Copy_To_Period = static_cast<std::int16_t>(current_period());
    CopyTransientData& form = CopyTransientData_Form();
    form.load();
    exec_modal(form);
    // The copy dialog's load() left this at -1, and its OK does not change it, so it is set back
    // here whatever the answer was.
    s.Dialog_Cancelled = 0;
    if (c.Copy_From_Period == c.Copy_To_Period) return;
    const int t = c.Copy_To_Period;
    // The range is tested before the flag is read. The question is asked only when the target has
    // data of its own.
    if (t >= 1 && t <= s.Period_Data_Flags.ubound() && s.Period_Data_Flags(t) == -1) {
        if (ui().message_box(Period_Overwrite_Question(t), MsgButtons::YesNo, MsgIcon::Exclamation,
                             "Quorvex") != MsgAnswer::Yes)
            return;
    }
    Period_Copy_Apply();
    refresh();
}

void Transient_data::OK_Click() {
    Period_Leave_Editor();
    accept();
}

void Transient_data::Cancel_Click() {
    // No flags are written here, so toggles made since the last write do not reach the file.
    st().Period_Dialog_Result = 3;
    reject();
}

void Transient_data::Help_Click() {
    hooks().Call_Help(10);
}

void Transient_data::closeEvent(QCloseEvent* event) {
    guard_event([&] {
        // Closing by the window frame does not pass through Cancel_Click, so the cancel result is
        // set here; a result already given is kept.
        if (st().Period_Dialog_Result == 0) st().Period_Dialog_Result = 3;
    });
    QDialog::closeEvent(event);
}

bool Transient_data::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TDBGrid1_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Moving between the rows stays possible; every other key but Space beeps.
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // False hands the key on to the table, which moves the selection itself.
            return false;
        case Qt::Key_Space:
            // With no current cell the column is -1, and TDBGrid1_Toggle returns without doing
            // anything.
            guard_event([&] { TDBGrid1_Toggle(TDBGrid1_->currentRow(), TDBGrid1_->currentColumn()); });
            return true;
        default:
            guard_event([] { ui().beep(); });
            // True swallows the key. This covers Enter and Esc as well, so neither reaches the
            // dialog while the table has the focus.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

Transient_data& Transient_data_Form() {
    // Created at first use and never deleted, so no widget is destroyed after the application
    // object at exit. The selection and flags of the last showing remain until load() renews them.
    static auto* form = new Transient_data;
    return *form;
}

CopyTransientData& CopyTransientData_Form() {
    static auto* form = new CopyTransientData;
    return *form;
}

void Show_Transient_data() {
    Transient_data& form = Transient_data_Form();
    form.load();
    exec_modal(form);
    // Covers ways out that set no result, such as Esc pressed on a button, which calls reject()
    // without Cancel_Click.
    if (st().Period_Dialog_Result == 0) st().Period_Dialog_Result = 3;
}

} // namespace qx::structure
