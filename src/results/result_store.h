#pragma once
// The binary result store ".rvb" beside a result file (layout in core/formats/rvb_file.h): filled
// one parameter at a time from the result file (ReadArray, SaveArray), read whole by the spatial
// viewer (GetArray) once Compare_Age_NLO_RVB found it current.
//
// A store is trusted only when its length fits its directory and the grid read (rvb_file.h): one
// cut short or written for another grid is neither read (GetArray reads the result file instead,
// naming the store once) nor added to (SaveArray refuses it, naming it).

#include "core/formats/rvb_file.h"
#include "platform/text_stream.h"
#include "platform/vb_array.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qx::results {

// One stored parameter: its number, key line in the result file, name for GetArray, check box and
// progress caption of the conversion dialog.
struct Store_Parameter {
    std::int16_t Number;
    const char* Key;      // "# TEMP"
    const char* Name;     // "TEMP"
    const char* Caption;  // "Temperature"
    const char* Progress; // "Converting Temperature Data, please wait ..."
};

// Parameters 1 to 9 in order.
const std::array<Store_Parameter, 9>& Store_Parameters();

// The key of tracer `index` of the result file's "# CONC" blocks: "# CONC" and the index
// right-aligned in a field of 12 characters.
std::string Conc_Key(int index);

// The directory as SaveArray or GetArray last loaded it; entry s (1 to 100) is element s - 1.
extern core::Rvb_Directory RVB_Directory;

// The first slot from 1 to 100 whose entry in RVB_Directory is `Number` or 0; 101 when all 100 hold
// other numbers.
std::int16_t Compare_Parameter(std::int16_t Number);

// Converts `Value` in place for storing: numbers 2 to 4 absolute value, 7 to 9 times 86400 (per
// second to per day), every other number unchanged; returns it.
float Umrechnungen(std::int16_t Number, float& Value);

// Reads the field under `Key` of the result file `sFileRVB` into NLO_Array with the open model's
// counts (non-horizontal grids as (NCOL, NLAY, NROW)), the file's first layer being the top one,
// converts it for `Number` and stores it with SaveArray. Steps the progress window once per value.
// A result file of another grid is refused. Failures go to the error dialog (module "ReadNLO");
// Retry reads the whole field again, any other answer stores nothing. True when stored.
bool ReadArray(const std::string& Key, std::int16_t Number, const std::string& sFileRVB);

// Writes NLO_Array into the slot of `Number` of the store beside `sFileRVB` (created when missing),
// then its directory entry. A store that is not trusted is left alone and reported; a 101st
// parameter raises 9. Failures go to the error dialog; true when stored.
bool SaveArray(std::int16_t Number, const std::string& sFileRVB);

// Fills `fArray` (dimensioned i x j x k, first index fastest) with the stored parameter `Key`
// ("TEMP" to "VZ", or "CONC" with the title "Tracer t" in `scommentar` for tracer t) in one block
// read. A parameter the store does not hold, a key without a number, a missing or untrusted store:
// ReadMatrixElements reads it from the result file `sFileRVB` open as `file1` (the spatial viewer's
// file 1), converting for `sViewedKey`.
void GetArray(const std::string& Key, std::int32_t i, std::int32_t j, std::int32_t k,
              VbArray<float, 3>& fArray, std::int16_t& bPH, const std::string& scommentar,
              const std::string& sFileRVB, TextStream* file1, const std::string& sViewedKey);

// Reads a block of nIMax x nJmax x nKmax values of the open file `file1` (the viewed file
// `txtInFileName`) into fArray (first layer of the file to nKmax), converting for the viewed key
// `Viewed_Key` and the pH flag, which it clears; the progress window shows the rows read. No open
// file raises 52, an array of another size 9, the end of the file 62; failures go to the error
// dialog (module "Parameter_Show_View").
void ReadMatrixElements(TextStream* file1, const std::string& txtInFileName, const std::string& Viewed_Key,
                        std::int32_t nIMax, std::int32_t nJmax, std::int32_t nKmax, VbArray<float, 3>& fArray,
                        std::int16_t& bPH);

// The parameter number GetArray takes for a key and title (0: none).
std::int16_t Store_Number(std::string_view Key, std::string_view scommentar);

// True when the store beside `sFileNLO` is current: not older than the result file, in whole
// seconds. Otherwise beeps, shows the warning and returns false; a missing file is reported
// through the error dialog and gives false.
bool Compare_Age_NLO_RVB(const std::string& sFileNLO);

// The message naming a store that is not trusted.
std::string Untrusted_Store_Text(const std::string& store);

// Forgets which untrusted stores were already named (tests).
void Reset_Store_Messages();

} // namespace qx::results
