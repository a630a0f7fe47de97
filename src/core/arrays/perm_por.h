#pragma once
// The initial porosity and permeability arrays built from the property zones: every cell takes the
// value of its zone (zone map ".mds") from the "Por" or "Perm" line of the property-zone file.

#include <cstdint>
#include <filesystem>
#include <string>

namespace qx::core {

struct Mco_File;
class Model_Change;

// Rewrites every layer of period 1 of the porosity (".por") or permeability (".per") dataset from
// the zones; true when every layer was stored. Errors are reported ("PermPor", "Write_Perm_Por")
// and end the build; a missing or short zone map ".mds" (fewer than NCOL x NROW x NLAY values), a
// missing ".mco" or one without the target line, and a zone number outside 1 to Max_Zones are
// refused before any layer is stored.
bool Write_Perm_Por(const std::string& Arg);

// The same array built as a file of `change` (Model_Change::add_built): the dataset's file as it
// stands with every layer of period 1 from the zones (a missing file, or one too short for its
// tables, made whole with zeros first, as an update in place would), the values taken from `mco`
// (the property-zone file's new lines; nothing: the file on disk) and the zones from
// `zone_map_file` (a zone map the same change builds; nothing: the model's). Raises the errors that
// Write_Perm_Por reports, the files of the model untouched.
void Build_Perm_Por(const std::string& Arg, Model_Change& change, const Mco_File* mco = nullptr,
                    const std::filesystem::path* zone_map_file = nullptr);

} // namespace qx::core
