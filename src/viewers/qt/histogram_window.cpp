/*
 * Runs the window that sorts the cell values of one result parameter into the user's classes.
 * Histogram_Form creates the window, registers it and calls Form_Load, which fills it from a saved
 * histogram or with one blank class. The rows in store_ are the shared state: the table edits
 * them, Get_Frequency reads the bounds from them and writes the counts back, and Load_Matrix draws
 * from them. A count must go in that order, after Get_Matrix_from_NLO has filled Field_. Closing
 * drops the instance, so the next request builds a new window.
 */
#include "viewers/qt/histogram_window.h"

#include "core/companion/program_outputs.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/guard.h"
#include "platform/numbers.h"
#include "platform/qt/fit_captions.h"
#include "platform/qt/unbound_table.h"
#include "platform/qt_charts/chart2d.h"
#include "platform/ui.h"
#include "viewers/file_stem.h"
#include "viewers/histogram_field.h"
#include "viewers/histogram_file.h"
#include "viewers/qt/chart_print.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace qx::viewers {

namespace {

constexpr const char* kModule = "Histogram";
// Doubles as a marker: cmdCount_Click compares the box text with it to see that no parameter is
// picked, so code that resets the box must set exactly this text.
constexpr const char* kNoParameter = "to display";
// Number, class bound and frequency, in that order. It must agree with the column count that
// store_ is built with in the header.
constexpr int kCols = 3;

// Returned by reference, so callers assign through it as well as read it; null means that no
// window is loaded.
Histogram*& instance() {
    static Histogram* form = nullptr;
    return form;
}

// 15 twips make one pixel at 96 dpi (1440 to the inch). The division drops the remainder: 7695
// gives 513, 400 gives 26.
int twips(int t) {
    return t / 15;
}

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// The four listed number types become a double and an invalid or null value an empty cell. Other
// types, among them bool and the unsigned integers, go through as text.
Histogram_Cell to_cell(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return std::monostate{};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return v.toDouble();
    default:
        return v.toString().toStdString();
    }
}

// The way back from to_cell: an empty cell becomes an invalid QVariant, which to_cell reads as
// empty again.
QVariant to_variant(const Histogram_Cell& c) {
    if (const double* d = std::get_if<double>(&c)) return *d;
    if (const std::string* s = std::get_if<std::string>(&c)) return q(*s);
    return {};
}

// A cell read as a number: a number as it is, a text by its leading number (blanks anywhere
// ignored), an empty cell as 0.
double number_of(const QVariant& v) {
    const Histogram_Cell c = to_cell(v);
    if (const double* d = std::get_if<double>(&c)) return *d;
    if (const std::string* s = std::get_if<std::string>(&c)) return read_number_ignoring_blanks(*s);
    return 0;
}

// The left position also chooses the width: the button at 120 gets 855 twips (57 pixels), the
// others 735 (49 pixels).
QPushButton* button(QWidget* parent, const char* name, const char* text, int left) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::fromUtf8(name));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter pressed in
    // another control could then click one.
    b->setAutoDefault(false);
    b->setGeometry(twips(left), twips(360), twips(left == 120 ? 855 : 735), twips(375));
    return b;
}

QLabel* label(QWidget* parent, const char* name, const char* text, int left, int top, int width) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QString::fromUtf8(name));
    l->setGeometry(twips(left), twips(top), twips(width), twips(255));
    return l;
}

} // namespace

// Builds and wires the controls but loads no data; Form_Load does that once the window is
// registered. With no parent widget to delete it, the window ends through closeEvent or
// Unload_Histogram.
Histogram::Histogram() : QDialog(nullptr) {
    setObjectName(QStringLiteral("Histogram"));
    setWindowTitle(QStringLiteral("Histogram"));
    setModal(false);

    Chart2D1_ = new charts::Chart2D(this);
    Chart2D1_->setObjectName(QStringLiteral("Chart2D1"));
    Chart2D1_->setGeometry(0, 0, twips(7695), twips(8085));

    Frame_[0] = new QGroupBox(this);
    Frame_[0]->setObjectName(QStringLiteral("Frame1"));
    Frame_[0]->setGeometry(twips(8040), twips(240), twips(3615), twips(855));
    label(Frame_[0], "Label1", "Parameter: ", 480, 360, 1095);
    cboParam_ = new QComboBox(Frame_[0]);
    cboParam_->setObjectName(QStringLiteral("cboParam"));
    cboParam_->setEditable(true);
    // Only a pick from the list chooses a parameter: typed text is neither completed nor added.
    cboParam_->setInsertPolicy(QComboBox::NoInsert);
    cboParam_->setCompleter(nullptr);
    // The list reaches to the frame's right margin, so a parameter's name shows whole.
    cboParam_->setGeometry(twips(1800), twips(360), twips(3615 - 1800 - 120), twips(315));
    // The activated signal comes from a user's pick and not from setCurrentIndex, so filling or
    // resetting the box in code does not raise the question about new classes.
    connect(cboParam_, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { guard_event([&] { cboParam_Click(index); }); });

    TDBGrid1_ = new UnboundTable(this);
    TDBGrid1_->setObjectName(QStringLiteral("TDBGrid1"));
    TDBGrid1_->setGeometry(twips(8040), twips(1395), twips(3585), twips(3615));

    Frame_[1] = new QGroupBox(this);
    Frame_[1]->setObjectName(QStringLiteral("Frame2"));
    Frame_[1]->setGeometry(twips(8040), twips(5160), twips(3615), twips(975));
    auto* count = button(Frame_[1], "cmdCount", "Count", 120);
    auto* browse = button(Frame_[1], "cmdBrowse", "Browse", 1080);
    auto* print = button(Frame_[1], "cmdPrint", "Print", 1920);
    auto* exit = button(Frame_[1], "cmdExit", "OK", 2760);
    // Buttons narrower than their captions widen, the ones right of them moving along.
    int right = 0;
    // Count starts at x = 8 and is 57 wide, so right becomes 65 and Browse stays at 72, being past
    // 65 + 4. Should Browse need 60 pixels, right becomes 132 and Print moves from 128 to 136. The
    // + 1 is there because QRect::right() is the last pixel inside the rectangle.
    for (QPushButton* b : {count, browse, print, exit}) {
        const int need = b->fontMetrics().horizontalAdvance(b->text()) + 14;
        const int left = std::max(b->x(), right + twips(60));
        b->setGeometry(left, b->y(), std::max(b->width(), need), b->height());
        right = b->geometry().right() + 1;
    }
    connect(count, &QPushButton::clicked, this, [this] { guard_event([&] { cmdCount_Click(); }); });
    connect(browse, &QPushButton::clicked, this, [this] { guard_event([&] { cmdBrowse_Click(); }); });
    connect(print, &QPushButton::clicked, this, [this] { guard_event([&] { cmdPrint_Click(); }); });
    connect(exit, &QPushButton::clicked, this, [this] { guard_event([&] { cmdExit_Click(); }); });

    Frame_[2] = new QGroupBox(QStringLiteral("Statistic"), this);
    Frame_[2]->setObjectName(QStringLiteral("Frame3"));
    Frame_[2]->setGeometry(twips(8040), twips(6240), twips(3615), twips(1575));
    lblMean_ = label(Frame_[2], "lblMean", "Mean Value:", 360, 360, 2895);
    lblStdDev_ = label(Frame_[2], "lblStdDev", "Standard Deviation:", 360, 720, 2895);
    lblVar_ = label(Frame_[2], "lblVar", "Variance:", 360, 1080, 2895);

    // The table: the class rows and the new-row line; "No." and "Frequency" are locked.
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    using K = UnboundTable::Kind;
    TDBGrid1_->set_columns({{QStringLiteral("No."), K::Text, {}, {}, left},
                            {QStringLiteral("Class"), K::Text, {}, {}, left},
                            {QStringLiteral("Frequency"), K::Text, {}, {}, left}});
    const int widths[kCols] = {400, 1400, 1400};
    for (int c = 0; c < kCols; ++c) {
        TDBGrid1_->setColumnWidth(c, twips(widths[c]));
        store_.set_default(c, QString());
        store_.set_format(c, [](const QVariant& v) { return q(Histogram_Cell_Text(to_cell(v))); });
    }
    // Comes after the fixed widths, which would otherwise overwrite the widened ones.
    widen_to_headings(*TDBGrid1_);
    // From here on the table shows store_, so the handlers change store_ and then refresh the
    // table instead of writing into the table.
    TDBGrid1_->show_store(store_, [this] { TDBGrid1_AfterUpdate(); });
    TDBGrid1_->before_edit = [](int, int col, int, bool& cancel) {
        if (col != 1) cancel = true;
    };
    // A class bound is a number or nothing: other text (a decimal comma) is refused and the old
    // text stays.
    TDBGrid1_->before_update = [](UnboundTable::UpdateRequest& r) {
        if (r.col != 1 || r.text.trimmed().isEmpty() || Whole_Number_Text(r.text.toStdString())) return;
        ui().beep();
        ui().message_box("Wrong format. Value has to be a number.", MsgButtons::OK, MsgIcon::Exclamation,
                         "Message");
        r.cancel = r.revert = true;
    };
    // Sends the table's events through eventFilter, which picks out the key that deletes a row.
    TDBGrid1_->installEventFilter(this);

    resize(twips(11880), twips(8055));
    // Qt holds back the resize event of a hidden window until it is shown, so the controls are
    // placed here once by hand.
    Form_Resize();
}

// The pointer is cleared only if it still means this window: after closeEvent a new window may
// already be registered while this one waits for its deletion.
Histogram::~Histogram() {
    if (instance() == this) instance() = nullptr;
}

// Leaves a single class numbered 1 with a blank bound and a blank frequency. The chart and the
// statistics are not touched, and the caller has to refresh the table.
void Histogram::reset_classes() {
    store_.reset(1);
    store_.set_cell(0, 0, 1.0);
    store_.set_cell(0, 1, QString());
    store_.set_cell(0, 2, QString());
}

// Copies the rows as number, bound, frequency. Load_Histogram_Data puts them back by the same
// column positions, so the order here must not change alone.
std::vector<Histogram_Row> Histogram::class_rows() const {
    std::vector<Histogram_Row> rows;
    rows.reserve(static_cast<std::size_t>(store_.rows()));
    for (int r = 0; r < store_.rows(); ++r)
        rows.push_back({to_cell(store_.cell(r, 0)), to_cell(store_.cell(r, 1)), to_cell(store_.cell(r, 2))});
    return rows;
}

// Shows the members as they stand, so it has to run after whatever set them: Load_Histogram_Data
// or Get_Frequency.
void Histogram::set_statistics_labels() {
    lblMean_->setText(q("Mean Value:   " + plain_text(Mean_Value)));
    lblStdDev_->setText(q("Std Deviation:   " + plain_text(Std_Deviation)));
    lblVar_->setText(q("Variance:   " + plain_text(Variance_Value)));
}

void Histogram::Form_Load() {
    ErrorScope err{kModule, "Form_Load", Trap::Dialog, "[Histogram] Private Sub Form_Load()"};
    err.step([&] {
        Result_File = less_extension(core::state().Model_Path_Name) + core::Result_Extension;
        // -1 stands for no parameter. Load_Histogram_Data may replace it, so this must come before
        // the loading step.
        Parameter_Index = -1;
    });
    err.step([&] {
        if (find_nocase(Histogram_File(Result_File))) {
            Load_Histogram_Data();
            // Draws the saved counts straight from the table rows; the result file itself is not
            // read until the user counts.
            Load_Matrix();
            set_statistics_labels();
        } else {
            reset_classes();
        }
    });
    err.step([&] {
        // One line more than there are classes, for the new-row line: a fresh table with one class
        // shows two lines.
        TDBGrid1_->set_row_count(store_.rows() + 1);
        TDBGrid1_->refresh();
    });
    err.step([&] {
        const QSignalBlocker block(cboParam_);
        cboParam_->clear();
        for (const Histogram_Parameter& p : Histogram_Parameters)
            cboParam_->addItem(QString::fromUtf8(p.text));
        cboParam_->setCurrentIndex(-1);
        // The index may come from a saved file, so it is checked against the list. Just the edit
        // text shows the saved parameter while the box's own index stays at -1; counting works all
        // the same, because it uses Parameter_Index and the text.
        const bool picked =
            Parameter_Index >= 0 && Parameter_Index < static_cast<int>(Histogram_Parameters.size());
        cboParam_->setEditText(picked ? cboParam_->itemText(Parameter_Index)
                                      : QString::fromUtf8(kNoParameter));
    });
}

// Runs at each activation and not just the first, so returning from another window puts the
// current cell back at the top left.
void Histogram::Form_Activate() {
    TDBGrid1_->setCurrentIndex(TDBGrid1_->model()->index(0, 0));
}

// The chart takes two thirds of the width and the full height, and the table is centred in the
// rest. At the starting width of 792 the chart gets 528, the table is 239 wide, and left is 528 +
// (264 - 239) / 2 = 540. The frames take the same left edge, and heights and vertical positions of
// the right-hand controls stay as built.
void Histogram::Form_Resize() {
    const int W = width(), H = height();
    Chart2D1_->setGeometry(0, 0, W * 2 / 3, H);
    const int chart = Chart2D1_->width();
    const int left = chart + (W - chart - TDBGrid1_->width()) / 2;
    TDBGrid1_->move(left, TDBGrid1_->y());
    for (QGroupBox* f : Frame_)
        f->move(left, f->y());
}

// Picking a different parameter offers to discard the classes; the pick itself counts whatever the
// answer. The new index is stored last because the question depends on comparing it with the old
// one.
void Histogram::cboParam_Click(int index) {
    ErrorScope err{kModule, "cboParam_Click", Trap::Dialog, "[Histogram] Private Sub cboParam_Click()"};
    err.step([&] {
        if (index != Parameter_Index &&
            ui().message_box("Do you want to define new classes?", MsgButtons::YesNo, MsgIcon::Question,
                             "Table of Classes", 2) == MsgAnswer::Yes) {
            reset_classes();
            TDBGrid1_->refresh();
        }
    });
    err.step([&] { Parameter_Index = static_cast<std::int16_t>(index); });
}

void Histogram::cmdBrowse_Click() {
    ErrorScope err{kModule, "cmdBrowse_Click", Trap::Dialog, "[Histogram] Private Sub cmdBrowse_Click()"};
    err.step([&] {
        FileDialogRequest r;
        r.title = "Open TERVAN Result File";
        r.filter = "Result Viewer Data File (*.NLO)|*.NLO";
        r.initial_folder = core::state().Model_Directory;
        const std::string name = ui().open_file(r).value_or(std::string{});
        // A cancelled dialog gives an empty name and leaves the file, the parameter and the
        // classes unchanged.
        if (name.empty()) return;
        // Save_Histogram_Data derives its file name from Result_File, so from now on a save
        // belongs to the newly chosen file. Parameter_Index is kept: picking the same parameter
        // again does not ask about new classes.
        Result_File = name;
        // A parameter must be picked again before the next count.
        const QSignalBlocker block(cboParam_);
        cboParam_->setCurrentIndex(-1);
        cboParam_->setEditText(QString::fromUtf8(kNoParameter));
    });
}

void Histogram::cmdCount_Click() {
    ErrorScope err{kModule, "cmdCount_Click", Trap::Dialog, "[Histogram] Private Sub cmdCount_Click()"};
    // The text is tested and not Parameter_Index, because cmdBrowse_Click resets the text alone.
    if (cboParam_->currentText() == QString::fromUtf8(kNoParameter)) {
        ui().message_box("Choose Parameter to display", MsgButtons::OK, MsgIcon::Exclamation);
        return;
    }
    // Get_Frequency reads the bounds from store_, so a bound still being typed has to reach it
    // first or the count would use the old one.
    TDBGrid1_->commit_edit();
    const auto& h = core::state().Model_Header;
    // The first factor is 64 bits wide, which makes the whole product so: 2000 x 2000 x 1000 cells
    // are 4,000,000,000, more than an int holds. For the progress window the value is then cut to
    // INT_MAX.
    const std::int64_t cells = std::int64_t{h.NCOL} * h.NROW * h.NLAY;
    err.step([&] {
        if (hooks().show_progress_window)
            hooks().show_progress_window("Count Parameter Frequency", 0,
                                         static_cast<int>(std::clamp<std::int64_t>(cells, 0, INT_MAX)));
    });
    // A count that stops (a missing key, a field that could not be read) leaves the classes, the
    // chart and the statistics as they were.
    bool counted = false;
    // The && keeps Get_Frequency from running on an earlier field when the reading fails.
    err.step([&] { counted = Get_Matrix_from_NLO() && Get_Frequency(); });
    if (counted) {
        err.step([&] { Load_Matrix(); });
        err.step([&] { set_statistics_labels(); });
    }
    // The progress window goes whatever the count came to.
    if (hooks().hide_progress_window) hooks().hide_progress_window();
}

bool Histogram::Get_Matrix_from_NLO() {
    const auto& h = core::state().Model_Header;
    // The bar is stepped per cell and told each hundredth of its range.
    struct {
        std::int64_t value = 0, stride = 1, next = 1, top = 0;
    } bar;
    Field_Progress progress;
    progress.prepare = [&bar](const std::string& caption, std::int64_t maximum) {
        bar.top = std::clamp<std::int64_t>(maximum, 0, INT_MAX);
        bar.value = 0;
        // 250,000 cells give a stride of 2,500 and so 100 reports; below 200 cells the stride is 1
        // and each cell is reported.
        bar.stride = bar.next = std::max<std::int64_t>(1, bar.top / 100);
        if (hooks().show_progress_window) hooks().show_progress_window(caption, 0, static_cast<int>(bar.top));
    };
    progress.step = [&bar] {
        if (++bar.value < bar.next) return;
        bar.next += bar.stride;
        // A retried read steps some cells again: the bar stays within its range.
        if (hooks().set_progress_window_value)
            hooks().set_progress_window_value(static_cast<double>(std::min(bar.value, bar.top)));
    };
    // The namespace is spelled out because the member function of the same name hides the free
    // one.
    std::optional<VbArray<float, 3>> field =
        viewers::Get_Matrix_from_NLO(Result_File, Parameter_Index, cboParam_->currentText().toStdString(),
                                     h.NCOL, h.NROW, h.NLAY, progress);
    if (!field) return false;
    // Replaced only after a successful read, so a failed one keeps the previous field.
    Field_ = std::move(*field);
    return true;
}

// Works on local vectors and takes the results over only when the free Get_Frequency has returned,
// so an error before that keeps the old counts and statistics. The flag done is set last and
// therefore stays false if the step is broken off.
bool Histogram::Get_Frequency() {
    ErrorScope err{kModule, "Get_Frequency", Trap::Dialog, "[Histogram] Public Sub Get_Frequency()"};
    bool done = false;
    err.step([&] {
        std::vector<float> bounds(static_cast<std::size_t>(store_.rows()));
        for (int r = 0; r < store_.rows(); ++r) {
            const double b = number_of(store_.cell(r, 1));
            // Converting a double beyond the float range is undefined in C++, so the check stands
            // before the cast. A bound of 1e39 stops the count with the row number as the No.
            // column shows it, counted from 1.
            if (std::abs(b) > std::numeric_limits<float>::max())
                qx::raise(6, "Class bound of row " + std::to_string(r + 1));
            bounds[static_cast<std::size_t>(r)] = static_cast<float>(b);
        }
        std::vector<std::int32_t> frequency;
        const Histogram_Statistics s = viewers::Get_Frequency(Field_, bounds, frequency);
        Class_Bound = std::move(bounds);
        Class_Frequency = std::move(frequency);
        // Relies on the count returning one frequency for each bound, in row order.
        for (int r = 0; r < store_.rows(); ++r)
            store_.set_cell(r, 2, static_cast<double>(Class_Frequency[static_cast<std::size_t>(r)]));
        Mean_Value = s.Mean_Value;
        Std_Deviation = s.Std_Deviation;
        Variance_Value = s.Variance_Value;
        TDBGrid1_->refresh();
        done = true;
    });
    return done;
}

// Takes the points from the table, x from the class number and y from the frequency, so it serves
// saved and fresh counts alike. A row with an empty frequency cell becomes a bar of height 0.
void Histogram::Load_Matrix() {
    ErrorScope err{kModule, "Load_Matrix", Trap::Dialog, "[Histogram] Public Sub Load_Matrix()"};
    err.step([&] {
        std::vector<QPointF> points;
        points.reserve(static_cast<std::size_t>(store_.rows()));
        for (int r = 0; r < store_.rows(); ++r)
            points.emplace_back(number_of(store_.cell(r, 0)), number_of(store_.cell(r, 2)));
        // A path over 100 bytes is cut to its first 40 and last 40 bytes around " ... ", 85 in
        // all. A shorter one is shown whole, ending in the result extension.
        const std::string header =
            Result_File.size() > 100
                ? Result_File.substr(0, 40) + " ... " + Result_File.substr(Result_File.size() - 40)
                : less_extension(Result_File) + core::Result_Extension;
        Chart2D1_->set_batch(true);
        // The old bars go first, since otherwise each count would add a further series to the
        // chart.
        Chart2D1_->clear_series();
        Chart2D1_->set_header(q(header), QString(), 0);
        Chart2D1_->set_axis_titles(QStringLiteral("Class"), QStringLiteral("Frequency"), QString());
        Chart2D1_->add_bar_series(QStringLiteral("Frequency"), std::move(points));
        Chart2D1_->set_batch(false);
    });
}

void Histogram::cmdPrint_Click() {
    ErrorScope err{kModule, "cmdPrint_Click", Trap::Dialog, "[Histogram] Private Sub cmdPrint_Click()"};
    err.step([&] { Print_Chart_Page(*this, "_histogram.pdf", [&] { return Chart2D1_->print(); }); });
}

// Both answers end in close(). The window's close box goes straight to closeEvent and so closes
// without asking about saving.
void Histogram::cmdExit_Click() {
    ErrorScope err{kModule, "cmdExit_Click", Trap::Dialog, "[Histogram] Private Sub cmdExit_Click()"};
    err.step([&] {
        if (ui().message_box("Do you want to save your data?", MsgButtons::YesNo, MsgIcon::Question,
                             "Save Histogram Data", 2) == MsgAnswer::Yes)
            Save_Histogram_Data();
    });
    close();
}

void Histogram::Save_Histogram_Data() {
    ErrorScope err{kModule, "Save_Histogram_Data", Trap::Dialog,
                   "[Histogram] Public Sub Save_Histogram_Data()"};
    err.step([&] {
        Histogram_Data d;
        d.Mean_Value = Mean_Value;
        d.Std_Deviation = Std_Deviation;
        d.Variance_Value = Variance_Value;
        d.Parameter_Index = Parameter_Index;
        // Must equal the number of rows stored next; both come from store_.
        d.UserDataRows = store_.rows();
        d.rows = class_rows();
        viewers::Save_Histogram_Data(resolve_nocase(Histogram_File(Result_File)), d);
    });
}

void Histogram::Load_Histogram_Data() {
    ErrorScope err{kModule, "Load_Histogram_Data", Trap::Dialog,
                   "[Histogram] Public Sub Load_Histogram_Data()"};
    // What was read before a failure stays in the window.
    Histogram_Data d;
    // The record starts with the window's present values, so whatever the reading does not reach
    // keeps them. The copying back stands outside the step for the same reason.
    d.Mean_Value = Mean_Value;
    d.Std_Deviation = Std_Deviation;
    d.Variance_Value = Variance_Value;
    d.Parameter_Index = Parameter_Index;
    d.rows = class_rows();
    err.step([&] { viewers::Load_Histogram_Data(Histogram_File(Result_File), d); });
    Mean_Value = d.Mean_Value;
    Std_Deviation = d.Std_Deviation;
    Variance_Value = d.Variance_Value;
    Parameter_Index = d.Parameter_Index;
    // Sized by the rows actually held in the record and not by its separate row count, so the
    // loops below stay within d.rows.
    store_.reset(static_cast<int>(d.rows.size()));
    for (int r = 0; r < store_.rows(); ++r)
        for (int c = 0; c < kCols; ++c)
            store_.set_cell(r, c,
                            to_variant(d.rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]));
}

// Renumbers the rows from 1 without gaps, so a newly entered class gets its number. Load_Matrix
// uses these numbers as the bar positions.
void Histogram::TDBGrid1_AfterUpdate() {
    for (int r = 0; r < store_.rows(); ++r)
        store_.set_cell(r, 0, static_cast<double>(r + 1));
    // The edit that ran this update is the one being committed.
    TDBGrid1_->refresh();
}

void Histogram::delete_row(int row) {
    TDBGrid1_->delete_store_row(store_, row);
}

void Histogram::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    guard_event([&] { Form_Resize(); });
}

bool Histogram::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) guard_event([&] { Form_Activate(); });
    return QDialog::event(e);
}

bool Histogram::eventFilter(QObject* watched, QEvent* e) {
    if (TDBGrid1_->row_delete_key(watched, e)) {
        guard_event([&] { delete_row(TDBGrid1_->currentIndex().row()); });
        // Returning true ends the handling of the key here, so the table does not act on it a
        // second time.
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

// The instance is forgotten at once, so Histogram_Form can build a new window straight away. The
// deletion is deferred because this object is still handling its own event.
void Histogram::closeEvent(QCloseEvent* event) {
    event->accept();
    if (instance() == this) {
        instance() = nullptr;
        deleteLater();
    }
}

Histogram& Histogram_Form() {
    if (!instance()) {
        // Registered before Form_Load runs, so code reached during the loading that asks for the
        // window gets this one and does not start a second.
        instance() = new Histogram();
        instance()->Form_Load();
    }
    return *instance();
}

bool Histogram_Loaded() {
    return instance() != nullptr;
}

void Show_Histogram() {
    Histogram& f = Histogram_Form();
    f.show();
    f.raise();
    f.activateWindow();
}

// Deletes immediately, unlike closeEvent, so it must not be called from one of the window's own
// handlers. With no window loaded the delete does nothing.
void Unload_Histogram() {
    delete instance();
    instance() = nullptr;
}

} // namespace qx::viewers
