#include "core/companion/program_outputs.h"

#include "core/state/state.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/runtime_error.h"
#include "platform/text_units.h"

#include <algorithm>
#include <cerrno>

namespace qx::core {

namespace fs = std::filesystem;

std::string Monitoring_Suffix(int n) {
    std::string digits = std::to_string(n);
    while (digits.size() < 3)
        digits.insert(digits.begin(), '0');
    return digits;
}

std::vector<std::string> Program_Output_Names(const std::string& stem) {
    std::vector<std::string> names;
    // The simulator (and TimeInfo, which runs beside it): the result files of its run settings.
    for (const char* ext : {Result_Extension, ".txt", ".plt", ".vtk", ".thm"})
        names.push_back(stem + ext);
    for (int n = 1; n <= Monitoring_File_Count; ++n)
        names.push_back(stem + "." + Monitoring_Suffix(n));
    names.push_back("dhcall.out");
    // MIRTAL: an output beside each of its inputs "Fluid1.in" to "Fluid6.in".
    for (int f = 1; f <= 6; ++f)
        names.push_back("Fluid" + std::to_string(f) + ".out");
    names.push_back(Phreeqc_Output);
    return names;
}

std::vector<fs::path> Folder_Entries_Named(const fs::path& folder, const std::vector<std::string>& names) {
    std::vector<std::string> folded;
    for (const std::string& n : names)
        folded.push_back(fold_case(n));
    std::sort(folded.begin(), folded.end());
    // Listed through the folder opened beneath the held one, as its files are opened.
    const auto listed = root_list(folder);
    if (!listed) {
        // A folder that is not there is a path not found.
        const int err = errno;
        raise(err == ENOENT ? 76 : error_number_for(std::error_code(err, std::generic_category()), 75),
              folder.string());
    }
    std::vector<fs::path> found;
    for (const std::string& name : *listed)
        if (std::binary_search(folded.begin(), folded.end(), fold_case(name))) found.push_back(folder / name);
    std::sort(found.begin(), found.end());
    return found;
}

void Clear_Program_Output_Links(const fs::path& folder) {
    for (const fs::path& entry :
         Folder_Entries_Named(folder, Program_Output_Names(fs::path(Model_Stem()).filename().string()))) {
        // As an append would take it: a link out becomes an empty file, a file with several names
        // (a link into the folder leading to one) a copy of its own, so that the program's writes
        // in place reach no other name and lose no results it does not write this run.
        file_to_write(entry, WriteUse::Append);
    }
}

} // namespace qx::core
