/*
 * Shows the 100 monitoring points as a table, lets the user tick those that form a balance
 * boundary, imports their monitoring files and opens the chart of the result. FloWeiPa_Form
 * creates the window and runs Form_Load, which fills the table and the lists from the shared model
 * state and then restores the choices kept in an existing ".fwp" file. UserData holds the cells,
 * and the table reads its texts from there. Import_Click turns the ticked rows into Balance_Points
 * and Boundary_Count before the import starts. Window events run during that import, so importing_
 * blocks a second one and close_held_ postpones a close.
 */
#include "viewers/qt/flo_wei_pa.h"

#include "core/companion/observation_file.h"
#include "core/display/grid_coordinates.h"
#include "core/modelfile/status_table.h"
#include "core/services/hooks.h"
#include "core/services/qt/center_window.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/guard.h"
#include "platform/numbers.h"
#include "platform/qt/fit_captions.h"
#include "platform/qt/unbound_table.h"
#include "platform/typed_numbers.h"
#include "platform/ui.h"
#include "viewers/balance_boundary.h"
#include "viewers/monitoring_location.h"
#include "viewers/qt/view1d.h"
#include "viewers/well_logs.h"
#include "writer/chemistry_components.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace qx::viewers {

namespace {

constexpr const char* kModule = "FloWeiPa";
constexpr const char* kImportTitle = "Import Simulation Data";

// Handed out by reference so that creation, closing and unloading can all change the one pointer;
// null means that no window is loaded.
FloWeiPa*& instance() {
    static FloWeiPa* form = nullptr;
    return form;
}

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Converts twips to pixels at 15 twips each, which is 1440 per inch at 96 dots per inch. The
// division drops the remainder: 8532 becomes 568 and 500 becomes 33.
int twips(int t) {
    return t / 15;
}

void refuse(const std::string& text, const char* title) {
    ui().beep();
    ui().message_box(text, MsgButtons::OK, MsgIcon::Exclamation, title);
}

} // namespace

FloWeiPa::FloWeiPa() : QDialog(nullptr) {
    setObjectName(QStringLiteral("FloWeiPa"));
    setWindowTitle(QStringLiteral("Mass Balance Boundary"));
    setModal(false);

    Graph_Prop_ = new QGroupBox(QStringLiteral("Balance and Graph Properties"), this);
    Graph_Prop_->setObjectName(QStringLiteral("Graph_Prop"));
    auto* gl = new QGridLayout(Graph_Prop_);
    const char* labels[3] = {"Parameter", "Flow in Direction of", "Mode"};
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(QString::fromUtf8(labels[i]), Graph_Prop_);
        l->setObjectName(QStringLiteral("Label1_%1").arg(i));
        ChParameter_[i] = new QComboBox(Graph_Prop_);
        ChParameter_[i]->setObjectName(QStringLiteral("ChParameter_%1").arg(i));
        ChParameter_[i]->setMinimumContentsLength(12);
        // "Choose" reads as a list with no pick yet, not as a disabled one: the placeholder takes
        // the colour of the list's own text.
        QPalette palette = ChParameter_[i]->palette();
        // The Disabled group is left out, so a list that really is disabled keeps its own look.
        for (const auto group : {QPalette::Active, QPalette::Inactive})
            palette.setColor(group, QPalette::PlaceholderText, palette.color(group, QPalette::ButtonText));
        ChParameter_[i]->setPalette(palette);
        // The index is captured by value because the loop variable is gone by the time the signal
        // fires.
        connect(ChParameter_[i], qOverload<int>(&QComboBox::currentIndexChanged), this,
                [this, i](int) { guard_event([&] { ChParameter_Click(i); }); });
        gl->addWidget(l, 0, i);
        gl->addWidget(ChParameter_[i], 1, i);
    }
    // Auto-default is switched off for these buttons; otherwise Enter in the dialog could press
    // one of them, for example start an import. A null tip leaves the button without a tooltip.
    const auto button = [&](const char* name, const char* text, const char* tip) {
        auto* b = new QPushButton(QString::fromUtf8(text), Graph_Prop_);
        b->setObjectName(QString::fromUtf8(name));
        b->setAutoDefault(false);
        if (tip) b->setToolTip(QString::fromUtf8(tip));
        return b;
    };
    Import_ = button("Import", "&Import", "Import data from *.001 - *.xxx  result file");
    ViewGraph_ = button("ViewGraph", "Variation with Time", "Show temporal development for chosen parameter");
    auto* help = button("Help", "&Help", nullptr);
    auto* exit = button("Exit", "&Exit", nullptr);
    gl->addWidget(Import_, 0, 3);
    gl->addWidget(ViewGraph_, 1, 3);
    gl->addWidget(help, 0, 4);
    gl->addWidget(exit, 1, 4);
    connect(Import_, &QPushButton::clicked, this, [this] { guard_event([this] { Import_Click(); }); });
    connect(ViewGraph_, &QPushButton::clicked, this, [this] { guard_event([this] { ViewGraph_Click(); }); });
    connect(help, &QPushButton::clicked, this, [this] { guard_event([this] { Help_Click(); }); });
    connect(exit, &QPushButton::clicked, this, [this] { guard_event([this] { Exit_Click(); }); });

    TDBGrid1_ = new UnboundTable(this);
    TDBGrid1_->setObjectName(QStringLiteral("TDBGrid1"));
    // The texts come from UserData through cell(), which is why code that writes to UserData
    // directly calls refresh() afterwards.
    TDBGrid1_->cell_text = [this](int r, int c) { return cell(r, c); };
    // Only "Use" can be changed.
    TDBGrid1_->before_edit = [](int, int col, int, bool& cancel) { cancel = col != 0; };
    // A decimal comma or a thousands point would be stored as another number: such a text is refused,
    // named.
    TDBGrid1_->before_update = [this](UnboundTable::UpdateRequest& r) {
        // Backs up before_edit for changes to the other columns: they are cancelled and the old
        // text comes back. Below this test the column is always "Use".
        if (r.col != 0) {
            r.cancel = r.revert = true;
            return;
        }
        if (const auto refusal = typed_number_refusal(TDBGrid1_->column(r.col).caption.toStdString(),
                                                      r.text.toStdString(), true)) {
            refuse(*refusal, "Message");
            r.cancel = r.revert = true;
        }
    };
    // The cell keeps the leading number of what was written.
    TDBGrid1_->after_update = [this](int row, int col, const QString& text) {
        UserData.StoreUserData(RowStore::MakeBookmark(row), col, text);
    };
    TDBGrid1_->head_click = [this](int col) { TDBGrid1_HeadClick(col); };

    auto* main = new QVBoxLayout(this);
    main->addWidget(Graph_Prop_);
    main->addWidget(TDBGrid1_, 1);
    resize(twips(8532) + 40, 520);
}

FloWeiPa::~FloWeiPa() {
    // After closeEvent the pointer may already name a newer window, which must stay registered
    // when this one is finally destroyed.
    if (instance() == this) instance() = nullptr;
}

QString FloWeiPa::cell(int row, int col) const {
    return UserData.display(row, col);
}

// Every non-zero number counts as a tick; the code itself writes -1 for ticked and 0 for not
// ticked.
bool FloWeiPa::used(int row) const {
    return UserData.cell(row, 0).toDouble() != 0;
}

void FloWeiPa::Form_Load() {
    ErrorScope err{kModule, "Form_Load", Trap::Dialog, "[FloWeiPa] Private Sub Form_Load()"};
    auto& s = core::state();
    err.step([&] { core::Center_Window(this); });
    // One place for each monitoring point, since all 100 rows may be ticked; closeEvent shrinks
    // the array again.
    err.step([&] { s.Balance_Points.redim({1, 100}); });
    TDBGrid1_->hide();
    Graph_Prop_->hide();
    err.step([&] { core::Calc_Cell_Coordinates(); });
    // Has to come before Grid_Parameters_Load, which copies names, active flags and coordinates
    // out of Observation_Bores into the table.
    err.step([&] { core::Read_Observation_File(); });
    err.step([&] { Grid_Parameters_Load(); });
    TDBGrid1_->show();
    Graph_Prop_->show();
    // Has to come before Get_Existing_Data: it empties and refills the lists and leaves the
    // direction unchosen, so a direction restored earlier would be lost.
    err.step([&] { Set_Graph_Properties(); });
    err.step([&] {
        // Without a ".fwp" file there is nothing to chart, so the button stays off until an import
        // switches it on through view_graph_enabled.
        if (!find_nocase(core::Companion_File(".fwp"))) {
            ViewGraph_->setEnabled(false);
            return;
        }
        ViewGraph_->setEnabled(true);
        Get_Existing_Data();
        s.Graph_Parameter = -1;
    });
}

void FloWeiPa::Grid_Parameters_Load() {
    ErrorScope err{kModule, "Grid_Parameters_Load", Trap::Dialog,
                   "[FloWeiPa] Public Sub Grid_Parameters_Load()"};
    auto& s = core::state();
    using K = UnboundTable::Kind;
    const QColor tip = QApplication::palette().color(QPalette::ToolTipBase);
    const QColor cyan(0, 255, 255), orange(255, 192, 128);
    const Qt::Alignment centre = Qt::AlignCenter, right = Qt::AlignRight | Qt::AlignVCenter;
    err.step([&] {
        UserData.set_numeric(true);
        UserData.reset(UserDataRows);
        // Numbers show in their short form.
        for (int c = 0; c < UserDataCols; ++c)
            UserData.set_format(c, [](const RowStore::Cell& v) {
                // Only doubles are shortened; texts such as the name or "xxx" are shown as they
                // are.
                return v.typeId() == QMetaType::Double ? q(short_text(v.toDouble())) : v.toString();
            });
        TDBGrid1_->set_columns({{QStringLiteral("Use"), K::Flag, {}, tip, centre},
                                {QStringLiteral("Name"), K::Text, {}, tip, centre},
                                {QStringLiteral("Active"), K::Text, {}, tip, centre},
                                {QStringLiteral("i"), K::Text, {}, cyan, right},
                                {QStringLiteral("j"), K::Text, {}, cyan, right},
                                {QStringLiteral("k"), K::Text, {}, cyan, right},
                                {QStringLiteral("X [m]"), K::Text, {}, orange, right},
                                {QStringLiteral("Y [m]"), K::Text, {}, orange, right},
                                {QStringLiteral("Z [m]"), K::Text, {}, orange, right},
                                {QStringLiteral("File-No"), K::Text, {}, tip, centre}});
        const int widths[UserDataCols] = {500, 1000, 700, 500, 500, 500, 1150, 1150, 1150, 500};
        for (int c = 0; c < UserDataCols; ++c)
            TDBGrid1_->setColumnWidth(c, twips(widths[c]));
        // Has to follow the fixed widths, which would otherwise undo the widening for headings
        // that need more room.
        widen_to_headings(*TDBGrid1_);
        TDBGrid1_->setMinimumWidth(twips(8532));
        // Points that Calculate_Monitoring skips keep these zeros, and Import_Click later refuses
        // a ticked row whose i, j or k is below 1.
        for (int n = 1; n <= UserDataRows; ++n)
            s.Monitor_X(n) = s.Monitor_Y(n) = s.Monitor_Flag(n) = 0;
    });
    err.step([&] { Calculate_Monitoring(); });
    err.step([&] {
        // Monitor_Y and Monitor_Flag change places with the orientation, so that j is the grid row
        // in both cases and k the layer or the section number. With Monitor_X 4, Monitor_Y 2 and
        // Monitor_Flag 7, a horizontal grid shows 4, 2, 7 and any other shows 4, 7, 2. In the same
        // way the second coordinate goes under Y or under Z, and the column without a value reads
        // "xxx".
        const bool horizontal = core::Data_Status(2, 5) == 0;
        for (int r = 0; r < UserDataRows; ++r) {
            const int p = r + 1;
            const auto& b = s.Observation_Bores(p);
            // The active flag is stored without its sign, because TDBGrid1_HeadClick looks for
            // exactly 1 in that column.
            const RowStore::Cell cells[UserDataCols] = {
                0.0,
                q(b.name.str()),
                static_cast<double>(std::abs(b.active)),
                static_cast<double>(s.Monitor_X(p)),
                static_cast<double>(horizontal ? s.Monitor_Y(p) : s.Monitor_Flag(p)),
                static_cast<double>(horizontal ? s.Monitor_Flag(p) : s.Monitor_Y(p)),
                q(short_text(b.x)),
                horizontal ? q(short_text(b.y)) : QStringLiteral("xxx"),
                horizontal ? QStringLiteral("xxx") : q(short_text(b.y)),
                q(s.Monitor_File_No(p))};
            for (int c = 0; c < UserDataCols; ++c)
                UserData.set_cell(r, c, cells[c]);
        }
        TDBGrid1_->set_row_count(UserDataRows);
        TDBGrid1_->refresh();
    });
}

void FloWeiPa::Set_Graph_Properties() {
    ErrorScope err{kModule, "Set_Graph_Properties", Trap::Dialog,
                   "[FloWeiPa] Public Sub Set_Graph_Properties()"};
    auto& s = core::state();
    for (auto* list : ChParameter_) {
        // Clearing a list changes its current index, which would otherwise call ChParameter_Click
        // while the lists are being rebuilt.
        const QSignalBlocker block(list);
        list->clear();
        list->setPlaceholderText(QStringLiteral("Choose"));
    }
    // The species only where reactions are simulated; their list stays empty otherwise.
    err.step(
        [&] { s.Species_Count = core::Data_Status(10, 8) != 0 ? to_int16(writer::activeELEMENTS()) : 0; });
    err.step([&] { writer::activeTracer(); });
    err.step([&] {
        QStringList parameters;
        // "H+" takes the first place and stands for one of the counted species, so the table
        // supplies one fewer: a Species_Count of 4 gives "H+" and the table entries 1 to 3.
        if (core::Data_Status(10, 8) != 0 && s.Species_Count > 0) {
            parameters << QStringLiteral("H+");
            for (int e = 1; e <= s.Species_Count - 1; ++e)
                parameters << q(writer::Species_Table()(e).species);
        }
        // Every tracer the import writes a column for.
        if (core::Data_Status(10, 7) != 0)
            for (int t = 1; t <= s.Active_Tracer_Count; ++t)
                parameters << QStringLiteral("Tracer %1").arg(s.Tracer_No(t));
        // Has to stay the last entry, because ChParameter_Click recognises water by its position
        // at the end of the list. ViewGraph_Click also passes list positions to the chart, so an
        // inserted entry shifts the numbers of those behind it.
        parameters << QStringLiteral("Water");
        const QSignalBlocker b0(ChParameter_[0]), b1(ChParameter_[1]), b2(ChParameter_[2]);
        ChParameter_[0]->addItems(parameters);
        ChParameter_[1]->addItems(
            {QStringLiteral("X - axis"), QStringLiteral("Y - axis"), QStringLiteral("Z - axis")});
        ChParameter_[2]->addItems(
            {QStringLiteral("[mmol/L]"), QStringLiteral("[mol]"), QString::fromUtf8("[m³/day]")});
        // Parameter and direction start without a choice and show "Choose"; ViewGraph_Click asks
        // for the parameter and Import_Click for the direction. The mode starts at its first
        // entry, "[mmol/L]".
        ChParameter_[0]->setCurrentIndex(-1);
        ChParameter_[1]->setCurrentIndex(-1);
        ChParameter_[2]->setCurrentIndex(0);
    });
    s.Graph_Parameter = -1;
}

void FloWeiPa::ChParameter_Click(int Index) {
    // Only the parameter list has an effect on another list. The mode change below fires this
    // handler again with index 2, which ends here.
    if (Index != 0) return;
    auto* list = ChParameter_[0];
    // Choosing the last entry, "Water", sets the mode to "[m³/day]". This works in one direction
    // only: a later change to another parameter leaves the mode as it is.
    if (list->count() > 0 && list->currentIndex() == list->count() - 1) ChParameter_[2]->setCurrentIndex(2);
}

void FloWeiPa::Import_Click() {
    ErrorScope err{kModule, "Import_Click", Trap::Dialog, "[FloWeiPa] Private Sub Import_Click()"};
    auto& s = core::state();
    // A click can arrive while an import is running, since the import processes window events; it
    // is dropped.
    if (importing_) return;
    // Stores a cell that is still being edited, so that the rows collected below include it.
    TDBGrid1_->commit_edit();
    const int direction = ChParameter_[1]->currentIndex();
    if (direction < 0) {
        refuse("Choose Direction for Mass Balance Calculation", kImportTitle);
        return;
    }
    // All 100 rows are handed over, ticked or not, and the use field tells them apart. The columns
    // taken are the name (1), i, j and k (3 to 5) and the file number (9).
    std::vector<Boundary_Row> rows;
    for (int r = 0; r < UserDataRows; ++r) {
        const auto value = [&](int c) { return UserData.cell(r, c); };
        rows.push_back({used(r), value(1).toString().toStdString(), value(3).toDouble(), value(4).toDouble(),
                        value(5).toDouble(), value(9).toString().toStdString()});
    }
    if (std::none_of(rows.begin(), rows.end(), [](const Boundary_Row& r) { return r.use; })) {
        refuse("Choose Monitoring Points for Mass Balance Calculation", kImportTitle);
        return;
    }
    // Cuts the three letters of the extension and keeps the dot, so that a file number can be
    // appended: "model.abc" becomes "model." and with "004" gives "model.004". A name shorter than
    // three characters gives an empty stem.
    const std::string name_stem =
        s.Model_Name.substr(0, s.Model_Name.size() >= 3 ? s.Model_Name.size() - 3 : 0);
    // A ticked row without a cell has no face and no monitoring file of this grid.
    for (const Boundary_Row& r : rows)
        if (r.use && (r.i < 1 || r.j < 1 || r.k < 1)) {
            refuse("Chosen Monitoring File " + name_stem + r.file_no + " not available.\n\rCheck table again",
                   kImportTitle);
            return;
        }
    // The boundary counts only once it is read whole: a step passed over in the error dialog leaves
    // no boundary, never a mix of the old and the new one.
    Boundary_Count = 0;
    err.step([&] { Boundary_Count = Get_Balance_Boundary(rows, direction); });
    if (err.left() || Boundary_Count == 0) return;
    bool available = true;
    err.step([&] {
        const std::string stem = s.Model_Path_Name.substr(0, s.Model_Path_Name.size() - 3);
        const std::string& name = name_stem;
        // Ends at the first file that is not found, so the user gets one message instead of one
        // for each point.
        for (int c = 1; c <= Boundary_Count && available; ++c) {
            const std::string& file_no = s.Balance_Points(c).File_No;
            // An inactive point carries "-" in place of a number, so a ticked one is normally
            // refused here, as no file with that ending exists.
            if (file_no.empty() || !find_nocase(stem + file_no)) {
                refuse("Chosen Monitoring File " + name + file_no + " not available.\n\rCheck table again",
                       kImportTitle);
                available = false;
            }
        }
    });
    if (err.left() || !available) return;

    // The import lets window events run once per record: no second import and no unloading meanwhile.
    importing_ = true;
    Import_->setEnabled(false);
    // Lets the disabled button be repainted before the long work starts, without accepting clicks
    // or keys yet.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The last value and maximum, shared by the two callbacks below: a new caption has to open the
    // progress window again with the range and position that the bar callback set last.
    auto bar = std::make_shared<std::pair<int, int>>(0, 0); // value, maximum
    Balance_Import_Window w;
    w.caption = [bar](const std::string& text) {
        hooks().show_progress_window(text, 0, bar->second);
        hooks().set_progress_window_value(bar->first);
    };
    w.bar = [bar](int value, int maximum) {
        // Compared before the pair is overwritten. The progress window is set up again only for a
        // new maximum: the calls (0, 500) and (1, 500) set the range once, and the second only
        // moves the bar.
        const bool range = maximum != bar->second;
        *bar = {value, maximum};
        if (range) hooks().show_progress_window("", 0, maximum);
        hooks().set_progress_window_value(value);
    };
    w.process_events = [] { QApplication::processEvents(); };
    w.hide_progress = [] { hooks().hide_progress_window(); };
    w.view_graph_enabled = [this](bool on) { ViewGraph_->setEnabled(on); };
    err.step([&] { hooks().show_progress_window("", 0, 0); });
    const Balance_Direction d{ChParameter_[1]->currentText().toStdString(), direction};
    err.step([&] { Import_Mass_Balance_Boundary(Boundary_Count, d, w); });
    err.step([&] { hooks().hide_progress_window(); });
    // The steps above record an error in err instead of leaving the function, so the flag and the
    // button are also restored after an import that failed.
    importing_ = false;
    Import_->setEnabled(true);
    // Repeats a close that closeEvent refused during the import. importing_ must be false by now,
    // or the close would be held back once more.
    if (close_held_) {
        close_held_ = false;
        close();
    }
}

void FloWeiPa::ViewGraph_Click() {
    ErrorScope err{kModule, "ViewGraph_Click", Trap::Dialog, "[FloWeiPa] Public Sub ViewGraph_Click()"};
    if (ChParameter_[0]->currentIndex() < 0) {
        ui().message_box("Choose a parameter for which you want to see the data.", MsgButtons::OK,
                         MsgIcon::Exclamation, "Show Mass Balance");
        return;
    }
    if (ChParameter_[2]->currentIndex() < 0) {
        ui().message_box("Choose a mode with which you want to see the data.", MsgButtons::OK,
                         MsgIcon::Exclamation, "Show Mass Balance");
        return;
    }
    err.step([&] {
        core::state().Graph_Parameter = -1;
        const View1D_Balance balance{
            ChParameter_[0]->currentText().toStdString(), ChParameter_[0]->currentIndex(),
            ChParameter_[1]->currentText().toStdString(), ChParameter_[2]->currentIndex(),
            ChParameter_[2]->currentText().toStdString()};
        // The structure is a local copy of the current choices, so its address is valid only until
        // this call returns.
        Show_View1D(this, &balance);
    });
}

void FloWeiPa::Get_Existing_Data() {
    ErrorScope err{kModule, "Get_Existing_Data", Trap::Dialog, "[FloWeiPa] Public Sub Get_Existing_Data()"};
    std::optional<Mass_Balance_File> f;
    err.step([&] { f = Read_Mass_Balance(core::Companion_File(".fwp")); });
    if (err.left() || !f) return;
    // Ticks the first row whose file number equals the one in the file; a number that matches no
    // row is passed over. With "002" and "005" the rows of the second and fifth active points are
    // ticked. Other rows keep the 0 that Grid_Parameters_Load gave them.
    for (const std::string& item : f->file_numbers) {
        const QString number = q(item);
        for (int r = 0; r < UserDataRows; ++r)
            if (UserData.cell(r, 9).toString() == number) {
                UserData.set_cell(r, 0, -1.0);
                break;
            }
    }
    const QStringList axes{QStringLiteral("X - axis"), QStringLiteral("Y - axis"),
                           QStringLiteral("Z - axis")};
    const int found = axes.indexOf(q(f->direction));
    // A direction text that matches none of the three axes leaves the list without a choice.
    if (found >= 0) ChParameter_[1]->setCurrentIndex(found);
    TDBGrid1_->refresh();
}

void FloWeiPa::TDBGrid1_HeadClick(int ColIndex) {
    if (ColIndex != 0) return;
    const MsgAnswer a =
        ui().message_box("You want to check (Yes) / uncheck (No) all 'active' Monitoring Points?",
                         MsgButtons::YesNoCancel, MsgIcon::None, "Use Monitoring Points");
    if (a == MsgAnswer::Cancel) return;
    // The two answers are not mirror images: No clears all rows, while Yes ticks only those with 1
    // under "Active" and leaves a tick on an inactive row alone.
    for (int r = 0; r < UserDataRows; ++r) {
        if (a == MsgAnswer::No)
            UserData.set_cell(r, 0, 0.0);
        else if (UserData.cell(r, 2).toDouble() == 1)
            UserData.set_cell(r, 0, -1.0);
    }
    TDBGrid1_->refresh();
}

void FloWeiPa::Help_Click() {
    hooks().Call_Help(70);
}

void FloWeiPa::Exit_Click() {
    close();
}

void FloWeiPa::closeEvent(QCloseEvent* event) {
    // The close can come from the events processed inside Import_Click, which still uses this
    // window; it is noted there and carried out at the end.
    if (importing_) {
        // Unloaded once the import has ended.
        close_held_ = true;
        event->ignore();
        return;
    }
    event->accept();
    // Gives up the 100 places reserved by Form_Load, which the next loading reserves again.
    core::state().Balance_Points.redim({0, 1});
    if (instance() == this) {
        // Forgotten before the deferred deletion, so that FloWeiPa_Form can already build and load
        // a new window in the meantime.
        instance() = nullptr;
        deleteLater();
    }
}

FloWeiPa& FloWeiPa_Form() {
    if (!instance()) {
        // The pointer is set before Form_Load runs, so a call to FloWeiPa_Form during loading
        // finds this window and does not create a second one.
        instance() = new FloWeiPa();
        instance()->Form_Load();
    }
    return *instance();
}

bool FloWeiPa_Loaded() {
    // Only looks at the pointer, so asking does not create and load the window as FloWeiPa_Form
    // would.
    return instance() != nullptr;
}

void Show_FloWeiPa() {
    FloWeiPa& f = FloWeiPa_Form();
    f.show();
    f.raise();
    f.activateWindow();
}

void Unload_FloWeiPa() {
    // Destroys the window at once and without closeEvent, so Balance_Points keeps its size until
    // the next Form_Load.
    delete instance();
    instance() = nullptr;
}

} // namespace qx::viewers
