#include "core/modelfile/model_change.h"

#include "core/modelfile/model_file.h"
#include "core/modelfile/update_menus.h"
#include "core/state/state.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/runtime_error.h"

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

void Model_Change::move(const std::filesystem::path& from, const std::filesystem::path& to) {
    moves_.push_back({resolve_nocase(from), resolve_nocase(to)});
}

void Model_Change::remove(const std::filesystem::path& file) {
    removed_.push_back(resolve_nocase(file));
}

void Model_Change::commit() {
    State& s = state();
    if (s.Model_File.empty()) raise(52);
    files_.push_back({resolve_nocase(s.Model_File), Model_File_Bytes()});
    replace_files_together(files_, {}, s.Model_File, {}, moves_, removed_);
    files_.clear();
    moves_.clear();
    removed_.clear();
    Model_File_Saved();
    Set_Menu_Items();
}

void Commit_Model_Change(const std::function<void(Model_Change&)>& build) {
    const Model_Settings_Snapshot before;
    try {
        Model_Change change;
        build(change);
        change.commit();
    } catch (...) {
        before.restore();
        throw;
    }
}

} // namespace qx::core
