#pragma once
// Result Viewer data files ("IRGRID" in columns 1 to 6 of line 1) and the ASCII array files written
// from them for the array browser's Load (Grid Editor|Array|Load).
//
// The data file: line 1 holds NC from column 8 up to the first blank at or after column 8 and NR in
// the up to ten characters after that blank; lines 2 and 3 are not read; then NC fields and NR
// fields that are not used; then NC blocks, block i holding column i from row NR down to row 1,
// each followed by one unused field when NR is a multiple of 10. Fields follow the platform's
// free-format rule (numbers separated by blanks, commas or line ends).
//
// The ASCII array file: NC and, from column 15, NR; then per row j = 1 to NR the NC values of the
// row, column 1 first; every number in its sign-blank form followed by a blank, "." as the decimal
// point, CR LF line ends.

#include "platform/vb_array.h"

#include <cstdint>
#include <string>

namespace qx::results {

struct Irgrid_Data {
    double NC = 0;
    std::int16_t NR = 0;
    VbArray<float, 2> Values; // (1 To NC, 1 To NR): column i, row j
};

enum class Irgrid_Read { Done, Wrong_Format };

// Reads the data file. A first line that does not begin with "IRGRID" gives Wrong_Format and reads
// nothing more. A missing file, no blank after column 8, counts below 1 or beyond what the file's
// length can hold, a file that ends early or a field that is not a number raise an error whose text
// names the file and the line; `data` is then unchanged.
Irgrid_Read Read_Irgrid(const std::string& path, Irgrid_Data& data);

// The ASCII array file's bytes for the data.
std::string Irgrid_Ascii_Text(const Irgrid_Data& data);

// Write_ASCII: writes the file (a temporary file renamed over the old one) and says "Array
// successfully saved in ASCII format."; a failure is reported (first style, module "ConvertData")
// and nothing is said of success. True when written.
bool Write_ASCII(const std::string& path, const Irgrid_Data& data);

// Convert_Click on the file named in the dialog's File box: reads it (a read error ends the command
// with its message, nothing written), asks for the name to save under ("Save Array"), asks before
// overwriting the data file itself, then writes with the hourglass.
void Convert_Data(const std::string& File, Irgrid_Data& data);

} // namespace qx::results
