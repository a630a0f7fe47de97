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

void Clear_Program_Output_Links(const fs::path& folder) {
    std::vector<std::string> names = Program_Output_Names(fs::path(Model_Stem()).filename().string());
    for (std::string& n : names)
        n = fold_case(n);
    std::sort(names.begin(), names.end());
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    // A folder that is not there is a path not found.
    if (ec)
        raise(ec == std::errc::no_such_file_or_directory ? 76 : error_number_for(ec, 75), folder.string());
    std::vector<fs::path> links;
    for (; it != end; it.increment(ec)) {
        if (ec) raise(error_number_for(ec, 75), folder.string());
        std::error_code type_ec;
        if (it->is_symlink(type_ec) &&
            std::binary_search(names.begin(), names.end(), fold_case(it->path().filename().string())))
            links.push_back(it->path());
    }
    for (const fs::path& link : links)
        empty_link_out(link);
}

} // namespace qx::core
