#pragma once
// The program's open and save file dialogs. They start in the default model folder of qx.ini when it
// names an existing folder, else in the open model's folder, else in the folder of the file chosen
// last, else in the home folder. When no qx.ini exists yet, the preferences dialog is shown first,
// once in a run. Like the one file dialog of the main window they keep their filter index from one
// use to the next.

#include <cstdint>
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
// it gets it appended. An existing file of the chosen name in any spelling must be confirmed ("<file>
// already exists.", "Do you want to replace it?"): the dialog asks for the exact name as typed,
// this procedure for the others; No chooses nothing. With `ConfirmOverwrite` false neither the
// dialog nor this procedure asks about an existing file (the caller asks).
void Show_Save_Dialog(std::string& FileName, std::string& FileTitle, const std::string& DefaultExt,
                      const std::string& DialogTitle, const std::string& Filter, bool& Chosen,
                      std::int16_t& FilterIndex, bool ConfirmOverwrite = true);

// Forgets the kept folders and filter index, and that the preferences were offered (tests).
void Reset_File_Dialog();

} // namespace qx::core
