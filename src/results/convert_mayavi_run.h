#pragma once
// The conversion of the VTK export dialog: the ticked fields of a result file, found in one forward
// pass and each written as a VTK file, then the advective heat field u.grad(T).
//
// Each field's key line is searched from where the previous field ended to the end of the file, then
// once from the start of the file, so a field that stands before one converted earlier is still
// found; a field that is not found leaves the position where it was and writes no file. u.grad(T) is calculated only from a temperature and all three velocities
// read in this conversion.

#include "results/vtk_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qx::results {

struct MayaVi_Field {
    std::string Key;  // the key without "# " ("PRES", "CONC" + blanks + index); "VX" for the vectors
    std::string Name; // the field name (file name and data section); "FlowVectors" for the vectors
};

// The fields in the order of conversion for the ticked boxes.
struct MayaVi_Request {
    std::string sResultFile;
    std::vector<MayaVi_Field> Fields;
    bool UGradT = false;
    Vtk_Options Options;
};

struct MayaVi_Outcome {
    std::vector<std::string> Written;   // files written
    std::vector<std::string> Not_Found; // field names whose key was not found
    std::vector<std::pair<std::string, std::int64_t>> Not_Formed; // file, values written as 0
    bool UGradT_Skipped = false;        // asked for without its inputs
};

// Runs the conversion with the progress window (moving with the bytes read). Failures of one field
// (a block cut short, a file that cannot be written) go to the error dialog of `module`'s
// procedure and the conversion goes on with the next field; a result file of another grid or one
// that cannot be opened ends it.
MayaVi_Outcome Convert_MayaVi(const MayaVi_Request& request);

// The closing message of a conversion: the fields not found, a skipped u.grad(T) and the files with
// values that could not be formed; empty when there is nothing to say.
std::string MayaVi_Closing_Text(const MayaVi_Request& request, const MayaVi_Outcome& outcome);

} // namespace qx::results
