#pragma once
// One answer of the user as one change on disk: the files a command changes are built whole first
// and put in place together with the model file (replace_files_together), so that a program
// stopped at any moment leaves them all old or all new.

#include "core/modelfile/model_file_keys.h"
#include "platform/change/replace_together.h"
#include "platform/fixed_text.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace qx {
class ErrorScope;
class ProfileFile;
} // namespace qx

namespace qx::core {

// The values of every model-file key of the state (and the model description), to put back when
// a change that set some of them fails.
class Model_Settings_Snapshot {
public:
    Model_Settings_Snapshot();
    void restore() const;

private:
    std::vector<std::variant<std::int16_t, std::int32_t, float, std::string>> values_;
    FixedText<132> description_;
};

class Model_Change {
public:
    // A file of the model's folder with its new bytes; its name is found without regard to case.
    void add(const std::filesystem::path& file, std::string bytes);
    // A profile file loaded and set whole: its new text, converted as its save would, when
    // anything of it changed.
    void add(const ProfileFile& file);
    // A file of the model's folder (found without regard to case) whose new version the caller
    // builds piece by piece in the file of the returned path, beside it: a copy of the file as it
    // stands when `copy` is true and the file exists, else empty. The commit puts it in place as it
    // stands then; a change that does not commit removes it.
    std::filesystem::path add_built(const std::filesystem::path& file, bool copy = false);
    // A file of the model's folder that takes the name `to` as it stands (replacing the file there;
    // `to` found without regard to case); the files may trade names. A file moved away that no
    // file of the change replaces goes.
    void move(const std::filesystem::path& from, const std::filesystem::path& to);
    // An existing file of the model's folder that goes with the change.
    void remove(const std::filesystem::path& file);
    // A dataset an editing wrote in place before this change, which ends the editing, and its backup
    // (both as found on disk): the change's journal records them, so that an opening after a stop
    // counts the dataset with the change's files (no step writes either).
    void edited(const std::filesystem::path& file, const std::filesystem::path& backup);
    // Puts every added file in place with the model file, built from the state (its "edited"
    // mark and flags included), as one change, then refreshes the menus (Set_Menu_Items). A
    // failure raises its run-time error with every file as it was and nothing else done.
    void commit();
    // True once commit() has put the files in place (the menus' refresh may still have failed).
    bool committed() const { return committed_; }

    Model_Change() = default;
    Model_Change(const Model_Change&) = delete;
    Model_Change& operator=(const Model_Change&) = delete;
    ~Model_Change();

private:
    std::vector<FileReplacement> files_;
    std::string id_; // the id the built files' names carry, taken with the first of them
    std::vector<BuiltReplacement> built_;
    std::vector<FileMove> moves_;
    std::vector<std::filesystem::path> removed_;
    std::vector<EditedInPlace> edited_;
    bool committed_ = false;
};

// Runs `build`, which sets the state and adds the files of the change, then commits the change.
// On a failure before the files are in place the model-file settings of the state are put back,
// and `undo` puts back what `build` set besides them; the error passes on. A failure once the files
// are in place (the menus' refresh) passes on with the settings of the files.
void Commit_Model_Change(const std::function<void(Model_Change&)>& build,
                         const std::function<void()>& undo = {});

// A dialog's save of one file: `file` with its new `bytes` put in place with the model file as one
// change, the item (row, column) of the status table defined (2) and the "edited" mark set in it;
// run as a step of `err`, whose trap reports a failure (every file and setting then as before).
// Whether the change was made.
bool Commit_File_Change(ErrorScope& err, const std::filesystem::path& file,
                        const std::function<std::string()>& bytes, int row, int column);

} // namespace qx::core
