#include "core/startup/open_model.h"

#include "core/arrays/found_backups.h"
#include "core/companion/grid_dimension.h"
#include "core/companion/layer_file.h"
#include "core/companion/observation_file.h"
#include "core/companion/record_files.h"
#include "core/companion/stem_files.h"
#include "core/companion/stress_periods.h"
#include "core/display/default_settings.h"
#include "core/formats/default_settings_files.h"
#include "core/modelfile/model_file.h"
#include "core/modelfile/update_menus.h"
#include "core/services/busy_pointer.h"
#include "core/services/hooks.h"
#include "core/startup/model_recovery.h"
#include "core/startup/recent_files.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/owner_names.h"
#include "platform/ui.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <unistd.h>
#include <vector>

namespace qx::core {

namespace {

bool blank(const std::string& s) {
    return s.find_first_not_of(" \t") == std::string::npos;
}

bool companion_exists(const char* extension) {
    return find_nocase(Companion_File(extension)).has_value();
}

// Whether no file the opening reads leads out of the model folder (the folder held as the root):
// such a file is refused naming it, and the model does not open.
bool opening_files_inside(const std::string& model_path) {
    ErrorScope err{"Startup", "Open_Model", Trap::Leave};
    err.step([&] {
        const fs::path model = Model_File_For(model_path);
        std::vector<fs::path> files{model};
        for (const char* extension : {".mco", ".ppl", ".upl", ".pol", ".TRN", ".l", ".xy"})
            files.push_back(fs::path(model).replace_extension(extension));
        for (const fs::path& file : files) {
            const auto found = find_nocase(file);
            if (!found) continue;
            const int fd = root_open(*found, O_PATH);
            if (fd >= 0)
                ::close(fd);
            else if (errno == EXDEV)
                throw Refusal(75, link_out_text(*found));
        }
    });
    return !err.failed();
}

// The innermost live opening.
Model_Opening* innermost_opening = nullptr;

} // namespace

bool Take_Over_Model(const LockHeldElsewhere& holder, const std::string& title) {
    return Ask_About_Other_Machine(holder, title);
}

Model_Opening::Model_Opening(const std::string& model_path, const std::string& title, UniqueFd folder,
                             const std::string& refused_text)
    : path_(model_path), previous_(innermost_opening) {
    innermost_opening = this;
    for (Model_Opening* o = previous_; o; o = o->previous_)
        if (o->path_ == model_path && !o->outer_) {
            outer_ = o;
            return;
        }
    if (blank(model_path)) return; // no model: nothing to hold
    try {
        // Its folder is opened once: what the opening reads and writes goes beneath it, and the
        // model holds it once open.
        root_.emplace(fs::path(model_path).parent_path(), std::move(folder));
        ErrorScope err{"Startup", "Open_Model", Trap::Leave};
        std::string refusal;
        err.step([&] {
            try {
                lock_ = take_model_lock(model_path, refusal, [&](const LockHeldElsewhere& holder) {
                    return Take_Over_Model(holder, title);
                });
            } catch (const FolderRefusal&) {
                // The folder is not the one the caller found (any other refusal keeps its words).
                if (refused_text.empty()) throw;
                refusal = refused_text;
            }
        });
        refused_ = err.failed() || lock_.declined();
        if (!refusal.empty()) {
            refused_ = true;
            ui().message_box(refusal, MsgButtons::OK, MsgIcon::Exclamation, title);
        }
    } catch (...) {
        innermost_opening = previous_; // never built: the destructor does not run
        throw;
    }
}

Model_Opening::~Model_Opening() {
    innermost_opening = previous_;
    // The answers its lock's question gave are for this opening alone.
    if (!outer_) Forget_Record_Answers();
}

void Model_Opening::opened() {
    if (outer_) {
        outer_->opened();
        return;
    }
    if (!root_) return;
    root_->keep();
    keep_model_lock(lock_);
}

bool Model_File_Accepted(const std::string& model_path) {
    if (!opening_files_inside(model_path)) return false;
    if (!Check_Model_Version(model_path)) return false;
    ErrorScope err{"Startup", "Open_Model", Trap::Leave};
    err.step([&] { Verify_Model_File(Model_File_For(model_path)); });
    return !err.failed();
}

void Open_Model(const std::string& FileName, const std::string& FileTitle, std::int16_t& Ok) {
    if (blank(FileName)) return;
    // Its folder is the root of what the opening writes; the folder held before comes back when
    // the model does not open. The model's lock first: while another program has it open, nothing
    // is read or written.
    Model_Opening opening(FileName, "Open Model");
    if (opening.refused()) return;
    // A change to the model's files that a crash stopped is undone before anything is read; while
    // another program changes them, or where the save that was making the model file was taken
    // back, nothing is opened.
    if (!Recover_Model_Files(FileName)) return;
    // A model file that a put-back just placed and that cannot be opened: the user is told where the
    // file that stood there is kept.
    const auto tell_kept = [] {
        if (const std::string kept = Kept_Model_File_Text(); !kept.empty())
            ui().message_box(kept, MsgButtons::OK, MsgIcon::Exclamation, "Open Model");
    };
    if (!opening_files_inside(FileName)) return;
    if (!Check_Model_Version(FileName)) {
        tell_kept();
        return;
    }

    // The model file is read whole and the grid sized before anything changes: a file that cannot
    // be read (a value out of range, memory exhausted by its grid) is reported and leaves the
    // previous model open under its own name, nothing written.
    std::optional<Model_File_Contents> contents;
    {
        ErrorScope read{"Startup", "Open_Model", Trap::Leave};
        BusyPointer busy;
        read.step([&] { contents = Load_Model_File(Model_File_For(FileName)); });
        if (!contents) {
            tell_kept();
            return;
        }
    }
    // Backups of an editing that did not end are put back, removed or kept before anything of the
    // model is taken in: where a put-back failed (writing nothing over values it could not keep
    // elsewhere), the model does not open and the previous one stays open. Where the backups could
    // not be looked at, the error is reported and the opening goes on: they stay for the next one.
    {
        bool go_on = true;
        ErrorScope offer{"Startup", "Open_Model", Trap::Next};
        offer.step([&] {
            go_on = Offer_Found_Backups_At_Open(FileName, Model_File_Grid(*contents), opening.locked());
        });
        if (!go_on) return;
    }

    State& s = state();
    ErrorScope err{"Startup", "Open_Model", Trap::Quiet};
    // All paths at once, so that they never name two different models.
    err.step([&] {
        Set_Model_Paths(FileName);
        // The folder the model was read from stays held as the root of its writes, and its lock
        // is the open model's (the one of the model before released).
        opening.opened();
    });
    (void)FileTitle; // the file title is the name part of FileName
    err.step([&] {
        s.IZV_Table(0, 96) = 1;
        s.IZV_Table(0, 97) = -2;
        s.IZV_Table(0, 98) = 1;
        s.IZV_Table(0, 99) = -3;
        s.IZV_Table(0, 100) = 1;
    });
    // Names that several files share apart from case, none of them the model's, count as missing:
    // they are named before any reader passes them over.
    err.step([] { Report_Ambiguous_Model_Files(); });
    ui().set_busy(true);
    err.step([] { Set_Default_Settings(); });
    {
        BusyPointer busy;
        err.step([&] { Apply_Model_File(std::move(*contents)); });
    }
    err.step([] { Read_PPL_File(); });
    err.step([] { Read_UPL_File(); });
    err.step([] { Read_Observation_File(); });
    err.step([] { Read_TRN_File(); });
    err.step([] {
        std::int16_t ok = 0;
        Read_L_File(ok);
    });
    ui().set_busy(false);

    err.step([&] { hooks().set_model_caption(s.Model_Name); });
    err.step([&] { Update_Recent_Files(s.Model_Path_Name); });
    err.step([] { Update_Menus(); });
    err.step([] {
        if (hooks().menu_enabled("grid_mesh_size")) Read_Grid_Position();
    });
    err.step([&] {
        if (s.Grid_Moved) return;
        auto& h = s.Model_Header;
        s.Grid_Moved = -1;
        s.Grid_Top = h.Sheet_Y2 / 2;
        s.Grid_Left = 0;
        h.Sheet_X1 = 0;
        h.Sheet_Y1 = 0;
        h.Sheet_X2 = s.Column_Edge_X(h.NCOL);
        h.Sheet_Y2 = s.Row_Edge_Y(h.NROW);
    });
    err.step([] {
        if (!companion_exists(".typ")) SIMULATION_TYPE_PARAMETER();
    });
    err.step([] {
        if (!companion_exists(".mco")) TERVAN_MIRTAL_INI();
    });
    Ok = -1;
}

} // namespace qx::core
