/*
 * Gathers the file changes of one command in a Model_Change and puts them on disk in a single
 * grouped replacement that also carries the model file. Commit_Model_Change takes a snapshot of
 * the settings, runs the caller's build step and commits; a failure before the files are placed
 * puts the snapshot back. Build steps must set the shared state before the commit, because the
 * model file's bytes are made from it there.
 */
#include "core/modelfile/model_change.h"

#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"
#include "core/modelfile/update_menus.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/profile.h"
#include "platform/runtime_error.h"
#include "platform/work_names.h"

namespace qx::core {

Model_Settings_Snapshot::Model_Settings_Snapshot() {
    State& s = state();
    Ensure_Map_List(s); // the overlays' keys are read below, as the model file's write reads them
    for (const Model_File_Key& k : Model_File_Keys())
        std::visit([&](const auto& ref) { values_.emplace_back(ref(s)); }, k.ref);
    description_ = s.Model_Header.Model_Description;
}

void Model_Settings_Snapshot::restore() const {
    State& s = state();
    std::size_t i = 0;
    for (const Model_File_Key& k : Model_File_Keys())
        std::visit(
            [&](const auto& ref) {
                // The snapshot keeps no key names: the nth value belongs to the nth entry of
                // Model_File_Keys, so both walks need the same order and types.
                auto& value = ref(s);
                value = std::get<std::remove_reference_t<decltype(value)>>(values_[i++]);
            },
            k.ref);
    s.Model_Header.Model_Description = description_;
}

void Model_Change::add(const std::filesystem::path& file, std::string bytes) {
    files_.push_back({resolve_nocase(file), std::move(bytes)});
}

void Model_Change::add(const ProfileFile& file) {
    if (file.modified()) files_.push_back({file.path(), file.bytes()});
}

std::filesystem::path Model_Change::add_built(const std::filesystem::path& file, bool copy) {
    // The built files of a change share one id, since commit passes a single id for the group.
    if (id_.empty()) id_ = new_work_id();
    const std::filesystem::path target = resolve_nocase(file);
    std::filesystem::path built;
    if (copy && file_exists(target)) {
        built = built_path(target, id_);
        copy_to_new_file(target, built);
    } else {
        built = create_built_file(target, id_);
    }
    built_.push_back({target, built});
    return built;
}

Model_Change::~Model_Change() {
    // After commit has taken the list over, nothing is left here to unlink.
    for (const BuiltReplacement& b : built_)
        root_unlink(b.built);
}

void Model_Change::move(const std::filesystem::path& from, const std::filesystem::path& to) {
    moves_.push_back({resolve_nocase(from), resolve_nocase(to)});
}

void Model_Change::remove(const std::filesystem::path& file) {
    removed_.push_back(resolve_nocase(file));
}

void Model_Change::edited(const std::filesystem::path& file, const std::filesystem::path& backup) {
    edited_.push_back({file, backup});
}

void Model_Change::commit() {
    State& s = state();
    if (s.Model_File.empty()) raise(52);
    // Making the bytes can raise, so this comes while built_ still lists the built files and the
    // destructor can remove them.
    files_.push_back({resolve_nocase(s.Model_File), Model_File_Bytes()});
    // From the call on the built files are the grouped change's own, whatever its outcome.
    const std::vector<BuiltReplacement> built = std::move(built_);
    built_.clear();
    replace_files_together(files_, built, s.Model_File, built.empty() ? std::string() : id_, moves_, removed_,
                           edited_);
    files_.clear();
    moves_.clear();
    removed_.clear();
    edited_.clear();
    // Set before the two calls below, which may raise: the old settings must not be put back over
    // the new files.
    committed_ = true;
    Model_File_Saved();
    Set_Menu_Items();
}

void Commit_Model_Change(const std::function<void(Model_Change&)>& build, const std::function<void()>& undo) {
    const Model_Settings_Snapshot before;
    Model_Change change;
    try {
        build(change);
        change.commit();
    } catch (...) {
        // Once the files are in place the settings are those of the files, whatever fails after.
        if (!change.committed()) {
            before.restore();
            if (undo) undo();
        }
        throw;
    }
}

bool Commit_File_Change(ErrorScope& err, const std::filesystem::path& file,
                        const std::function<std::string()>& bytes, int row, int column) {
    bool saved = false;
    err.step([&] {
        Commit_Model_Change([&](Model_Change& change) {
            // The status marks are set inside the build step, so the model file committed after it
            // carries them and a failure puts them back.
            change.add(file, bytes());
            Data_Status(row, column) = 2;
            Data_Status(1, 2) = 1;
        });
        saved = true;
    });
    return saved;
}

} // namespace qx::core
