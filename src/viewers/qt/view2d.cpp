/*
 * Shows how up to five quantities at a monitoring point develop over time, in a modeless window
 * with a control panel on the left and a chart on the right. Form_Load fills the lists from the
 * spatial viewer, finds the monitoring files and draws the first curve; later choices in the panel
 * reach the curves when Apply runs, which Page Up and Page Down also trigger. Data goes from the
 * file into m_, from there by column into the groups for Y1 and Y2, and send_series passes these
 * to the chart. Reload_Data tells LoadChart to copy the first parameter again.
 */
#include "viewers/qt/view2d.h"

#include "core/services/hooks.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/guard.h"
#include "platform/numbers.h"
#include "platform/qt/fit_captions.h"
#include "platform/qt_charts/chart2d.h"
#include "platform/ui.h"
#include "viewers/monitoring_location.h"
#include "viewers/qt/chart_print.h"
#include "viewers/qt/parameter_show_view.h"
#include "viewers/show2d.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace qx::viewers {

namespace {

constexpr const char* kModule = "View2D";
constexpr int kTwipsPerPixel = 15;
constexpr int kPanelWidth = 3000;  // twips: the chart's left edge
constexpr int kPanelMargin = 3036; // twips the chart is narrower than the window

// Returns a reference to the pointer, so callers can set and clear it as well as read it. Null
// means that no window is loaded.
View2D*& instance() {
    static View2D* form = nullptr;
    return form;
}

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

std::string text_of(const QComboBox* box) {
    return box->currentIndex() < 0 ? std::string{} : box->currentText().toStdString();
}

// The selected entry of a list of the spatial viewer (empty when none is selected).
std::string selected(const Viewer_List& list) {
    // No selection and an index beyond the list both give an empty text; entry() below raises an
    // error in the same case, for names that must exist.
    if (list.index < 0 || list.index >= static_cast<int>(list.items.size())) return {};
    return list.items[static_cast<std::size_t>(list.index)];
}

// Entry `index` of a list of the spatial viewer; an index past its end is a run-time error.
const std::string& entry(const Viewer_List& list, int index) {
    if (index < 0 || index >= static_cast<int>(list.items.size()))
        qx::raise(381, "Invalid property array index");
    return list.items[static_cast<std::size_t>(index)];
}

// The display name of a simulator key; other texts stay.
std::string display_name(const std::string& key) {
    // The names on the right have to match the entries Form_Load puts in the lists, since
    // AddParamInAllLists picks the first parameter by comparing texts: "VX" must become exactly
    // "Velocity (X)".
    static const std::pair<const char*, const char*> names[] = {
        {"PHI", "Head"},     {"VX", "Velocity (X)"},   {"VY", "Velocity (Y)"},  {"VZ", "Velocity (Z)"},
        {"POR", "Porosity"}, {"PERM", "Permeability"}, {"TEMP", "Temperature"}, {"REDOX", "pe"}};
    for (const auto& [k, name] : names)
        if (key == k) return name;
    return key;
}

const char* const kRowNames[4] = {"2nd", "3d", "4th", "5th"};
const char* const kRowCaptions[4] = {"2nd Parameter          Axis", "3d Parameter            Axis",
                                     "4th Parameter             Axis", "5th Parameter            Axis"};

} // namespace

// Builds the panel and the chart and connects the signals; the lists stay empty until Form_Load.
View2D::View2D() {
    setObjectName(QStringLiteral("View2D"));
    setWindowTitle(QStringLiteral("Temporal Development"));
    resize(12105 / kTwipsPerPixel, 7965 / kTwipsPerPixel);

    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("Panel"));
    auto* l = new QVBoxLayout(panel_);
    l->setContentsMargins(4, 6, 2, 6);
    auto* Label2 = new QLabel(QStringLiteral("Monitoring File:"), panel_);
    Label2->setObjectName(QStringLiteral("Label2"));
    cbo2DFileNumb_ = new QComboBox(panel_);
    cbo2DFileNumb_->setObjectName(QStringLiteral("cbo2DFileNumb"));
    Label1_ = new QLabel(QStringLiteral("Monitoring Point:"), panel_);
    Label1_->setObjectName(QStringLiteral("Label1"));
    auto* Label3 = new QLabel(QStringLiteral("1st Parameter: "), panel_);
    Label3->setObjectName(QStringLiteral("Label3"));
    cbo1stParam_ = new QComboBox(panel_);
    cbo1stParam_->setObjectName(QStringLiteral("cbo1stParam"));
    chkShowAnother_ = new QCheckBox(QStringLiteral("Show additional parameters"), panel_);
    chkShowAnother_->setObjectName(QStringLiteral("chkShowAnother"));
    l->addWidget(Label2);
    l->addWidget(cbo2DFileNumb_);
    l->addWidget(Label1_);
    l->addWidget(Label3);
    l->addWidget(cbo1stParam_);
    l->addWidget(chkShowAnother_);
    for (std::size_t r = 0; r < 4; ++r) {
        const QString row = QString::fromUtf8(kRowNames[r]);
        // Each row's buttons have their own group box as parent, which makes Y1 and Y2 exclusive
        // within the row and independent of the other rows.
        Frame_[r] = new QGroupBox(panel_);
        Frame_[r]->setObjectName(QStringLiteral("Frame%1").arg(r + 2));
        auto* fl = new QVBoxLayout(Frame_[r]);
        fl->setContentsMargins(2, 2, 2, 2);
        fl->setSpacing(2);
        chkParam_[r] = new QCheckBox(QString::fromUtf8(kRowCaptions[r]), Frame_[r]);
        chkParam_[r]->setObjectName("chk" + row + "Param");
        cboParam_[r] = new QComboBox(Frame_[r]);
        cboParam_[r]->setObjectName("cbo" + row + "Param");
        optY1_[r] = new QRadioButton(QStringLiteral("Y1"), Frame_[r]);
        optY1_[r]->setObjectName("opt" + row + "ParamY1");
        optY2_[r] = new QRadioButton(QStringLiteral("Y2"), Frame_[r]);
        optY2_[r]->setObjectName("opt" + row + "ParamY2");
        optY1_[r]->setChecked(true);
        // More than appearance: cmdApply_Click reads the enabled state of the Y1 button to tell
        // whether a row is in use.
        for (QWidget* w : {static_cast<QWidget*>(chkParam_[r]), static_cast<QWidget*>(cboParam_[r]),
                           static_cast<QWidget*>(optY1_[r]), static_cast<QWidget*>(optY2_[r])})
            w->setEnabled(false);
        auto* line = new QHBoxLayout;
        line->addWidget(cboParam_[r], 1);
        line->addWidget(optY1_[r]);
        line->addWidget(optY2_[r]);
        fl->addWidget(chkParam_[r]);
        fl->addLayout(line);
        l->addWidget(Frame_[r]);
        const int n = static_cast<int>(r);
        connect(chkParam_[r], &QCheckBox::toggled, this,
                [this, n] { guard_event([&] { chkParam_Click(n); }); });
    }
    auto button = [&](const char* name, const char* caption, const char* tip) {
        auto* b = new QPushButton(QString::fromUtf8(caption), panel_);
        b->setObjectName(QString::fromUtf8(name));
        if (tip) b->setToolTip(QString::fromUtf8(tip));
        b->setAutoDefault(false);
        return b;
    };
    cmdApply_ = button("cmdApply", "&Apply", "Refresh figure");
    cmdPrint_ = button("cmdPrint", "&Print", "Print figure");
    cmdHelp_ = button("cmdHelp", "Help", nullptr);
    cmdBack_ = button("cmdBack", "&Exit", nullptr);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdApply_);
    buttons->addWidget(cmdPrint_);
    auto* buttons2 = new QHBoxLayout;
    buttons2->addWidget(cmdHelp_);
    buttons2->addWidget(cmdBack_);
    l->addStretch(1);
    l->addLayout(buttons);
    l->addLayout(buttons2);
    panel_->setGeometry(0, 0, kPanelWidth / kTwipsPerPixel, 7965 / kTwipsPerPixel);

    chart_ = new charts::Chart2D(this);
    chart_->setObjectName(QStringLiteral("Chart2D1"));
    // Needs chart_ to exist, because a panel that has to grow calls Form_Resize, which places the
    // chart.
    fit_panel();

    connect(cbo2DFileNumb_, &QComboBox::currentIndexChanged, this, [this](int i) {
        // An index of -1 reports an emptied or deselected list and not a choice, so it is passed
        // over.
        if (i >= 0) guard_event([&] { cbo2DFileNumb_Click(); });
    });
    connect(cbo1stParam_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) guard_event([&] { cbo1stParam_Click(); });
    });
    connect(chkShowAnother_, &QCheckBox::toggled, this,
            [this] { guard_event([&] { chkShowAnother_Click(); }); });
    connect(cmdApply_, &QPushButton::clicked, this, [this] { guard_event([&] { cmdApply_Click(); }); });
    connect(cmdPrint_, &QPushButton::clicked, this, [this] { guard_event([&] { cmdPrint_Click(); }); });
    connect(cmdHelp_, &QPushButton::clicked, this, [this] { guard_event([&] { cmdHelp_Click(); }); });
    connect(cmdBack_, &QPushButton::clicked, this, [this] { guard_event([&] { cmdBack_Click(); }); });

    // Key preview: the window sees the keys of its controls first.
    installEventFilter(this);
    // findChildren reaches the widgets that exist now, so this has to follow the creation of the
    // last control.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    // fit_panel places the chart only when the panel had to grow, so it is placed here in any
    // case.
    Form_Resize();
}

// Deletion is deferred after a close or an unload, and a new window may exist by then; the
// comparison keeps this one from clearing the other's pointer.
View2D::~View2D() {
    if (instance() == this) instance() = nullptr;
}

std::string View2D::GetDimension(const std::string& sSearch) const {
    // The namespace has to be spelled out: inside the class the plain name finds this member and
    // not the free function.
    return viewers::GetDimension(m_, sSearch);
}

std::string View2D::label(const std::string& name, const char* axis) const {
    return name + GetDimension(name) + axis;
}

// Fills m_ from the file whose suffix is selected. It has to run before series are sized or
// copied, as both go by m_.nRowCount.
void View2D::LoadMatrix() {
    const std::string suffix = text_of(cbo2DFileNumb_);
    viewers::LoadMatrix(m_, suffix);
}

// Appends a name to the five lists, and selects it in the first one if it is the parameter the
// window was opened for.
void View2D::AddParamInAllLists(const std::string& sNewParam) {
    for (QComboBox* box : {cbo1stParam_, cboParam_[0], cboParam_[1], cboParam_[2], cboParam_[3]}) {
        // Signals are blocked for this pass, so that adding an entry is not taken for a choice by
        // the user.
        const QSignalBlocker hold(box);
        const int kept = box->currentIndex();
        box->addItem(q(sNewParam));
        box->setCurrentIndex(kept); // an empty list would select its first entry
        widen_to_items(*box);
    }
    fit_panel();
    // The blockers are gone by now, so a changed selection emits its signal and cbo1stParam_Click
    // sets Reload_Data.
    if (sNewParam == sFirstParam) cbo1stParam_->setCurrentIndex(cbo1stParam_->count() - 1);
}

namespace {

// Puts the pointer back when the loading procedure ends, however it ends.
struct Busy_Pointer_Off {
    Busy_Pointer_Off() = default;
    Busy_Pointer_Off(const Busy_Pointer_Off&) = delete;
    Busy_Pointer_Off& operator=(const Busy_Pointer_Off&) = delete;
    ~Busy_Pointer_Off() { ui().set_busy(false); }
};

} // namespace

// The order matters: the first parameter's name is settled before the lists are filled, the file
// is selected before the matrix is read, and the matrix is read before the label and the final
// series are made.
void View2D::Form_Load() {
    ErrorScope err{kModule, "Form_Load", Trap::Dialog, "[View2D] Private Sub Form_Load()"};
    const Busy_Pointer_Off busy_off; // also when a step is left in the error dialog
    err.step([&] {
        sFirstParam = Viewed_Key;
        ui().set_busy(true);
        // The first parameter is drawn on Y1, so that axis starts with one series and Y2 with
        // none.
        nSeriesY1 = 1;
        nSeriesY2 = 0;
    });
    Spatial_Viewer& viewer = Parameter_Show_View_Form().viewer();
    err.step([&] {
        // These two keys stand for a whole list and not for one quantity; the entry selected in
        // the spatial viewer supplies the name.
        if (sFirstParam == "CONC")
            sFirstParam = selected(viewer.cboCONC);
        else if (sFirstParam == "CONCM")
            sFirstParam = selected(viewer.cboCONCM);
    });
    err.step([&] {
        sFirstParam = display_name(sFirstParam);
        for (QComboBox* box : {cbo1stParam_, cboParam_[0], cboParam_[1], cboParam_[2], cboParam_[3]}) {
            const QSignalBlocker hold(box);
            box->clear();
        }
        // These ten names take indices 0 to 9 in the lists, so the first substance follows at 10.
        for (const char* name :
             {"Head", "Velocity (X)", "Velocity (Y)", "Velocity (Z)", "Porosity", "Hydraulic Conductivity",
              "Permeability", "Temperature", "Heat Conductivity", "pe"})
            AddParamInAllLists(name);
    });
    err.step([&] {
        const int substances = std::max<int>(Viewed_Substance_Count, 0);
        const int minerals = std::max<int>(Viewed_Mineral_Count, 0);
        // Substances come first and minerals after them: 3 substances and 2 minerals fill elements
        // 0 to 2 and 3 to 4. The counts were raised to at least 0, as a negative sum would turn
        // into a huge size here.
        m_.sSpeciesNames.assign(static_cast<std::size_t>(substances + minerals), std::string{});
        for (int k = 1; k <= substances; ++k) {
            const std::string& name = entry(viewer.cboCONC, k - 1);
            AddParamInAllLists(name);
            m_.sSpeciesNames[static_cast<std::size_t>(k - 1)] = name;
        }
        for (int n = 1; n <= minerals; ++n) {
            const std::string& name = entry(viewer.cboCONCM, n - 1);
            AddParamInAllLists(name);
            m_.sSpeciesNames[static_cast<std::size_t>(substances + n - 1)] = name;
        }
    });
    err.step([&] {
        // Preselects entries 0 to 3, Head and the three velocities, in the extra rows; a row still
        // has to be ticked before it is drawn.
        for (int r = 0; r < 4; ++r)
            cboParam_[static_cast<std::size_t>(r)]->setCurrentIndex(r);
        chkShowAnother_->setChecked(false);
        for (QCheckBox* box : chkParam_)
            box->setChecked(false);
    });
    err.step([&] {
        // Without the block the first addItem would select entry 0 and run the click handler in
        // the middle of the search.
        const QSignalBlocker hold(cbo2DFileNumb_);
        cbo2DFileNumb_->clear();
        for (int n = 1; n <= 100; ++n) {
            const std::string suffix = Monitoring_File_Suffix(n);
            // Numbers without a file are left out, so a list position is not a file number: with
            // files 1 and 4 present, position 1 is file 4.
            if (find_nocase(Monitoring_File_Path(Viewed_File, suffix))) cbo2DFileNumb_->addItem(q(suffix));
        }
        // Back to no selection, so that choosing entry 0 in the next step is a change and emits
        // the signal.
        cbo2DFileNumb_->setCurrentIndex(-1);
    });
    err.step([&] {
        if (cbo2DFileNumb_->count() == 0) qx::raise(380, "Invalid property value");
        Viewed_Monitoring_File = Monitoring_File_Path(Viewed_File, cbo2DFileNumb_->itemText(0).toStdString());
        // Runs cbo2DFileNumb_Click, which shows the point's name and sets Reload_Data; LoadChart
        // needs that flag to copy the first parameter.
        cbo2DFileNumb_->setCurrentIndex(0);
    });
    err.step([&] {
        LoadMatrix();
        // False keeps the chart held, since the legend text is set two steps below.
        LoadChart(false);
    });
    err.step([&] {
        ui().set_busy(false);
        // Cleared once LoadChart has used them; from here on they mark choices made since the last
        // load.
        Reload_File = false;
        Reload_Data = false;
    });
    err.step([&] {
        groups_[0].labels = {q(label(text_of(cbo1stParam_), " on Y1"))};
        // LoadChart sent the series before its label was set, so it is sent again with the label.
        send_series();
        chart_->set_batch(false);
    });
    // Repeated outside the steps, so that the chart is released even if an earlier one failed.
    chart_->set_batch(false);
}

// Marks the data as outdated and shows the new point's name at once; the curves follow with the
// next Apply.
void View2D::cbo2DFileNumb_Click() {
    ErrorScope err{kModule, "cbo2DFileNumb_Click", Trap::Dialog,
                   "[View2D] Private Sub cbo2DFileNumb_Click()"};
    err.step([&] {
        Reload_Data = true;
        Reload_File = true;
        const int n = static_cast<int>(read_number(text_of(cbo2DFileNumb_)));
        // File n belongs to the n-th active point, the numbering the simulator's files follow.
        const int point = Monitoring_File_Point(n);
        const std::string name =
            point > 0 ? core::state().Observation_Bores(point).name.str() : std::string{};
        Label1_->setText(q("Monitoring Point: " + name));
    });
}

void View2D::cbo1stParam_Click() {
    Reload_Data = true;
}

void View2D::chkParam_Click(int row) {
    const auto r = static_cast<std::size_t>(row);
    const bool on = chkParam_[r]->isChecked();
    cboParam_[r]->setEnabled(on);
    optY1_[r]->setEnabled(on);
    optY2_[r]->setEnabled(on);
}

// Only the row check boxes change here. A ticked row keeps its list and axis buttons enabled,
// which is why cmdApply_Click tests this box as well.
void View2D::chkShowAnother_Click() {
    const bool on = chkShowAnother_->isChecked();
    for (QCheckBox* box : chkParam_)
        box->setEnabled(on);
}

// Rebuilds the chart from the current choices: reads the file, collects the ticked rows with their
// labels into the two groups, then has LoadChart add the first parameter and draw.
void View2D::cmdApply_Click() {
    ErrorScope err{kModule, "cmdApply_Click", Trap::Dialog, "[View2D] Public Sub cmdApply_Click()"};
    const Busy_Pointer_Off busy_off; // also when a step is left in the error dialog
    err.step([&] {
        ui().set_busy(true);
        LoadMatrix();
    });
    err.step([&] {
        // Counting starts afresh: the first series of Y1 is reserved for the first parameter, and
        // the rows are numbered after it.
        nSeriesY1 = 1;
        nSeriesY2 = 0;
        chart_->set_batch(true);
    });
    err.step([&] {
        groups_[0].labels = {q(label(text_of(cbo1stParam_), " on Y1"))};
        // Labels belong to series by position, so those of the previous Apply must be gone before
        // new ones are appended.
        groups_[1].labels.clear();
    });
    err.step([&] {
        for (std::size_t r = 0; r < 4; ++r) {
            if (!optY1_[r]->isEnabled() || !chkShowAnother_->isChecked()) continue;
            const std::string name = text_of(cboParam_[r]);
            const bool y1 = optY1_[r]->isChecked();
            // References, so the loop works on the chosen axis's own counter and group. With the
            // 2nd and 4th parameter on Y1 and the 3d on Y2, Y1 ends with 3 series and Y2 with 1.
            std::int16_t& count = y1 ? nSeriesY1 : nSeriesY2;
            Group& g = groups_[y1 ? 0 : 1];
            ++count;
            g.values.resize(static_cast<std::size_t>(count));
            g.values.back().assign(static_cast<std::size_t>(std::max(m_.nRowCount, 0)), 0.0);
            ParamLoadInChart(name, count, y1 ? 1 : 2);
            // Appended once per counted series, which puts label and values at the same index in
            // the group.
            g.labels.push_back(q(label(name, y1 ? " on Y1" : " on Y2")));
        }
    });
    err.step([&] { LoadChart(); });
    err.step([&] { ui().set_busy(false); });
    err.step([&] {
        Reload_Data = false;
        Reload_File = false;
    });
    // A trapped error must not leave the chart held.
    if (chart_->record().batch) chart_->set_batch(false);
}

// Copies one column of m_ into series nNumbSerie, counted from 1, of Y2 when nNumbY is 2 and of Y1
// otherwise.
void View2D::ParamLoadInChart(std::string sCheckWord, std::int16_t nNumbSerie, std::int16_t nNumbY) {
    ErrorScope err{
        kModule, "ParamLoadInChart", Trap::Dialog,
        "[View2D] Private Sub ParamLoadInChart(sCheckWord As String, nNumbSerie As Integer, nNumbY As "
        "Integer)"};
    err.step([&] {
        // An empty name falls back to Temperature, and the first list is set to show it.
        if (sCheckWord.empty()) {
            sCheckWord = "Temperature";
            cbo1stParam_->setCurrentIndex(cbo1stParam_->findText(QStringLiteral("Temperature")));
        }
    });
    err.step([&] {
        const std::int16_t c = Select2DParamNumb(m_, sCheckWord);
        Group& g = groups_[nNumbY == 2 ? 1 : 0];
        if (g.values.size() < static_cast<std::size_t>(nNumbSerie))
            g.values.resize(static_cast<std::size_t>(nNumbSerie));
        std::vector<double>& values = g.values[static_cast<std::size_t>(nNumbSerie - 1)];
        const std::size_t rows = static_cast<std::size_t>(std::max(m_.nRowCount, 0));
        values.resize(rows);
        for (std::size_t t = 1; t <= rows; ++t)
            values[t - 1] = m_.fMatrix(c, static_cast<std::int32_t>(t));
    });
}

// Sets the header and the time axis, updates the first parameter if needed and sends the series.
// With draw false the chart stays held and the caller has to release it.
void View2D::LoadChart(bool draw) {
    ErrorScope err{kModule, "LoadChart", Trap::Dialog, "[View2D] Private Sub LoadChart()"};
    err.step([&] { chart_->set_batch(true); });
    err.step([&] {
        const std::string file = Parameter_Show_View_Form().txtInFileName()->text().toStdString();
        // The suffix takes the place of the file name's last three characters: "model.dat" is
        // shown as "model." followed by the selected suffix.
        const std::string header = " Project file [" +
                                   file.substr(0, file.size() >= 3 ? file.size() - 3 : 0) +
                                   text_of(cbo2DFileNumb_) + "]";
        chart_->set_header(q(header), QString(), 11);
    });
    err.step([&] {
        const std::size_t rows = static_cast<std::size_t>(std::max(m_.nRowCount, 0));
        // Drops series left over from an Apply with more rows ticked; the loop below then brings
        // the remaining ones to the new row count, so that they match times_.
        groups_[0].values.resize(static_cast<std::size_t>(nSeriesY1));
        groups_[1].values.resize(static_cast<std::size_t>(std::max<std::int16_t>(nSeriesY2, 0)));
        for (Group& g : groups_)
            for (auto& v : g.values)
                v.resize(rows);
        times_.assign(rows, 0.0);
        double last = 0;
        for (std::size_t i = 1; i <= rows; ++i) {
            // Column 1 of the matrix holds the time, and both matrix indices count from 1. The
            // largest time ends the axis, whatever the order of the rows.
            times_[i - 1] = m_.fMatrix(1, static_cast<std::int32_t>(i));
            last = std::max(last, times_[i - 1]);
        }
        chart_->set_axis_titles(QStringLiteral(" Time [days]"), QString(), QString());
        chart_->set_x_max(last);
    });
    err.step([&] {
        // While the flag is off, the first series keeps the values an earlier call copied.
        if (Reload_Data) ParamLoadInChart(text_of(cbo1stParam_), 1, 1);
    });
    err.step([&] {
        chart_->set_legend(true);
        send_series();
        if (draw) chart_->set_batch(false);
    });
}

// Replaces the chart's series with the counted ones of both groups; the group index, 0 for Y1 and
// 1 for Y2, is passed on as the axis.
void View2D::send_series() {
    chart_->clear_series();
    const std::size_t counts[2] = {static_cast<std::size_t>(std::max<std::int16_t>(nSeriesY1, 0)),
                                   static_cast<std::size_t>(std::max<std::int16_t>(nSeriesY2, 0))};
    for (int g = 0; g < 2; ++g) {
        const Group& group = groups_[g];
        for (std::size_t s = 0; s < counts[g] && s < group.values.size(); ++s) {
            std::vector<QPointF> points;
            const std::vector<double>& y = group.values[s];
            points.reserve(y.size());
            // Stops at the shorter of the two vectors, so a series and the times may differ in
            // length.
            for (std::size_t i = 0; i < y.size() && i < times_.size(); ++i)
                points.emplace_back(times_[i], y[i]);
            chart_->add_series(s < group.labels.size() ? group.labels[s] : QString(), g, std::move(points));
        }
    }
}

// Code 27 closes the window, 33 goes to the previous file and 34 to the next, with a beep when
// there is none.
void View2D::Form_KeyDown(int KeyCode, int Shift) {
    (void)Shift;
    ErrorScope err{kModule, "Form_KeyDown", Trap::Dialog,
                   "[View2D] Private Sub Form_KeyDown(KeyCode As Integer, Shift As Integer)"};
    err.step([&] {
        const int index = cbo2DFileNumb_->currentIndex();
        if (KeyCode == 27) {
            close();
        } else if (KeyCode == 33) {
            if (index > 0) {
                // The change of selection runs cbo2DFileNumb_Click first, so Reload_Data is set by
                // the time Apply reaches LoadChart.
                cbo2DFileNumb_->setCurrentIndex(index - 1);
                cmdApply_Click();
            } else {
                ui().beep();
            }
        } else if (KeyCode == 34) {
            // With 3 files, index 1 moves on to 2 and index 2 beeps; an empty list, with index -1
            // and count 0, beeps too.
            if (index < cbo2DFileNumb_->count() - 1) {
                cbo2DFileNumb_->setCurrentIndex(index + 1);
                cmdApply_Click();
            } else {
                ui().beep();
            }
        }
    });
}

bool View2D::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const int code = key == Qt::Key_Escape     ? 27
                         : key == Qt::Key_PageUp   ? 33
                         : key == Qt::Key_PageDown ? 34
                                                   : 0;
        if (code != 0) {
            guard_event([&] { Form_KeyDown(code, 0); });
            // Consumes the key, so a focused list does not act on it as well and it does not
            // travel up to parents that carry the same filter and would handle it again.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void View2D::cmdPrint_Click() {
    ErrorScope err{kModule, "cmdPrint_Click", Trap::Dialog, "[View2D] Private Sub cmdPrint_Click()"};
    err.step([&] { Print_Chart_Page(*this, "_time.pdf", [&] { return chart_->print(); }); });
}

void View2D::cmdHelp_Click() {
    ErrorScope err{kModule, "cmdHelp_Click", Trap::Dialog, "[View2D] Private Sub cmdHelp_Click()"};
    err.step([&] { hooks().Call_Help(70); });
}

void View2D::cmdBack_Click() {
    close();
}

void View2D::fit_panel() {
    // The panel keeps its width unless a caption or a parameter name needs more; the window grows
    // with it, so the chart keeps its width.
    // The lists may have widened since the layouts last measured them.
    for (QGroupBox* frame : Frame_) {
        // The inner layouts come first, since the panel's own size hint is built from theirs.
        frame->layout()->invalidate();
        frame->layout()->activate();
    }
    panel_->layout()->invalidate();
    panel_->layout()->activate();
    const int wanted = std::max(kPanelWidth / kTwipsPerPixel, panel_->minimumSizeHint().width());
    const int extra = wanted - panel_->width();
    // A panel that is already wide enough stays as it is; nothing here makes it narrower again.
    if (extra <= 0) return;
    panel_->resize(wanted, panel_->height());
    resize(width() + extra, height());
    Form_Resize();
}

void View2D::Form_Resize() {
    ErrorScope err{kModule, "Form_Resize", Trap::Dialog, "[View2D] Private Sub Form_Resize()"};
    err.step([&] {
        const int W = width() * kTwipsPerPixel;
        const int extra = panel_->width() - kPanelWidth / kTwipsPerPixel;
        // At 807 pixels with a 200-pixel panel, 12105 - 3036 = 9069 twips give 604 pixels. If the
        // panel grows to 230 and the window to 837, the quotient is 634, and less the extra 30 it
        // is 604 again. The floor of 0 covers a window narrower than the panel.
        chart_->setGeometry(panel_->width(), 0, std::max(0, (W - kPanelMargin) / kTwipsPerPixel - extra),
                            height());
    });
}

void View2D::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    guard_event([&] { Form_Resize(); });
}

// Clears the pointer so that the next View2D_Form builds a new window, and defers the deletion,
// because the close may come from a key or button handler of this object that is still running.
// After Unload_View2D the pointer no longer matches and the deletion is already arranged.
void View2D::closeEvent(QCloseEvent* event) {
    event->accept();
    if (instance() == this) {
        instance() = nullptr;
        deleteLater();
    }
}

// ---- The one instance ----

View2D& View2D_Form() {
    if (!instance()) {
        // Stored before Form_Load runs, so a call to View2D_Form during loading gets this window
        // and does not build a second one.
        instance() = new View2D();
        instance()->Form_Load();
    }
    return *instance();
}

// Answers without creating a window, as View2D_Form would.
bool View2D_Loaded() {
    return instance() != nullptr;
}

// Raising and activating bring a window that is already open to the front, which show alone does
// not do.
void Show_View2D() {
    View2D& f = View2D_Form();
    f.show();
    f.raise();
    f.activateWindow();
}

// Clears the pointer first, so the window counts as unloaded at once although its deletion waits
// for the event loop. Without a window it does nothing.
void Unload_View2D() {
    View2D* f = instance();
    instance() = nullptr;
    if (!f) return;
    f->hide();
    f->deleteLater();
}

} // namespace qx::viewers
