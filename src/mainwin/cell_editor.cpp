// The cell editor: entry with the backups of the dataset files and the layer-surface question, the
// layer box, and the connection of its commands. Leaving it is in cell_editor_leave.cpp, mesh-size
// editing in cell_editor_mesh.cpp, their shared helpers in cell_editor_files.cpp.

#include "mainwin/cell_editor.h"
#include "mainwin/cell_editor_internal.h"

#include "core/arrays/dataset_file.h"
#include "core/arrays/dataset_layout.h"
#include "core/arrays/dataset_numbers.h"
#include "core/arrays/editor_backups.h"
#include "core/arrays/found_backups.h"
#include "core/arrays/worksheet_arrays.h"
#include "core/display/status_line.h"
#include "core/formats/digitized_points.h"
#include "core/modelfile/dataset_status.h"
#include "core/services/hooks.h"
#include "core/zones/zone_file.h"
#include "core/zones/zone_geometry.h"
#include "display/worksheet/layers.h"
#include "display/worksheet/redraw.h"
#include "mainwin/kdwin.h"
#include "mainwin/worksheet.h"
#include "mainwin/worksheet_stand_ins.h"
#include "mainwin/zone_editor.h"
#include "platform/guard.h"
#include "platform/number_forms.h"
#include "platform/typed_numbers.h"
#include "platform/ui.h"
#include "structure/grid_refinement.h"
#include "structure/qt/modify_cell_values.h"
#include "structure/qt/transient_data.h"
#include "writer/ghe_generator.h"

#include <QAction>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

#include <algorithm>
#include <cmath>

namespace qx::mainwin {

using namespace cell_editor_detail;

namespace {

// Copies, for k = first to last, layer k + from_shift of dataset `from` into layer k + to_shift of
// dataset `to` (period 1), with the progress bar.
void copy_surface(std::int16_t from, std::int16_t to, int first, int last, int layer_shift,
                  float default_value) {
    auto& s = st();
    kdwin& w = main_window();
    w.StatusBar_Edit(4)->setText(QStringLiteral("Reading Data"));
    w.StatusBar_Edit(4)->setVisible(true);
    w.Meter()->setValue(0);
    w.Meter()->setVisible(true);
    const int nlay = s.Model_Header.NLAY;
    VbArray<float, 3> layer({0, s.Model_Header.NCOL}, {0, s.Model_Header.NROW}, {1, 1});
    for (int k = first; k <= last; ++k) {
        std::int16_t ok = 0;
        core::read_array(from, 1, 1, static_cast<std::int16_t>(k), layer, default_value, ok);
        core::Copy_Array_Data(to, 1, 1, static_cast<std::int16_t>(k + layer_shift), layer, ok, 0);
        const int step = first == 1 ? k : k - 1;
        w.Meter()->setValue(std::min(100, static_cast<int>(double(step) / (nlay - 1) * 100)));
    }
    w.Meter()->setVisible(false);
    w.StatusBar_Edit(4)->setVisible(false);
}

// The question of the layer-surface copy; false when the entry is to end (Cancel).
bool offer_surface_copy(float default_value) {
    auto& s = st();
    kdwin& w = main_window();
    const int nlay = s.Model_Header.NLAY;
    if (nlay <= 1) return true;
    const bool top = s.Edit_Dataset == 3 && w.ticked("grid_bottom_of_layers");
    const bool bottom = s.Edit_Dataset == 4 && w.ticked("grid_top_of_layers");
    if (!top && !bottom) return true;
    const MsgAnswer a =
        top ? ui().message_box("The elevation of the aquifer bottom has been specified. Use it for the "
                               "elevation of the aquifer top?",
                               MsgButtons::YesNoCancel, MsgIcon::Question, "Top of Layers (TOP)")
            : ui().message_box("The elevation of the aquifer top has been specified. Use it for the "
                               "elevation of the aquifer bottom?",
                               MsgButtons::YesNoCancel, MsgIcon::Question, "Bottom of Layers (BOT)");
    if (a == MsgAnswer::Cancel) {
        w.Set_Main_Mode(1);
        return false;
    }
    if (a != MsgAnswer::Yes) return true;
    if (top)
        copy_surface(4, 3, 1, nlay - 1, 1, default_value);
    else
        copy_surface(3, 4, 2, nlay, -1, default_value);
    return true;
}

std::int16_t int16_of(double v) {
    return static_cast<std::int16_t>(v);
}

} // namespace

Editor_Stand_Ins& editor_stand_ins() {
    static Editor_Stand_Ins stand_ins = [] {
        Editor_Stand_Ins e;
        e.Transient_data = [] { structure::Show_Transient_data(); };
        e.Build_Grid_Refinement = [](bool showPanel) { return structure::Build_Grid_Refinement(showPanel); };
        e.Read_Ghe_Model = [] { return writer::Read_Ghe_Model(); };
        e.Modify_cell_value_form = [](int column, int row) {
            structure::Show_Modify_cell_value_form(column, row);
        };
        return e;
    }();
    return stand_ins;
}

// ---- Entering ----

namespace {

void open_editor(const std::string& Title, float DefaultValue);

// Undoes an opening that does not go ahead: the window back in mode 1, the datasets put back and
// the backups and working copies it made deleted. What cannot be undone is named to the user.
void drop_opening(const core::Editor_Backups& made) {
    auto& s = st();
    std::vector<std::string> failures;
    if (s.Editor_State != -1) {
        try {
            main_window().Set_Main_Mode(1);
        } catch (const RuntimeError& e) {
            failures.push_back(e.text());
        }
    }
    s.Backup_Pending = -1;
    for (std::string& f : core::Drop_Editor_Backups(made))
        failures.push_back(std::move(f));
    if (failures.empty()) return;
    std::string text =
        "The editor of " + s.Edit_Parameter_Title + " did not open; this could not be put back:";
    for (const std::string& f : failures)
        text += "\n" + f;
    ui().message_box(text, MsgButtons::OK, MsgIcon::Exclamation);
}

} // namespace

void Edit_data_for(const std::string& Title, float DefaultValue) {
    auto& s = st();
    const bool open = s.Editor_State != -1;
    if (open && (s.Editor_State == 0 || s.Parameter_Array_No(1) != s.Edit_Dataset))
        raise(5, "The cell editor is open for another dataset; leave it first.");

    s.Current_Layer = s.Current_Column = s.Current_Row = 1;
    s.Edit_Dataset = s.Parameter_Array_No(1);
    s.Data_Layer_Count = static_cast<std::int16_t>(s.Last_Parameter_Index - s.First_Parameter_Index + 1);
    if (s.Data_Layer_Count < 1) raise(9);
    s.Layer_Data.redim({0, s.Model_Header.NCOL}, {0, s.Model_Header.NROW}, {1, s.Data_Layer_Count});

    // Nothing of an earlier editing stays in the zone table.
    Drop_Zone_Being_Drawn();
    core::Clear_Zones();
    s.Current_Zone = 0;

    if (s.Backup_Pending) {
        editing_zones() = {};
        std::vector<core::Backup_Dataset> group;
        std::vector<std::int16_t> numbers;
        for (int k = 1; k <= s.Data_Layer_Count; ++k) {
            group.push_back({slot_dataset(k), slot_default(k, DefaultValue)});
            numbers.push_back(slot_dataset(k));
        }
        const std::int16_t zone_dataset =
            s.Edit_Integer_Values ? static_cast<std::int16_t>(s.Edit_Dataset + 100) : 0;
        // Every backup of the group there now, and a zone working copy, is of another editing: this
        // opening makes its own anew. It writes over none of them unless the user lets it.
        if (!core::Found_Backups_Cleared(numbers, zone_dataset, s.Edit_Parameter_Title)) return;
        const core::Editor_Backups made = core::Make_Editor_Backups(group, zone_dataset);
        // Marked made only now that every one was made.
        s.Backup_Pending = 0;
        try {
            open_editor(Title, DefaultValue);
        } catch (...) {
            drop_opening(made);
            throw;
        }
        if (s.Editor_State == -1) drop_opening(made); // the surface question was cancelled
        return;
    }
    // Another period of the open dataset: the period gets its own copy of every layer.
    for (int k = 1; k <= s.Data_Layer_Count; ++k)
        for (std::int16_t l = 1; l <= s.Model_Header.NLAY; ++l) {
            std::int16_t ok = 0;
            core::read_array(slot_dataset(k), static_cast<std::int16_t>(k), s.Current_Period, l, s.Layer_Data,
                             slot_default(k, DefaultValue), ok);
            core::Copy_Array_Data(slot_dataset(k), static_cast<std::int16_t>(k), s.Current_Period, l,
                                  s.Layer_Data, ok, 0);
        }
    open_editor(Title, DefaultValue);
}

namespace {

// Steps 4 to 9 of the opening: the surface question, the editor mode and the loading of the layer.
void open_editor(const std::string& Title, float DefaultValue) {
    auto& s = st();
    kdwin& w = main_window();
    if (!offer_surface_copy(DefaultValue)) return;

    w.StatusBar_Edit(3)->setText(QString::fromStdString(
        s.Edit_Value_Range_Text.empty() ? Title : Title + "; " + s.Edit_Value_Range_Text));
    w.Set_Main_Mode(3);
    core::Load_Display_Arrays();
    for (int k = 1; k <= s.Data_Layer_Count; ++k) {
        std::int16_t ok = 0;
        core::read_array(slot_dataset(k), static_cast<std::int16_t>(k), s.Current_Period, s.Current_Layer,
                         s.Layer_Data, DefaultValue, ok);
        s.Copied_Cell_Values(k) = s.Layer_Data(s.Current_Column, s.Current_Row, k);
    }
    load_zones(s.Current_Period, 1);
    core::Read_Digitized_Points();
    Redraw_Worksheet(-1);
    Move_Cell_Cursor(s.Current_Column, s.Current_Row);
    core::Status_Cell_Value_Text();
    focus_worksheet();
}

} // namespace

// ---- The layer box ----

void layer_spin_edit_GotFocus() {
    st().Layer_Text_Changed = -1;
}

void layer_spin_edit_KeyDown(int KeyCode, int) {
    if (KeyCode == kKeyEnter) focus_worksheet();
}

void layer_spin_edit_LostFocus() {
    auto& s = st();
    kdwin& w = main_window();
    double value = 0;
    try {
        value = std::nearbyint(read_typed_number(w.layer_spin_edit()->text().toStdString()));
    } catch (const RuntimeError&) {
        value = 1e300;
    }
    if (!w.button(kLeaveEditorButton)->isVisible()) {
        s.Layer_Text_Changed = 0;
        return;
    }
    // A decimal comma or a thousands point would be read as another number: the layer stays.
    if (const auto refusal = typed_number_refusal("Layer", w.layer_spin_edit()->text().toStdString(), true)) {
        ui().beep();
        ui().message_box(*refusal, MsgButtons::OK, MsgIcon::Exclamation);
        w.layer_spin_edit()->setFocus();
        return;
    }
    if (!(value >= 1 && value <= s.Model_Header.NLAY)) {
        ui().beep();
        w.layer_spin_edit()->setFocus();
        return;
    }
    const std::int16_t n = int16_of(value);
    s.Layer_Text_Changed = 0;
    if (s.Editor_State == 0) {
        s.Current_Layer = n;
        return;
    }
    if (n == s.Current_Layer) return;
    w.set_button_value(kCellCopyButton, 0);
    Drop_Zone_Being_Drawn();
    s.Current_Zone = 0;

    if (core::Is_Transient_Array(s.Parameter_Array_No(1))) {
        s.Current_Layer = n;
        core::Load_Display_Arrays();
    } else {
        save_shown_layer(s.Current_Layer);
        s.Current_Layer = n;
        const bool layer_copy = w.button_value(kLayerCopyButton) == 1;
        // The boundary codes reach Layer_Data through the display arrays' loading itself, so with
        // layer copy down it is left out: the codes of the layer left stay on screen and are written
        // into this layer when it is left.
        const bool boundary = s.Edit_Dataset == 5 || s.Edit_Dataset == 40 || s.Edit_Dataset == 1405;
        if (!boundary || !layer_copy) core::Load_Display_Arrays();
        if (!layer_copy) {
            if (!boundary)
                for (int k = 1; k <= s.Data_Layer_Count; ++k) {
                    std::int16_t ok = 0;
                    core::read_array(slot_dataset(k), static_cast<std::int16_t>(k), s.Current_Period,
                                     s.Current_Layer, s.Layer_Data, 0, ok);
                }
            load_zones(s.Current_Period, s.Current_Layer);
        }
    }
    display::Draw_Contours(-1);
    Draw_Model_Grid(s.Current_Layer, -1, -1);
    display::Draw_DXF_Map();
    Move_Cell_Cursor(s.Current_Column, s.Current_Row);
    if (s.Edit_Integer_Values) Draw_Zones();
    core::Status_Cell_Value_Text();
}

// ---- Connection ----

namespace {

// The layer box's focus and key events.
class Layer_Box_Events : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        switch (e->type()) {
        case QEvent::FocusIn:
            guard_event([] { layer_spin_edit_GotFocus(); });
            break;
        case QEvent::FocusOut: {
            // Only a move of the focus inside the window ends the entry (not a menu or another window).
            const auto reason = static_cast<QFocusEvent*>(e)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                guard_event([] { layer_spin_edit_LostFocus(); });
            break;
        }
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                guard_event([] { layer_spin_edit_KeyDown(kKeyEnter, 0); });
                return true;
            }
            break;
        }
        default:
            break;
        }
        return QObject::eventFilter(o, e);
    }
};

} // namespace

void Connect_Cell_Editor(kdwin& window) {
    window.set_click("File_Leave_Editor", [] { File_Leave_Editor_Click(); });
    window.set_click("grid_mesh_size", [] { grid_mesh_size_Click(); });
    window.layer_spin_edit()->installEventFilter(new Layer_Box_Events(window.layer_spin_edit()));
}

} // namespace qx::mainwin
