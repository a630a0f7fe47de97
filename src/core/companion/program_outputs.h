#pragma once
// The files that the programs a command starts in the model folder write (the simulator and
// TimeInfo beside it, MIRTAL, PHREEQC, the field tools): one list, from which the readers of those
// files take their names, and which is cleared of links leading out of the folder and of second
// names before any of the programs starts, so that none of them writes outside through a link it
// finds there or into another name of a file.

#include <filesystem>
#include <string>
#include <vector>

namespace qx::core {

// The simulator's result file: the model stem plus this extension.
inline constexpr const char* Result_Extension = ".nlo";

// The simulator writes up to this many monitoring files, one per active monitoring point.
inline constexpr int Monitoring_File_Count = 100;

// The three-digit extension (without its dot) of monitoring file n: "001" to "100".
std::string Monitoring_Suffix(int n);

// PHREEQC's output in the model folder, as the command names it on PHREEQC's command line.
inline constexpr const char* Phreeqc_Output = "dhinput.out";

// The names (without folder) of the files the started programs write for the model whose file
// name less its extension is `stem`: the simulator's result, text, Tecplot, VTK and thermal files
// and monitoring files, its Debye-Hückel output, MIRTAL's outputs beside its inputs and PHREEQC's
// output. The inputs the programs read (the datasets, the ".nml", the databases) are none of them.
std::vector<std::string> Program_Output_Names(const std::string& stem);

// The entries of `folder` (files, links, anything) whose names are among `names` without regard to
// case. Raises 76 when the folder is not there and the mapped run-time error when it cannot be
// listed.
std::vector<std::filesystem::path> Folder_Entries_Named(const std::filesystem::path& folder,
                                                        const std::vector<std::string>& names);

// Before a program starts in `folder`, the open model's folder: of the entries there that bear
// one of Program_Output_Names of the open model, without regard to case, every symbolic link that
// leads out of the folder (files.h, leads_out) is replaced by an empty regular file, and every
// regular file with more than one name (also where a link into the folder leads) by a copy of its
// own. Entries of every other name stay. Raises the run-time error of a folder that cannot be
// listed and 75 naming a file that cannot be replaced; the program is then not started.
void Clear_Program_Output_Links(const std::filesystem::path& folder);

} // namespace qx::core
