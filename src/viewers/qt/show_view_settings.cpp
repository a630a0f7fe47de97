// The chart-view controls of the spatial viewer: plot type, plot options, scales, perspective,
// rotation angles with their spin boxes, grid lines; the key filter and limits of the number boxes;
// the settings file that keeps them per viewed file, with the Default and Exit buttons.

#include "viewers/qt/parameter_show_view.h"

#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/guard.h"
#include "platform/numbers.h"
#include "platform/text_units.h"
#include "platform/typed_numbers.h"
#include "platform/ui.h"
#include "viewers/qt/other_window.h"
#include "viewers/settings_file_name.h"
#include "viewers/show2d.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <optional>

namespace qx::viewers {

namespace {

// The ErrorScope objects below carry this as their module name, next to the name of the method
// that failed.
constexpr const char* kModule = "Parameter_Show_View";

// The position in this list is the index of the box in chkOptions_, and also its place in the
// settings file. Moving or inserting a caption shifts the fixed indices used in OptPlot_Click and
// chkOptions_Click (0, 6 and 7 are the mesh boxes) and makes files already saved load into the
// wrong boxes.
constexpr const char* kOptionCaptions[12] = {"Mesh",   "Shaded",        "Contour",         "Zones",
                                             "Solid",  "Hidden Lines",  "X Mesh",          "Y Mesh",
                                             "Legend", "Double Buffer", "Contoured Floor", "Zoned Floor"};
// Same order as the captions: Mesh, Shaded, Zones, X Mesh, Y Mesh, Legend and Double Buffer start
// checked. cmdDefault_Click goes back to these values as well.
constexpr bool kOptionInitial[12] = {true, true, false, true, false, false,
                                     true, true, true,  true, false, false};

} // namespace

// Builds the controls top to bottom into one panel and stores the pointers in members; the object
// names set on the way are what box() and check() search by. Initial states are set before the
// signals are connected, so no handler runs while some of the pointers it uses are still null. The
// panel and the timer are children of this window, which deletes them.
QWidget* Parameter_Show_View::build_chart_controls() {
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);

    auto* plot_row = new QHBoxLayout;
    auto* label1 = new QLabel(QStringLiteral("Plot :"), panel);
    label1->setObjectName(QStringLiteral("Label1"));
    plot_row->addWidget(label1);
    const char* plot_captions[] = {"2D Projection", "3D Surface"};
    for (int n = 0; n < 2; ++n) {
        auto* o = new QRadioButton(QString::fromUtf8(plot_captions[n]), panel);
        o->setObjectName(QStringLiteral("OptPlot_%1").arg(n));
        plot_row->addWidget(o);
        OptPlot_[static_cast<std::size_t>(n)] = o;
    }
    // Has to stay ahead of the connect calls: OptPlot_Click uses Frame1_, the option boxes and the
    // angle controls, which are created further down.
    OptPlot_[1]->setChecked(true);
    for (int n = 0; n < 2; ++n)
        connect(OptPlot_[static_cast<std::size_t>(n)], &QRadioButton::toggled, this, [this, n](bool on) {
            // A change of plot type toggles both radio buttons, one off and one on. Acting on the
            // one that goes on gives one OptPlot_Click per change.
            if (on) guard_event([&] { OptPlot_Click(n); });
        });
    plot_row->addStretch(1);
    column->addLayout(plot_row);

    Frame1_ = new QGroupBox(QStringLiteral("Plot Properties"), panel);
    Frame1_->setObjectName(QStringLiteral("Frame1_1"));
    auto* grid = new QGridLayout(Frame1_);
    for (int n = 0; n < 12; ++n) {
        auto* c = new QCheckBox(QString::fromUtf8(kOptionCaptions[n]), Frame1_);
        c->setObjectName(QStringLiteral("chkOptions_%1").arg(n));
        // Set before the connect below. Checking Mesh (n = 0) would otherwise call
        // chkOptions_Click, which reaches for boxes 6 and 7 before they are made.
        c->setChecked(kOptionInitial[n]);
        chkOptions_[static_cast<std::size_t>(n)] = c;
        if (n == 5)
            c->setVisible(false); // "Hidden Lines": kept, saved and read, never shown
        else
            grid->addWidget(c, n / 3, n % 3);
        // The handler is told the index, not the new state; it reads the states from the boxes
        // themselves.
        connect(c, &QCheckBox::toggled, this, [this, n] { guard_event([&] { chkOptions_Click(n); }); });
    }
    // Makes a number box whose events pass through this window first. A number box created without
    // this helper would miss that filter.
    auto line = [&](const char* name, const char* text, QWidget* parent) {
        auto* e = new QLineEdit(QString::fromUtf8(text), parent);
        e->setObjectName(QString::fromUtf8(name));
        e->installEventFilter(this);
        return e;
    };
    auto* lblScale = new QLabel(QStringLiteral("Scale:"), Frame1_);
    lblScale->setObjectName(QStringLiteral("lblScale"));
    txtXScale_ = line("txtXScale", "150", Frame1_);
    txtYScale_ = line("txtYScale", "100", Frame1_);
    // The twelve options fill rows 0 to 3 of the grid (n = 11 lands in row 3, column 2), so the
    // scales start in row 4.
    grid->addWidget(lblScale, 4, 0);
    grid->addWidget(txtXScale_, 4, 1);
    grid->addWidget(txtYScale_, 4, 2);
    lblPerspective_ = new QLabel(QStringLiteral("Perspective :"), Frame1_);
    lblPerspective_->setObjectName(QStringLiteral("lblPerspective"));
    txtPerspective_ = line("txtPerspective", "2.5", Frame1_);
    grid->addWidget(lblPerspective_, 5, 0);
    grid->addWidget(txtPerspective_, 5, 1);
    column->addWidget(Frame1_);

    auto* angles = new QGroupBox(panel);
    auto* ag = new QGridLayout(angles);
    lblAngle_ = new QLabel(QStringLiteral("Angle:"), angles);
    lblAngle_->setObjectName(QStringLiteral("lblAngle"));
    ag->addWidget(lblAngle_, 0, 0);
    // Builds one axis row and hands the three widgets back through the reference parameters, which
    // are the members themselves. The object names come from the axis letter: "X" gives lblXAngle,
    // txtXAngle and chkXSpin.
    auto angle_row = [&](int row, const char* axis, const char* text, QLabel*& label, QLineEdit*& box,
                         QCheckBox*& spin) {
        label = new QLabel(QString::fromUtf8(axis), angles);
        label->setObjectName(QStringLiteral("lbl%1Angle").arg(QString::fromUtf8(axis)));
        box = line((std::string("txt") + axis + "Angle").c_str(), text, angles);
        spin = new QCheckBox(QStringLiteral("Spin"), angles);
        spin->setObjectName(QStringLiteral("chk%1Spin").arg(QString::fromUtf8(axis)));
        ag->addWidget(label, row, 1);
        ag->addWidget(box, row, 2);
        ag->addWidget(spin, row, 3);
    };
    // The starting angles 45, 0 and 45 are repeated as literals in cmdDefault_Click; a change here
    // needs the same change there.
    angle_row(0, "X", "45", lblXAngle_, txtXAngle_, chkXSpin_);
    angle_row(1, "Y", "0", lblYAngle_, txtYAngle_, chkYSpin_);
    angle_row(2, "Z", "45", lblZAngle_, txtZAngle_, chkZSpin_);

    auto* lblGridlines = new QLabel(QStringLiteral("Grid Lines:"), angles);
    lblGridlines->setObjectName(QStringLiteral("lblGridlines"));
    ag->addWidget(lblGridlines, 3, 0);
    auto grid_box = [&](const char* name, const char* caption, int row, int col) {
        auto* c = new QCheckBox(QString::fromUtf8(caption), angles);
        c->setObjectName(QString::fromUtf8(name));
        ag->addWidget(c, row, col);
        return c;
    };
    const char* rows[] = {"lblXGrid", "lblYGrid", "lblZGrid"};
    for (int r = 0; r < 3; ++r) {
        // The axis letter is counted up from 'X': r = 1 gives Y, r = 2 gives Z.
        auto* l = new QLabel(QString(QChar('X' + r)), angles);
        l->setObjectName(QString::fromUtf8(rows[r]));
        ag->addWidget(l, 4 + r, 1);
    }
    // The letter after "chk" is the row's axis, the last two are the plane in the caption: chkYXY
    // is row Y, plane XY. Rows 4 to 6 match the axis labels placed by the loop above.
    chkXXY_ = grid_box("chkXXY", "XY", 4, 2);
    chkXXZ_ = grid_box("chkXXZ", "XZ", 4, 3);
    chkYXY_ = grid_box("chkYXY", "XY", 5, 2);
    chkYYZ_ = grid_box("chkYYZ", "YZ", 5, 3);
    chkZXZ_ = grid_box("chkZXZ", "XZ", 6, 2);
    chkZYZ_ = grid_box("chkZYZ", "YZ", 6, 3);
    column->addWidget(angles);

    Timer1_ = new QTimer(this);
    Timer1_->setObjectName(QStringLiteral("Timer1"));
    // The interval is set here but the timer is not started.
    Timer1_->setInterval(kSpinInterval);
    connect(Timer1_, &QTimer::timeout, this, [this] { guard_event([&] { Timer1_Timer(); }); });
    return panel;
}

// Searches the children at any depth by object name. A name that matches no QLineEdit gives null,
// so a caller must spell it exactly as it was set.
QLineEdit* Parameter_Show_View::box(const char* name) const {
    return findChild<QLineEdit*>(QString::fromUtf8(name));
}

QCheckBox* Parameter_Show_View::check(const char* name) const {
    return findChild<QCheckBox*>(QString::fromUtf8(name));
}

// Switches the window between the flat projection (0) and the surface (1); another index changes
// nothing. Mesh and Shaded are set to follow the plot type, so a choice made there by hand is lost
// on a switch, while the other options keep their check marks and are at most greyed.
void Parameter_Show_View::OptPlot_Click(int Index) {
    ErrorScope err{kModule, "OptPlot_Click", Trap::Dialog,
                   "[Parameter_Show_View] Public Sub OptPlot_Click(Index As Integer)"};
    err.step([&] {
        if (Index != 0 && Index != 1) return;
        const bool surface = Index == 1;
        Frame1_->setTitle(surface ? QStringLiteral("3D Surface / Plot Properties")
                                  : QStringLiteral("2D Projection / Plot Properties"));
        // If this changes the box, its toggled signal runs chkOptions_Click at once, which enables
        // or greys X Mesh and Y Mesh. The loop below then gives those two the same state, because
        // Mesh equals surface here.
        chkOptions_[0]->setChecked(surface);
        chkOptions_[1]->setChecked(surface);
        for (int n : {0, 6, 7, 1, 4, 10, 11, 5})
            chkOptions_[static_cast<std::size_t>(n)]->setEnabled(surface);
        // Zones is enabled for the surface but left as it is for the projection, which is why it
        // is missing from the list above.
        if (surface) chkOptions_[3]->setEnabled(true);
        for (QWidget* w : std::initializer_list<QWidget*>{
                 lblPerspective_, txtPerspective_, lblAngle_, lblXAngle_, txtXAngle_, chkXSpin_, lblYAngle_,
                 txtYAngle_, chkYSpin_, lblZAngle_, txtZAngle_, chkZSpin_})
            w->setEnabled(surface);
    });
}

// Runs for a change of any option, but the outcome depends on Mesh alone: without it X Mesh and Y
// Mesh are greyed. Their check marks stay and are still saved.
void Parameter_Show_View::chkOptions_Click(int Index) {
    (void)Index;
    const bool mesh = chkOptions_[0]->isChecked();
    chkOptions_[6]->setEnabled(mesh);
    chkOptions_[7]->setEnabled(mesh);
}

// Lets digits, the point (46), Backspace (8) and Tab (9) through and turns any other code into 0,
// which callers read as "swallow the key". A minus sign (45) or a comma (44) therefore becomes 0.
void Parameter_Show_View::CheckKeyCode(int& KeyAscii) {
    const bool digit = KeyAscii >= 48 && KeyAscii <= 57;
    if (!(digit || KeyAscii == 46 || KeyAscii == 8 || KeyAscii == 9)) KeyAscii = 0;
}

// Returns true when the box must not receive the key. The key is first turned into a character
// code, then judged by CheckKeyCode, and last by the length the text would have.
bool Parameter_Show_View::number_key_dropped(QLineEdit* box, QKeyEvent* key) {
    int code = 0;
    switch (key->key()) {
    case Qt::Key_Backspace:
        code = 8;
        break;
    case Qt::Key_Tab:
        code = 9;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // CheckKeyCode does not accept 13, so Enter is kept from the box.
        code = 13;
        break;
    default:
        // Keys without a character (arrows, Delete, Home, End) are no key presses.
        if (key->text().isEmpty() || key->text().at(0).unicode() == 127 ||
            (key->modifiers() & Qt::ControlModifier))
            return false;
        code = key->text().at(0).unicode();
    }
    // Tab leaves here, ahead of the length test, which would otherwise hold the focus in a full
    // box.
    if (code == 9) return false;
    CheckKeyCode(code);
    if (code == 0) return true;
    // Backspace shortens the text, so it too must skip the length test or a full box could not be
    // corrected.
    if (code == 8) return false;
    // Typing adds at most the box's number of characters; code may write more.
    int limit = 10;
    if (box == txtXScale_ || box == txtYScale_)
        limit = 3;
    else if (box == txtPerspective_)
        limit = 5;
    // Selected characters do not count, as typing replaces them. With "150" in the X scale and
    // nothing selected, 3 >= 3 drops a further digit; with "5" selected, 3 - 1 = 2 is below 3 and
    // the digit is taken.
    return box->text().size() - box->selectedText().size() >= limit;
}

// Brings a number back into its range when the user leaves the box; a box that is not in the table
// is left alone. Values are clamped, not wrapped: an angle of 400 becomes 360, not 40, and a
// perspective of 0 becomes 1. A value within the range keeps its text exactly as typed.
void Parameter_Show_View::number_box_LostFocus(QLineEdit* box) {
    struct Rule {
        QLineEdit* box;
        const char* name;
        double upper, lower;
    };
    const Rule rules[] = {{txtXAngle_, "txtXAngle", 360, 0}, {txtYAngle_, "txtYAngle", 360, 0},
                          {txtZAngle_, "txtZAngle", 360, 0}, {txtXScale_, "txtXScale", 5000, 1},
                          {txtYScale_, "txtYScale", 500, 1}, {txtPerspective_, "txtPerspective", 100, 1}};
    for (const Rule& r : rules) {
        if (r.box != box) continue;
        // The procedure name is put together from the box name, so that an error report names the
        // box concerned, for example txtXScale_LostFocus.
        const std::string proc = std::string(r.name) + "_LostFocus";
        ErrorScope err{kModule, proc, Trap::Dialog, "[Parameter_Show_View] Private Sub " + proc + "()"};
        err.step([&] {
            // Text that does not read as a number stays as it is; typed_number_refused is the
            // place that tells the user about refused input.
            if (misread_number(box->text().toStdString())) return;
            const double v = read_number(box->text().toStdString());
            if (v > r.upper)
                box->setText(QString::fromStdString(short_text(r.upper)));
            else if (v < r.lower)
                box->setText(QString::fromStdString(short_text(r.lower)));
        });
    }
}

// Checks the boxes in the listed order and stops at the first refusal: beep, message, focus on
// that box, result true. A caller has to give up its action on true; false means that none of the
// six was refused.
bool Parameter_Show_View::typed_number_refused() {
    const std::pair<const char*, QLineEdit*> boxes[] = {
        {"Scale", txtXScale_},   {"Scale", txtYScale_},   {"Perspective", txtPerspective_},
        {"Angle X", txtXAngle_}, {"Angle Y", txtYAngle_}, {"Angle Z", txtZAngle_}};
    for (const auto& [caption, box] : boxes) {
        if (const auto refusal = typed_number_refusal(caption, box->text().toStdString())) {
            ui().beep();
            ui().message_box(*refusal, MsgButtons::OK, MsgIcon::Exclamation);
            box->setFocus();
            return true;
        }
    }
    return false;
}

// Enter anywhere the form sees it acts as the Show button. The code is set to 0 first, which tells
// the caller through the reference that the key has been used.
void Parameter_Show_View::Form_KeyPress(int& KeyAscii) {
    if (KeyAscii == 13) {
        KeyAscii = 0;
        cmdShow3D_Click();
    }
}

// ---- The settings file ----

namespace {

// The whole text as a number, or nothing (an empty text, or one with more than a number in it).
std::optional<double> whole_number(const std::string& text) {
    std::string t(strip_blanks(text, " "));
    // std::from_chars takes a leading minus but not a plus, so the plus is removed. The empty test
    // follows this step so that a lone "+" also counts as no number.
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    if (t.empty()) return std::nullopt;
    double v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // The end pointer must have reached the end of the text; "45abc" would otherwise pass as 45.
    if (ec != std::errc{} || end != t.data() + t.size()) return std::nullopt;
    return v;
}

// Used for the check box lines. A line that is no number raises error 13, which ends the loading
// step in LoadINI.
std::int16_t line_int16(const std::string& line) {
    const auto v = whole_number(line);
    if (!v) raise(13, "Type mismatch: the settings line \"" + line + "\" is no whole number.");
    return to_int16(*v);
}

// Takes true and false in any letter case, or a number, where anything but 0 is true: "-1" is
// true, "0" is false. Other text raises error 13.
bool line_truth(const std::string& line) {
    const std::string t = fold_case(strip_blanks(line, " "));
    if (t == "true") return true;
    if (t == "false") return false;
    const auto v = whole_number(line);
    if (!v) raise(13, "Type mismatch: the settings line \"" + line + "\" is no truth value.");
    return *v != 0;
}

// A line of the first three is stale when it is empty, a single blank, no 16-bit whole number, or
// 0 from a text other than "0".
bool stale_line(const std::string& line) {
    if (line.empty() || line == " ") return true;
    const auto v = whole_number(line);
    // The bounds differ on purpose of rounding halves to the even neighbour: -32768.5 goes to
    // -32768, which fits 16 bits, while 32767.5 would go to 32768, which does not.
    if (!v || *v < -32768.5 || *v >= 32767.5) return true;
    // A zero must be written plainly: "0" is accepted, "0.0" or "00" is stale.
    return to_int16(*v) == 0 && strip_blanks(line, " ") != "0";
}

// Splits the settings text up front, then hands out one line per call. Lines have no keys, so a
// value is known by its position alone and the calls must follow the order in which SaveINI wrote
// them.
struct Line_Reader {
    std::vector<std::string> lines;
    std::size_t next = 0;
    explicit Line_Reader(const std::string& text) {
        std::size_t at = 0;
        while (at < text.size()) {
            std::size_t end = text.find('\n', at);
            const bool last = end == std::string::npos;
            if (last) end = text.size();
            std::string line = text.substr(at, end - at);
            // Removes the carriage return, so files with either line ending give the same lines.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(std::move(line));
            // A final line break adds no empty line: "a\r\nb\r\n" gives two lines, "a" and "b". An
            // empty line in the middle is kept, since it holds a position.
            at = end + 1;
        }
    }
    // Asking for more lines than the file has raises error 62 instead of returning an empty text
    // that could pass for a value.
    std::string operator()() {
        if (next >= lines.size()) raise(62, "Input past end of file: the settings file ends early.");
        return lines[next++];
    }
};

} // namespace

// Collects the whole text in memory and writes it in one call at the end. The sequence of lines is
// the file format: 46 lines, or 47 when the Other option carries a key. Any change of order or
// number here must be made in LoadINI too. Without a settings name for the viewed file nothing is
// written.
void Parameter_Show_View::SaveINI() {
    ErrorScope err{kModule, "SaveINI", Trap::Dialog, "[Parameter_Show_View] Private Sub SaveINI()"};
    err.step([&] {
        const auto name = Settings_File_Name(Viewed_File);
        if (!name) {
            core_.bIniLoading = false;
            return;
        }
        std::string out;
        auto text = [&](const QString& s) { out += s.toStdString() + "\r\n"; };
        // Check boxes are saved as 1 or 0 with a blank before the line end; whole_number strips
        // blanks when the line is read back.
        auto whole = [&](const QCheckBox* c) {
            out += sign_blank(std::int16_t(c->isChecked() ? 1 : 0)) + " \r\n";
        };
        // The spelling "True" matters: LoadINI moves Viewed_Key to a fixed parameter just for that
        // exact text.
        auto truth = [&](const QRadioButton* o) { out += o->isChecked() ? "True\r\n" : "False\r\n"; };
        text(txtXAngle_->text());
        text(txtYAngle_->text());
        text(txtZAngle_->text());
        for (const QCheckBox* c :
             {chkXSpin_, chkYSpin_, chkZSpin_, chkXXY_, chkYXY_, chkZXZ_, chkXXZ_, chkYYZ_, chkZYZ_})
            whole(c);
        for (const char* o :
             {"optPRES", "optPOR", "optDICHTE", "optPERM", "optVX", "optVY", "optVZ", "optTEMP"})
            truth(option(o));
        // For the element and mineral options the state is followed by the caption, which names
        // the entry picked from the list.
        truth(optCONC_);
        text(optCONC_->text());
        truth(optCONCM_);
        text(optCONCM_->text());
        truth(option("optPHI"));
        truth(optOTHER_);
        text(optOTHER_->text());
        // The key line exists only when the caption is something other than "Other". LoadINI makes
        // the same test on the caption to know whether to read one more line.
        if (optOTHER_->text() != QLatin1String("Other")) text(QString::fromStdString(sOtherKey));
        text(txtXScale_->text());
        text(txtYScale_->text());
        text(txtSchichte_->text());
        truth(optZtoX_);
        truth(optZtoY_);
        truth(optZtoZ_);
        for (const QCheckBox* c : chkOptions_)
            whole(c);
        text(txtPerspective_->text());
        atomic_write(*name, out);
        core_.bIniLoading = false;
    });
}

// Reads the lines in SaveINI's order and puts them straight into the controls, so an error halfway
// leaves the earlier values in place. No settings file, or one judged stale, leads to
// cmdDefault_Click instead. A return inside the step leaves just the step; the statements after it
// still run.
void Parameter_Show_View::LoadINI() {
    ErrorScope err{kModule, "LoadINI", Trap::Dialog, "[Parameter_Show_View] Private Sub LoadINI()"};
    err.step([&] {
        sync();
        core_.bIniLoading = true;
        const auto name = Settings_File_Name(Viewed_File);
        const std::optional<std::string> text =
            name && find_nocase(*name) ? std::optional(read_whole_file(*name)) : std::nullopt;
        if (!text) {
            cmdDefault_Click();
            return;
        }
        Line_Reader next(*text);
        // Tells the user and sets the defaults. The caller must return right after it, or the
        // remaining lines would overwrite those defaults.
        auto stale = [&](const char* first, const char* second) {
            ui().message_box(std::string(first) + "\r\n" + second, MsgButtons::OK, MsgIcon::Exclamation,
                             " Default settings");
            cmdDefault_Click();
        };
        const std::pair<const char*, const char*> messages[] = {
            {" The input file has changed!", " All parameters will be set to the default value! "},
            {" Your input file has changed!", " All parameters are default! "},
            {" You have a new version from input file!", " All parameters are default! "}};
        QLineEdit* angles[] = {txtXAngle_, txtYAngle_, txtZAngle_};
        // The three angle lines double as the test whether the file can be used. If the second is
        // stale, the X angle has already been set, but the defaults replace it.
        for (int n = 0; n < 3; ++n) {
            const std::string line = next();
            if (stale_line(line)) {
                stale(messages[n].first, messages[n].second);
                return;
            }
            angles[n]->setText(QString::fromStdString(line));
        }
        // The planes are grouped XXY, YXY, ZXZ and then XXZ, YYZ, ZYZ, not row by row as on
        // screen. The list must stay identical to the one in SaveINI.
        for (QCheckBox* c :
             {chkXSpin_, chkYSpin_, chkZSpin_, chkXXY_, chkYXY_, chkZXZ_, chkXXZ_, chkYYZ_, chkZYZ_})
            c->setChecked(line_int16(next()) != 0);
        // Selects the button and sets Viewed_Key itself, without calling optParameter_Click.
        auto parameter = [&](QRadioButton* o, const char* key) {
            const std::string line = next();
            if (line_truth(line)) o->setChecked(true);
            if (line == "True") Viewed_Key = key;
        };
        const std::pair<const char*, const char*> fixed[] = {
            {"optPRES", "PRES"}, {"optPOR", "POR"}, {"optDICHTE", "DICHTE"}, {"optPERM", "PERM"},
            {"optVX", "VX"},     {"optVY", "VY"},   {"optVZ", "VZ"},         {"optTEMP", "TEMP"}};
        for (const auto& [name, key] : fixed)
            parameter(option(name), key);
        parameter(optCONC_, "CONC");
        // Restores a caption that stands for a list entry. The initial caption means nothing was
        // picked; otherwise the entry with the same text becomes the list's index and its click
        // handler is called with that index. A caption no longer in the list is shown, but no
        // handler runs.
        auto caption = [&](QRadioButton* o, std::string& core_caption, const char* initial, Viewer_List& list,
                           void (Parameter_Show_View::*click)(int)) {
            const std::string line = next();
            core_caption = line;
            o->setText(QString::fromStdString(line));
            if (line == initial) return;
            for (std::size_t n = 0; n < list.items.size(); ++n)
                if (list.items[n] == line) {
                    list.index = static_cast<int>(n);
                    (this->*click)(static_cast<int>(n));
                }
        };
        caption(optCONC_, core_.optCONC_Caption, "Element", core_.cboCONC,
                &Parameter_Show_View::cboCONC_Click);
        parameter(optCONCM_, "CONCM");
        caption(optCONCM_, core_.optCONCM_Caption, "Mineral", core_.cboCONCM,
                &Parameter_Show_View::cboCONCM_Click);
        parameter(option("optPHI"), "PHI");
        // Does not go through the parameter helper, because the key of this option is not fixed:
        // it stands in the line after the caption and can be read only once the caption is known.
        if (line_truth(next())) optOTHER_->setChecked(true);
        const std::string other = next();
        optOTHER_->setText(QString::fromStdString(other));
        if (other != "Other") {
            sOtherKey = next();
            if (optOTHER_->isChecked()) Viewed_Key = sOtherKey;
        }
        txtXScale_->setText(QString::fromStdString(next()));
        txtYScale_->setText(QString::fromStdString(next()));
        txtSchichte_->setText(QString::fromStdString(next()));
        core_.txtXScale = shown_x_scale_ = txtXScale_->text().toStdString();
        core_.txtYScale = shown_y_scale_ = txtYScale_->text().toStdString();
        core_.txtSchichte = txtSchichte_->text().toStdString();
        struct Plane {
            QRadioButton* o;
            const char* letter;
            std::int32_t count;
            bool tested;
        };
        // X and Y planes are checked against the grid's column and row counts, Z is not; its count
        // of 0 is a filler that is never compared.
        for (const Plane& p : {Plane{optZtoX_, "X", core_.nIDim, true},
                               Plane{optZtoY_, "Y", core_.nJDim, true}, Plane{optZtoZ_, "Z", 0, false}}) {
            // The line is taken before the skip below, so that a disabled plane still uses up its
            // line and the following values stay aligned.
            const std::string line = next();
            if (p.tested && !p.o->isEnabled()) continue;
            // A layer number beyond the count shows that the file belongs to a different grid:
            // with nIDim = 20 a saved layer of 25 is stale for the X plane, and loading ends with
            // the defaults.
            if (p.tested && to_int16(read_number(txtSchichte_->text().toStdString())) > p.count) {
                stale(messages[2].first, messages[2].second);
                return;
            }
            // plane_clicked runs just for a real change of plane; if the button is already checked
            // there is nothing to switch.
            if (line_truth(line) && !p.o->isChecked()) {
                p.o->setChecked(true);
                plane_clicked(p.letter);
            }
        }
        for (QCheckBox* c : chkOptions_)
            c->setChecked(line_int16(next()) != 0);
        txtPerspective_->setText(QString::fromStdString(next()));
        core_.txtSchichte = txtSchichte_->text().toStdString();
        core_.bIniLoading = false;
    });
    // Also after a damaged file has been reported, the parameter options work again.
    core_.txtSchichte = txtSchichte_->text().toStdString();
    core_.bIniLoading = false;
}

// Puts the controls back to their starting values; LoadINI also calls it when there is no usable
// file. Setting a button from code does not by itself do the work of a click here, so the plane
// and parameter handlers are called explicitly, and just when the choice changes.
void Parameter_Show_View::cmdDefault_Click() {
    ErrorScope err{kModule, "cmdDefault_Click", Trap::Dialog,
                   "[Parameter_Show_View] Private Sub cmdDefault_Click()"};
    err.step([&] {
        OptPlot_[1]->setChecked(true);
        txtPerspective_->setText(QStringLiteral("2.5"));
        // The layer is set to 1 in the box and in core_ before the plane may change, so
        // plane_clicked already finds the new layer.
        txtSchichte_->setText(QStringLiteral("1"));
        core_.txtSchichte = "1";
        if (!optZtoZ_->isChecked()) {
            optZtoZ_->setChecked(true);
            plane_clicked("Z");
        }
        txtXAngle_->setText(QStringLiteral("45"));
        txtYAngle_->setText(QStringLiteral("0"));
        txtZAngle_->setText(QStringLiteral("45"));
        for (QCheckBox* c :
             {chkXSpin_, chkYSpin_, chkZSpin_, chkXXY_, chkYXY_, chkZXZ_, chkXXZ_, chkYYZ_, chkZYZ_})
            c->setChecked(false);
        // Comes after the plot type on purpose: switching to the surface checks Mesh and Shaded
        // through OptPlot_Click, and this loop has the last word on all twelve.
        for (int n = 0; n < 12; ++n)
            chkOptions_[static_cast<std::size_t>(n)]->setChecked(kOptionInitial[n]);
        QRadioButton* temp = option("optTEMP");
        if (!temp->isChecked()) {
            temp->setChecked(true);
            optParameter_Click(temp);
        }
        // Set outside the branch above, because that is skipped when the temperature option was
        // already chosen.
        Viewed_Key = "TEMP";
        sOtherKey.clear();
        optOTHER_->setText(QStringLiteral("Other"));
        core_.optCONC_Caption = "Element";
        core_.optCONCM_Caption = "Mineral";
        optCONC_->setText(QStringLiteral("Element"));
        optCONCM_->setText(QStringLiteral("Mineral"));
        // The X preset from the extents, in double precision; only from widths of the file's counts
        // with a row extent above 0 (otherwise the box keeps its text).
        if (core_.nIDim >= 1 && core_.nJDim >= 1 &&
            core_.fDelX.size() == static_cast<std::size_t>(core_.nIDim) &&
            core_.fDelY.size() == static_cast<std::size_t>(core_.nJDim)) {
            double sx = 0, sy = 0;
            for (float w : core_.fDelX.all())
                sx += w;
            for (float w : core_.fDelY.all())
                sy += w;
            // The X scale is the ratio of the extents in percent, matching the Y scale of 100 set
            // below. Extents of 300 and 200 give 150; 100 and 300 give 33.33, rounded to 33. The
            // test also keeps the division away from a zero extent.
            if (sy > 0)
                txtXScale_->setText(
                    QString::fromStdString(short_text(round_half_even(sx / sy * 100) / 100 * 100)));
        }
        txtYScale_->setText(QStringLiteral("100"));
        // Copied from the boxes and not from the computed number, since the X box may have kept
        // its earlier text.
        core_.txtXScale = shown_x_scale_ = txtXScale_->text().toStdString();
        core_.txtYScale = shown_y_scale_ = txtYScale_->text().toStdString();
        // Called once the controls and core_ hold the defaults, so the view does not restart on a
        // mixture of old and new values.
        restart_view();
        core_.bIniLoading = false;
    });
}

void Parameter_Show_View::cmdExit_Click() {
    ErrorScope err{kModule, "cmdExit_Click", Trap::Dialog,
                   "[Parameter_Show_View] Private Sub cmdExit_Click()"};
    err.step([&] {
        // The view array is cut down to bounds of 0 and 1 on its three axes before Form_Terminate
        // ends the window.
        View_Array.redim({0, 1}, {0, 1}, {0, 1});
        Form_Terminate();
    });
}

} // namespace qx::viewers
