/*
 * Converts rows of the zone table to comma-separated text and back, and fills the current values
 * from the property-zone file. Zone_Line makes the text of one row for both saving functions,
 * while read_row and Field_Reader do the reverse for both loading functions. Fields are matched to
 * columns purely by their order, so the two directions must cover the same columns.
 */
#include "tools/perm_files.h"

#include "core/formats/mco_file.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"

#include <cmath>

namespace qx::tools {

namespace {

// The fields of a file: separated by commas and by line ends (CR LF, LF or a lone CR).
class Field_Reader {
public:
    explicit Field_Reader(std::string bytes) : text_(std::move(bytes)) {}
    Cell next() {
        if (pos_ >= text_.size()) raise(62);
        std::size_t end = pos_;
        while (end < text_.size() && text_[end] != ',' && text_[end] != '\r' && text_[end] != '\n')
            ++end;
        // The text "1.5, ,abc" gives the number 1.5, an empty cell and the text "abc" in three
        // calls.
        const std::string field = trim_blanks(std::string_view(text_).substr(pos_, end - pos_));
        pos_ = end;
        if (pos_ < text_.size()) {
            // CR LF is passed over as one separator; taken as two it would add an empty field and
            // shift the later columns.
            if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
            ++pos_;
        }
        if (field.empty()) return Cell{};
        const Cell text{cp1252_to_utf8(field)};
        if (cell_is_number_or_empty(text)) return read_number(field);
        return text;
    }

private:
    std::string text_;
    std::size_t pos_ = 0;
};

// Line ends count as commas do, so a line with too few fields takes its missing ones from the next
// line.
void read_row(Field_Reader& in, Perm_Table& t, int row) {
    for (int col = Col_Estimate; col < Perm_Columns; ++col)
        t.at(col, row) = in.next();
}

} // namespace

std::string Zone_Line(const Perm_Table& t, int row) {
    std::string line;
    for (int col = Col_Estimate; col < Col_Distribution; ++col) {
        std::string text = t.text(col, row);
        // A non-zero estimate of "5" is written as "5E+00"; zero stays as it is.
        if (col == Col_Estimate && t.value(col, row) != 0 && text.find('E') == std::string::npos)
            text += "E+00";
        line += text + ", ";
    }
    const Cell& mark = t.at(Col_Distribution, row);
    if (const double* d = std::get_if<double>(&mark))
        line += sign_blank(*d) + " ";
    else
        line += cell_text(mark);
    return utf8_to_cp1252(line) + "\r\n";
}

void Save_Data(const Perm_Table& t, const std::string& path) {
    std::string bytes;
    for (int r = 0; r < t.row_count(); ++r)
        bytes += Zone_Line(t, r);
    atomic_write(resolve_nocase(path), bytes);
}

void Save_Zone_File(const Perm_Table& t, int row, const std::string& path) {
    atomic_write(resolve_nocase(path), Zone_Line(t, row));
}

void Load_Data_from_File(Perm_Table& t, const std::string& sFile) {
    // The file is read in full before a cell changes, so a missing file leaves the table as it
    // was.
    Field_Reader in(read_whole_file(sFile));
    for (int r = 0; r < t.row_count(); ++r)
        read_row(in, t, r);
}

void Load_Zone_Data(Perm_Table& t, const std::string& sFile, int row) {
    Field_Reader in(read_whole_file(sFile));
    read_row(in, t, row);
}

void Load_Mco_Values(Perm_Table& t, const std::string& mco_path) {
    const core::Mco_File f = core::Read_Mco_File(mco_path);
    if (f.lines_read < 2) raise(62);
    for (int z = 1; z <= t.row_count(); ++z) {
        const std::string por = core::Mco_Field(f, 2, z);
        t.at(Col_Current_Porosity, z - 1) = por;
        t.at(Col_Porosity, z - 1) = por;
    }
    // Tested only now, so a file with just two lines still fills the porosity columns before the
    // error is raised.
    if (f.lines_read < 3) raise(62);
    for (int z = 1; z <= t.row_count(); ++z)
        t.at(Col_Current_Permeability, z - 1) = core::Mco_Field(f, 3, z);
}

} // namespace qx::tools
