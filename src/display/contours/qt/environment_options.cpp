/*
 * Lets the user set cell-type display, the position and size of grid and worksheet, and the
 * contour options, and carries the accepted values into the shared state. The constructor only
 * builds the controls; load must follow to fill them before the dialog is shown, and
 * Show_Environment_Options keeps that order. Cell-type switches and colours are edited in a
 * working copy that reaches the state on OK. OK_Click first checks every coordinate and only then
 * writes, so a refused field leaves the coordinates in the state untouched. Callers learn the
 * outcome from the return value, Dialog_Cancelled and Redraw_Mode.
 */
#include "display/contours/qt/environment_options.h"

#include "core/display/grid_coordinates.h"
#include "core/errors/error_log.h"
#include "core/services/file_services.h"
#include "core/services/hooks.h"
#include "core/services/qt/center_window.h"
#include "core/state/parameter_list.h"
#include "core/state/state.h"
#include "display/contours/contour_levels.h"
#include "display/contours/qt/contour_level_table.h"
#include "display/maps/qt/base_map.h"
#include "platform/guard.h"
#include "platform/numbers.h"
#include "platform/qt/modal.h"
#include "platform/qt/unbound_table.h"
#include "platform/runtime_error.h"
#include "platform/typed_numbers.h"
#include "platform/ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace qx::display {

namespace {

using core::state;

// These indexes must match the order of the addTab calls in the constructor, as load enables and
// selects pages by number.
constexpr int kAppearancePage = 0;
constexpr int kCoordinatePage = 1;
constexpr int kContoursPage = 2;

// The captions of the coordinate fields 0 to 6.
constexpr const char* kCoordinateCaptions[7] = {"Xo=", "Yo=", "A=", "X1=", "Y1=", "X2=", "Y2="};

// Ties a table row to its two fields in the state through member pointers, so loading and storing
// run over the same list and cannot disagree about which field belongs to which row.
struct RowBinding {
    const char* name;
    std::int16_t core::State::*shown;
    std::int32_t core::State::*color;
};

// The fifteen rows in order: caption, display switch, colour.
const RowBinding kRows[kCellTypeRows] = {
    {"Grid", &core::State::Show_Mesh, &core::State::Color_Mesh},
    {"Inactive cell", &core::State::Show_Inactive_Cell, &core::State::Color_Inactive_Cell},
    {"Fixed head cell", &core::State::Show_Fixedhead_Cell, &core::State::Color_FixedHead_Cell},
    {"Fixed temperature cell", &core::State::Show_River, &core::State::Color_River},
    {"Fixed concentration cell", &core::State::Show_Fixedconc_Cell, &core::State::Color_FixedConc_Cell},
    {"Discharge well", &core::State::Show_Discharge_Well, &core::State::Color_Discharge_Well},
    {"Recharge well", &core::State::Show_Recharge_Well, &core::State::Color_Recharge_Well},
    {"Monitoring", &core::State::Show_Bores, &core::State::Color_Bores},
    {"Digitized point", &core::State::Show_Digi_Points, &core::State::Color_Digi_Points},
    {"General boundary-head cell", &core::State::Show_Ghb_Cell, &core::State::Color_Ghb_Cell},
    {"Drain", &core::State::Show_Drain, &core::State::Color_Drain},
    {"Horizontal flow barrier (slurry wall)", &core::State::Show_Horizontal_Flow_Barriers,
     &core::State::Color_Horizontal_Flow_Barriers},
    {"Reservoir", &core::State::Show_Reservoir, &core::State::Color_Reservoir},
    {"Time-variant specified-head", &core::State::Show_Time_Variant_Specified_Head, &core::State::Color_Chd},
    {"Time-variant specified-concentration", &core::State::Show_Time_Variant_Specified_Conc,
     &core::State::Color_Tvsc},
};

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// The lowest byte is red and the third is blue, so 255 is pure red and 16711680 pure blue.
QColor rgb_color(std::int32_t c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// The explanatory sketch of the coordinate page: the worksheet, the turned grid and their corners.
class CoordinateSketch : public QWidget {
public:
    // The drawing is laid out from the widget's size, and the minimum keeps room for the
    // fixed-size model grid and the captions.
    CoordinateSketch() { setMinimumSize(260, 200); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int w = width(), h = height();
        // Leaves 30 pixels at each side, 20 above and 50 below for the captions; at the minimum of
        // 260 by 200 the sheet is 200 by 130.
        const QRect sheet(30, 20, w - 60, h - 70);
        p.drawRect(sheet);
        p.drawText(sheet.left() - 25, sheet.bottom() + 18, "(X1, Y1)");
        p.drawText(sheet.right() - 40, sheet.top() - 5, "(X2, Y2)");
        // Axes of the world system.
        p.drawLine(sheet.left(), sheet.bottom(), sheet.left() + 30, sheet.bottom());
        p.drawText(sheet.left() + 32, sheet.bottom() - 2, "X");
        p.drawLine(sheet.left(), sheet.bottom(), sheet.left(), sheet.bottom() - 30);
        p.drawText(sheet.left() + 3, sheet.bottom() - 32, "Y");
        // The model grid, turned by A around its origin (the top left corner).
        const QPointF origin(sheet.left() + sheet.width() * 0.3, sheet.top() + sheet.height() * 0.3);
        // Between save and restore the origin is the grid's corner and the axes are turned, so the
        // grid can be drawn with plain multiples of 25. The restore also brings back the earlier
        // pen, and what follows is drawn upright again.
        p.save();
        p.translate(origin);
        // Qt turns clockwise for positive angles because y points down, so -20 tilts the grid
        // counter-clockwise.
        p.rotate(-20);
        p.setPen(QPen(Qt::darkBlue));
        // Five lines one way and four the other make 4 columns by 3 rows of 25 pixels, 100 by 75
        // in all.
        for (int i = 0; i <= 4; ++i)
            p.drawLine(QPointF(i * 25, 0), QPointF(i * 25, 75));
        for (int j = 0; j <= 3; ++j)
            p.drawLine(QPointF(0, j * 25), QPointF(100, j * 25));
        p.drawText(QPointF(105, 5), "I");
        p.drawText(QPointF(-10, 90), "J");
        p.drawText(QPointF(10, 110), "Your model grid");
        p.restore();
        // The level line from the origin is the leg from which the angle A to the turned grid is
        // read.
        p.drawLine(origin, origin + QPointF(60, 0));
        p.drawText(origin + QPointF(62, 8), "A");
        p.drawText(origin + QPointF(45, -10), "+");
        p.drawText(origin + QPointF(-30, -8), "(Xo, Yo)");
        p.drawText(10, h - 5, "(A=Rotation angle in degree)");
    }
};

} // namespace

// One working copy serves the whole program and outlives the dialog. It is created on the first
// call, and load fills it anew each time the dialog opens.
CellTypeRows& cell_type_rows() {
    static CellTypeRows rows;
    return rows;
}

// Kept for the program's run, so the next colour choice starts from the last one, even for another
// row or a later dialog. It begins at 0, which is black.
std::int32_t& Last_Chosen_Color() {
    static std::int32_t color = 0;
    return color;
}

// Must run before the appearance grid is refreshed, because the grid's callbacks read these rows.
// Any non-zero switch becomes -1, the only value that Store_Cell_Type_Rows counts as visible; a
// switch of 1 is therefore loaded as -1.
void Load_Cell_Type_Rows() {
    auto& s = state();
    auto& r = cell_type_rows();
    for (int i = 0; i < kCellTypeRows; ++i) {
        r.Cell_Type_Visible(i) = s.*kRows[i].shown != 0 ? std::int16_t(-1) : std::int16_t(0);
        r.Cell_Type_Color(i) = s.*kRows[i].color;
        r.Cell_Type_Name(i) = kRows[i].name;
    }
}

// Writes back every row of kRows, not just the rows the grid shows, so a row without a grid line
// returns with the values it was loaded with. A switch ends up as -1 or 0 and nothing else.
void Store_Cell_Type_Rows() {
    auto& s = state();
    const auto& r = cell_type_rows();
    for (int i = 0; i < kCellTypeRows; ++i)
        s.*kRows[i].shown = 0;
    for (int i = 0; i < kCellTypeRows; ++i) {
        if (r.Cell_Type_Visible(i) == -1) s.*kRows[i].shown = -1;
        s.*kRows[i].color = r.Cell_Type_Color(i);
    }
}

// Blanks are dropped inside the text as well as around it, so "1 250" is read as 1250. When the
// text is refused, read_single throws before the assignment and value keeps what it held.
bool Read_Coordinate_Field(const std::string& text, float& value) {
    std::string packed;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') packed += c;
    try {
        value = read_single(packed);
    } catch (const RuntimeError&) {
        return false;
    }
    return true;
}

Environment_options::Environment_options(QWidget* parent) : QDialog(parent) {
    setObjectName("Environment_options");
    setWindowTitle("Environment Options");
    setMinimumSize(640, 520);
    auto* top = new QVBoxLayout(this);
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName("SSTab1");
    top->addWidget(SSTab1);

    // Page "Appearance": the cell-type table.
    auto* appearance = new QWidget;
    auto* appearance_layout = new QVBoxLayout(appearance);
    // Created without a parent; adding it to the layout and the page to the tabs gives Qt the
    // ownership, so the dialog deletes it.
    TDBGrid1 = new UnboundTable;
    TDBGrid1->setObjectName("TDBGrid1");
    TDBGrid1->set_columns({{"Visibility", UnboundTable::Kind::Flag, {}},
                           {"Color", UnboundTable::Kind::Button, {}},
                           {"Component", UnboundTable::Kind::Text, {}}});
    TDBGrid1->cell_text = [](int row, int col) -> QString {
        if (row < 0 || row >= kCellTypeRowsShown) return {};
        const auto& r = cell_type_rows();
        if (col == 0) return QString::number(r.Cell_Type_Visible(row));
        if (col == 2) return qs(r.Cell_Type_Name(row));
        // The colour column has no text; cell_background paints it.
        return {};
    };
    TDBGrid1->cell_background = [](int row, int col) -> QColor {
        if (col != 1 || row < 0 || row >= kCellTypeRowsShown) return {};
        return rgb_color(cell_type_rows().Cell_Type_Color(row));
    };
    TDBGrid1->before_edit = [](int, int col, int, bool& cancel) {
        if (col == 2) cancel = true; // the captions are not edited
    };
    // Only "0", with blanks around it allowed, hides a component; any other text, such as "1" or
    // "-1", is stored as -1. The change stays in the working copy.
    TDBGrid1->after_update = [](int row, int col, const QString& text) {
        if (col != 0 || row < 0 || row >= kCellTypeRowsShown) return;
        cell_type_rows().Cell_Type_Visible(row) =
            text.trimmed() == QLatin1String("0") ? std::int16_t(0) : std::int16_t(-1);
    };
    TDBGrid1->button_click = [this](int row, int col) {
        if (col == 1) Color_Button_Click(row);
    };
    // The number of rows never changes after this, so load only needs to refresh the cells.
    TDBGrid1->set_row_count(kCellTypeRowsShown);
    TDBGrid1->setMinimumSize(420, 300);
    TDBGrid1->horizontalHeader()->setStretchLastSection(true);
    appearance_layout->addWidget(TDBGrid1);
    SSTab1->addTab(appearance, "Appearance");

    // Page "Coordinate System".
    auto* coordinates = new QWidget;
    auto* coordinate_layout = new QHBoxLayout(coordinates);
    auto* fields = new QVBoxLayout;
    auto frame = [&](const char* title, int first, int last) {
        auto* box = new QGroupBox(title);
        auto* g = new QGridLayout(box);
        for (int i = first; i <= last; ++i) {
            ValueEdit[i] = new QLineEdit;
            ValueEdit[i]->setObjectName(QString("ValueEdit_%1").arg(i));
            g->addWidget(new QLabel(kCoordinateCaptions[i]), i - first, 0);
            g->addWidget(ValueEdit[i], i - first, 1);
        }
        fields->addWidget(box);
    };
    frame("Grid Position", 0, 2);
    frame("Worksheet Size", 3, 6);
    fields->addStretch();
    coordinate_layout->addLayout(fields);
    auto* sketch_box = new QGroupBox("Worksheet / Coordinate System");
    auto* sketch_layout = new QVBoxLayout(sketch_box);
    sketch_layout->addWidget(new CoordinateSketch);
    coordinate_layout->addWidget(sketch_box, 1);
    SSTab1->addTab(coordinates, "Coordinate System");

    // Page "Contours".
    auto* contours = new QWidget;
    auto* contour_layout = new QVBoxLayout(contours);
    // Takes the pointer by reference so that the new check box lands in the member itself, which
    // load and OK_Click use later.
    auto box = [&](QCheckBox*& b, const char* name, const char* caption) {
        b = new QCheckBox(caption);
        b->setObjectName(name);
    };
    box(display_contour_line, "display_contour_line", "Display contour lines");
    box(Contour_fill, "Contour_fill", "Fill contours");
    box(Contour_Visible, "Contour_Visible", "Visible");
    box(Ignore_Inactive_Cells, "Ignore_Inactive_Cells", "Ignore inactive cells");
    box(Check1, "Check1", "Orient labels uphill");
    auto* switches = new QGridLayout;
    switches->addWidget(Contour_Visible, 0, 0);
    switches->addWidget(display_contour_line, 0, 1);
    switches->addWidget(Contour_fill, 0, 2);
    switches->addWidget(Ignore_Inactive_Cells, 1, 0);
    switches->addWidget(Check1, 1, 1);
    contour_layout->addLayout(switches);
    auto* parameter_row = new QHBoxLayout;
    parameter_row->addWidget(new QLabel("Parameter:"));
    contour_parameter = new QComboBox;
    contour_parameter->setObjectName("contour_parameter");
    contour_parameter->setMinimumWidth(260);
    parameter_row->addWidget(contour_parameter);
    parameter_row->addStretch();
    contour_layout->addLayout(parameter_row);
    TDBGrid2 = new ContourLevelTable;
    TDBGrid2->setObjectName("ContourLevelTable");
    // An empty list reports position -1; it is raised to 0, so the table then sets
    // Contour_Parameter to 1.
    TDBGrid2->parameter_position = [this] { return std::max(0, contour_parameter->currentIndex()); };
    // Hands over 1 or 0, unlike Show_Ignore_Inactive, which holds -1 or 0 for the same box.
    TDBGrid2->ignore_inactive_state = [this] { return Ignore_Inactive_Cells->isChecked() ? 1 : 0; };
    contour_layout->addWidget(TDBGrid2, 1);
    SSTab1->addTab(contours, "Contours");

    display_zones = new QCheckBox("Display zones in the cell-by-cell mode");
    display_zones->setObjectName("display_zones");
    top->addWidget(display_zones);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    OK = new QPushButton("OK");
    OK->setObjectName("OK");
    // Makes Enter act as OK while no other button takes the default role.
    OK->setDefault(true);
    Cancel = new QPushButton("Cancel");
    Cancel->setObjectName("Cancel");
    Help_button = new QPushButton("Help");
    Help_button->setObjectName("Help_button");
    buttons->addWidget(OK);
    buttons->addWidget(Cancel);
    buttons->addWidget(Help_button);
    top->addLayout(buttons);
    connect(OK, &QPushButton::clicked, this, [this] { guard_event([this] { OK_Click(); }); });
    connect(Cancel, &QPushButton::clicked, this, [this] { guard_event([this] { Cancel_Click(); }); });
    connect(Help_button, &QPushButton::clicked, this,
            [this] { guard_event([this] { Help_button_Click(); }); });
}

void Environment_options::load() {
    auto& s = state();
    core::Center_Window(this);
    // The dialog counts as cancelled from the start; only the end of OK_Click turns this to 0.
    s.Dialog_Cancelled = -1;
    s.Redraw_Mode = 0;
    Load_Cell_Type_Rows();
    TDBGrid1->refresh();
    display_zones->setChecked(s.Show_Zones != 0);
    // The order has to match kCoordinateCaptions and the old values in OK_Click, since all three
    // are matched by index.
    const float values[7] = {s.Grid_Left,
                             s.Grid_Top,
                             s.Grid_Angle,
                             s.Model_Header.Sheet_X1,
                             s.Model_Header.Sheet_Y1,
                             s.Model_Header.Sheet_X2,
                             s.Model_Header.Sheet_Y2};
    for (int i = 0; i < 7; ++i)
        ValueEdit[i]->setText(qs(sign_blank(values[i])));

    // Remembered for OK_Click, which must decide in the same way whether the contour choices
    // apply.
    contours_offered_ = s.Editor_State > 0;
    if (contours_offered_) {
        SSTab1->setTabEnabled(kAppearancePage, true);
        SSTab1->setTabEnabled(kContoursPage, true);
        // Clearing and filling would otherwise emit selection changes for states that are only
        // half built.
        contour_parameter->blockSignals(true);
        contour_parameter->clear();
        std::vector<std::string> items;
        // Kind 1 offers the edited parameter alone, 16 adds the parameter number and 17 takes the
        // whole parameter list. Any other kind leaves the list empty with no selection.
        if (s.Edit_Values_Per_Cell == 1 || s.Edit_Values_Per_Cell == 16)
            items = {s.Edit_Parameter_Title}; // the second entry of kind 16 is the parameter number
        if (s.Edit_Values_Per_Cell == 16) items.push_back("Parameter Number");
        if (s.Edit_Values_Per_Cell == 17) items = core::Edited_Parameter_List();
        for (const auto& item : items)
            contour_parameter->addItem(qs(item));
        contour_parameter->setCurrentIndex(contour_parameter->count() > 0 ? 0 : -1);
        contour_parameter->blockSignals(false);
        // Agrees with the first entry, which was just selected; parameters count from 1.
        s.Contour_Parameter = 1;
    } else {
        // Without an open editor only the coordinate page can be used, so it is also brought to
        // the front.
        SSTab1->setTabEnabled(kAppearancePage, false);
        SSTab1->setTabEnabled(kContoursPage, false);
        SSTab1->setCurrentIndex(kCoordinatePage);
    }

    for (QCheckBox* b : {display_contour_line, Contour_fill, Contour_Visible, Ignore_Inactive_Cells, Check1})
        b->blockSignals(true);
    // The switches do not share one convention: contour lines count as on for any non-zero value,
    // filling only for 1, and the other three only for -1. OK_Click writes them back in the same
    // forms, so both places have to change together.
    display_contour_line->setChecked(s.Show_Contour_Lines != 0);
    Contour_fill->setChecked(s.Show_Fill_Contours == 1);
    Contour_Visible->setChecked(s.Show_Contours == -1);
    Ignore_Inactive_Cells->setChecked(s.Show_Ignore_Inactive == -1);
    Check1->setChecked(s.Contour_Option == -1);
    for (QCheckBox* b : {display_contour_line, Contour_fill, Contour_Visible, Ignore_Inactive_Cells, Check1})
        b->blockSignals(false);

    if (contours_offered_) {
        // Has to come before refresh_rows, which takes the number of rows from the loaded levels.
        LoadContourData();
        TDBGrid2->setEnabled(true);
        TDBGrid2->refresh_rows();
    } else {
        // A table with indexes 0 to 5 gives the disabled grid six rows to show.
        s.Contour_Count = 5;
        s.Contour_Table.redim({0, 5});
        TDBGrid2->refresh_rows();
        TDBGrid2->setEnabled(false);
    }
}

// The picker starts from the last colour chosen anywhere, not from the row's own. A RuntimeError
// from it is treated like a cancel. The new colour goes into the working copy and reaches the
// state on OK.
void Environment_options::Color_Button_Click(int row) {
    if (row < 0 || row >= kCellTypeRowsShown) return;
    std::optional<std::int32_t> c;
    try {
        c = ui().choose_color(Last_Chosen_Color());
    } catch (const RuntimeError&) {
        return;
    }
    if (!c) return;
    Last_Chosen_Color() = *c;
    cell_type_rows().Cell_Type_Color(row) = *c;
    TDBGrid1->refresh();
}

// A refused field: its page is shown and the field takes the focus.
void Environment_options::show_field(QWidget* field) {
    // Looks for the page that contains the field. The page is switched before the focus is set,
    // because a field on a hidden page cannot take the keyboard.
    for (int page = 0; page < SSTab1->count(); ++page)
        if (SSTab1->widget(page)->isAncestorOf(field)) SSTab1->setCurrentIndex(page);
    field->setFocus();
}

void Environment_options::OK_Click() {
    auto& s = state();
    // A cell still being edited is stored first, otherwise its new value would be missing from the
    // rows written below. If the grid refuses the entry, the dialog stays open.
    if (!TDBGrid1->commit_edit()) return;
    // 1. The seven fields.
    float v[7];
    // All seven fields are read into v before anything is written, so a refusal at the last one
    // still leaves the state's coordinates as they were.
    for (int i = 0; i < 7; ++i) {
        const std::string text = ValueEdit[i]->text().toStdString();
        // A decimal comma or a thousands point would be read as another number.
        if (const auto refusal = typed_number_refusal(kCoordinateCaptions[i], text, true)) {
            ui().beep();
            ui().message_box(*refusal, MsgButtons::OK, MsgIcon::Exclamation);
            show_field(ValueEdit[i]);
            return;
        }
        // Catches what the check above let through but read_single cannot read; here the user gets
        // a beep and the focus but no message.
        if (!Read_Coordinate_Field(text, v[i])) {
            ui().beep();
            show_field(ValueEdit[i]);
            return;
        }
    }
    // 2. The angle.
    if (v[2] < -90 || v[2] > 90) {
        ui().beep();
        ui().message_box("Please enter an angle between -90 and 90 degrees", MsgButtons::OK,
                         MsgIcon::Exclamation);
        show_field(ValueEdit[2]);
        return;
    }
    // 3. The new worksheet extent against the base map; the picture's size comes from its file.
    if (s.BaseMap_Mode != 0 && core::File_Exists(s.BaseMap_File)) {
        // QImageReader can usually tell the size without decoding the picture. For an unreadable
        // file it gives -1 by -1, which the clamp turns into 0 by 0, and a width of 40000 becomes
        // 32767 so that it fits 16 bits.
        const QSize size = QImageReader(qs(s.BaseMap_File)).size();
        BaseMap_Reference_Point low, high;
        float sx = 0, sy = 0, left = 0, right = 0, bottom = 0, top = 0;
        auto w = static_cast<std::int16_t>(std::clamp(size.width(), 0, 32767));
        auto h = static_cast<std::int16_t>(std::clamp(size.height(), 0, 32767));
        std::int16_t valid = 0;
        Base_Map_Scale(low, high, sx, sy, left, right, bottom, top, w, h, valid);
        // The question appears only when the scale call reports a valid result and at least one
        // side sticks out; touching the edge is still inside. With left at 0, an X1 of -1 asks and
        // an X1 of 0 does not. Answering No returns before anything has been written.
        if (valid && (v[3] < left || v[4] < bottom || v[5] > right || v[6] > top)) {
            const std::string text = "Warning: The extent of the worksheet (" + short_text(v[3]) + "," +
                                     short_text(v[4]) + ")-(" + short_text(v[5]) + "," + short_text(v[6]) +
                                     ") exceeds the geo-referenced base map " + "(" + short_text(left) + "," +
                                     short_text(bottom) + ")-(" + short_text(right) + "," + short_text(top) +
                                     "). The base map cannot be displayed. Continue anyway?";
            if (ui().message_box(text, MsgButtons::YesNo, MsgIcon::Exclamation) != MsgAnswer::Yes) {
                show_field(ValueEdit[3]);
                return;
            }
        }
    }
    // 4. Switches and colours of the cell types.
    Store_Cell_Type_Rows();
    // 5. Whether the visible window must be reset.
    auto& m = s.Model_Header;
    // Taken before steps 6 and 7 overwrite these values. The comparison is exact, so even a change
    // from 10 to 10.001 sets Redraw_Mode.
    const float old[7] = {s.Grid_Left, s.Grid_Top, s.Grid_Angle, m.Sheet_X1,
                          m.Sheet_Y1,  m.Sheet_X2, m.Sheet_Y2};
    s.Redraw_Mode = 0;
    for (int i = 0; i < 7; ++i)
        if (v[i] != old[i]) s.Redraw_Mode = -1;
    // A changed position, angle or extent also marks the base map as not shown.
    if (s.Redraw_Mode) s.BaseMap_Shown = 0;
    // 6. The grid position.
    s.Grid_Left = v[0];
    s.Grid_Top = v[1];
    s.Grid_Angle = v[2];
    // Four times the arctangent of 1 is pi. The steps build on each other: 30 degrees become
    // 0.5236 radians, then a cosine of 0.8660 and a sine of 0.5.
    s.Grid_Rad = static_cast<float>(double(s.Grid_Angle) * (4 * std::atan(1.0)) / 180);
    s.Grid_Cos = static_cast<float>(std::cos(double(s.Grid_Rad)));
    s.Grid_Sin = static_cast<float>(std::sin(double(s.Grid_Rad)));
    // Runs only after position, angle, cosine and sine have all been renewed, so that the cells
    // are not worked out from a mix of old and new values.
    core::Calc_Cell_Coordinates();
    // 7. The worksheet extent.
    m.Sheet_X1 = v[3];
    m.Sheet_Y1 = v[4];
    m.Sheet_X2 = v[5];
    m.Sheet_Y2 = v[6];
    // 8. The contour switches. Outside an editor the contours stay as they are drawn.
    s.Show_Contour_Lines = display_contour_line->isChecked() ? 1 : 0;
    s.Contour_Option = Check1->isChecked() ? -1 : 0;
    s.Show_Contours = Contour_Visible->isChecked() ? -1 : 0;
    if (contours_offered_) s.Contour_Display = s.Show_Contours;
    s.Show_Fill_Contours = Contour_fill->isChecked() ? 1 : 0;
    // 9. The contoured value and the model's level file.
    if (contours_offered_) {
        // The upper limit is at least 1 because std::clamp needs its limits in order. An empty
        // list gives position -1, thus 0, and is raised to 1; position 4 with three data layers
        // gives 5 and is cut to 3.
        const int top_index = std::max<int>(1, s.Data_Layer_Count);
        s.Contour_Parameter =
            static_cast<std::int16_t>(std::clamp(contour_parameter->currentIndex() + 1, 1, top_index));
        // A failed write is reported but does not stop the OK: the settings stay applied and the
        // dialog still closes.
        try {
            Write_Contour_File(Model_Contour_File());
        } catch (const RuntimeError& e) {
            core::Show_Error_Message(e.number(), "Environment_options", "OK", e.text());
        }
    }
    // 10.
    s.Show_Ignore_Inactive = Ignore_Inactive_Cells->isChecked() ? -1 : 0;
    s.Show_Zones = display_zones->isChecked() ? -1 : 0;
    // Set before accept, which ends in done; done leaves the flags alone for an accepted result,
    // so this 0 and the Redraw_Mode from step 5 reach the caller.
    s.Dialog_Cancelled = 0;
    accept();
}

void Environment_options::Cancel_Click() {
    // Needs no resetting of its own, because reject leads to done.
    reject();
}

void Environment_options::Help_button_Click() {
    hooks().Call_Help(80);
}

// Every ordinary way of closing the dialog passes through here. The flags are set before
// QDialog::done ends the modal run, so they are in place when the caller continues.
void Environment_options::done(int r) {
    if (r != QDialog::Accepted) {
        // Cancel and the frame's close alike: nothing applied, whatever a nested dialog left.
        state().Redraw_Mode = 0;
        state().Dialog_Cancelled = -1;
    }
    QDialog::done(r);
}

// The dialog lives only for this call, and each opening starts with fresh controls. On true,
// Redraw_Mode tells whether one of the seven coordinate values changed; otherwise it is 0.
bool Show_Environment_Options() {
    Environment_options d;
    d.load();
    const int result = exec_modal(d);
    if (result != QDialog::Accepted) {
        state().Redraw_Mode = 0;
        state().Dialog_Cancelled = -1;
        return false;
    }
    return true;
}

} // namespace qx::display
