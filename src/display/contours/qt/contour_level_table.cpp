/*
 * Shows the contour levels kept in the shared state as an editable grid and lets the user change
 * them cell by cell, column by column or as a whole set. The grid callbacks look up Contour_Table
 * each time they are asked and keep no copy, so a change made elsewhere shows only after a
 * refresh. A heading click runs a dialog and then reworks its column for all levels, while a
 * colour cell changes one entry. After anything that may alter the number of levels, refresh_rows
 * has to run, because it sets the row count as well as the cells.
 */
#include "display/contours/qt/contour_level_table.h"

#include "core/services/hooks.h"
#include "core/state/state.h"
#include "display/contours/contour_levels.h"
#include "display/contours/qt/contour_dialogs.h"
#include "platform/guard.h"
#include "platform/number_forms.h"
#include "platform/numbers.h"
#include "platform/qt/fit_captions.h"
#include "platform/qt/unbound_table.h"
#include "platform/runtime_error.h"
#include "platform/ui.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

#include <cfloat>
#include <cmath>
#include <optional>

namespace qx::display {

using core::state;

namespace {

const char* const kFilter = "Contour Files (*.ctr)|*.ctr";

// Red sits in the lowest byte, then green, then blue: 65280 (0x00FF00) gives pure green.
QColor rgb(std::int32_t c) {
    return QColor(c & 255, (c >> 8) & 255, (c >> 16) & 255);
}

// A cell's number with commas taken as points; nothing when it lies beyond the single range.
std::optional<float> cell_number(const QString& text) {
    // The comma is replaced before reading, so "0,5" is taken as 0.5 and "1,5" as 1.5.
    std::string t = text.toStdString();
    for (char& c : t)
        if (c == ',') c = '.';
    try {
        const double v = read_typed_number(t);
        // The test comes before the cast because converting a double outside the float range is
        // undefined in C++; 1e39 ends here.
        if (std::fabs(v) > FLT_MAX) return std::nullopt;
        return static_cast<float>(v);
    } catch (const RuntimeError&) {
        // Unreadable text gives the same empty result as a number out of range, so callers need a
        // single test.
        return std::nullopt;
    }
}

// Save and Load both come here when the file call throws, so the message names the file in either
// case.
void report_file_error(const std::string& path, const RuntimeError& e) {
    // An error that names its file already is shown as it is.
    const bool named = e.text().find(path) != std::string::npos;
    ui().message_box(named ? e.text() : path + ": " + e.text(), MsgButtons::OK, MsgIcon::Exclamation);
}

} // namespace

ContourLevelTable::ContourLevelTable(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ContourLevelTable"));
    TDBGrid2_ = new UnboundTable(this);
    TDBGrid2_->setObjectName(QStringLiteral("TDBGrid2"));
    using Kind = UnboundTable::Kind;
    TDBGrid2_->set_columns({{QStringLiteral("Level"), Kind::Text, {}},
                            {QStringLiteral("Line"), Kind::Button, {}},
                            {QStringLiteral("Fill"), Kind::Button, {}},
                            {QStringLiteral("Label"), Kind::Flag, {}},
                            {QStringLiteral("Label Height"), Kind::Text, {}},
                            {QStringLiteral("Label Spacing"), Kind::Text, {}}});
    // The colour and flag columns need little room; every column shows beside the others.
    for (int c : {1, 2, 3})
        TDBGrid2_->setColumnWidth(c, 50);
    widen_to_headings(*TDBGrid2_);
    hold_all_columns(*TDBGrid2_);
    TDBGrid2_->cell_text = [](int row, int col) -> QString {
        const auto& s = state();
        // The grid may still ask for rows when the table has no bounds yet or has become shorter;
        // such cells stay empty instead of indexing past the end. The bound is asked for only once
        // the table is known to be dimensioned.
        if (!s.Contour_Table.dimensioned() || row > s.Contour_Table.ubound()) return {};
        const core::Contour_Entry& e = s.Contour_Table(row);
        switch (col) {
        case 0:
            return QString::fromStdString(short_text(e.Level));
        case 3:
            return QString::fromStdString(short_text(e.Label_On));
        case 4:
            return QString::fromStdString(short_text(e.Label_Height));
        case 5:
            return QString::fromStdString(short_text(e.Label_Spacing));
        // Columns 1 and 2 carry no text; their colour comes from cell_background.
        default:
            return {};
        }
    };
    TDBGrid2_->cell_background = [](int row, int col) -> QColor {
        const auto& s = state();
        if ((col != 1 && col != 2) || !s.Contour_Table.dimensioned() || row > s.Contour_Table.ubound())
            return {};
        const core::Contour_Entry& e = s.Contour_Table(row);
        return rgb(col == 1 ? e.Line_Color : e.Fill_Color);
    };
    // Refuses an entry before it is stored by setting cancel. Only label height and spacing are
    // checked here; a level may be zero or negative, so column 0 passes.
    TDBGrid2_->before_update = [](UnboundTable::UpdateRequest& r) {
        if (r.col != 4 && r.col != 5) return;
        const std::optional<float> v = cell_number(r.text);
        if (!v) {
            ui().beep();
            ui().message_box("Please enter a valid value", MsgButtons::OK, MsgIcon::Critical);
            r.cancel = true;
            return;
        }
        if (*v <= 0) {
            ui().beep();
            ui().message_box("Value must be > 0", MsgButtons::OK, MsgIcon::Critical);
            r.cancel = true;
        }
    };
    TDBGrid2_->after_update = [this](int row, int col, const QString& text) {
        auto& s = state();
        if (row > s.Contour_Table.ubound()) return;
        core::Contour_Entry& e = s.Contour_Table(row);
        if (col == 3) {
            const std::optional<float> v = cell_number(text);
            // Stores just 0 or 1: any non-zero number, such as -1, becomes 1, and unreadable text
            // becomes 0. The refresh then lets the cell show the stored value instead of the typed
            // one.
            e.Label_On = v && *v != 0 ? 1 : 0;
            TDBGrid2_->refresh();
            return;
        }
        const std::optional<float> v = cell_number(text);
        // Matters for the level column, which before_update does not check: text that is no number
        // leaves the old level in place.
        if (!v) return;
        if (col == 0) e.Level = *v;
        if (col == 4) e.Label_Height = *v;
        if (col == 5) e.Label_Spacing = *v;
    };
    TDBGrid2_->head_click = [this](int col) { Heading_Click(col); };
    TDBGrid2_->button_click = [this](int row, int col) { Button_Click(row, col); };
    // The table reports heading clicks itself (sectionClicked); a second connection here would
    // open the heading's dialog twice.

    auto* buttons = new QHBoxLayout;
    const char* captions[4] = {"Save", "Load", "Restore Defaults", "Label Format"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(captions[i]), this);
        b->setObjectName(QStringLiteral("Command1_%1").arg(i));
        // Push buttons in a QDialog are auto-default unless told otherwise, so Enter pressed in a
        // field could trigger one of these.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, i] { guard_event([&] { Command1_Click(i); }); });
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TDBGrid2_);
    layout->addLayout(buttons);
}

void ContourLevelTable::refresh_rows() {
    const auto& s = state();
    // Contour_Count is the highest index, not the number of levels: a count of 5 shows the six
    // rows 0 to 5. The smaller of count and bound is used, so a count of 5 with a bound of 3 shows
    // four rows.
    const int rows =
        s.Contour_Table.dimensioned() ? std::min<int>(s.Contour_Count, s.Contour_Table.ubound()) + 1 : 0;
    TDBGrid2_->set_row_count(std::max(rows, 0));
    TDBGrid2_->refresh();
}

void ContourLevelTable::set_parameter() {
    auto& s = state();
    // List positions start at 0 and Contour_Parameter at 1, so the first entry is stored as 1.
    if (parameter_position) s.Contour_Parameter = static_cast<std::int16_t>(parameter_position() + 1);
}

void ContourLevelTable::Heading_Click(int col) {
    auto& s = state();
    std::int16_t which = 0;
    switch (col) {
    case 0:
        // The page's current parameter and range choice go into the state before the dialog and
        // Build_Contour_Levels run, so neither has to wait for the options dialog's OK.
        set_parameter();
        if (ignore_inactive_state) s.Contour_Range_Mode = static_cast<std::int16_t>(ignore_inactive_state());
        if (Show_ContourLevels()) Build_Contour_Levels();
        break;
    case 1:
    case 2:
        // Column 1 (line) becomes 0 and column 2 (fill) becomes 1, both for the dialog's caller
        // and for AssignColor.
        if (Show_ColorSpecturm(static_cast<std::int16_t>(col - 1))) {
            which = static_cast<std::int16_t>(col - 1);
            AssignColor(which);
        }
        break;
    case 3:
        if (Show_ContourLabels()) Label_Contour_Levels();
        break;
    case 4:
    case 5: {
        const bool height = col == 4;
        // The first level supplies the value offered for the whole column; without a table a
        // default entry stands in.
        const core::Contour_Entry first =
            s.Contour_Table.dimensioned() ? s.Contour_Table(0) : core::Contour_Entry{};
        const std::string caption = height ? "Label Height" : "Label Spacing";
        // The answer comes back through OneValue_Value in the state and is used only when the call
        // returns true.
        if (hooks().Show_OneValue(caption, caption + "=",
                                  sign_blank(height ? first.Label_Height : first.Label_Spacing))) {
            if (height)
                Set_All_Label_Heights(s.OneValue_Value);
            else
                Set_All_Label_Spacings(s.OneValue_Value);
        }
        break;
    }
    default:
        return;
    }
    refresh_rows();
}

void ContourLevelTable::Button_Click(int row, int col) {
    auto& s = state();
    if ((col != 1 && col != 2) || row > s.Contour_Table.ubound()) return;
    core::Contour_Entry& e = s.Contour_Table(row);
    // The picker starts from the cell's present colour, and an empty result leaves that colour
    // alone.
    const std::optional<std::int32_t> c = ui().choose_color(col == 1 ? e.Line_Color : e.Fill_Color);
    if (!c) return;
    (col == 1 ? e.Line_Color : e.Fill_Color) = *c;
    TDBGrid2_->refresh();
}

void ContourLevelTable::Command1_Click(int Index) {
    auto& s = state();
    switch (Index) {
    case 0: {
        FileDialogRequest r;
        r.title = "Save File";
        r.filter = kFilter;
        const std::optional<std::string> path = ui().save_file(r);
        if (!path || path->empty()) return;
        try {
            Write_Contour_File(*path);
        } catch (const RuntimeError& e) {
            report_file_error(*path, e);
        }
        return;
    }
    case 1: {
        FileDialogRequest r;
        r.title = "Open File";
        r.filter = kFilter;
        const std::optional<std::string> path = ui().open_file(r);
        if (!path || path->empty()) return;
        // The file is read into a local value first, so a failed or unsuitable file leaves the
        // current levels as they are.
        std::optional<ContourLevelData> levels;
        try {
            levels = Read_Contour_File(*path);
        } catch (const RuntimeError& e) {
            report_file_error(*path, e);
            return;
        }
        if (!levels) {
            ui().message_box(Not_A_Contour_File_Text(*path), MsgButtons::OK, MsgIcon::Exclamation);
            return;
        }
        // Count and table are replaced together, since refresh_rows derives the rows from both.
        s.Contour_Count = levels->Count;
        s.Contour_Table = std::move(levels->Table);
        refresh_rows();
        return;
    }
    case 2: {
        // The selected parameter must be in the state before the defaults are made. The colours
        // follow once the levels exist: 0 for lines, then 1 for fills.
        set_parameter();
        Default_Contour_Levels();
        std::int16_t which = 0;
        AssignColor(which);
        which = 1;
        AssignColor(which);
        refresh_rows();
        return;
    }
    case 3:
        // The result is not needed, because no column of the grid shows the number format.
        Show_labelFormat();
        return;
    default:
        return;
    }
}

} // namespace qx::display
