// The cell editor's mesh-size editing: Grid > Mesh Size, and what the leave's Yes does for it, with
// or without a refinement of the grid.

#include "mainwin/cell_editor.h"
#include "mainwin/cell_editor_internal.h"

#include "core/arrays/dataset_file.h"
#include "core/companion/grid_dimension.h"
#include "core/display/grid_coordinates.h"
#include "core/display/status_line.h"
#include "core/formats/digitized_points.h"
#include "core/modelfile/dataset_status.h"
#include "core/modelfile/model_change.h"
#include "core/modelfile/status_table.h"
#include "core/modelfile/update_menus.h"
#include "display/worksheet/layers.h"
#include "display/worksheet/redraw.h"
#include "mainwin/kdwin.h"
#include "mainwin/prerequisite_checks.h"
#include "mainwin/worksheet.h"
#include "mainwin/worksheet_stand_ins.h"
#include "platform/files.h"
#include "platform/ui.h"
#include "structure/grid_refinement.h"
#include "structure/qt/grid_number_form.h"
#include "writer/ghe_generator.h"

#include <QLabel>
#include <QLineEdit>

namespace qx::mainwin {

namespace cell_editor_detail {

bool refinement_asked() {
    auto& s = st();
    bool refine = false;
    auto any_above_one = [&](const VbArray<std::int16_t, 1>& f, int count) {
        if (f.empty()) return;
        for (int i = 1; i <= count && i <= f.ubound(); ++i)
            if (f(i) > 1) refine = true;
    };
    any_above_one(s.Refine_Col, s.Model_Header.NCOL);
    any_above_one(s.Refine_Row, s.Model_Header.NROW);
    any_above_one(s.Refine_Lay, s.Model_Header.NLAY);
    return refine;
}

namespace {

// Said after a mesh-size editing's Yes that saved nothing (failing with `e`): what Yes and No can
// do now.
std::string mesh_editor_stays_open(const std::exception& e) {
    if (folder_refusal(e))
        return "\nThe mesh-size editor stays open: leave it with Leave Editor > No, which writes "
               "nothing, and open the model again.";
    return "\nThe mesh-size editor stays open: Leave Editor > Yes tries again; No gives back the grid as it "
           "was before the editing.";
}

// What follows a mesh-size editing's change once it is in place: the worksheet takes the new grid.
void finish_mesh_leave() {
    auto& s = st();
    kdwin& w = main_window();
    s.BaseMap_Shown = 0;
    s.Show_Mesh = s.Saved_Show_Mesh;
    core::Calc_Cell_Coordinates();
    const bool layers = s.Model_Header.NLAY > 1;
    w.set_enabled("Parameters_v_conductivity", layers);
    w.set_enabled("parameters_leakance", layers);
    s.First_Parameter_Index = 0;
}

// An exchanger model whose mesh is not yet defined is built on the grid of the mesh-size editing's
// Yes: read and checked before anything is written. Nothing when there is none, or when its
// builder refused it (said; `refused`): then its mesh stays undefined, so that the next confirmed
// exit builds it again.
std::optional<writer::Ghe_Model> exchanger_model(bool& refused) {
    refused = false;
    if (core::Data_Status(2, 5) != 3 || core::Data_Status(2, 3) == 2 || !editor_stand_ins().Read_Ghe_Model)
        return std::nullopt;
    std::optional<writer::Ghe_Model> model = editor_stand_ins().Read_Ghe_Model();
    refused = !model;
    return model;
}

} // namespace

bool leave_yes_mesh(Leave_Failures& failed) {
    const std::int16_t mesh = core::Data_Status(2, 3);
    bool refused = false;
    const std::optional<writer::Ghe_Model> ghe = exchanger_model(refused);
    bool placed = true;
    try {
        core::Commit_Model_Change(
            [&](core::Model_Change& change) {
                change.add(core::Companion_File(".xy"), core::Grid_Dimension_Bytes());
                if (const auto points = find_nocase(core::Companion_File(".{d}"))) change.remove(*points);
                core::Data_Status(1, 2) = 1;
                std::int16_t flag = 0; // the menus follow once the change is in place
                core::Select_Parameter_Files(flag);
                if (ghe) ghe->add_to(change);
                if (refused) core::Data_Status(2, 3) = mesh;
                // The grid export follows the grid it shows, in the same change: the position as
                // the model file of the change holds it, the widths as ".xy" holds them.
                change.add(core::Companion_File(".grd"), core::Grid_Export_Bytes());
            },
            [&] {
                placed = false;
                if (ghe) ghe->undo();
            });
    } catch (const EndProgram&) {
        throw;
    } catch (const std::exception& e) {
        if (!placed) {
            ui().message_box("The grid was not saved: " + as_runtime_error(e).text() +
                                 mesh_editor_stays_open(e),
                             MsgButtons::OK, MsgIcon::Exclamation, "Leave Editor");
            return false;
        }
        // In place: only the menus' refresh failed, named with the leave's other failures.
        failed.attempt(model_file(), [] { throw; });
    }
    display::Clear_Worksheet_Persistent();
    finish_mesh_leave();
    return true;
}

void say_refinement_refused(const std::exception& e) {
    ui().message_box(structure::Refinement_Refused_Message(as_runtime_error(e).text()) +
                         mesh_editor_stays_open(e),
                     MsgButtons::OK, MsgIcon::Exclamation, "Leave Editor");
}

bool leave_yes_refined(structure::Refinement_Change& refinement, Leave_Failures& failed) {
    const std::int16_t mesh = core::Data_Status(2, 3);
    bool refused = false;
    const std::optional<writer::Ghe_Model> ghe = exchanger_model(refused);
    core::Data_Status(1, 2) = 1;
    std::int16_t flag = 0; // the menus follow once the change is in place
    core::Select_Parameter_Files(flag);
    // An exchanger model is built by a change of its own on the refined grid, which defines the
    // mesh: a program stopped between the two leaves it undefined, to be built again.
    if (ghe || refused) core::Data_Status(2, 3) = mesh;
    try {
        refinement.commit();
    } catch (const EndProgram&) {
        throw;
    } catch (const std::exception& e) {
        say_refinement_refused(e);
        return false;
    }
    display::Clear_Worksheet_Persistent();
    failed.attempt(model_file(), [] { core::Set_Menu_Items(); });
    failed.attempt(companion(".{d}"), [] { delete_if_exists(".{d}"); });
    if (ghe) writer::Commit_Ghe_Model(*ghe);
    finish_mesh_leave();
    return true;
}

} // namespace cell_editor_detail

using namespace cell_editor_detail;

// ---- Mesh-size editing ----

void grid_mesh_size_Click() {
    auto& s = st();
    kdwin& w = main_window();
    s.Saved_Show_Mesh = s.Show_Mesh;
    s.Show_Mesh = -1;
    if (!Check_Model_Open()) return;
    s.Dialog_Cancelled = 0;
    if (!w.ticked("grid_mesh_size")) structure::Show_Grid_Number();
    if (s.Dialog_Cancelled) return;

    s.Editor_State = 0;
    s.Edit_Dataset = 0;
    s.Current_Layer = s.Current_Column = s.Current_Row = 1;
    s.Cell_Cursor_Shown = 0;
    s.Edit_Integer_Values = 0;
    w.StatusBar_Edit(2)->setText(QStringLiteral("Time independent"));
    auto ones = [](VbArray<std::int16_t, 1>& f, std::int16_t count) {
        f.redim({0, count});
        for (int i = 1; i <= count; ++i)
            f(i) = 1;
    };
    ones(s.Refine_Col, s.Model_Header.NCOL);
    ones(s.Refine_Row, s.Model_Header.NROW);
    ones(s.Refine_Lay, s.Model_Header.NLAY);
    w.Set_Main_Mode(2);
    w.StatusBar_Edit(3)->setText(QStringLiteral("Mesh Size [m]"));
    s.Edit_Parameter_Title = "Mesh Size";
    s.Edit_Show_Period = 0;
    s.Edit_Transient = 0;
    w.set_button_value(14, 0);
    w.set_button_value(15, 1);
    w.set_ticked("options_display_mode_local", false);
    w.set_ticked("options_display_mode_global", true);
    s.Show_Displayfullextent = -1;
    Show_Cell_Values();
    try {
        copy_if_exists(".d97", ".{d}");
    } catch (const RuntimeError& e) {
        // Without its working copy of the digitized points the editor does not open.
        const auto points = companion(".d97");
        std::string text = "The working copy of " + points.string() +
                           " cannot be made, so the editor does not open.\n" +
                           core::Text_Naming(points, e.text());
        s.Show_Mesh = s.Saved_Show_Mesh;
        try {
            w.Set_Main_Mode(1);
        } catch (const RuntimeError& m) {
            text += "\n" + m.text();
        }
        throw Refusal(e.number(), text);
    }
    core::Read_Digitized_Points();
    Redraw_Worksheet(-1);
    Move_Cell_Cursor(s.Current_Column, s.Current_Row);
    core::Status_Cell_Value_Text();
    focus_worksheet();
}

} // namespace qx::mainwin
