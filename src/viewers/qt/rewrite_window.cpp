/*
 * Runs the modeless window that tabulates the monitoring points and opens the log chart for a
 * chosen point and parameter. Loading works in one direction: shared state is filled first, the
 * table rows are built from it, and the two lists are built from those rows and from counts in the
 * result file. Picks in the lists go to Graph_Point and Graph_Parameter in the shared state, which
 * the Show Log button checks before it opens the chart. Browse and Import work on Result_File. A
 * single pointer holds the one instance and is cleared when the window closes.
 */
#include "viewers/qt/rewrite_window.h"

#include "core/companion/observation_file.h"
#include "core/companion/program_outputs.h"
#include "core/display/grid_coordinates.h"
#include "core/modelfile/status_table.h"
#include "core/services/hooks.h"
#include "core/services/qt/center_window.h"
#include "core/startup/recent_files.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/qt/fit_captions.h"
#include "platform/qt/unbound_table.h"
#include "platform/settings_store.h"
#include "platform/text_stream.h"
#include "platform/ui.h"
#include "viewers/file_stem.h"
#include "viewers/import_data_monitor.h"
#include "viewers/monitoring_location.h"
#include "viewers/qt/view1d.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

namespace qx::viewers {

namespace {

constexpr const char* kModule = "ReWrite";
// Row r of the table shows point r + 1, so the shared per-point arrays are indexed from 1 to 100
// while Monitor_Table runs from 0 to 99.
constexpr int kRows = 100;
constexpr int kCols = 10;

// Returned by reference so that callers can assign the pointer as well as read it; null means that
// no window is loaded.
ReWrite*& instance() {
    static ReWrite* form = nullptr;
    return form;
}

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Takes 15 twips to a pixel, and integer division drops the rest: 8790 gives 586, 8532 gives 568.
int twips(int t) {
    return t / 15;
}

// A count line's value as the nearest 16-bit integer (halves to even).
std::int16_t count_value(const std::string& line) {
    const double v = std::nearbyint(read_number(line));
    // The range is tested after rounding, so 32767.4 passes as 32767, while 32767.5 rounds to
    // 32768 and raises error 6 before the cast could go out of range.
    if (v < -32768 || v > 32767) raise(6, line);
    return static_cast<std::int16_t>(v);
}

// The point list drops down as wide as its longest name, up to eight rows at once.
void fit_drop_down(QComboBox& box) {
    box.setMaxVisibleItems(8);
    QAbstractItemView* list = box.view();
    // Adds both frame edges and a scroll bar to the widest item, so the bar does not cover a name
    // once there are more than eight. The items must already be in the box, since the hint is
    // measured from them.
    const int width = list->sizeHintForColumn(0) + 2 * list->frameWidth() +
                      list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    list->setMinimumWidth(width);
}

} // namespace

// Only builds and wires the controls; no data is read until Form_Load, which ReWrite_Form calls
// once the instance pointer is set.
ReWrite::ReWrite() : QDialog(nullptr) {
    setObjectName(QStringLiteral("ReWrite"));
    setWindowTitle(QStringLiteral("Monitoring Logs"));
    setModal(false);
    resize(twips(8790), twips(5745));

    auto* graph = new QGroupBox(QStringLiteral("Graph Properties"), this);
    graph->setObjectName(QStringLiteral("Graph_Prop"));
    auto* gl = new QGridLayout(graph);
    auto* l0 = new QLabel(QStringLiteral("Monitoring Point"), graph);
    auto* l1 = new QLabel(QStringLiteral("Parameter"), graph);
    l0->setObjectName(QStringLiteral("Label1_0"));
    l1->setObjectName(QStringLiteral("Label1_1"));
    // Index 0 is the parameter list and index 1 the point list, although the grid places the point
    // list on the left. ChParameter_Click depends on this numbering.
    for (int i = 0; i < 2; ++i) {
        ChParameter_[i] = new QComboBox(graph);
        ChParameter_[i]->setObjectName(QStringLiteral("ChParameter_%1").arg(i));
        // Editable so that a prompt such as "Choose a Point" can stand in the box without being
        // one of its items.
        ChParameter_[i]->setEditable(true);
        // The activated signal comes from a user's pick only, so clearing and refilling the lists
        // in code does not write to the shared state.
        connect(ChParameter_[i], qOverload<int>(&QComboBox::activated), this,
                [this, i](int position) { ChParameter_Click(i, position); });
    }
    ViewGraph_ = new QPushButton(QStringLiteral("Show &Log"), graph);
    ViewGraph_->setObjectName(QStringLiteral("ViewGraph"));
    ViewGraph_->setToolTip(QStringLiteral("Show Well Log for chosen parameter"));
    gl->addWidget(l0, 0, 0);
    gl->addWidget(l1, 0, 1);
    gl->addWidget(ChParameter_[1], 1, 0);
    gl->addWidget(ChParameter_[0], 1, 1);
    gl->addWidget(ViewGraph_, 1, 2);

    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* fl = new QGridLayout(frame);
    const auto button = [&](const char* name, const char* text, int r, int c) {
        auto* b = new QPushButton(QString::fromUtf8(text), frame);
        b->setObjectName(QString::fromUtf8(name));
        // Buttons in a QDialog are auto-default, so without this the Enter key pressed in one of
        // the editable lists could click one.
        b->setAutoDefault(false);
        fl->addWidget(b, r, c);
        return b;
    };
    auto* browse = button("cmdBrowse", "&Browse", 0, 0);
    auto* import = button("Import", "&Import", 0, 1);
    auto* exit = button("Exit", "&Exit", 1, 0);
    auto* help = button("Help", "&Help", 1, 1);
    browse->setToolTip(QStringLiteral("Import data from *.NLO result file"));
    import->setToolTip(QStringLiteral("Import data from *.NLO result file"));
    ViewGraph_->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, [this] { cmdBrowse_Click(); });
    connect(import, &QPushButton::clicked, this, [this] { Import_Click(); });
    connect(exit, &QPushButton::clicked, this, [this] { Exit_Click(); });
    connect(help, &QPushButton::clicked, this, [this] { Help_Click(); });
    connect(ViewGraph_, &QPushButton::clicked, this, [this] { ViewGraph_Click(); });

    TDBGrid1_ = new UnboundTable(this);
    TDBGrid1_->setObjectName(QStringLiteral("TDBGrid1"));
    TDBGrid1_->cell_text = [this](int r, int c) {
        // Each fetch of rows shows the model's path in the caption.
        set_caption(core::state().Model_Path_Name);
        return cell(r, c);
    };
    // Together these two hooks make the table read-only: an edit is cancelled as it begins, and an
    // update is cancelled and its text reverted.
    TDBGrid1_->before_edit = [](int, int, int, bool& cancel) { cancel = true; };
    TDBGrid1_->before_update = [](UnboundTable::UpdateRequest& r) { r.cancel = r.revert = true; };
    auto* captionLabel = new QLabel(this);
    captionLabel->setObjectName(QStringLiteral("TDBGrid1_Caption"));

    auto* top = new QHBoxLayout;
    top->addWidget(graph, 1);
    top->addWidget(frame);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(captionLabel);
    main->addWidget(TDBGrid1_, 1);
}

ReWrite::~ReWrite() {
    // The pointer may already belong to a newer window, because closeEvent clears it and leaves
    // the deletion for later; only this window's own entry may be reset.
    if (instance() == this) instance() = nullptr;
}

QString ReWrite::cell(int row, int col) const {
    // An index outside the table gives empty text. This also covers the time before Monitors_Load,
    // when Monitor_Table has no rows yet.
    if (row < 0 || row >= static_cast<int>(Monitor_Table.size()) || col < 0 || col >= kCols) return {};
    return Monitor_Table[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

void ReWrite::set_caption(const std::string& path) {
    caption_ = Shortened_Caption(path);
    if (auto* l = findChild<QLabel*>(QStringLiteral("TDBGrid1_Caption"))) l->setText(q(caption_));
}

void ReWrite::enable_view_graph_for(const std::string& result_file) {
    // The log can be shown only when a .cal file with the same stem lies beside the result file:
    // for run.NLO that is run.cal.
    ViewGraph_->setEnabled(file_exists(less_extension(result_file) + ".cal"));
}

void ReWrite::Form_Load() {
    ErrorScope err{kModule, "Form_Load", Trap::Dialog, "[ReWrite] Private Sub Form_Load()"};
    auto& s = core::state();
    err.step([&] { core::Center_Window(this); });
    err.step([&] { Result_File = less_extension(s.Model_Path_Name) + core::Result_Extension; });
    // The table and the graph group stay hidden while the data is read, so half-filled controls
    // are not seen.
    TDBGrid1_->hide();
    findChild<QGroupBox*>(QStringLiteral("Graph_Prop"))->hide();
    err.step([&] { core::Calc_Cell_Coordinates(); });
    err.step([&] { core::Read_Observation_File(); });
    // Must come before Set_Graph_Properties, which takes names and active marks from the
    // Monitor_Table built here.
    err.step([&] { Monitors_Load(); });
    TDBGrid1_->show();
    findChild<QGroupBox*>(QStringLiteral("Graph_Prop"))->show();
    err.step([&] { Set_Graph_Properties(); });
    err.step([&] { enable_view_graph_for(s.Model_Path_Name); });
}

void ReWrite::Monitors_Load() {
    ErrorScope err{kModule, "Monitors_Load", Trap::Dialog, "[ReWrite] Public Function Monitors_Load()"};
    auto& s = core::state();
    using K = UnboundTable::Kind;
    const QColor orange(255, 192, 128);
    const QColor face = QApplication::palette().color(QPalette::Button);
    const QColor tip = QApplication::palette().color(QPalette::ToolTipBase);
    const Qt::Alignment centre = Qt::AlignCenter, right = Qt::AlignRight | Qt::AlignVCenter;
    err.step([&] {
        TDBGrid1_->set_columns({{QStringLiteral("No."), K::Text, {}, orange, centre},
                                {QStringLiteral("Name"), K::Text, {}, orange, centre},
                                {QStringLiteral("Active"), K::Text, {}, orange, centre},
                                {QStringLiteral("i"), K::Text, {}, face, right},
                                {QStringLiteral("j"), K::Text, {}, face, right},
                                {QStringLiteral("k"), K::Text, {}, face, right},
                                {QStringLiteral("X [m]"), K::Text, {}, tip, right},
                                {QStringLiteral("Y [m]"), K::Text, {}, tip, right},
                                {QStringLiteral("Z [m]"), K::Text, {}, tip, right},
                                {QStringLiteral("File-No"), K::Text, {}, orange, centre}});
        const int widths[kCols] = {500, 1000, 700, 500, 500, 500, 1150, 1150, 1150, 500};
        for (int c = 0; c < kCols; ++c)
            TDBGrid1_->setColumnWidth(c, twips(widths[c]));
        widen_to_headings(*TDBGrid1_);
        // Clears cells left from an earlier load. Set_Graph_Properties reads a 0 in Monitor_X or
        // Monitor_Y as a point without a cell, so an old value would let such a point into the
        // list.
        for (int n = 1; n <= kRows; ++n)
            s.Monitor_X(n) = s.Monitor_Y(n) = s.Monitor_Flag(n) = 0;
    });
    // Runs between the clearing above and the row building below, which reads the cell numbers
    // from the shared state.
    err.step([&] { Calculate_Monitoring(); });
    err.step([&] {
        // Decides which axis the second coordinate belongs to. With Monitor_Y 7 and Monitor_Flag
        // 1, a horizontal model shows j 7 and k 1, any other j 1 and k 7; the axis without a
        // coordinate shows "xxx".
        const bool horizontal = core::Data_Status(2, 5) == 0;
        Monitor_Table.assign(kRows, std::vector<QString>(kCols));
        for (int r = 0; r < kRows; ++r) {
            const int n = r + 1;
            const auto& b = s.Observation_Bores(n);
            auto& row = Monitor_Table[static_cast<std::size_t>(r)];
            row[0] = QString::number(n);
            row[1] = q(b.name.str());
            // The absolute value makes -1 and 1 both read "1", the exact text that
            // Set_Graph_Properties looks for in this column.
            row[2] = QString::number(std::abs(b.active));
            row[3] = QString::number(s.Monitor_X(n));
            row[4] = QString::number(horizontal ? s.Monitor_Y(n) : s.Monitor_Flag(n));
            row[5] = QString::number(horizontal ? s.Monitor_Flag(n) : s.Monitor_Y(n));
            row[6] = q(short_text(b.x));
            row[7] = horizontal ? q(short_text(b.y)) : QStringLiteral("xxx");
            row[8] = horizontal ? QStringLiteral("xxx") : q(short_text(b.y));
            row[9] = q(s.Monitor_File_No(n));
        }
        TDBGrid1_->set_row_count(kRows);
        TDBGrid1_->refresh();
        TDBGrid1_->setMinimumWidth(twips(8532));
    });
}

void ReWrite::Check_Number_Solutes_Solids() {
    ErrorScope err{kModule, "Check_Number_Solutes_Solids", Trap::Dialog,
                   "[ReWrite] Public Function Check_Number_Solutes_Solids()"};
    err.step([&] {
        TextStream in{Result_File};
        // The count stands on the line after its marker; the end-of-file test covers a marker with
        // nothing after it. The second search continues from where the first stopped.
        if (in.next_line_starting_with("# ANZSUBS") && !in.eof())
            Number_Solutes = count_value(in.line_input());
        if (in.next_line_starting_with("# ANZMINS") && !in.eof())
            Number_Solids = count_value(in.line_input());
    });
}

void ReWrite::Set_Graph_Properties() {
    ErrorScope err{kModule, "Set_Graph_Properties", Trap::Dialog,
                   "[ReWrite] Public Function Set_Graph_Properties()"};
    auto& s = core::state();
    // Comes first because the two counts set how many Substance and Mineral entries the parameter
    // list gets.
    Check_Number_Solutes_Solids();
    err.step([&] {
        auto* points = ChParameter_[1];
        points->clear();
        int k = 1;
        for (int r = 0; r < kRows && k <= kRows; ++r) {
            if (Monitor_Table.size() <= static_cast<std::size_t>(r) ||
                Monitor_Table[r][2] != QStringLiteral("1"))
                continue;
            // A point without a cell has no block in the log.
            if (s.Monitor_X(r + 1) == 0 || s.Monitor_Y(r + 1) == 0) continue;
            points->addItem(Monitor_Table[r][1]);
            // Record numbers follow the list, not the table: if only points 1 and 3 are listed,
            // point 3 is at position 1 and gets record 2, the same number that ChParameter_Click
            // stores as position + 1.
            s.Monitor_Record(k++) = Monitor_Table[r][1].toStdString();
        }
        // Qt selects the first item added to an empty box, so the selection is removed before the
        // prompt is written.
        points->setCurrentIndex(-1);
        points->setEditText(QStringLiteral("Choose a Point"));
        auto* params = ChParameter_[0];
        params->clear();
        // The position in this list is the parameter number stored in Graph_Parameter: Temperature
        // is 0, Vz is 8 and Substance 1 is 9. With three substances, Mineral 1 is 12. Inserting or
        // reordering entries would shift these numbers.
        for (const char* p : {"Temperature", "Hydraulic Head", "Pressure", "Density", "Porosity",
                              "Permeability", "Vx", "Vy", "Vz"})
            params->addItem(QString::fromUtf8(p));
        for (int i = 1; i <= Number_Solutes; ++i)
            params->addItem(QStringLiteral("Substance %1").arg(i));
        for (int i = 1; i <= Number_Solids; ++i)
            params->addItem(QStringLiteral("Mineral %1").arg(i));
        params->setCurrentIndex(-1);
        params->setEditText(QStringLiteral("Temperature"));
        // The prompt is passed separately because it is not an item and would otherwise not count
        // towards the width.
        widen_to_items(*points, {QStringLiteral("Choose a Point")});
        widen_to_items(*params);
        fit_drop_down(*points);
    });
}

void ReWrite::ChParameter_Click(int index, int position) {
    auto& s = core::state();
    // Parameters are stored from 0 but points from 1, since a Graph_Point of 0 means that no point
    // was chosen.
    if (index == 0)
        s.Graph_Parameter = static_cast<std::int16_t>(position);
    else
        s.Graph_Point = static_cast<std::int16_t>(position + 1);
}

void ReWrite::ViewGraph_Click() {
    ErrorScope err{kModule, "ViewGraph_Click", Trap::Dialog, "[ReWrite] Public Sub ViewGraph_Click()"};
    auto& s = core::state();
    err.step([&] {
        if (s.Graph_Point != 0) {
            // The chart's mode follows the shared parameter, which the mass-balance window sets
            // below 0: the log then shows what this window's list shows (Temperature before a pick).
            if (s.Graph_Parameter < 0)
                s.Graph_Parameter = static_cast<std::int16_t>(std::max(0, ChParameter_[0]->currentIndex()));
            // With nothing picked, currentIndex is -1 and the limit above turns it into 0, so the
            // chart does not open with a negative parameter.
            Show_View1D(this);
            return;
        }
        ui().message_box("Choose a point from which you want to see the data.", MsgButtons::OK,
                         MsgIcon::Exclamation, "Show Log");
    });
}

bool ReWrite::browse_result_file() {
    FileDialogRequest r;
    r.filter = "TERVAN Resultfile (*.NLO)|*.NLO";
    r.initial_folder = core::state().Model_Directory;
    const std::string name = ui().open_file(r).value_or(std::string{});
    // A cancelled dialog gives an empty name; Result_File and Result_Title then keep their values,
    // and the false result tells the callers to stop.
    if (name.empty()) return false;
    Result_File = name;
    Result_Title = std::filesystem::path(name).filename().string();
    return true;
}

void ReWrite::cmdBrowse_Click() {
    ErrorScope err{kModule, "cmdBrowse_Click", Trap::Dialog, "[ReWrite] Private Sub cmdBrowse_Click()"};
    err.step([&] {
        if (!browse_result_file()) return;
        set_caption(Result_File);
        enable_view_graph_for(Result_File);
        // Needs the new Result_File, from which the counts of substances and minerals are read
        // again.
        Set_Graph_Properties();
    });
}

void ReWrite::Import_Click() {
    ErrorScope err{kModule, "Import_Click", Trap::Dialog, "[ReWrite] Private Sub mnuEditImport_Click()"};
    err.step([&] {
        const std::string nlo = less_extension(Result_File) + core::Result_Extension;
        const auto found = find_nocase(nlo);
        const auto there = found ? look_at(*found) : std::nullopt; // beneath the held folder
        // A file that is not found, cannot be looked at or has zero length leads to the same
        // question. Declining it, or cancelling the file dialog, ends the import before any
        // progress is shown.
        if (!there || there->st_size == 0) {
            if (ui().message_box("The result file " + nlo + " is missing or empty. Browse for a result file?",
                                 MsgButtons::YesNo, MsgIcon::Question,
                                 "Browse for result file?") != MsgAnswer::Yes)
                return;
            if (!browse_result_file()) return;
        }
        // Lets the closed dialogs be painted away before the long import, while holding back user
        // input so that a click cannot start a second one.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // The progress window shows the import's captions and steps.
        auto bar = std::make_shared<std::pair<int, int>>(0, 0); // value, maximum
        Monitor_Import_Window w;
        // A new caption opens the progress window again at 0, so the last value is put back from
        // the shared pair: after a step of 3 out of 10, it returns with maximum 10 and value 3.
        w.caption = [bar](const std::string& text) {
            if (!hooks().show_progress_window) return;
            hooks().show_progress_window(text, 0, bar->second);
            if (hooks().set_progress_window_value) hooks().set_progress_window_value(bar->first);
        };
        // Stores the step for the next caption, then reports it to the progress window or, without
        // that hook, to the general progress display.
        w.bar = [bar](int value, int max) {
            *bar = {value, max};
            if (hooks().set_progress_window_value)
                hooks().set_progress_window_value(value);
            else
                ui().progress(value, max);
        };
        w.view_graph_enabled = [this](bool on) { ViewGraph_->setEnabled(on); };
        Import_Data_Monitor(Result_File, Result_Title, w);
        if (hooks().hide_progress_window)
            hooks().hide_progress_window();
        else
            ui().progress(-1, 0);
    });
}

void ReWrite::Help_Click() {
    hooks().Call_Help(70);
}

void ReWrite::Exit_Click() {
    close();
}

void ReWrite::closeEvent(QCloseEvent* event) {
    if (!isMinimized()) {
        // Pixels times 15 give twips, the reverse of twips(): a width of 586 is saved as 8790. A
        // minimised window is skipped, which keeps the values saved before.
        const QRect g = geometry();
        const char* app = core::kSettingsApplication;
        SaveSetting(app, "Settings", "MainLeft", std::to_string(g.x() * 15));
        SaveSetting(app, "Settings", "MainTop", std::to_string(g.y() * 15));
        SaveSetting(app, "Settings", "MainWidth", std::to_string(g.width() * 15));
        SaveSetting(app, "Settings", "MainHeight", std::to_string(g.height() * 15));
    }
    event->accept();
    // The pointer is cleared at once so that the next ReWrite_Form call builds a new window.
    // Deletion waits for the event loop because this handler still runs inside the object.
    if (instance() == this) {
        instance() = nullptr;
        deleteLater();
    }
}

ReWrite& ReWrite_Form() {
    if (!instance()) {
        // The pointer is set before Form_Load, so a call back into ReWrite_Form during loading
        // gets this window and does not create a second.
        instance() = new ReWrite();
        instance()->Form_Load();
    }
    return *instance();
}

bool ReWrite_Loaded() {
    return instance() != nullptr;
}

void Show_ReWrite() {
    ReWrite& f = ReWrite_Form();
    f.show();
    f.raise();
    f.activateWindow();
}

void Unload_ReWrite() {
    // Deletes at once without going through closeEvent, so no window position is saved. With no
    // window loaded, deleting null does nothing.
    delete instance();
    instance() = nullptr;
}

} // namespace qx::viewers
