#pragma once
// The tracer table stem + ".ttc": five text lines, line n describing tracer n, each holding the
// tracer number, its active flag (-1 active, every other value inactive), its concentration
// (mmol/L) and its density coefficient BetaC (kg/mol). Each number is written as a blank or "-",
// its short form and a trailing blank, the numbers starting in print zones of 14 columns; CR LF
// ends each line. Readers take the four numbers of a line as free-format fields.
//
// Qt-free: used by the tracer dialogs, the simulator input writer and the result readers.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

namespace qx::core {

constexpr int Tracer_Slots = 5;

struct Tracer_Record {
    std::int16_t Active = 0; // -1 active; any other value inactive
    double Concentration = 0;
    double BetaC = 0;
    bool active() const { return Active == -1; }
};

using Tracer_Table = std::array<Tracer_Record, Tracer_Slots>; // index 0 is tracer 1

// Line n (1 to 5) of the file for the record, without its line end.
std::string Ttc_Line(int n, const Tracer_Record& r);

// Reads the five lines into `table` in order. Each line's four numbers are read as free-format
// fields (the first, the tracer number, is not used). A missing file raises 53 and changes nothing;
// a file that ends early raises 62 after the lines before it were stored; a flag outside the 16-bit
// range raises 6.
void Read_Ttc_File(const std::filesystem::path& path, Tracer_Table& table);

// The five lines as the file holds them.
std::string Ttc_File_Bytes(const Tracer_Table& table);

// Writes the five lines to a temporary file and renames it over the old one (an existing file is
// found without regard to case). Raises 75 when it cannot be written.
void Write_Ttc_File(const std::filesystem::path& path, const Tracer_Table& table);

// The numbers (1 to 5) of the active tracers in order; returns their count.
int Active_Tracer_Numbers(const Tracer_Table& table, std::array<std::int16_t, Tracer_Slots>& numbers);

} // namespace qx::core
