// The cell editor: entry with the backups of the dataset files, the layer box, the leave command
// with its stress-period and save questions, and mesh-size editing.

#include "mainwin/cell_editor.h"
#include "mainwin/mineral_individual_window.h"

#include "mainwin/dataset_commands.h"

#include "core/arrays/dataset_backup.h"
#include "core/arrays/dataset_file.h"
#include "core/arrays/dataset_layout.h"
#include "core/arrays/dataset_numbers.h"
#include "core/arrays/editor_backups.h"
#include "core/arrays/found_backups.h"
#include "core/arrays/worksheet_arrays.h"
#include "core/companion/grid_dimension.h"
#include "core/companion/record_files.h"
#include "core/display/grid_coordinates.h"
#include "core/display/status_line.h"
#include "core/formats/digitized_points.h"
#include "core/modelfile/dataset_status.h"
#include "core/modelfile/model_change.h"
#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"
#include "core/modelfile/update_menus.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "core/zones/zone_file.h"
#include "core/zones/zone_geometry.h"
#include "display/worksheet/layers.h"
#include "display/worksheet/redraw.h"
#include "mainwin/kdwin.h"
#include "mainwin/prerequisite_checks.h"
#include "mainwin/worksheet.h"
#include "mainwin/worksheet_stand_ins.h"
#include "mainwin/zone_editor.h"
#include "platform/binary_file.h"
#include "platform/change/replace_together.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/guard.h"
#include "platform/number_forms.h"
#include "platform/runtime_error.h"
#include "platform/typed_numbers.h"
#include "platform/ui.h"
#include "structure/grid_refinement.h"
#include "structure/qt/grid_number_form.h"
#include "structure/qt/modify_cell_values.h"
#include "structure/qt/transient_data.h"
#include "writer/ghe_generator.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <optional>

namespace qx::mainwin {

namespace {

constexpr int kLeaveEditorButton = 2;
constexpr int kCellCopyButton = 17;
constexpr int kLayerCopyButton = 18;
constexpr std::int16_t kDigitizerDataset = 97;
constexpr int kKeyEnter = 13;

core::State& st() {
    return core::state();
}

// The file as the case rule finds it; where the folder cannot be looked at (swapped, pulled), the
// name as spelled: every open made through it checks the folder again and is refused there.
std::filesystem::path found_or_spelled(const std::filesystem::path& p) {
    try {
        return resolve_nocase(p);
    } catch (const RuntimeError&) {
        return p;
    }
}

std::filesystem::path companion(std::string_view extension) {
    return found_or_spelled(core::Companion_File(extension));
}

void delete_if_exists(std::string_view extension) {
    if (const auto f = find_nocase(core::Companion_File(extension)))
        if (root_remove(*f) != 0 && errno != ENOENT) {
            const int number = error_number_for(std::error_code(errno, std::generic_category()), 75);
            raise(number, f->string() + " cannot be deleted: " + error_text(number));
        }
}

// Copies stem + `from` over stem + `to` when the source exists.
void copy_if_exists(std::string_view from, std::string_view to) {
    if (const auto f = find_nocase(core::Companion_File(from)))
        core::dataset::copy_replace(*f, companion(to));
}

std::int16_t slot_dataset(int k) {
    return st().Parameter_Array_No(st().First_Parameter_Index + k - 1);
}

// The default of the k-th dataset of the group: 0 for the second dataset of a two-value cell.
float slot_default(int k, float default_value) {
    const int slot = st().First_Parameter_Index + k - 1;
    return st().Edit_Values_Per_Cell == 16 && slot == 2 ? 0.0f : default_value;
}

// The zones of this editing. A zone block of the working copy that cannot be loaded leaves the
// layer without zones; the dataset's zone file is then written back on Yes only when zones were
// drawn or changed, so a damaged file is not replaced by an empty one.
struct Editing_Zones {
    bool refused = false; // a load of the working copy failed in this editing
    bool changed = false; // the table differed from what was loaded when it was saved
    std::string loaded;   // the table as the last load left it
};

Editing_Zones& editing_zones() {
    static Editing_Zones z;
    return z;
}

// The zone table as bytes, to tell whether it changed since the last load.
std::string zone_table_image() {
    const auto& s = st();
    RecordWriter w;
    w.i16(s.Zone_Count);
    for (int i = 1; i <= s.Zone_Count && i <= 20; ++i) {
        const core::Zone_Record& z = s.Zone_Table(i);
        w.i16(z.Node_Count);
        w.f32(z.Parameter_No);
        for (int k = 1; k <= 16; ++k)
            w.f32(z.Values(k));
        for (int n = 1; n <= z.Node_Count && n <= 40; ++n) {
            w.f32(z.Node_X(n));
            w.f32(z.Node_Y(n));
        }
    }
    return w.bytes();
}

void load_zones(std::int16_t period, std::int16_t layer) {
    auto& s = st();
    auto& ez = editing_zones();
    try {
        bool found = false;
        core::Load_Zones(period, layer, 0, found, true);
    } catch (const RuntimeError& e) {
        core::Clear_Zones();
        s.Current_Zone = 0;
        ez.refused = true;
        const auto twin = static_cast<std::int16_t>(s.Edit_Dataset + 100);
        const auto file = core::dataset_file_name(twin);
        const std::string name = file ? resolve_nocase(*file).string() : core::Companion_File(".{Z}");
        ui().message_box("The zone file " + name + " cannot be read: " + e.text() +
                             "\nThe editor goes on without its zones.",
                         MsgButtons::OK, MsgIcon::Exclamation, "Zones");
    }
    ez.loaded = zone_table_image();
}

void save_zones(std::int16_t period, std::int16_t layer) {
    auto& ez = editing_zones();
    if (st().Edit_Integer_Values && zone_table_image() != ez.loaded) ez.changed = true;
    core::Save_Zones(period, layer, 0);
}

void draw_cursor_if_hidden() {
    auto& s = st();
    if (!s.Cell_Cursor_Shown) {
        Draw_Cell_Cursor(6, 2, 0);
        s.Cell_Cursor_Shown = -1;
    }
}

void erase_cursor() {
    auto& s = st();
    if (s.Editor_State != 2 && s.Cell_Cursor_Shown) {
        Draw_Cell_Cursor(6, 2, 0);
        s.Cell_Cursor_Shown = 0;
    }
}

void focus_worksheet() {
    main_window().model_worksheet()->setFocus();
}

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

void ask_leave_without_dialog() {
    st().Period_Dialog_Result = 4;
}

// The layer of the shown dataset that the editor writes: 1 for a time-dependent dataset.
std::int16_t saved_layer() {
    auto& s = st();
    return core::Is_Transient_Array(s.Parameter_Array_No(1)) ? 1 : s.Current_Layer;
}

void save_shown_layer(std::int16_t layer) {
    auto& s = st();
    for (int k = 1; k <= s.Data_Layer_Count; ++k) {
        std::int16_t ok = 0;
        core::Copy_Array_Data(slot_dataset(k), static_cast<std::int16_t>(k), s.Current_Period, layer,
                              s.Layer_Data, ok, 0);
    }
    save_zones(s.Current_Period, layer);
}

// The refusal of the model's folder when it is no longer the folder the model was opened from (a
// stick pulled and plugged in again), by the failure `e` or by a look at the folder now: nothing
// of the editing can be written or read again then, until the model is opened again. Nothing when
// the folder is the one.
std::optional<std::string> folder_refusal(const std::exception& e) {
    if (const auto* refusal = dynamic_cast<const FolderRefusal*>(&e)) return refusal->text();
    try {
        check_root(st().Model_Directory);
    } catch (const FolderRefusal& refusal) {
        return refusal.text();
    }
    return std::nullopt;
}

// What a leave could not do: one text a failure, naming the file. Where the model's folder is no
// longer the one it was opened from, its refusal is said once for all the steps it failed, but for
// a file that could not be put back, whose own text says where its earlier values wait. The leave
// goes on with its other steps, so that the editor is always left.
struct Leave_Failures {
    std::vector<std::string> texts;
    bool put_back_failed = false; // a file of the editing could not be put back or removed
    bool folder_changed = false;  // the model's folder is no longer the one it was opened from

    template <class F> bool attempt(const std::filesystem::path& file, F&& f) { return run(file, f, false); }
    // A step that puts a file back as it was before the editing, or removes one the editing made.
    template <class F> bool put_back(const std::filesystem::path& file, F&& f) { return run(file, f, true); }

private:
    template <class F> bool run(const std::filesystem::path& file, F& f, bool putting_back) {
        try {
            f();
            return true;
        } catch (const EndProgram&) {
            throw;
        } catch (const std::exception& e) {
            const std::optional<std::string> refusal = folder_refusal(e);
            folder_changed = folder_changed || refusal;
            put_back_failed = put_back_failed || putting_back;
            std::string text =
                refusal && !putting_back ? *refusal : core::Text_Naming(file, as_runtime_error(e).text());
            if (std::find(texts.begin(), texts.end(), text) == texts.end()) texts.push_back(std::move(text));
            return false;
        }
    }
};

// The file of dataset n for a message; nothing for a number that names none.
std::filesystem::path dataset_named(std::int16_t n) {
    try {
        return core::dataset_file_name(n).value_or(std::filesystem::path());
    } catch (const RuntimeError&) {
        return {};
    }
}

// Whether a factor of the mesh-size editor asks for a refinement.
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

std::filesystem::path model_file() {
    return found_or_spelled(st().Model_File);
}

// Yes of a dataset editing. `committed`: the zones' change put the model file in place with what
// the Yes saves in it.
void leave_yes(Leave_Failures& failed, bool committed) {
    auto& s = st();
    core::Data_Status(1, 2) = 1;
    if (!committed) failed.attempt(model_file(), [] { core::Write_Model_File(); });
    display::Clear_Worksheet_Persistent();
    failed.attempt(model_file(), [&] {
        std::int16_t flag = -1;
        if (committed)
            core::Set_Menu_Items();
        else
            core::Select_Parameter_Files(flag);
    });
    s.Current_Period = 1;
    // The backups go as one: a record that this editing was kept comes before the first
    // removal and goes after the last, and the next opening finishes what a stop left. Without
    // the record every backup stays (and the next opening asks about them).
    std::vector<std::int16_t> group;
    for (int k = 1; k <= s.Data_Layer_Count; ++k)
        group.push_back(slot_dataset(k));
    if (failed.attempt(companion(".{K}"), [&] { core::Write_Kept_Record(group); })) {
        bool all_gone = true;
        for (const std::int16_t n : group) {
            const std::string backup = ".T" + std::to_string(n);
            all_gone = failed.attempt(companion(backup), [&] { delete_if_exists(backup); }) && all_gone;
        }
        if (all_gone) failed.attempt(companion(".{K}"), [] { core::Remove_Kept_Record(); });
    }
    if (s.Edit_Dataset == kDigitizerDataset)
        failed.attempt(companion(".d97"), [] { copy_if_exists(".{d}", ".d97"); });
    failed.attempt(companion(".{d}"), [] { delete_if_exists(".{d}"); });
    if (s.Edit_Integer_Values) {
        // A zone file refused at entry and left alone in this editing stays as it is.
        // The zones and the parameter list are in place (put_zones_in_place): their working
        // copies go.
        failed.attempt(companion(".{Z}"), [] { delete_if_exists(".{Z}"); });
        failed.attempt(companion(".{P}"), [] { delete_if_exists(".{P}"); });
    }
    s.First_Parameter_Index = 0;
}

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

// Yes of a mesh-size editing that keeps the cell counts: the widths (".xy"), the grid export
// (".grd") and the model file with what the Yes saves in it (the mark, the mesh defined, the flags)
// go in place as one change, and the digitized points' working copy goes with it; an exchanger
// model's files are built into the same change. False when the change failed (said): the editor
// stays open with its widths, every file as before.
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

// A refinement refused while it was built or put in place: said, naming the file and the reason.
void say_refinement_refused(const std::exception& e) {
    ui().message_box(structure::Refinement_Refused_Message(as_runtime_error(e).text()) +
                         mesh_editor_stays_open(e),
                     MsgButtons::OK, MsgIcon::Exclamation, "Leave Editor");
}

// Yes of a mesh-size editing that refines the grid: what the Yes saves (the status table, the
// flags, the widths) goes into the files of the refinement's one change, and nothing is written
// before it. False when the change failed (said): memory and every file are as before the Yes.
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

// Yes while zones are edited, before anything else of it: the zone file and the parameter list
// are put in place from their working copies ".{Z}" and ".{P}" as one change. A zone file refused
// at entry and left alone in this editing stays as it is. What saving the dataset sets
// (Select_Parameter_Files) goes into the same change, and for the zone map the arrays that follow
// the zones are built into it, so they are never in place beside the old zones. `committed` tells whether the
// change was made. The error's text when it fails (every file then as it was), else empty.
struct Zones_Refusal {
    std::string text;
    bool folder_changed = false; // the model's folder is no longer the one it was opened from
};
Zones_Refusal put_zones_in_place(bool& committed) {
    auto& s = st();
    committed = false;
    std::vector<FileReplacement> files;
    const auto& ez = editing_zones();
    std::filesystem::path at = companion(".{Z}");
    try {
        if (const auto z = find_nocase(core::Companion_File(".{Z}")); z && !(ez.refused && !ez.changed))
            files.push_back({core::dataset_file_required(static_cast<std::int16_t>(s.Edit_Dataset + 100)),
                             read_copy_source(*z)});
        at = companion(".{P}");
        if (const auto p = find_nocase(core::Companion_File(".{P}")))
            files.push_back({companion(".ppl"), read_copy_source(*p)});
        at.clear(); // the grouped replace and the builds name the file they failed on
        const bool zone_map = s.Edit_Dataset == core::Dataset_Zone_Map;
        if (!files.empty() || zone_map) {
            // The model file's mark and the record that this editing is kept go with the zones:
            // from here on no opening offers the editing's backups.
            std::vector<std::int16_t> group;
            for (int k = 1; k <= s.Data_Layer_Count; ++k)
                group.push_back(slot_dataset(k));
            core::Commit_Model_Change([&](core::Model_Change& change) {
                for (FileReplacement& f : files)
                    change.add(f.target, std::move(f.bytes));
                change.add(core::Kept_Record_File(), core::Kept_Record_Bytes(group));
                core::Data_Status(1, 2) = 1;
                std::int16_t flag = 0;
                core::Select_Parameter_Files(flag, &change);
            });
            committed = true;
        }
    } catch (const EndProgram&) {
        throw;
    } catch (const std::exception& e) {
        return {core::Text_Naming(at, as_runtime_error(e).text()), folder_refusal(e).has_value()};
    }
    return {};
}

void leave_no(Leave_Failures& failed) {
    auto& s = st();
    display::Clear_Worksheet_Persistent();
    const bool mesh = s.Editor_State == 0;
    const int count = s.Data_Layer_Count;
    std::vector<std::int16_t> group;
    for (int k = 1; k <= count; ++k)
        group.push_back(slot_dataset(k));
    const std::int16_t dataset = s.Edit_Dataset;
    failed.attempt(model_file(), [] {
        std::int16_t success = 0, check = 0;
        core::Read_Model_File(success, check);
    });
    failed.attempt(companion(".ppl"), [] { core::Read_PPL_File(); });
    failed.attempt(companion(".upl"), [] { core::Read_UPL_File(); });
    failed.attempt(companion(".xy"), [] { core::Read_Grid_Position(); });
    if (mesh) {
        s.Show_Mesh = s.Saved_Show_Mesh;
    } else {
        for (std::int16_t n : group)
            failed.put_back(dataset_named(n), [n] { core::Restore_T_File(n); });
        failed.put_back(companion(".{Z}"), [] { delete_if_exists(".{Z}"); });
        if (dataset == kDigitizerDataset)
            failed.put_back(companion(".{d}"), [] { delete_if_exists(".{d}"); });
        failed.put_back(companion(".{P}"), [] { delete_if_exists(".{P}"); });
    }
    s.First_Parameter_Index = 0;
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

// ---- Leaving ----

void File_Leave_Editor_Click() {
    auto& s = st();
    kdwin& w = main_window();
    erase_cursor();
    Drop_Zone_Being_Drawn();
    // Values that cannot be written cannot be saved: Yes then keeps the editor, and No, which puts
    // the files back, still leaves it.
    bool unsaved = false;
    if (s.Editor_State != 0) {
        Leave_Failures layer;
        layer.attempt(dataset_named(slot_dataset(1)), [] { save_shown_layer(saved_layer()); });
        if (layer.texts.empty()) layer.attempt(companion(".{d}"), [] { core::Write_Digitized_Points(); });
        if (!layer.texts.empty()) {
            unsaved = true;
            ui().message_box(
                "The values on screen cannot be written: " + layer.texts.front() +
                    (layer.folder_changed
                         ? "\nThey cannot be saved: leave the editor with No and open the model again."
                         : "\nThey cannot be saved: Yes keeps the editor open; No leaves it and puts "
                           "its files back as they were."),
                MsgButtons::OK, MsgIcon::Exclamation, "Leave Editor");
        }
    }

    if (s.Model_Header.NPER > 1 && s.Edit_Transient) {
        if (editor_stand_ins().Transient_data)
            editor_stand_ins().Transient_data();
        else
            ask_leave_without_dialog();
        switch (s.Period_Dialog_Result) {
        case 1:
            // The editor stays open for the chosen period; a close of the window waits as well.
            s.Leave_Cancelled = -1;
            if (s.Edit_Dataset == 11)
                packages_wel1_Click(false);
            else if (s.Edit_Dataset == 83)
                Tools_presentation_Click(false);
            return;
        case 3:
            draw_cursor_if_hidden();
            s.Leave_Cancelled = -1;
            Draw_Zones();
            focus_worksheet();
            return;
        default:
            break;
        }
    }

    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    s.Leave_Cancelled = 0;
    const MsgAnswer a = ui().message_box("Save changes to " + s.Edit_Parameter_Title + "?",
                                         MsgButtons::YesNoCancel, MsgIcon::Question, {}, 1);
    bool zones_committed = false;
    if (a == MsgAnswer::Yes && !unsaved && s.Editor_State != 0 && s.Edit_Integer_Values) {
        const Zones_Refusal error = put_zones_in_place(zones_committed);
        if (!error.text.empty()) {
            // Nothing else of the Yes is done: the backups stay, so that No still puts every
            // dataset back, and the edits wait in their working copies. The layers the editing
            // left are in their datasets already: those are named with their backups, so that
            // the failure never says that nothing was changed while one of them was.
            unsaved = true;
            std::string waits;
            for (const char* ext : {".{Z}", ".{P}"})
                if (const auto f = find_nocase(core::Companion_File(ext)))
                    waits += (waits.empty() ? "" : " and ") + f->string();
            std::vector<std::int16_t> group;
            for (int k = 1; k <= s.Data_Layer_Count; ++k)
                group.push_back(slot_dataset(k));
            const std::string said =
                core::Failure_With_Edited_Files(error.text, core::Datasets_Edited_In_Place(group));
            ui().message_box(
                "The values of " + s.Edit_Parameter_Title + " were not saved: " + said +
                    "\nThe edits wait in " + (waits.empty() ? std::string("no file") : waits) +
                    (error.folder_changed
                         ? ". The editor stays open: leave it with Leave Editor > No and open the "
                           "model again."
                         : ". The editor stays open: Leave Editor > Yes tries again; No puts every "
                           "dataset back as it was."),
                MsgButtons::OK, MsgIcon::Exclamation, "Leave Editor");
        }
    }
    // A refinement is built whole before Yes writes anything, and put in place with what the Yes
    // saves as one change. A dataset that cannot be read or built, and a change that fails, refuse
    // the whole of it: the mesh-size editor stays open with its widths and factors, every file as
    // it was.
    bool refused = false;
    std::unique_ptr<structure::Refinement_Change> refinement;
    if (a == MsgAnswer::Yes && !unsaved && s.Editor_State == 0 && refinement_asked() &&
        editor_stand_ins().Build_Grid_Refinement) {
        try {
            refinement = editor_stand_ins().Build_Grid_Refinement(true);
        } catch (const EndProgram&) {
            throw;
        } catch (const std::exception& e) {
            refused = true;
            say_refinement_refused(e);
        }
    }
    Leave_Failures failed;
    bool stays = true;
    if (a == MsgAnswer::Yes && !unsaved && !refused) {
        stays = false;
        if (refinement)
            stays = !leave_yes_refined(*refinement, failed);
        else if (s.Editor_State == 0)
            stays = !leave_yes_mesh(failed);
        else
            leave_yes(failed, zones_committed);
    } else if (a == MsgAnswer::No) {
        stays = false;
        leave_no(failed);
    }
    if (stays) { // Cancel, and a refused refinement: the editor stays open
        s.Leave_Cancelled = -1;
        if (s.Editor_State == 0) {
            Clear_Worksheet_Transient();
            Draw_Model_Grid(s.Current_Layer, -1, -1);
        }
        Draw_Zones();
        focus_worksheet();
        draw_cursor_if_hidden();
        return;
    }
    for (int i = 0; i <= 10; ++i)
        w.Value_Display(i)->setVisible(false);
    s.Edit_Integer_Values = 0;
    failed.attempt(model_file(), [&] { w.Set_Main_Mode(1); });
    if (!failed.texts.empty()) {
        // No puts back what the editing wrote (a mesh-size editing writes nothing) and reads the
        // model again: where nothing failed to be put back, every file is as it was.
        std::string text =
            a != MsgAnswer::No
                ? "The values of " + s.Edit_Parameter_Title + " were saved, but this could not be done:"
            : failed.put_back_failed
                ? "Not everything of " + s.Edit_Parameter_Title + " could be put back as it was:"
                : s.Edit_Parameter_Title +
                      " was left without saving; every file is as it was, but this could not "
                      "be done:";
        for (const std::string& f : failed.texts)
            text += "\n" + f;
        ui().message_box(text, MsgButtons::OK, MsgIcon::Exclamation, "Leave Editor");
    }
    if (s.Mineral_Edit_Active) Reshow_MineralIndividual();
}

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
