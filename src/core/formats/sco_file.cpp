/*
 * Reads, writes and checks a binary table of substance identifiers and well rows. The reader and
 * both writers share the same two offsets, 0 and 1000, so these must change together.
 * Shown_Well_Cells builds the cell list from the model state, and Sco_Cells_Match holds it against
 * the rows of a table to tell whether they still belong to the same wells.
 */
#include "core/formats/sco_file.h"

#include "core/state/state.h"
#include "platform/binary_file.h"
#include "platform/files.h"
#include "platform/runtime_error.h"

#include <cstring>
#include <span>

namespace qx::core {

Sco_Table Read_Sco_File(const std::filesystem::path& path, std::size_t wells, std::size_t values_per_row) {
    // Checked before the allocation, so a wrong count raises 9 instead of asking for a huge
    // buffer.
    if (wells > 100 || values_per_row > 1000) raise(9, "Too many values asked of " + path.string());
    Sco_Table t;
    t.rows.assign(wells * values_per_row, 0.0f);
    const auto file = find_nocase(path);
    if (!file) return t;
    BinaryFile in(*file, BinaryFile::Mode::Read);
    in.read_at(0, std::as_writable_bytes(std::span<float>(t.substances)));
    in.read_at(1000, std::as_writable_bytes(std::span<float>(t.rows)));
    in.close();
    return t;
}

std::string Sco_File_Bytes(const std::filesystem::path& path, const Sco_Table& table) {
    std::string bytes = read_file_if_there(path).value_or(std::string());
    const auto put = [&bytes](std::size_t at, std::span<const float> values) {
        const auto from = std::as_bytes(values);
        // Grows the copy but does not cut it: with no file yet, the first put makes 400 bytes and
        // the second fills 401 to 1000 with zeros.
        if (bytes.size() < at + from.size()) bytes.resize(at + from.size(), '\0');
        std::memcpy(bytes.data() + at, from.data(), from.size());
    };
    put(0, table.substances);
    put(1000, table.rows);
    return bytes;
}

void Write_Sco_File(const std::filesystem::path& path, const Sco_Table& table) {
    const auto existing = find_nocase(path);
    BinaryFile out(existing ? *existing : path, BinaryFile::Mode::Update);
    out.write_at(0, std::as_bytes(std::span<const float>(table.substances)));
    out.write_at(1000, std::as_bytes(std::span<const float>(table.rows)));
    out.close();
}

std::vector<float> Shown_Well_Cells(bool horizontal) {
    const State& s = state();
    const auto& h = s.Model_Header;
    std::vector<float> cells;
    const int wells = s.Well_Data.dimensioned() ? s.NWELAR(0) : 0;
    for (int w = 1; w <= wells; ++w) {
        const Well_Record& r = s.Well_Data(0, w);
        cells.push_back(static_cast<float>(r.I));
        if (horizontal) {
            // Rows and layers are shown counted from the opposite end: with NROW = 10, J = 1 shows
            // as 10 and J = 10 as 1.
            cells.push_back(static_cast<float>(h.NROW - r.J + 1));
            cells.push_back(static_cast<float>(h.NLAY - r.K + 1));
        } else {
            cells.push_back(static_cast<float>(h.NLAY - r.J + 1));
            cells.push_back(static_cast<float>(h.NROW - r.K + 1));
        }
    }
    return cells;
}

const char* Sco_Extension(int chemistry_model) {
    return chemistry_model == 1 || chemistry_model == 3 ? ".dhs" : ".sco";
}

bool Sco_Cells_Match(const Sco_Table& table, std::size_t values_per_row, const std::vector<float>& cells) {
    // A row this short lacks the five leading values, so it can match only an empty well list.
    if (values_per_row < 5) return cells.empty();
    const std::size_t wells = cells.size() / 3;
    if (table.rows.size() < wells * values_per_row) return false;
    for (std::size_t w = 0; w < wells; ++w)
        for (std::size_t c = 0; c < 3; ++c)
            if (table.rows[w * values_per_row + 1 + c] != cells[w * 3 + c]) return false;
    return true;
}

} // namespace qx::core
