#pragma once
// The files of a model stem as its readers find them (platform/case_lookup.h): every file named
// stem + "." + an extension, one per name apart from case, and the names that several files share
// apart from case with none of them the model's.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qx::core {

// The spelling a new companion file of `extension` (dot included, any case) takes: ".TRN", ".TRS",
// ".T" + digits and ".{Z}" as the program writes them, every other extension in lower case.
std::string Extension_Spelling(std::string_view extension);

struct Stem_Files {
    // Of each name the file the readers open, in name order.
    std::vector<std::filesystem::path> files;
    // Each name that several files share apart from case, none of them preferred: the files of the
    // name in name order. Readers, Delete and Save As take none of them.
    std::vector<std::vector<std::filesystem::path>> ambiguous;
};

// The regular files of the stem's folder named stem + "." + an extension that holds no further dot
// ("demo.per", not "demo.x.per"), the stem compared without regard to case. Each name is looked up
// as stem + Extension_Spelling(extension) by the one case rule. Raises the run-time error of a
// folder that cannot be listed (76 missing).
Stem_Files Find_Stem_Files(const std::filesystem::path& stem);

// The message naming each group of `ambiguous` files of the model `model_name`.
std::string Ambiguous_Files_Text(const std::string& model_name,
                                 const std::vector<std::vector<std::filesystem::path>>& ambiguous);

// Shows Ambiguous_Files_Text for the open model in one message when any of its names is ambiguous.
void Report_Ambiguous_Model_Files();

} // namespace qx::core
