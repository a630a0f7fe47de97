#pragma once
// What the parts of the cell editor share (the entry and the layer box in cell_editor.cpp, the leave
// command in cell_editor_leave.cpp, mesh-size editing in cell_editor_mesh.cpp; the helpers in
// cell_editor_files.cpp): the companion files of an editing and its datasets, the zones of the
// editing, the cell cursor, the save of the shown layer, and what a leave could not do.

#include "core/arrays/editor_backups.h"
#include "core/state/state.h"
#include "platform/runtime_error.h"
#include "structure/grid_refinement.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx::mainwin::cell_editor_detail {

constexpr int kLeaveEditorButton = 2;
constexpr int kCellCopyButton = 17;
constexpr int kLayerCopyButton = 18;
constexpr std::int16_t kDigitizerDataset = 97;
constexpr int kKeyEnter = 13;

core::State& st();

// The file as the case rule finds it; where the folder cannot be looked at (swapped, pulled), the
// name as spelled: every open made through it checks the folder again and is refused there.
std::filesystem::path found_or_spelled(const std::filesystem::path& p);

std::filesystem::path companion(std::string_view extension);

void delete_if_exists(std::string_view extension);

// Copies stem + `from` over stem + `to` when the source exists.
void copy_if_exists(std::string_view from, std::string_view to);

std::int16_t slot_dataset(int k);

// The default of the k-th dataset of the group: 0 for the second dataset of a two-value cell.
float slot_default(int k, float default_value);

// The zones of this editing. A zone block of the working copy that cannot be loaded leaves the
// layer without zones; the dataset's zone file is then written back on Yes only when zones were
// drawn or changed, so a damaged file is not replaced by an empty one.
struct Editing_Zones {
    bool refused = false; // a load of the working copy failed in this editing
    bool changed = false; // the table differed from what was loaded when it was saved
    std::string loaded;   // the table as the last load left it
};

Editing_Zones& editing_zones();

void load_zones(std::int16_t period, std::int16_t layer);

void draw_cursor_if_hidden();
void erase_cursor();
void focus_worksheet();

// The layer of the shown dataset that the editor writes: 1 for a time-dependent dataset.
std::int16_t saved_layer();

void save_shown_layer(std::int16_t layer);

// The refusal of the model's folder when it is no longer the folder the model was opened from (a
// stick pulled and plugged in again), by the failure `e` or by a look at the folder now: nothing
// of the editing can be written or read again then, until the model is opened again. Nothing when
// the folder is the one.
std::optional<std::string> folder_refusal(const std::exception& e);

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
std::filesystem::path dataset_named(std::int16_t n);

std::filesystem::path model_file();

// Mesh-size editing's part of the leave (cell_editor_mesh.cpp).

// Whether a factor of the mesh-size editor asks for a refinement.
bool refinement_asked();

// A refinement refused while it was built or put in place: said, naming the file and the reason.
void say_refinement_refused(const std::exception& e);

// Yes of a mesh-size editing that keeps the cell counts: the widths (".xy"), the grid export
// (".grd") and the model file with what the Yes saves in it (the mark, the mesh defined, the flags)
// go in place as one change, and the digitized points' working copy goes with it; an exchanger
// model's files are built into the same change. False when the change failed (said): the editor
// stays open with its widths, every file as before.
bool leave_yes_mesh(Leave_Failures& failed);

// Yes of a mesh-size editing that refines the grid: what the Yes saves (the status table, the
// flags, the widths) goes into the files of the refinement's one change, and nothing is written
// before it. False when the change failed (said): memory and every file are as before the Yes.
bool leave_yes_refined(structure::Refinement_Change& refinement, Leave_Failures& failed);

} // namespace qx::mainwin::cell_editor_detail
