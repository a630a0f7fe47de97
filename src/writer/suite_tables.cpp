// The boundary blocks and the zone property table of the suite input file.

#include "core/errors/call_stack.h"
#include "core/formats/dhm_file.h"
#include "core/formats/mco_file.h"
#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "platform/number_forms.h"
#include "platform/numbers.h"
#include "platform/point_numbers.h"
#include "platform/runtime_error.h"
#include "writer/input_command.h"
#include "writer/keyword_values.h"
#include "writer/suite_input.h"
#include "writer/suite_trap.h"

#include <array>
#include <vector>

namespace qx::writer {

namespace {

using core::Data_Status;
using core::state;

struct Module_State {
    Suite_Faces faces;
    std::int32_t count_bcd = 0, count_bcn = 0;
    std::vector<float> boundary; // Boundary_Array, column fastest
};

Module_State& module() {
    static Module_State m;
    return m;
}

// The grid on the suite axes: I along the columns; J along the rows (horizontal) or the layers;
// K along the layers (horizontal) or the rows; J and K counted upward as the file wants them.
struct Suite_Grid {
    bool horizontal;
    int ncol, nrow, nlay;
    int idim() const { return ncol; }
    int jdim() const { return horizontal ? nrow : nlay; }
    int kdim() const { return horizontal ? nlay : nrow; }
    std::size_t cells() const {
        return static_cast<std::size_t>(ncol) * static_cast<std::size_t>(nrow) *
               static_cast<std::size_t>(nlay);
    }
    // Offset of cell (I, J, K) in a whole-grid array (column fastest, then row, then layer).
    std::size_t at(int I, int J, int K) const {
        const int row = horizontal ? nrow - J + 1 : nrow - K + 1;
        const int layer = horizontal ? nlay - K + 1 : J;
        return static_cast<std::size_t>(I - 1) +
               static_cast<std::size_t>(ncol) *
                   (static_cast<std::size_t>(row - 1) + static_cast<std::size_t>(nrow) * (layer - 1));
    }
};

Suite_Grid suite_grid() {
    const auto& h = state().Model_Header;
    return {Data_Status(2, 5) == 0, h.NCOL, h.NROW, h.NLAY};
}

// Work_Array sized to the grid and loaded with the first block of stem + "." + key.
void load_work_array(const std::string& key) {
    Size_Work_Array();
    Load_First_Block(core::Companion_File("." + key), state().Work_Array.all());
}

// A face: the fixed axis and its value, and the two axes spanning it (0 = I, 1 = J, 2 = K).
struct Face {
    int fixed_axis;
    bool at_end; // the face lies at the axis' last index
};
constexpr std::array<Face, 6> kFaces = {
    {{0, false}, {0, true}, {1, false}, {1, true}, {2, false}, {2, true}}};

std::int16_t classify(std::span<const float> values, const Suite_Grid& g, const Face& f) {
    const int dims[3] = {g.idim(), g.jdim(), g.kdim()};
    const int a = f.fixed_axis == 0 ? 1 : 0;
    const int b = f.fixed_axis == 2 ? 1 : 2;
    // The interior's size, in 32 bits: negative for an extent of 1, 0 for an extent of 2.
    const std::int64_t e = static_cast<std::int64_t>(dims[a] - 2) * (dims[b] - 2);
    std::int64_t nnoflow = 0, nfix = 0, nflux = 0;
    int idx[3];
    idx[f.fixed_axis] = f.at_end ? dims[f.fixed_axis] : 1;
    for (int v = 2; v <= dims[b] - 1; ++v)
        for (int u = 2; u <= dims[a] - 1; ++u) {
            idx[a] = u;
            idx[b] = v;
            const float x = values[g.at(idx[0], idx[1], idx[2])];
            if (x == 1)
                ++nnoflow;
            else if (x == -1)
                ++nfix;
            else if (x == 2)
                ++nflux;
        }
    if (nnoflow == e && nfix == 0 && nflux == 0) return 0;
    if (nfix == e && nnoflow == 0 && nflux == 0) return 1;
    if (nflux == e && nnoflow == 0 && nfix == 0) return 2;
    return 3;
}

// One cell line: I, J, K and the value with their sign positions at columns 5, 15, 25 and 35.
void cell_line(TextOut& out, int I, int J, int K, float value) {
    out.tab(5);
    out.print(sign_blank(static_cast<std::int64_t>(I)) + " ");
    out.tab(15);
    out.print(sign_blank(static_cast<std::int64_t>(J)) + " ");
    out.tab(25);
    out.print(sign_blank(static_cast<std::int64_t>(K)) + " ");
    out.tab(35);
    out.print(sign_blank(value) + " ");
    out.line();
}

// Writes a cell line for every cell (suite order) whose boundary code is `code`, with its value of
// `values`.
void cell_list(TextOut& out, const std::vector<float>& boundary, std::span<const float> values, float code) {
    const Suite_Grid g = suite_grid();
    if (boundary.size() != g.cells() || values.size() != g.cells()) raise(9);
    for (int K = 1; K <= g.kdim(); ++K)
        for (int J = 1; J <= g.jdim(); ++J)
            for (int I = 1; I <= g.idim(); ++I) {
                const std::size_t at = g.at(I, J, K);
                if (boundary[at] == code) cell_line(out, I, J, K, values[at]);
            }
}

// The property-file line's values from its 11th character: tokens separated by blanks, the first
// at the 11th character, each a number.
void parse_line(const std::string& line, std::array<float, 16>& values, int zones) {
    if (line.size() < 11 || line[10] == ' ')
        raise(13, "Property file line \"" + line + "\": no value in column 11");
    std::size_t p = 10;
    int n = 0;
    while (p < line.size()) {
        const std::size_t end = std::min(line.find(' ', p), line.size());
        std::string token = line.substr(p, end - p);
        for (char& c : token)
            if (c == 'e') c = 'E';
        if (!is_number_text(token)) raise(13, "Property file value \"" + token + "\" is no number");
        if (n >= zones) raise(9, "Property file line holds more than " + std::to_string(zones) + " values");
        values[static_cast<std::size_t>(++n)] = read_single(token);
        p = line.find_first_not_of(' ', end);
        if (p == std::string::npos) break;
    }
}

} // namespace

bool Suite_Faces::any_mixed() const {
    for (std::int16_t c : codes())
        if (c == 3) return true;
    return false;
}

const Suite_Faces& Face_Codes() {
    return module().faces;
}
std::int32_t Count_bcd() {
    return module().count_bcd;
}
std::int32_t Count_bcn() {
    return module().count_bcn;
}

void CheckBoundary(const std::string& sKey) {
    Suite_Trap trap{"CheckBoundary", "CheckBoundary(sKey As String)"};
    core::CallStackParam("sKey", sKey);
    trap.step([&] { load_work_array(sKey); });
    if (trap.left()) return;
    trap.step([&] {
        const Suite_Grid g = suite_grid();
        const std::span<const float> values = state().Work_Array.all();
        if (values.size() != g.cells()) raise(9);
        std::array<std::int16_t, 6> c{};
        for (std::size_t f = 0; f < kFaces.size(); ++f)
            c[f] = classify(values, g, kFaces[f]);
        auto& faces = module().faces;
        faces = {c[0], c[1], c[2], c[3], c[4], c[5]};
    });
}

void Value_Boundary(const std::string& sKey, TextOut& out) {
    Suite_Trap trap{"Value_Boundary", "Value_Boundary(sKey As String, FN_new As Integer)"};
    core::CallStackParam("sKey", sKey);
    trap.step([&] { load_work_array(sKey); });
    if (trap.left()) return;
    const auto& h = state().Model_Header;
    const int nc = h.NCOL, nr = h.NROW, nl = h.NLAY;
    const bool horiz = Data_Status(2, 5) == 0;
    static constexpr const char* kNames[] = {"left", "right", "front", "back", "bottom", "top"};
    // imin, imax, jmin, jmax, kmin, kmax of each face in the model's indices.
    const std::array<std::array<int, 6>, 6> bounds =
        horiz ? std::array<std::array<int, 6>, 6>{{{1, 1, nr, 1, nl, 1},
                                                   {nc, nc, nr, 1, nl, 1},
                                                   {1, nc, nr, nr, nl, 1},
                                                   {1, nc, 1, 1, nl, 1},
                                                   {1, nc, nr, 1, nl, nl},
                                                   {1, nc, nr, 1, 1, 1}}}
              : std::array<std::array<int, 6>, 6>{{{1, 1, nr, 1, 1, nl},
                                                   {nc, nc, nr, 1, 1, nl},
                                                   {1, nc, nr, 1, 1, 1},
                                                   {1, nc, nr, 1, nl, nl},
                                                   {1, nc, nr, nr, 1, nl},
                                                   {1, nc, 1, 1, 1, nl}}};
    const auto codes = Face_Codes().codes();
    for (std::size_t f = 0; f < 6; ++f) {
        if (codes[f] == 1) {
            trap.step([&] {
                if (sKey == "hea")
                    out.print_line(std::string("# ") + kNames[f] + " head");
                else if (sKey == "tem")
                    out.print_line(std::string("# ") + kNames[f] + " temperature");
            });
            const auto& b = bounds[f];
            if (horiz)
                Print_Array_Horizontal(out, sKey, b[0], b[1], b[2], b[3], b[4], b[5]);
            else
                Print_Array_Vertical(out, sKey, b[0], b[1], b[2], b[3], b[4], b[5]);
        }
        if (f < 4) prbar_plus();
    }
}

void Get_bcd_bcn(const std::string& sKey) {
    Suite_Trap trap{"Get_bcd_bcn", "Get_bcd_bcn(sKey As String)"};
    core::CallStackParam("sKey", sKey);
    auto& m = module();
    m.count_bcd = 0;
    m.count_bcn = 0;
    trap.step([&] {
        m.boundary.assign(suite_grid().cells(), 0.0f);
        Load_First_Block(core::Companion_File("." + sKey), m.boundary);
    });
    if (trap.left()) return;
    for (float v : m.boundary) {
        if (v == -1)
            ++m.count_bcd;
        else if (v == 2)
            ++m.count_bcn;
    }
}

void Write_bcd_bcn(const std::string& sKey, TextOut& out) {
    Suite_Trap trap{"Write_bcd_bcn", "Write_bcd_bcn(sKey As String, FN_Suite As Integer)"};
    core::CallStackParam("sKey", sKey);
    const float code = (sKey == "hea" || sKey == "tem") ? -1.0f : 2.0f;
    trap.step([&] { load_work_array(sKey); });
    if (trap.left()) return;
    trap.step([&] { cell_list(out, module().boundary, state().Work_Array.all(), code); });
}

void Write_Flow_bcn(TextOut& out) {
    Suite_Trap trap{"Write_Flow_bcn", "Write_Flow_bcn(FN_Suite As Integer)"};
    std::vector<float> sums;
    trap.step([&] {
        Size_Work_Array();
        sums.assign(suite_grid().cells(), 0.0f);
    });
    if (trap.left()) return;
    for (const char* key : {"qre", "qvh", "qrl"}) {
        trap.step([&] { load_work_array(key); });
        if (trap.left()) return;
        const std::span<const float> values = state().Work_Array.all();
        for (std::size_t i = 0; i < sums.size() && i < values.size(); ++i)
            if (values[i] != 0) sums[i] += values[i];
    }
    trap.step([&] { cell_list(out, module().boundary, sums, 2.0f); });
}

void Write_Perm_Por_Table(TextOut& out) {
    Suite_Trap trap{"Write_Perm_Por_Table", "Write_Perm_Por_Table(FN_Suite As Integer)"};
    const int zones = std::clamp<int>(state().Max_Zones, 0, 15);
    // The eight property lines in the order por, anx-k, any-k, kz, anx-l, any-l, lz, q.
    constexpr int kLines[8] = {2, 5, 6, 3, 13, 14, 11, 12};
    std::array<std::array<float, 16>, 8> v{};
    std::array<std::string, 8> lines;
    bool read = false;
    trap.step([&] {
        if (Data_Status(10, 13) == 1) {
            const core::Dhm_File f = core::Read_Dhm_File(core::Companion_File(".dhm"));
            f.line(14);
            for (int n = 0; n < 8; ++n)
                lines[static_cast<std::size_t>(n)] = f.line(kLines[n]);
        } else {
            const core::Mco_File f = core::Read_Mco_File(core::Companion_File(".mco"));
            for (int n = 0; n < 8; ++n)
                lines[static_cast<std::size_t>(n)] = f.line(kLines[n]);
        }
        read = true;
    });
    if (trap.left()) return;
    // Each line in its own step: a line that cannot be read keeps zeros where it stopped. A file
    // that could not be read was reported once and leaves the whole table at zeros.
    for (std::size_t n = 0; n < 8 && read; ++n)
        trap.step([&] { parse_line(lines[n], v[n], zones); });
    if (trap.left()) return;
    trap.step([&] {
        constexpr std::pair<int, const char*> kHeader[] = {{1, "# por"}, {11, "anx-k"}, {21, "any-k"},
                                                           {31, "kz"},   {51, "anx-l"}, {61, "any-l"},
                                                           {71, "lz"},   {81, "q"},     {91, "#"}};
        for (const auto& [column, word] : kHeader) {
            out.tab(column);
            out.print(word);
        }
        out.line();
        out.print_line("# units (initial + apriori)");
        for (int z = 1; z <= zones; ++z) {
            auto val = [&](int n) { return v[static_cast<std::size_t>(n)][static_cast<std::size_t>(z)]; };
            out.print(plain_text(val(0)));
            out.tab(11);
            out.print(one_to_three_decimals(val(1)));
            out.tab(21);
            out.print(one_to_three_decimals(val(2)));
            out.tab(31);
            Format_Print(out, val(3), 1);
            out.tab(51);
            out.print(one_to_three_decimals(val(4)));
            out.tab(61);
            out.print(one_to_three_decimals(val(5)));
            out.tab(71);
            out.print(one_to_three_decimals(val(6)));
            out.tab(81);
            out.print(one_to_three_decimals(val(7)));
            out.tab(91);
            out.print(std::to_string(z));
            out.line();
        }
        out.line();
        out.print_line("# errors  (apriori)");
        for (int z = 1; z <= zones; ++z)
            out.print_line(".5    1.d-4 1.d-4 6.  1.d-4 1.d-4 0.3  0.000001D-6    " + std::to_string(z));
    });
}

} // namespace qx::writer
