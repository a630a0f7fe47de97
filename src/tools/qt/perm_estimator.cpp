/*
 * Runs the permeability estimation window: one table row per zone, whose values live in UserData_
 * while the table only displays them through callbacks. load fills UserData_ from defaults, the
 * ".mco" file and an existing ".pes" file; edits come back through store_typed and are checked in
 * TDBGrid1_AfterColEdit. The chosen method decides which columns are visible and which estimate is
 * calculated, for the current row or, after a click on the estimate heading, for all zones.
 * Results reach the model only by Transfer, and the ".pes" file only on leaving with Yes.
 * Data_Changed_ decides whether leaving asks at all.
 */
#include "tools/qt/perm_estimator.h"

#include "core/services/hooks.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/guard.h"
#include "platform/number_forms.h"
#include "platform/numbers.h"
#include "platform/qt/fit_captions.h"
#include "platform/qt/modal.h"
#include "platform/qt/unbound_table.h"
#include "platform/ui.h"
#include "structure/qt/small_dialogs.h"
#include "tools/perm_estimate.h"
#include "tools/perm_files.h"
#include "tools/perm_formulas.h"
#include "tools/qt/particle_size.h"
#include "writer/title_validation.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qx::tools {

namespace {

constexpr const char* kModule = "PermEstimator";
constexpr const char* kEstimateTitle = "Estimate permeability - Estimate";
constexpr const char* kColumnMessage = "Please choose a cell from column 'Estimated permeability'.";

// The position of a text is the code kept in the cell: display turns 2 into "0.1 < x < 0.3" and
// store_typed turns it back. The order is therefore part of the data, for the cement texts as
// well.
const char* const kClayTexts[] = {"x < 0.02", "0.02 < x < 0.1", "0.1 < x < 0.3", "0.5 < x"};
const char* const kCementTexts[] = {"pure quartz", "coarse anhydrite", "fine anhydrite", "calcite coating"};

// The position is the method number passed to Method_Columns and Estimate_Zone; 0 only shows
// columns and is refused by cmdEstimate_Click.
const char* const kOptions[] = {
    "... show all parameters - no estimation",
    "... capillary bound water fraction, tortuosity, and a fractal exponent",
    "... tortuosity, inner surface, and fractal dimension",
    "... volume fraction of clay minerals",
    "... structure of cement minerals",
    "... pore throat radii R25/R50 (Hg porosimetry)",
    "... particle size distribution",
    "... fractal exponents and coefficients (fractal Kozeny-Carman)",
};

// Twips to pixels at 96 dots per inch, widened by half for the larger font of the table.
int twips(int t) {
    // An inch has 1440 twips, so the factor comes to one pixel per 10 twips: 500 gives 500 * 288 /
    // 2880 = 50 pixels. Multiplying before dividing keeps the integer result from being cut to 0.
    return t * 96 * 3 / (1440 * 2);
}

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// The two pictures of the distribution column: an empty box (none) and a ticked one (defined).
QIcon mark_icon(bool defined) {
    QPixmap pm(12, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(64, 64, 64));
    p.setBrush(defined ? QColor(0, 160, 0) : QColor(Qt::white));
    p.drawRect(0, 0, 11, 11);
    if (defined) {
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(2, 6, 5, 9);
        p.drawLine(5, 9, 10, 2);
    }
    return QIcon(pm);
}

// The code 0 to 3 a cell shows by its list text, or -1.
int shown_code(const Cell& c) {
    const std::string text = cell_text(c);
    for (int i = 0; i <= 3; ++i)
        if (text == std::to_string(i)) return i;
    return -1;
}

bool is_mark(const Cell& c, double mark) {
    // The order of the tests matters: an empty cell matches no mark, not even 0, and cell_value is
    // asked only for a cell that holds a number.
    return !cell_empty(c) && cell_is_number_or_empty(c) && cell_value(c) == mark;
}

// The single window, created by the first Show_PermEstimator and deleted when the application
// quits; null outside that time.
PermEstimator* g_window = nullptr;

} // namespace

// Builds the controls and connects them. No model data is read here; the table gets its rows in
// load, which has to run before the window is shown.
PermEstimator::PermEstimator(QWidget* parent) : QDialog(parent) {
    setObjectName(kModule);
    setWindowTitle("Permeability Estimator");
    setModal(false);

    auto* Frame1 = new QGroupBox("Estimation method using porosity, ...", this);
    Frame1->setObjectName("Frame1");
    auto* options = new QVBoxLayout(Frame1);
    for (int i = 0; i < 8; ++i) {
        optMethod_[i] = new QRadioButton(QString::fromLatin1(kOptions[i]), Frame1);
        optMethod_[i]->setObjectName(QString("optMethod_%1").arg(i));
        options->addWidget(optMethod_[i]);
        // A change of method toggles two buttons, the old one off and the new one on; only the
        // latter sets the columns.
        connect(optMethod_[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) guard_event([&] { optMethod_Click(i); });
        });
    }

    auto* caption = new QLabel("Current and estimated permeability and parameters for estimation", this);
    caption->setObjectName("TDBGrid1_Caption");
    caption->setAlignment(Qt::AlignCenter);
    TDBGrid1_ = new UnboundTable(this);
    TDBGrid1_->setObjectName("TDBGrid1");
    const QColor orange(255, 192, 128), green(0, 192, 0);
    const Qt::Alignment centre = Qt::AlignCenter, left = Qt::AlignLeft | Qt::AlignVCenter;
    QStringList clay, cement;
    // The lists offer the texts in code order, which store_typed relies on to find the code again.
    for (int i = 0; i < 4; ++i) {
        clay << QString::fromLatin1(kClayTexts[i]);
        cement << QString::fromLatin1(kCementTexts[i]);
    }
    using K = UnboundTable::Kind;
    auto text = [](const char* a, QColor bg = {}, Qt::Alignment al = {}) {
        return UnboundTable::Column{QString::fromUtf8(a), K::Text, {}, bg, al};
    };
    std::vector<UnboundTable::Column> columns = {
        text("Zone", QApplication::palette().color(QPalette::ToolTipBase), centre),
        text("Current\nporosity\n[-]", orange),
        text("Current\npermeability\n[m²]", orange),
        text("Estimated\npermeability\n[m²]", green),
        text("Porosity\n[-]", {}, left),
        text("Capillary\nbound w.\n[-]", {}, left),
        text("Tortuosity\n[-]", {}, left),
        {"Clay\nminerals\n[-]", K::ValueList, clay, {}, centre, true},
        {"Cement\nminerals\n[-]", K::ValueList, cement, {}, centre, true},
        text("Inner\nsurface\n[m²/m³]", {}, left),
        text("Fractal\ndimension\n[-]", {}, left),
        text("Fractal\nexp. 1\n[-]", {}, left),
        text("Fractal\nexp. 2\n[-]", {}, left),
        text("Coeff.\n- A -\n[nm²]", {}, left),
        text("Coeff.\n- B -\n[nm²]", {}, left),
        text("Coeff.\n- C -\n[nm²]", {}, left),
        text("Quartile\nR25\n[nm]", {}, left),
        text("Quartile\nR50\n[nm]", {}, left),
        text("Effective\ngrain radius\n[nm]", {}, left),
        text("Particle size\ndistribution\n(DblClick)", {}, centre),
    };
    TDBGrid1_->set_columns(std::move(columns));
    const int widths[] = {500, 800, 900, 900, 800, 800, 800, 1300, 1500, 800,
                          800, 800, 800, 800, 800, 800, 800, 800,  800,  800};
    for (int c = 0; c < Perm_Columns; ++c)
        TDBGrid1_->setColumnWidth(c, twips(widths[c]));
    // Comes after the fixed widths, which would otherwise overwrite the widened ones.
    widen_to_headings(*TDBGrid1_);
    TDBGrid1_->setWordWrap(false);
    TDBGrid1_->cell_text = [this](int row, int col) { return display(row, col); };
    TDBGrid1_->cell_icon = [this](int row, int col) {
        // The table may ask for a row that UserData_ does not have, so the row is checked before
        // the cell is read.
        if (col != Col_Distribution || row >= UserData_.row_count()) return QIcon();
        const Cell& c = UserData_.at(col, row);
        if (is_mark(c, -1)) return mark_icon(true);
        if (is_mark(c, 0)) return mark_icon(false);
        return QIcon();
    };
    // Columns 0 to 3 are locked; the distribution column opens its window instead.
    TDBGrid1_->before_edit = [](int, int col, int, bool& cancel) {
        if (col <= Col_Estimate || col == Col_Distribution) cancel = true;
    };
    // after_update puts the typed text into UserData_, and the check in after_edit reads it from
    // there, so the check depends on the value having been stored.
    TDBGrid1_->after_update = [this](int row, int col, const QString& t) { store_typed(row, col, t); };
    TDBGrid1_->after_edit = [this](int row, int col) {
        edit_row_ = row;
        TDBGrid1_AfterColEdit(col);
    };
    TDBGrid1_->head_click = [this](int col) { TDBGrid1_HeadClick(col); };
    connect(TDBGrid1_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.column() == Col_Distribution) guard_event([&] { TDBGrid1_DblClick(); });
    });
    connect(TDBGrid1_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now, const QModelIndex& before) {
                // While TDBGrid1_RowColChange puts the cell back, in_return_ keeps that move from
                // being handled as another cell change.
                if (!now.isValid() || in_return_) return;
                guard_event([&] {
                    // A position of -1 stands for no previous cell, as with the first selection.
                    TDBGrid1_RowColChange(before.isValid() ? before.row() : -1,
                                          before.isValid() ? before.column() : -1);
                });
            });
    // Key presses arrive at the table itself, mouse presses on cells at its viewport, so
    // eventFilter has to watch both.
    TDBGrid1_->installEventFilter(this);
    TDBGrid1_->viewport()->installEventFilter(this);

    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* name, const char* title, const char* tip, void (PermEstimator::*slot)()) {
        auto* b = new QPushButton(QString::fromLatin1(title), this);
        b->setObjectName(QString::fromLatin1(name));
        if (tip) b->setToolTip(QString::fromLatin1(tip));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        // The slot runs inside guard_event, like the other handlers of the window.
        connect(b, &QPushButton::clicked, this, [this, slot] { guard_event([&] { (this->*slot)(); }); });
    };
    button("cmdEstimate", "&Estimate", "Start estimation procedure - calculation of permeability",
           &PermEstimator::cmdEstimate_Click);
    button("cmdTransfer", "&Transfer", "Transfer data to model", &PermEstimator::cmdTransfer_Click);
    button("cmdLoad", "&Load", "Load data from other projects or saved rock zones",
           &PermEstimator::cmdLoad_Click);
    button("cmdSave", "&Save", "Save data of a certain rock zone", &PermEstimator::cmdSave_Click);
    button("cmdExit", "&OK", "Stop permeability estimator with saving of the data or without",
           &PermEstimator::cmdExit_Click);
    button("cmdHelp", "&Help", nullptr, &PermEstimator::cmdHelp_Click);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addWidget(caption);
    layout->addWidget(TDBGrid1_, 1);
    layout->addLayout(buttons);
    TDBGrid1_->horizontalHeader()->setMinimumHeight(3 * fontMetrics().height() + 8);
    resize(1240, 700);
}

void PermEstimator::load() {
    ErrorScope err{kModule, "Form_Load", Trap::Dialog, "Private Sub Form_Load()"};
    const int zones = std::max<int>(core::state().Max_Zones, 1);
    // A fresh table drops what an earlier opening left, so reopening starts from the files again.
    UserData_ = Perm_Table(zones);
    All_Zones_Selected_ = 0;
    Wrong_Format_ = 0;
    TDBGrid1_->set_row_count(zones);
    // All columns but the grain radius are visible, as long as no method has been clicked.
    for (int c = 0; c < Perm_Columns; ++c)
        TDBGrid1_->set_column_visible(c, c != Col_Grain_Radius);
    // The order sets the precedence: defaults first, then the values of ".mco", then the saved
    // ".pes" data. The ".pes" file is optional and is skipped if the step before it made the scope
    // leave.
    Default_Values(UserData_);
    err.step([&] { Load_Mco_Values(UserData_, core::Companion_File(".mco")); });
    const std::string pes = core::Companion_File(".pes");
    if (!err.left() && find_nocase(pes)) err.step([&] { Load_Data_from_File(UserData_, pes); });
    for (QRadioButton* o : optMethod_) {
        // Blocked so that checking option 0 does not run optMethod_Click, which would replace the
        // column visibility set above.
        const QSignalBlocker block(o);
        o->setChecked(o == optMethod_[0]);
    }
    TDBGrid1_->refresh();
    // Set last, because changing the row count can move the current cell, and leaving a cell marks
    // the data as changed.
    Data_Changed_ = 0;
}

// Gives the text shown for a cell, which can differ from what is stored: codes appear as list
// texts, and the permeabilities and inner surface in exponent form. A value that does not fit its
// column's form is shown as it is, so that a wrong entry stays visible.
QString PermEstimator::display(int row, int col) const {
    if (row < 0 || row >= UserData_.row_count()) return {};
    const Cell& c = UserData_.at(col, row);
    switch (col) {
    case Col_Current_Permeability:
    case Col_Estimate:
    case Col_Surface:
        // "Scientific": two decimals and the exponent.
        if (cell_is_number_or_empty(c) && !trim_blanks(cell_text(c)).empty())
            return q(exp_form_text(cell_value(c), 2));
        break;
    case Col_Clay:
    case Col_Cement:
        if (const int code = shown_code(c); code >= 0)
            return QString::fromLatin1(col == Col_Clay ? kClayTexts[code] : kCementTexts[code]);
        break;
    case Col_Distribution:
        // These two marks are drawn by cell_icon and need no text beside the picture.
        if (is_mark(c, -1) || is_mark(c, 0)) return {};
        break;
    default:
        break;
    }
    return q(cell_text(c));
}

// Takes an edited text into UserData_. In the clay and cement columns a list text becomes its
// code: "fine anhydrite" is kept as 2.0. Anything else is kept as the typed text, "0.25" as a
// string and not as a number; checking it is left to TDBGrid1_AfterColEdit.
void PermEstimator::store_typed(int row, int col, const QString& text) {
    if (row < 0 || row >= UserData_.row_count()) return;
    if (col == Col_Clay || col == Col_Cement) {
        const char* const* texts = col == Col_Clay ? kClayTexts : kCementTexts;
        for (int i = 0; i < 4; ++i)
            if (text == QString::fromLatin1(texts[i])) {
                UserData_.at(col, row) = static_cast<double>(i);
                return;
            }
    }
    UserData_.at(col, row) = text.toStdString();
}

// Without a current cell this gives row 0, so callers can index UserData_ with it, whereas
// current_col gives -1, which fails their column tests.
int PermEstimator::current_row() const {
    const QModelIndex i = TDBGrid1_->currentIndex();
    return i.isValid() ? i.row() : 0;
}

int PermEstimator::current_col() const {
    const QModelIndex i = TDBGrid1_->currentIndex();
    return i.isValid() ? i.column() : -1;
}

void PermEstimator::set_current(int row, int col) {
    TDBGrid1_->setCurrentIndex(TDBGrid1_->model()->index(row, col));
}

// Goes one row down, or one up from the last row: with five zones row 1 leads to 2 and row 4 back
// to 3. The column stays the same.
void PermEstimator::step_row() {
    const int row = current_row();
    set_current(row < UserData_.row_count() - 1 ? row + 1 : row - 1, current_col());
}

// No checked button counts as option 0, which shows parameters without estimating.
int PermEstimator::selected_option() const {
    for (int i = 0; i < 8; ++i)
        if (optMethod_[i]->isChecked()) return i;
    return 0;
}

void PermEstimator::optMethod_Click(int Index) {
    // Columns before Col_Bound_Water keep their visibility. Those after it are all hidden first,
    // so that none remains from the method chosen before.
    for (int c = Col_Bound_Water; c < Perm_Columns; ++c)
        TDBGrid1_->set_column_visible(c, false);
    for (int c : Method_Columns(Index))
        TDBGrid1_->set_column_visible(c, true);
}

// Estimates the current zone or, if the estimate heading was clicked, all zones. A method must be
// chosen and the current cell must lie in the estimate column; otherwise nothing is calculated.
void PermEstimator::cmdEstimate_Click() {
    ErrorScope err{kModule, "cmdEstimate_Click", Trap::Dialog, "Private Sub cmdEstimate_Click()"};
    const int option = selected_option();
    if (option == 0) {
        ui().message_box("Please choose a method to estimate permeability.", MsgButtons::OK,
                         MsgIcon::Information, kEstimateTitle);
        return;
    }
    if (current_col() != Col_Estimate) {
        ui().message_box(kColumnMessage, MsgButtons::OK, MsgIcon::Information, kEstimateTitle);
        return;
    }
    if (All_Zones_Selected_ &&
        ui().message_box("Sure you want to estimate permeability for all zones?", MsgButtons::YesNo,
                         MsgIcon::None, kEstimateTitle) != MsgAnswer::Yes)
        return;
    // A value still in the editor has to be in UserData_ before the estimate reads it.
    TDBGrid1_->commit_edit();
    const int row = current_row();
    const std::string psd = core::Companion_File(".psd");
    // One loop serves both cases: for a single zone it starts and ends at row, for all zones it
    // runs from 0 to the last row.
    for (int r = All_Zones_Selected_ ? 0 : row; r <= (All_Zones_Selected_ ? UserData_.row_count() - 1 : row);
         ++r) {
        err.step([&] { Estimate_Zone(UserData_, option, r, psd); });
        // A failure ends the run at that zone; the zones before it have already been worked
        // through, and the refresh below shows their state.
        if (err.left()) break;
    }
    TDBGrid1_->refresh();
    // After a run over all zones the cell returns to the top; after a single one it moves to the
    // neighbouring zone, so estimates can follow one another.
    if (All_Zones_Selected_)
        set_current(0, Col_Estimate);
    else
        set_current(row < UserData_.row_count() - 1 ? row + 1 : row - 1, Col_Estimate);
}

void PermEstimator::cmdTransfer_Click() {
    ErrorScope err{kModule, "cmdTransfer_Click", Trap::Dialog, "Private Sub cmdTransfer_Click()"};
    TDBGrid1_->commit_edit();
    err.step([&] {
        // Row, column and the all-zones flag go to Transfer_Estimates; unlike cmdEstimate_Click,
        // no column test is made here beforehand.
        Transfer_Estimates(UserData_, current_row(), current_col(), All_Zones_Selected_ != 0,
                           core::Companion_File(".mco"));
    });
    TDBGrid1_->refresh();
}

void PermEstimator::cmdLoad_Click() {
    ErrorScope err{kModule, "cmdLoad_Click", Trap::Dialog, "Private Sub cmdLoad_Click()"};
    FileDialogRequest request;
    request.filter = "Permeability Estimator Files (*.pes)|*.pes|Rock Permeability File (*.prz)|*.prz";
    request.initial_folder = core::state().Model_Directory;
    const std::string name = ui().open_file(request).value_or(std::string());
    // The length is tested first: for a shorter name size() - 4 would wrap around to a huge
    // position.
    auto ends = [&](const char* ext) {
        return name.size() >= 4 && name.compare(name.size() - 4, 4, ext) == 0;
    };
    if (ends(".pes")) {
        err.step([&] { Load_Data_from_File(UserData_, name); });
        TDBGrid1_->refresh();
    } else if (ends(".prz")) {
        // A ".prz" file holds one zone and goes into the current row, whereas a ".pes" file is
        // loaded without regard to the row. The step at the end moves on, so the next ".prz" loads
        // into the neighbouring zone.
        const int row = current_row();
        err.step([&] { Load_Zone_Data(UserData_, name, row); });
        TDBGrid1_->refresh();
        set_current(row, Col_Estimate);
        step_row();
    }
    Data_Changed_ = -1;
}

void PermEstimator::cmdSave_Click() {
    ErrorScope err{kModule, "cmdSave_Click", Trap::Dialog, "Private Sub cmdSave_Click()"};
    constexpr const char* title = "Estimate permeability - Save";
    if (current_col() != Col_Estimate) {
        ui().message_box(kColumnMessage, MsgButtons::OK, MsgIcon::Information, title);
        return;
    }
    const int row = current_row();
    // Only the row being saved has to be numeric; wrong entries in other zones do not stop it.
    if (const std::string refusal = Not_A_Number_Message(UserData_, row); !refusal.empty()) {
        ui().message_box(refusal, MsgButtons::OK, MsgIcon::Information, title);
        return;
    }
    FileDialogRequest request;
    request.title = "Save Permeability Estimation Parameters of a Rock Zone ";
    request.filter = "Rock Permeability File (*.prz)|*.prz";
    request.initial_folder = core::state().Model_Directory;
    const std::string name = ui().save_file(request).value_or(std::string());
    if (name.empty()) return;
    err.step([&] { Save_Zone_File(UserData_, row, name); });
}

// Closes the window, asking first if Data_Changed_ is set. Cancel, a value that is not a number or
// a failed save leaves it open with the data intact; No closes it without writing.
void PermEstimator::cmdExit_Click() {
    ErrorScope err{kModule, "cmdExit_Click", Trap::Dialog, "Private Sub cmdExit_Click()"};
    constexpr const char* title = "Return to main menu";
    if (Data_Changed_) {
        const MsgAnswer a = ui().message_box("Do you want to save your changes?", MsgButtons::YesNoCancel,
                                             MsgIcon::None, title);
        if (a == MsgAnswer::Cancel) return;
        if (a == MsgAnswer::Yes) {
            TDBGrid1_->commit_edit();
            // All rows are checked before the file is written, and the first refusal ends the
            // attempt, so an entry that is not a number never gets as far as Save_Data.
            for (int r = 0; r < UserData_.row_count(); ++r)
                if (const std::string refusal = Not_A_Number_Message(UserData_, r); !refusal.empty()) {
                    ui().message_box(refusal, MsgButtons::OK, MsgIcon::Information, title);
                    return;
                }
            err.step([&] { Save_Data(UserData_, core::Companion_File(".pes")); });
            if (err.left()) return;
        }
    }
    // Closing only hides the window object; the next Show_PermEstimator finds it invisible and
    // loads the files again.
    close();
}

void PermEstimator::cmdHelp_Click() {
    hooks().Call_Help(98);
}

void PermEstimator::TDBGrid1_Click() {
    // A press on a cell ends the selection of all zones. Headings are a separate widget outside
    // the viewport, so the click that makes the selection does not cancel it.
    All_Zones_Selected_ = 0;
}

// Shows the particle-size dialog for the current row and tells whether the zone has a distribution
// afterwards. Distribution_Defined_ carries the answer: it starts from the cell's mark, the dialog
// reads it on loading and sets it to -1 after a successful save. Cancelling therefore gives true
// for a zone marked -1 and false for one marked 0. If loading fails, the dialog is skipped and the
// mark decides.
bool PermEstimator::open_particle_size() {
    const int row = current_row();
    Distribution_Defined_ = is_mark(UserData_.at(Col_Distribution, row), -1) ? -1 : 0;
    ParticleSize window(*this, this);
    if (window.Form_Load()) exec_modal(window);
    return Distribution_Defined_ != 0;
}

void PermEstimator::TDBGrid1_DblClick() {
    if (current_col() != Col_Distribution) return;
    const int row = current_row();
    // Only sets the mark; without a distribution the cell keeps what it had.
    if (open_particle_size()) UserData_.at(Col_Distribution, row) = -1.0;
    TDBGrid1_->commit_edit();
    TDBGrid1_->refresh();
}

void PermEstimator::TDBGrid1_KeyDown(int KeyCode) {
    if (current_col() != Col_Distribution) return;
    if (KeyCode == Qt::Key_Left || KeyCode == Qt::Key_Up || KeyCode == Qt::Key_Right ||
        KeyCode == Qt::Key_Down)
        return;
    // Remembered before the dialog opens and step_row moves the current cell, so the mark goes to
    // the zone that was edited. Here a missing distribution is written too, as 0.
    const int row = current_row();
    UserData_.at(Col_Distribution, row) = open_particle_size() ? -1.0 : 0.0;
    step_row();
    TDBGrid1_->commit_edit();
    TDBGrid1_->refresh();
}

// A click on the estimate heading selects all zones for Estimate and Transfer. On a parameter
// heading it asks for one value and writes it to that column in all zones; headings before
// Col_Porosity do nothing, and a cancelled question changes nothing.
void PermEstimator::TDBGrid1_HeadClick(int ColIndex) {
    if (ColIndex == Col_Estimate) {
        All_Zones_Selected_ = -1;
        return;
    }
    if (ColIndex < Col_Porosity || ColIndex >= Perm_Columns) return;
    if (!structure::Show_OneValue("Define value for all zones", Column_Title(ColIndex), "")) return;
    // The confirmed single as the number its text shows.
    const double value = read_number(plain_text(core::state().OneValue_Value));
    for (int r = 0; r < UserData_.row_count(); ++r)
        UserData_.at(ColIndex, r) = value;
    TDBGrid1_->refresh();
    TDBGrid1_->commit_edit();
    // rowAt(0) is the topmost visible row, so the view does not jump; it is -1 if there is none,
    // hence the lower limit of 0.
    set_current(std::max(TDBGrid1_->rowAt(0), 0), ColIndex);
}

void PermEstimator::TDBGrid1_AfterColEdit(int ColIndex) {
    // Set by the after_edit callback just before the call, because the current cell may already be
    // another one.
    const int row = edit_row_;
    const std::string text = UserData_.text(ColIndex, row);
    if (ColIndex == Col_Clay) {
        // store_typed has turned list texts into codes by now, so any other content is a free
        // entry and falls back to code 0.
        if (text != "0" && text != "1" && text != "2" && text != "3") {
            UserData_.at(ColIndex, row) = 0.0;
            TDBGrid1_->refresh();
        }
    } else if (ColIndex != Col_Distribution) {
        // The result is only noted; TDBGrid1_RowColChange acts on it when the cell is left.
        Wrong_Format_ = writer::Value_Validation(text, Wrong_Format_) ? -1 : 0;
    }
}

// Sends the user back to a cell whose value failed the check. Wrong_Format_ is cleared first, so
// the cell can be left at the second try even if it was not edited again.
void PermEstimator::TDBGrid1_RowColChange(int LastRow, int LastCol) {
    if (Wrong_Format_) {
        Wrong_Format_ = 0;
        in_return_ = true;
        set_current(LastRow, LastCol);
        in_return_ = false;
    }
    // Leaving a cell counts as a change whether or not it was edited. The first selection, with -1
    // as its last position, does not count.
    if (LastRow >= 0 && LastCol != -1) Data_Changed_ = -1;
}

bool PermEstimator::eventFilter(QObject* watched, QEvent* e) {
    // The press is only noticed here and still goes on to the table, which selects the cell.
    if (watched == TDBGrid1_->viewport() && e->type() == QEvent::MouseButtonPress)
        guard_event([&] { TDBGrid1_Click(); });
    if (watched == TDBGrid1_ && e->type() == QEvent::KeyPress && !TDBGrid1_->editing() &&
        current_col() == Col_Distribution) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        const bool arrow =
            key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down;
        const bool modifier = key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
                              key == Qt::Key_Meta || key == Qt::Key_Tab || key == Qt::Key_Backtab;
        // On the distribution column a key opens the particle-size dialog instead of an editor.
        // Arrows and Tab stay with the table for moving about, and a modifier pressed alone does
        // nothing here.
        if (!arrow && !modifier) {
            guard_event([&] { TDBGrid1_KeyDown(key); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void Show_PermEstimator() {
    if (!g_window) {
        g_window = new PermEstimator;
        // Widgets must be gone before the application object is, so the window is deleted on
        // aboutToQuit; it has no parent that would do it.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
            delete g_window;
            g_window = nullptr;
        });
    }
    // Loading only when hidden keeps the unsaved edits of a window that is already open; it is
    // then just brought to the front.
    if (!g_window->isVisible()) g_window->load();
    g_window->show();
    g_window->raise();
    g_window->activateWindow();
}

// Null until the first Show_PermEstimator and again after quitting, so callers must test it.
PermEstimator* PermEstimator_Window() {
    return g_window;
}

} // namespace qx::tools
