/*
 * Secures the files of an editing before the editor opens and puts them back when the opening
 * fails. Make_Editor_Backups notes what it makes in one Editor_Backups record as it goes; a
 * runtime error in a backup step hands the record as it stands to Drop_Editor_Backups and turns
 * into a Refusal. Two other functions serve a leave that failed: Datasets_Edited_In_Place compares
 * files with their backups, and Failure_With_Edited_Files fits the error text to what was found.
 */
#include "core/arrays/editor_backups.h"

#include "core/arrays/dataset_backup.h"
#include "core/arrays/dataset_layout.h"
#include "core/arrays/dataset_numbers.h"
#include "core/state/state.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/runtime_error.h"

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace qx::core {

namespace fs = std::filesystem;

namespace {

// Deletes `p` when it is there; a failure is added to `failures`.
// Removed beneath the held model folder, so that a folder swapped meanwhile loses nothing.
void remove_file(const fs::path& p, std::vector<std::string>& failures) {
    try {
        // A file that is already gone counts as removed.
        if (root_remove(p) != 0 && errno != ENOENT)
            failures.push_back(
                p.string() + " cannot be deleted: " +
                error_text(error_number_for(std::error_code(errno, std::generic_category()), 75)));
    } catch (const RuntimeError& e) {
        failures.push_back(p.string() + " cannot be deleted: " + e.text());
    }
}

} // namespace

std::string Text_Naming(const fs::path& file, const std::string& error) {
    const std::string name = file.string();
    if (name.empty() || error.find(name) != std::string::npos) return error;
    return name + ": " + error;
}

std::vector<Edited_In_Place> Datasets_Edited_In_Place(const std::vector<std::int16_t>& group) {
    std::vector<Edited_In_Place> edited;
    for (const std::int16_t n : group) {
        try {
            const auto backup = find_nocase(Companion_File(".T" + std::to_string(n)));
            if (!backup) continue;
            const fs::path file = dataset_file_required(n);
            try {
                // Both files must be there and equal for the dataset to be skipped; a missing
                // dataset file leaves `now` empty and is named as changed.
                const auto now = read_file_if_there(file), earlier = read_file_if_there(*backup);
                if (now && earlier && *now == *earlier) continue;
            } catch (const RuntimeError&) {
                // Cannot be told: named as changed.
            }
            edited.push_back({file, *backup});
        } catch (const RuntimeError&) {
            // Neither file can be found: nothing to name.
        }
    }
    return edited;
}

std::string Failure_With_Edited_Files(const std::string& error, const std::vector<Edited_In_Place>& edited) {
    if (edited.empty()) return error;
    std::string text = error;
    bool nothing_else = false;
    for (const std::string_view tail : {"; nothing was changed.", "; nothing else was changed."})
        if (text.ends_with(tail)) {
            // The claim would be false beside edited files: "Disk full; nothing was changed."
            // shrinks to "Disk full", gets its full stop back below, and the narrower claim closes
            // the text.
            text.resize(text.size() - tail.size());
            nothing_else = true;
            break;
        }
    if (!text.empty() && !text.ends_with('.')) text += '.';
    for (const Edited_In_Place& e : edited)
        text += " " + e.file.string() + " already holds the edited values; its earlier values wait in " +
                e.backup.string() + ".";
    if (nothing_else) text += " No other file of the model was changed.";
    return text;
}

Editor_Backups Make_Editor_Backups(const std::vector<Backup_Dataset>& group, std::int16_t zone_dataset) {
    Editor_Backups b;
    // Runs one backup step of `source`; on a failure undoes the opening and refuses it.
    auto step = [&](const fs::path& source, auto&& make) {
        try {
            make();
        } catch (const RuntimeError& e) {
            std::string text = "The backup of " + source.string() +
                               " cannot be made, so the editor does not open.\n" +
                               Text_Naming(source, e.text());
            // The undoing knows only what `b` holds, so a step must record what it made before its
            // error reaches this catch.
            for (const std::string& f : Drop_Editor_Backups(b))
                text += "\n" + f;
            throw Refusal(e.number(), text);
        }
    };
    // A working copy of a companion file, when that file exists.
    auto companion_copy = [&](const char* from, const char* to) {
        const auto source = find_nocase(Companion_File(from));
        if (!source) return;
        step(*source, [&] {
            const fs::path target = resolve_nocase(Companion_File(to));
            dataset::copy_replace(*source, target);
            // Noted only after the copy succeeded: copy_replace leaves the target as it was on a
            // failure, so a target from before is not deleted by the undoing.
            b.made.push_back(target);
        });
    };
    // The backup of dataset n; a file that Copy_T_Files creates, even when its copy then fails,
    // counts as made by this opening.
    auto dataset_backup = [&](std::int16_t n, float default_value, const char* working) {
        // Asked before Copy_T_Files runs, as that call creates a missing file and the answer would
        // then be true for it too.
        const bool existed = existing_dataset_file(n).has_value();
        step(dataset_file_required(n), [&] {
            try {
                Copy_T_Files(n, default_value);
            } catch (const RuntimeError&) {
                if (!existed) {
                    if (const auto f = existing_dataset_file(n)) b.created.push_back(*f);
                }
                // A working copy is written before it is converted: a failed conversion leaves it.
                if (working) {
                    if (const auto w = find_nocase(Companion_File(working))) b.made.push_back(*w);
                }
                // Passed on to `step`, whose catch does the undoing with the entries just added.
                throw;
            }
            if (!existed) {
                if (const auto f = existing_dataset_file(n)) b.created.push_back(*f);
            }
            // The zone dataset is undone by deleting its working copy, so its number stays out of
            // backed_up, whose entries all go to Restore_T_File.
            if (working)
                b.made.push_back(resolve_nocase(Companion_File(working)));
            else
                b.backed_up.push_back(n);
        });
    };

    companion_copy(".d97", ".{d}");
    companion_copy(".ppl", ".{P}");
    for (const Backup_Dataset& d : group)
        dataset_backup(d.dataset, d.default_value, nullptr);
    if (zone_dataset) dataset_backup(zone_dataset, 0.0f, ".{Z}");
    return b;
}

std::vector<std::string> Drop_Editor_Backups(const Editor_Backups& b) {
    std::vector<std::string> failures;
    // Restoring comes before deleting: a dataset file that the opening created and then backed up
    // is in both lists, and a restore after the deletion could bring it back.
    for (std::int16_t n : b.backed_up) {
        try {
            Restore_T_File(n);
        } catch (const RuntimeError& e) {
            failures.push_back(e.text());
        }
    }
    for (const fs::path& f : b.created)
        remove_file(f, failures);
    for (const fs::path& f : b.made)
        remove_file(f, failures);
    return failures;
}

} // namespace qx::core
