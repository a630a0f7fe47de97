#include "core/companion/program_outputs.h"

#include "core/state/state.h"
#include "platform/files.h"
#include "platform/runtime_error.h"
#include "platform/text_units.h"

#include <algorithm>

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
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    // A folder that is not there is a path not found.
    if (ec)
        raise(ec == std::errc::no_such_file_or_directory ? 76 : error_number_for(ec, 75), folder.string());
    std::vector<fs::path> found;
    for (; it != end; it.increment(ec)) {
        if (ec) raise(error_number_for(ec, 75), folder.string());
        if (std::binary_search(folded.begin(), folded.end(), fold_case(it->path().filename().string())))
            found.push_back(it->path());
    }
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
