/*
 * Maps dataset numbers to file extensions, joins these to the model stem to name files, and sorts
 * numbers by arithmetic alone. Init_File_Extensions must have filled the shared table
 * Array_Extension before a lookup can name a file. The lookups all go through
 * dataset_new_file_name; the others add a case-blind search of the disk, an error for an empty
 * extension, or both.
 */
#include "core/arrays/dataset_numbers.h"

#include "core/state/state.h"
#include "platform/files.h"
#include "platform/runtime_error.h"

#include <string>

namespace qx::core {

namespace {

// One row fills two entries: {3, ".TOP", ".TOZ"} ends as ".top" at 3 and ".toz" at 103, while {99,
// "", ".TMP"} names a file for 199 alone.
struct FixedRow {
    std::int16_t n;
    const char* data; // extension of n ("" for none)
    const char* zone; // extension of n + 100 ("" for none)
};

// Extensions as assigned before the conversion to lower case.
constexpr FixedRow kFixedRows[] = {
    {1, ".X", ""},          {2, ".Y", ""},          {3, ".TOP", ".TOZ"},    {4, ".BOT", ".BOZ"},
    {5, ".IBD", ".IBZ"},    {6, ".POR", ".POZ"},    {7, ".STO", ".STZ"},    {8, ".CON", ".COZ"},
    {9, ".LEA", ".LEZ"},    {10, ".HEA", ".HEZ"},   {11, ".WEL", ".WEZ"},   {12, ".DRC", ".DCZ"},
    {13, ".DRE", ""},       {14, ".RIC", ".RCZ"},   {15, ".RIS", ""},       {16, ".RIR", ""},
    {17, ".EET", ".ETZ"},   {18, ".ESU", ""},       {19, ".EXD", ""},       {20, ".EIE", ""},
    {21, ".GHC", ".GCZ"},   {22, ".GHB", ""},       {23, ".RCH", ".RHZ"},   {24, ".RCI", ""},
    {25, ".SEG", ".S1z"},   {26, ".SRE", ""},       {27, ".SFL", ""},       {28, ".SST", ""},
    {29, ".STC", ""},       {30, ".STT", ""},       {31, ".SBO", ""},       {32, ".SWI", ""},
    {33, ".SSL", ""},       {34, ".SRO", ""},       {37, ".C37", ".Z37"},   {40, ".TIC", ".MT0"},
    {41, ".TSC", ".MT1"},   {43, ".TW", ".MT3"},    {45, ".TR", ".MT5"},    {46, ".TE", ".MT6"},
    {47, ".TG", ".MT7"},    {48, ".TRC", ".MT8"},   {49, ".TST", ".MT9"},   {50, ".TCH", ".M10"},
    {51, ".LKN", ".LKZ"},   {52, ".DWA", ".DWZ"},   {53, ".TAL", ".M11"},   {54, ".C54", ".Z54"},
    {55, ".C55", ""},       {56, ".C56", ".Z56"},   {57, ".C57", ".Z57"},   {58, ".C58", ".Z58"},
    {59, ".C59", ".Z59"},   {60, ".HTC", ".HTZ"},   {61, ".SCC", ".SCZ"},   {62, ".YLD", ".YLZ"},
    {70, ".WAL", ""},       {71, ".WAC", ""},       {72, ".IB1", ".I1Z"},   {73, ".IB2", ""},
    {74, ".IB3", ""},       {75, ".IB4", ""},       {76, ".CH1", ".C1Z"},   {77, ".CH2", ""},
    {78, ".CH3", ""},       {81, ".WBL", ".WBZ"},   {83, "._83", ".Z83"},   {85, ".C85", ".Z85"},
    {86, ".C86", ""},       {87, ".C87", ""},       {88, ".C88", ""},       {89, ".C89", ""},
    {91, ".C91", ".Z91"},   {92, ".C92", ""},       {93, ".C93", ""},       {94, ".C94", ""},
    {95, ".C95", ""},       {97, ".C97", ".Z97"},   {99, "", ".TMP"},       {100, "", ".{T}"},
    {1401, ".PER", ".PEZ"}, {1402, ".TEM", ".TEZ"}, {1403, ".MDS", ".MDZ"}, {1404, ".FDS", ".FDZ"},
    {1405, ".hbo", ".hbZ"}, {1406, ".itr", ".itz"}, {1407, ".qre", ".qrz"}, {1408, ".vx", ".vxz"},
    {1409, ".vy", ".vyz"},  {1410, ".vz", ".vzz"},  {1431, ".is", ".isz"},  {1432, ".qvh", ".qvz"},
    {1433, ".qrl", ".qlz"}, {1434, ".ice", ".icz"}, {1435, ".sol", ".soz"}, {1436, ".liq", ".liz"},
    {1437, ".qba", ".qbz"},
};

} // namespace

void Init_File_Extensions() {
    auto& ext = state().Array_Extension;
    // Emptied first, so a number that no step below assigns, such as 0, 35 or 1446, names no file.
    ext.fill(std::string());
    for (const FixedRow& r : kFixedRows) {
        ext(r.n) = r.data;
        ext(r.n + 100) = r.zone;
    }
    for (int n = 63; n <= 69; ++n) {
        ext(n) = "." + std::to_string(n);
        ext(n + 100) = "." + std::to_string(n + 100);
    }
    // Each start covers a data hundred and the zone hundred after it, so the six fill 201 to 1400
    // without a gap.
    for (int first : {201, 401, 601, 801, 1001, 1201}) {
        for (int n = first; n < first + 100; ++n) {
            ext(n) = "." + std::to_string(n);
            ext(n + 100) = "." + std::to_string(n + 100);
        }
    }
    // Fills the gap the fixed rows leave between 1410 and 1431: i = 20 gives 1430 ".20m" and 1530
    // ".20z".
    for (int i = 1; i <= 20; ++i) {
        ext(1410 + i) = "." + std::to_string(i) + "m";
        ext(1510 + i) = "." + std::to_string(i) + "z";
    }
    for (int i = 1; i <= 5; ++i) {
        ext(1440 + i) = ".td" + std::to_string(i);
        ext(1540 + i) = ".tz" + std::to_string(i);
    }
    // Must stay last: an extension assigned after this loop would keep its capitals in the names
    // of new files.
    for (int n = 1; n <= 2000; ++n)
        ext(n) = fold_case(ext(n));
}

std::int16_t Is_Transient_Array(std::int16_t n) {
    // Lists data numbers only: 23 gives -1, its zone number 123 gives 0. shape_of turns a nonzero
    // answer into one layer a block, so changing the list moves the block offsets computed for
    // those files.
    const bool single = (n >= 17 && n <= 20) || n == 23 || n == 24 || n == 46 || n == 48 ||
                        (n >= 85 && n <= 89) || (n >= 231 && n <= 290);
    return single ? -1 : 0;
}

bool is_data_number(int n) {
    // Both bounds are needed: (0 - 1) / 100 truncates to 0, which is even, so 0 would pass the
    // test below, as would 1601 with 16.
    if (n < 1 || n > 1500) return false;
    // 100 gives 0 and passes, 101 gives 1 and fails, 1401 gives 14 and passes.
    return ((n - 1) / 100) % 2 == 0;
}

std::optional<std::filesystem::path> dataset_new_file_name(std::int16_t n) {
    const std::string& ext = state().Array_Extension(n);
    if (ext.empty()) return std::nullopt;
    return Companion_File(ext);
}

std::filesystem::path dataset_new_file_name_required(std::int16_t n) {
    if (auto p = dataset_new_file_name(n)) return *p;
    qx::raise(52, "Dataset " + std::to_string(n) + " has no file extension, so it names no file.");
}

std::optional<std::filesystem::path> dataset_file_name(std::int16_t n) {
    // A path returned here need not exist; existing_dataset_file tells whether it does.
    if (auto p = dataset_new_file_name(n)) return resolve_nocase(*p);
    return std::nullopt;
}

std::optional<std::filesystem::path> existing_dataset_file(std::int16_t n) {
    if (auto p = dataset_new_file_name(n)) return find_nocase(*p);
    return std::nullopt;
}

std::filesystem::path dataset_file_required(std::int16_t n) {
    return resolve_nocase(dataset_new_file_name_required(n));
}

} // namespace qx::core
