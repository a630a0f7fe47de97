#pragma once
// The file work of the window ConvertInput (Tools > Convert Result Files > Convert Results to
// Input): which boxes the model's simulation type enables, and the conversion that stores the
// ticked fields of a result file as initial input datasets of the open model.
//
// The result file is read once, forward: the fields are searched in a fixed order, each from where
// the previous one ended, so a block that stands before an earlier field's block is not found. A
// field that is not found sends the search back to where it began and is named in one message
// after the conversion. Tracer blocks are the "# CONC" blocks after the C chemical components
// ("# ANZCHEM"), one per active tracer in tracer order.

#include <array>
#include <cstdint>
#include <string>

namespace qx::results {

// One single field of the window, in the order of the conversion.
struct Input_Field {
    const char* Control;  // check box name
    const char* Caption;  // check box caption
    const char* Key;      // first characters of its key line
    std::int16_t Dataset; // dataset it is stored as
    const char* Progress; // progress window caption
};
constexpr int Input_Field_Count = 10;
// Porosity, ice content, solidus and liquidus temperature, permeability, head, Vx, Vy, Vz,
// temperature.
const std::array<Input_Field, Input_Field_Count>& Input_Fields();

struct Convert_Input_Form {
    std::string File;                                // the result file to convert
    std::array<bool, Input_Field_Count> Enabled{};   // by Input_Fields()
    std::array<bool, Input_Field_Count> Ticked{};
    std::array<bool, 5> Tracer_Enabled{};            // chkTracer(1) to chkTracer(5)
    std::array<bool, 5> Tracer{};
};

// Form_Load: the model's result file and the boxes enabled by Data_Status cells (10,5), (10,6),
// (10,7) and (11,6); with species transport the tracer list is reloaded from ".ttc" and a tracer's
// box is enabled when it is active. A missing ".ttc" is reported through the error dialog.
Convert_Input_Form Load_Convert_Input();

// Convert_Click: the messages for a missing file, nothing ticked and a result file of another
// grid, the overwrite question, then the conversion with the progress window.
void Convert_Input(const Convert_Input_Form& form);

} // namespace qx::results
