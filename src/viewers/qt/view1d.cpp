/*
 * Draws one curve in a modal dialog, either a value against altitude from a monitoring log or a
 * value against time from a mass-balance file; the sign of Graph_Parameter picks the mode.
 * Show_View1D builds the window, Form_Load sets titles and axes, and Load_Matrix has one of two
 * readers fill values_ and positions_ before it hands the points to the chart. Form_Load checks
 * the balance pointer before anything follows it. Log columns are found from the substance and
 * mineral counts, which the axis title and the data reader work out by the same rule.
 */
#include "viewers/qt/view1d.h"

#include "core/services/qt/center_window.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/guard.h"
#include "platform/numbers.h"
#include "platform/qt/modal.h"
#include "platform/qt_charts/chart2d.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"
#include "platform/text_units.h"
#include "viewers/qt/chart_print.h"
#include "viewers/qt/rewrite_window.h"
#include "viewers/well_logs.h"

#include <QAction>
#include <QMenuBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <optional>

namespace qx::viewers {

namespace {

constexpr const char* kModule = "View1D";
// Window sizes are divided as integers, so 7000 twips become 466 pixels and the rest is dropped.
constexpr int kTwipsPerPixel = 15;

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

std::string trim(const std::string& s) {
    return std::string(strip_blanks(s, " "));
}

// The x-axis title and the ".cal" field (from 1) of a log parameter; field 0 when it is beyond the
// last mineral.
std::pair<std::string, int> log_parameter(int p, int S, int M) {
    static const char* const fixed[] = {"Temperature [°C]", "Hydraulic Head [m]", "Pressure [MPa]",
                                        "Density [kg/m3]",  "Porosity [-]",       "Permeability [m2]",
                                        "Vx [m/s]",         "Vy [m/s]",           "Vz [m/s]"};
    // Matched by position to the titles above: parameter 0, the temperature, is field 8. Fields 1
    // to 3 are absent; field 3 is the altitude that Get_Array uses as the position.
    static const int fields[] = {8, 7, 12, 6, 5, 4, 9, 10, 11};
    if (p >= 0 && p <= 8) return {fixed[p], fields[p]};
    // Substances start at field 13 and minerals follow them. With S = 3 and M = 2, parameters 9 to
    // 11 give fields 13 to 15, parameters 12 and 13 give 16 and 17, and 14 falls through to field
    // 0.
    if (p >= 9 && p <= 8 + S) return {"Solute [mmol/L]", p + 4};
    if (p >= 9 + S && p <= 8 + S + M) return {"Mineral [mol/m3]", p + 4};
    return {"", 0};
}

// The free-format numbers of one line.
std::vector<double> line_values(std::string_view line) {
    std::vector<double> v;
    FreeFormatCursor cursor(line);
    while (const auto x = cursor.next_number())
        v.push_back(*x);
    return v;
}

// The monitoring log of the monitoring-logs window's result file.
std::string log_path() {
    const std::string result = ReWrite_Form().Result_File;
    // The last four characters give way to ".cal", so "run.out" becomes "run.cal". A shorter name
    // is dropped whole, where a plain size() - 4 would wrap around.
    return result.substr(0, result.size() >= 4 ? result.size() - 4 : 0) + ".cal";
}

// The substance and mineral counts of a log for the axis title: line 2's counts, the minerals
// counted on the first data line when it names no substances. An unreadable log gives none (its
// reading reports it).
Log_Counts log_counts(const std::string& path) {
    try {
        TextIn in(path);
        std::vector<std::string> lines;
        for (int n = 1; n <= 4 && !in.eof(); ++n)
            lines.push_back(in.line_input());
        Log_Counts c = Read_Log_Counts(lines.size() >= 2 ? lines[1] : std::string());
        // Twelve fields come before the substances and minerals, so a data line of 15 values means
        // 3 minerals; the floor of 0 covers a line with fewer than 12.
        if (!c.substances_given && lines.size() >= 4)
            c.minerals = std::max(0, static_cast<int>(line_values(lines[3]).size()) - 12);
        return c;
    } catch (const RuntimeError&) {
        return {};
    }
}

} // namespace

// Stores the balance pointer without copying what it points to, so the caller's struct has to
// outlive the dialog. The chart has no data until Form_Load runs.
View1D::View1D(QWidget* parent, const View1D_Balance* balance) : QDialog(parent), balance_(balance) {
    setObjectName(QStringLiteral("View1D"));
    auto* menu = new QMenuBar(this);
    QAction* exit = menu->addAction(QStringLiteral("&Exit"));
    exit->setObjectName(QStringLiteral("mnuExit"));
    QAction* print = menu->addAction(QStringLiteral("&Print"));
    print->setObjectName(QStringLiteral("mnuPrint"));
    connect(exit, &QAction::triggered, this, [this] { guard_event([&] { mnuExit_Click(); }); });
    connect(print, &QAction::triggered, this, [this] { guard_event([&] { mnuPrint_Click(); }); });
    Chart2D1_ = new charts::Chart2D(this);
    Chart2D1_->setObjectName(QStringLiteral("Chart2D1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(menu);
    layout->addWidget(Chart2D1_);
}

View1D::~View1D() = default;

bool View1D::balance_mode() const {
    return core::state().Graph_Parameter < 0;
}

void View1D::Form_Load() {
    ErrorScope err{kModule, "Form_Load", Trap::Dialog, "[View1D] Private Sub Form_Load()"};
    const auto& s = core::state();
    err.step([&] {
        core::Center_Window(this);
        // The top left corner comes from centring the window at its earlier size; the resize then
        // moves only the right and bottom edges.
        const QPoint corner = pos();
        resize(6000 / kTwipsPerPixel, 7000 / kTwipsPerPixel);
        move(corner);
    });
    err.step([&] {
        if (balance_mode() && !balance_)
            qx::raise(5, "The balance chart was opened without the mass-balance window's lists.");
    });
    // The steps below read balance_ without testing it, so a missing pointer in balance mode has
    // to end the procedure here.
    if (err.left()) return;
    err.step([&] {
        // Holds the chart while titles, fonts and legend are set; Load_Matrix releases it once the
        // curve is in.
        Chart2D1_->set_batch(true);
        if (!balance_mode()) {
            Chart2D1_->set_header(q("Monitoring Point: " + trim(s.Monitor_Record(s.Graph_Point))), QString(),
                                  11);
            setWindowTitle(QStringLiteral("Parameter versus Depth"));
        } else {
            Chart2D1_->set_header(q("Mass Balance in direction of " + trim(balance_->direction_text)),
                                  QString(), 11);
            setWindowTitle(QStringLiteral("Mass Balance Boundary"));
        }
        Chart2D1_->set_x_axis_font(QStringLiteral("Arial"), 11);
        Chart2D1_->set_legend(true);
        Chart2D1_->set_legend_size(8);
        if (!balance_mode()) {
            // The title follows the log's own counts (line 2), as the values do.
            const Log_Counts c = log_counts(log_path());
            const int S = c.substances, M = c.minerals;
            Chart2D1_->set_axis_titles(q(log_parameter(s.Graph_Parameter, S, M).first),
                                       QStringLiteral("Altitude [m]"), QString());
        } else {
            Chart2D1_->set_axis_titles(QStringLiteral("Time [days]"),
                                       q(balance_->parameter_text + " " + balance_->mode_text), QString());
        }
    });
    err.step([&] { Load_Matrix(); });
}

void View1D::Load_Matrix() {
    ErrorScope err{kModule, "Load_Matrix", Trap::Dialog, "[View1D] Public Sub Load_Matrix()"};
    // Emptied first: the readers hand over both vectors only after a complete read, so a failed
    // one leaves them empty and not with the previous curve.
    values_.clear();
    positions_.clear();
    err.step([&] {
        if (!balance_mode())
            Get_Array();
        else
            Get_MB_Array();
    });
    err.step([&] {
        Chart2D1_->set_batch(true);
        Chart2D1_->clear_series();
        std::vector<QPointF> points;
        points.reserve(values_.size());
        // Indexing positions_ by the size of values_ relies on the readers adding to both once per
        // row. The position is y in a log, where it is the altitude, and x in a balance, where it
        // is the time.
        for (std::size_t i = 0; i < values_.size(); ++i)
            points.push_back(balance_mode() ? QPointF(positions_[i], values_[i])
                                            : QPointF(values_[i], positions_[i]));
        Chart2D1_->add_series(QStringLiteral("Parameter 1"), 0, std::move(points));
        Chart2D1_->set_batch(false);
    });
}

// Makes two passes over the log: the first counts the data lines of the first point, the second
// finds the chosen point's heading and reads that many lines below it. The chosen point therefore
// needs at least as many lines as the first.
void View1D::Get_Array() {
    ErrorScope err{kModule, "Get_Array", Trap::Dialog, "[View1D] Public Sub Get_Array()"};
    const auto& s = core::state();
    err.step([&] {
        const std::string path = log_path();
        TextIn in(path);
        // Running out of lines is an error everywhere but in the counting loop, so a point that is
        // not in the log ends the heading search with error 62.
        const auto next = [&] {
            if (in.eof()) qx::raise(62, path + " ends before the data of the chosen point.");
            return in.line_input();
        };
        next();
        const Log_Counts counts = Read_Log_Counts(next());
        next();
        // The points' data lines: as many as the first point has.
        int n = 0;
        while (!in.eof()) {
            const std::string line = in.line_input();
            // A data line starts with a blank; an empty line or one that starts with anything else
            // closes the block.
            if (line.empty() || line[0] != ' ') break;
            ++n;
        }
        if (n == 0) qx::raise(9, path + " holds no data line for its first point.");

        in.seek(0);
        const std::string heading = "Monitoring Point: " + s.Monitor_Record(s.Graph_Point);
        for (;;) {
            if (next().find(heading) != std::string::npos) break;
        }
        std::vector<double> values, positions;
        for (int r = 1; r <= n; ++r) {
            const std::vector<double> fields = line_values(next());
            const int S = counts.substances;
            // Same rule as in log_counts, applied line by line. If S is 0 and a line without given
            // counts has 15 values, M is 3 and 15 are expected, so the check below then catches
            // just lines with fewer than 12.
            const int M =
                counts.substances_given ? counts.minerals : std::max(0, static_cast<int>(fields.size()) - 12);
            const std::size_t expected = 12 + static_cast<std::size_t>(S + M);
            if (fields.size() < expected)
                qx::raise(62, path + ": a data line of " + trim(s.Monitor_Record(s.Graph_Point)) +
                                  " holds fewer than " + std::to_string(expected) + " values.");
            const int field = log_parameter(s.Graph_Parameter, S, M).second;
            if (field < 1)
                qx::raise(9,
                          "The log holds no value of parameter " + std::to_string(s.Graph_Parameter) + ".");
            positions.push_back(fields[2]);
            // Field numbers count from 1, so the temperature's field 8 is element 7.
            values.push_back(fields[static_cast<std::size_t>(field - 1)]);
        }
        values_ = std::move(values);
        positions_ = std::move(positions);
    });
}

void View1D::Get_MB_Array() {
    ErrorScope err{kModule, "Get_MB_Array", Trap::Dialog, "[View1D] Public Sub Get_MB_Array()"};
    err.step([&] {
        const std::string path = core::Model_Stem() + ".fwp";
        const Mass_Balance_File f = Read_Mass_Balance(path);
        if (f.rows.empty()) qx::raise(9, path + " holds no data line.");
        const int k = balance_->parameter_position, m = balance_->mode_position;
        // Columns count from 1 and are checked for each row, so a row too short for the chosen
        // parameter raises an error and is not read past its end.
        const auto field = [&](const std::vector<double>& row, int n) {
            if (n < 1 || n > static_cast<int>(row.size()))
                qx::raise(9, path + " has no column " + std::to_string(n) + " for " +
                                 balance_->parameter_text + ".");
            return row[static_cast<std::size_t>(n - 1)];
        };
        std::vector<double> values, positions;
        for (const auto& row : f.rows) {
            positions.push_back(field(row, 1));
            // Parameter position 0 is column 4. For a row 10, 2, 6, 12 and k = 0, mode 0 plots 12
            // / 6 = 2, mode 1 plots 12, and a higher mode plots 6 / 2 = 3 whatever the parameter
            // is.
            if (m == 0)
                values.push_back(field(row, k + 4) / field(row, 3));
            else if (m == 1)
                values.push_back(field(row, k + 4));
            else
                values.push_back(field(row, 3) / field(row, 2));
        }
        values_ = std::move(values);
        positions_ = std::move(positions);
    });
}

void View1D::mnuPrint_Click() {
    ErrorScope err{kModule, "mnuPrint_Click", Trap::Dialog, "[View1D] Private Sub mnuPrint_Click()"};
    err.step([&] {
        Print_Chart_Page(*this, balance_mode() ? "_balance.pdf" : "_log.pdf",
                         [&] { return Chart2D1_->print(); });
    });
}

void View1D::mnuExit_Click() {
    ErrorScope err{kModule, "mnuExit_Click", Trap::Dialog, "[View1D] Private Sub mnuExit_Click()"};
    err.step([&] { done(QDialog::Accepted); });
}

// Loads before showing, so the chart is filled when the dialog appears. The form lives on the
// stack and is gone on return, so the balance struct is needed just for the length of this call.
void Show_View1D(QWidget* parent, const View1D_Balance* balance) {
    View1D form(parent, balance);
    form.Form_Load();
    exec_modal(form);
}

} // namespace qx::viewers
