#pragma once
// The program's open and save file dialogs. They start in the default model folder of qx.ini when it
// names an existing folder, else in the open model's folder, else in the folder of the file chosen
// last, else in the home folder. When no qx.ini exists yet, the preferences dialog is shown first,
// once in a run. Like the one file dialog of the main window they keep their filter index from one
// use to the next.

#include "platform/unique_fd.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace qx::core {

// Asks for an existing file. `Filter` holds pairs of description and patterns joined by "|"
// ("QX models (*.qx1)|*.qx1|KD models (*.kd5)|*.kd5"); patterns match in any case. When a file is
// chosen, `FileName` is its full path and `FileTitle` its name, both as chosen, `FilterIndex` the
// filter left selected (from 1), and `Chosen` is true. After Cancel or a failure `Chosen` is false and
// `FileName`, `FileTitle` and `FilterIndex` keep what they held.
void Show_Open_Dialog(std::string& FileName, std::string& FileTitle, const std::string& DefaultExt,
                      const std::string& DialogTitle, const std::string& Filter, bool& Chosen,
                      std::int16_t& FilterIndex);

// Asks for a file to write, starting with the first filter. `FileName` and `FileTitle` are emptied
// first. A chosen name always ends in "." + `DefaultExt` (compared in any case); a name typed without
// it gets it appended. The chosen name's folder is held at once (user_picked) and an existing file
// of the name in any spelling (Existing_Target, beneath that folder) must be confirmed ("<file>
// already exists.", "Do you want to replace it?"), also where the dialog listed the name (its folder
// may lead elsewhere by now: the dialog itself asks nothing); No chooses nothing. With
// `ConfirmOverwrite` false nothing is asked (the caller asks). A name below the open model's folder
// whose path leads elsewhere now is refused with the folder's refusal, shown, and nothing is chosen.
// `Replace_Confirmed`, where given, tells whether a file of the name stood as the dialog returned and
// the user confirmed its replacing (false where none stood, nothing was chosen, or nothing was asked).
void Show_Save_Dialog(std::string& FileName, std::string& FileTitle, const std::string& DefaultExt,
                      const std::string& DialogTitle, const std::string& Filter, bool& Chosen,
                      std::int16_t& FilterIndex, bool ConfirmOverwrite = true,
                      bool* Replace_Confirmed = nullptr);

// The file of the name `path` in any spelling in the folder a write of `path` goes to, looked up
// there: in a folder the user picked (user_picked) beneath the descriptor held with the pick, below
// the open model's folder beneath it after its check (raising its refusal, 75), elsewhere in the
// folder its path leads to. A regular file or a link; the one the case rule prefers, else the first
// of several. Nothing when there is none or the folder is not there; a folder that cannot be listed
// is refused (75).
std::optional<std::filesystem::path> Existing_Target(const std::filesystem::path& path);

// Raises the refusal (75) of the folder `path` lies in when a write of `path` would be refused
// there: below the open model's folder whose path leads elsewhere now, in a folder the user picked
// whose path leads elsewhere now. Else the folder checked, opened (O_PATH) as the writes open it:
// New Model and Import check their target so and their opening holds this very folder
// (Model_Opening), so that a folder put in its place after the check takes nothing. Invalid for a
// folder that is not there.
UniqueFd Check_Target_Folder(const std::filesystem::path& path);

// Forgets the kept folders and filter index, and that the preferences were offered (tests).
void Reset_File_Dialog();

} // namespace qx::core
