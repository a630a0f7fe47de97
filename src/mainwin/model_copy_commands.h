#pragma once
// File > Import Model... and File > Save As...: a model made from a simulator file, and a copy of
// the open model under a new name, which is then opened.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace qx::mainwin {

class kdwin;

// Asks for the simulator file and the new model file (and whether an existing model may be
// overwritten), checks the whole source, then starts the new model with default settings beside
// the target and lets the importer write it; the target's files are replaced only when the new
// model is complete. A refused source or a failed import leaves the open model and every file as
// they were. Refused while an editor is open. Where the recovery of the target's files made its model
// file stand again, of which nothing was asked, it is overwritten only when confirmed.
void file_import_model_Click();

// Completes a model the importer has written: porosity and permeability defined by the property
// zones are written as arrays. False when one could not be written (the writer has reported why);
// the import then fails and leaves the target as it was.
bool Complete_Imported_Model();

// Asks for the new model file, copies the model file and the stem's companions (not results,
// numbered, text, archive or ".ini" files) and, into another folder, the folder's shared files, and
// opens the copy. The copy is made beside the target and replaces the target's model and shared
// files only when it is whole: a copy that fails leaves every file as it was. Refused while an
// editor is open, and (with 75, before anything is made) when any file it would copy is a link
// that leads out of the model folder, naming each. Where the recovery of the target's files made its
// model file stand again, of which the dialog asked nothing, it is replaced only on the user's Yes.
void file_save_model_as_Click();

// The copy of Save As, from the open model to the model file `new_path` (".qx1"), with the folder's
// shared files when `shared_files`. Of the stem's files (stem, a dot and an extension without a
// further dot) each name's file that the readers open is copied, under the new stem and the
// extension's own spelling; a name that several files share apart from case with none of them the
// model's is not copied. Each copy is a new file (the target folder is a fresh staging folder),
// made from one open of its source (platform/files.h, copy_to_new_file). Raises the run-time error
// of a file that cannot be copied, and 75 (link_out_text, platform/files.h) for a link that leads
// out of the folder; the files copied before it stay.
void Copy_Model_Files(const std::string& new_path, bool shared_files);

// The files Copy_Model_Files copies, each with the name of its copy, in the order it copies them.
std::vector<std::pair<std::filesystem::path, std::filesystem::path>>
Model_File_Copies(const std::string& new_path, bool shared_files);

// Connects both commands to their menu items.
void Connect_Model_Copy_Commands(kdwin& w);

} // namespace qx::mainwin
