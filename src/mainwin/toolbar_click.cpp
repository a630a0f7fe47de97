// What a click on a toolbar button does. The toolbar has already applied the button's style
// (group release, check toggle) when the procedure runs.

#include "core/display/status_line.h"
#include "core/state/state.h"
#include "mainwin/kdwin.h"
#include "mainwin/toolbar_table.h"
#include "mainwin/worksheet.h"
#include "mainwin/worksheet_stand_ins.h"
#include "platform/ui.h"

#include <QAction>
#include <QLabel>

#include <cstdlib>
#include <cstring>

namespace qx::mainwin {

namespace {

void arrow(Worksheet* w) {
    w->setCursor(Qt::ArrowCursor);
}

} // namespace

// The chain of keys decides the action; a key without a branch, such as "layer copy on/off", falls
// through and changes nothing. Buttons set here by number are those of the toolbar table: 4 to 6
// the entry modes and zoom, 11 and 12 the grid rotation and shift.
void kdwin::Toolbar1_ButtonClick(int index) {
    auto& s = core::state();
    const std::string key = button(index)->property("Key").toString().toStdString();
    // Buttons 4 to 6 and 11 to 12 stand apart in the table, so the branches release the other set
    // by hand to keep one pointer mode down at a time.
    auto release = [this](std::initializer_list<int> list) {
        for (int i : list)
            set_button_value(i, 0);
    };

    if (key == "open model") {
        click("file_open_model");
    } else if (key == "leave editor") {
        click("File_Leave_Editor");
        release({11, 12});
        arrow(worksheet_);
    } else if (key == "set value") {
        release({11, 12});
        arrow(worksheet_);
        Move_Cell_Cursor(s.Current_Column, s.Current_Row);
        // The status text is reset only when digitizing really ends, so a click in plain value
        // entry leaves field 3 as it is.
        if (s.Digitizer_Active) {
            s.Digitizer_Active = 0;
            StatusBar_Edit(3)->setText(QStringLiteral("Digitizer"));
        }
    } else if (key == "set borehole") {
        // The cell cursor goes first, because clicks now place points and no longer select a cell.
        erase_cell_cursor();
        release({11, 12});
        s.Digitizer_Active = -1;
        worksheet_->setCursor(Qt::CrossCursor);
        StatusBar_Edit(3)->setText(
            QStringLiteral("Digitizer; Left Mouse Button = Digitize; Ctrl+Left Mouse Button = Erase"));
    } else if (key == "zoom in") {
        if (s.Digitizer_Active) s.Digitizer_Active = 0;
        release({11, 12});
        arrow(worksheet_);
        erase_cell_cursor();
    } else if (key == "zoom out") {
        Redraw_Worksheet(-1);
        Move_Cell_Cursor(s.Current_Column, s.Current_Row);
    } else if (key == "cell by cell") {
        set_ticked("options_input_method_zones", false);
        set_ticked("options_input_method_CBC", true);
        s.Editor_State = 1;
        // Show_Zones of 1 or -1 keeps the transient drawing, and with it the zones; with other
        // values it is cleared before the cursor is drawn again.
        if (std::abs(s.Show_Zones) != 1) Clear_Worksheet_Transient();
        Move_Cell_Cursor(s.Current_Column, s.Current_Row);
        core::Status_Cell_Value_Text();
    } else if (key == "zone") {
        // The toolbar has already pushed "zone" down, so a refusal must put the buttons back: this
        // one up, "cell by cell" down, found by its key. The return comes before the ticks and
        // Editor_State are touched, so the editor stays in its former mode.
        if (!s.Edit_Integer_Values) {
            ui().beep();
            ui().message_box("Specification of zones is not allowed for " + s.Edit_Parameter_Title,
                             MsgButtons::OK, MsgIcon::Exclamation);
            set_button_value(index, 0);
            for (const Toolbar_Entry& b : Toolbar_Buttons())
                if (std::strcmp(b.key, "cell by cell") == 0) {
                    set_button_value(b.index, 1);
                    break;
                }
            return;
        }
        set_ticked("options_input_method_zones", true);
        set_ticked("options_input_method_CBC", false);
        erase_cell_cursor();
        s.Editor_State = 2;
        Draw_Zones();
        worksheet_->setFocus();
        core::Status_Cell_Value_Text();
    } else if (key == "rotate grid" || key == "shift grid") {
        release({4, 5, 6});
        // Pressed explicitly after the release: "rotate grid" sets button 11, "shift grid" button
        // 12.
        set_button_value(key == "rotate grid" ? 11 : 12, 1);
        arrow(worksheet_);
    } else if (key == "model grid" || key == "full extent") {
        const bool full = key == "full extent";
        set_ticked("options_display_mode_local", !full);
        set_ticked("options_display_mode_global", full);
        s.Show_Displayfullextent = full ? -1 : 0;
        Redraw_Worksheet(-1);
        // The redraw loses the cursor, and it comes back only while "set value" is down.
        if (button_value(4) == 1) Move_Cell_Cursor(s.Current_Column, s.Current_Row);
    } else if (key == "cell copy on/off") {
        // Only switching the button on takes a copy; switching it off leaves the copied values as
        // they were.
        if (button_value(index) != 1) return;
        // What is copied depends on the editor: the cell's column width and row height in mesh
        // editing (0), its value in each data layer in cell editing (1), nothing in zone editing.
        if (s.Editor_State == 0) {
            s.Copied_Column_Width = s.DELR(s.Current_Column);
            s.Copied_Row_Height = s.DELC(s.Current_Row);
        } else if (s.Editor_State == 1) {
            for (int k = 1; k <= s.Data_Layer_Count; ++k)
                s.Copied_Cell_Values(k) = s.Layer_Data(s.Current_Column, s.Current_Row, k);
            Move_Cell_Cursor(s.Current_Column, s.Current_Row);
        }
    }
    // "layer copy on/off" has no action of its own: the layer switch reads the button.
}

} // namespace qx::mainwin
