#pragma once
// The run settings file ".typ": exactly 20 lines, one value per line, CR LF after each. Every writer
// reads all 20 lines, replaces its own and rewrites all 20.

#include <array>
#include <string>
#include <string_view>

namespace qx::core {

constexpr int Typ_Line_Count = 20;

// Line 20 of a file that ends after line 19: the reference density of a new model.
inline constexpr const char* Typ_Default_Density = "998.0";

struct Typ_File {
    std::array<std::string, Typ_Line_Count> lines; // index 0 is line 1
    // True when all 20 items were read (a file that ends after line 19 counts as complete).
    bool complete = true;

    std::string& line(int n) { return lines.at(static_cast<std::size_t>(n - 1)); }
    const std::string& line(int n) const { return lines.at(static_cast<std::size_t>(n - 1)); }
};

// The run settings of a new model.
Typ_File Default_Typ_File();

// The 20 items of the file, one a line, each line read whole with the blanks and tabs around it
// dropped: a comma or a double quote in it is part of the item. (A file written from numbers holds
// neither, and reads as the comma-delimited layout reads it; a line that holds one, written by
// another program, stays one item and moves no other line.) Lines after the twentieth are not read.
// Items missing at the end are empty, except line 20, which is then Typ_Default_Density; `complete`
// is false when any of lines 1 to 19 was missing. Raises 53 when the file is missing.
Typ_File Read_Typ_File(const std::string& path);

// True for a line that the comma-delimited layout cannot hold as one item: it holds a comma or
// begins with a double quote (blanks around it aside). Read_Typ_File takes such a line whole; a
// dialog writes it back as read unless the user changed what it showed of it.
bool Typ_Line_Off_Layout(std::string_view line);

// True when a dialog's box (or prompt) shows `now` exactly what it showed at loading (`shown`), taken
// from `line_as_read`, a line off the layout (a file written elsewhere, each value as typed). The
// user left that box, so the dialog writes its line back as read and does not refuse its text; once
// changed, the box is checked as any other, and a comma in it is refused.
bool Typ_Box_Kept(std::string_view line_as_read, std::string_view shown, std::string_view now);

// Writes the 20 lines, each trimmed of blanks and followed by CR LF, replacing the file atomically
// (an existing file is found without regard to case).
void Write_Typ_File(const std::string& path, const Typ_File& f);
// The bytes Write_Typ_File writes.
std::string Typ_File_Bytes(const Typ_File& f);

} // namespace qx::core
