#pragma once
// The backups one opening of the cell editor makes (the ".T" backups of its datasets, the zone
// working copy ".{Z}", the copies ".{d}" of the digitized points and ".{P}" of the parameter list),
// made whole or not at all, and the undoing of an opening that does not go ahead.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qx::core {

// What an opening made.
struct Editor_Backups {
    std::vector<std::int16_t> backed_up;        // datasets whose ".T" backup was written
    std::vector<std::filesystem::path> made;    // the working copies written (".{d}", ".{P}", ".{Z}")
    std::vector<std::filesystem::path> created; // dataset files that were missing and are now made
};

// One dataset of the edited group and the value of its cells without data.
struct Backup_Dataset {
    std::int16_t dataset;
    float default_value;
};

// Makes every backup of an opening: ".{d}" from ".d97" when it exists, ".{P}" from ".ppl" when it
// exists, the ".T" backup of each dataset of `group` (a missing dataset file is created first), and
// for `zone_dataset` (0 for none) the working copy ".{Z}". When one cannot be made, what was made is
// undone (Drop_Editor_Backups) and a Refusal names the file whose backup failed, with the error's
// own text and, after it, anything the undoing could not do.
Editor_Backups Make_Editor_Backups(const std::vector<Backup_Dataset>& group, std::int16_t zone_dataset);

// Undoes an opening: each dataset backed up is put back from its ".T" backup (a file holding the
// same bytes is left alone) and the backup deleted, the dataset files the opening created and its
// working copies are deleted. Goes on after a failure; returns one text per failure, naming the
// file.
std::vector<std::string> Drop_Editor_Backups(const Editor_Backups& backups);

// A dataset file of an editing that holds other bytes than its ".T" backup: the editor writes the
// layers it leaves in place, so the file holds edited values while its earlier values wait in the
// backup.
struct Edited_In_Place {
    std::filesystem::path file, backup;
};

// The datasets of `group` whose file is not byte for byte its ".T" backup (one that cannot be read
// counts as changed; a dataset without a backup is left out), in the order of `group`.
std::vector<Edited_In_Place> Datasets_Edited_In_Place(const std::vector<std::int16_t>& group);

// The text `error` of a failed leave (its change's own) made true of the model's files where
// `edited` hold edited values: each is named with where its earlier values wait, after the text,
// and a closing "nothing was changed" (or "nothing else was changed") gives way to "No other file
// of the model was changed." after them. `error` itself where `edited` is empty.
std::string Failure_With_Edited_Files(const std::string& error, const std::vector<Edited_In_Place>& edited);

// The text of `error` naming `file`: the error's own text when it names the file already (or no
// file is given), else the file, a colon and that text.
std::string Text_Naming(const std::filesystem::path& file, const std::string& error);

} // namespace qx::core
