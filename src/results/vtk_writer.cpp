/*
 * Writes one field of the open model as a legacy VTK text file. Write_VTK checks the scalar field,
 * opens the output, prints the header and one of the two geometries, and then the values of the
 * shared NLO_Array or the velocity vectors averaged to the cell centres. The numbers of geometry
 * and values pass through Vtk_Out, which replaces what is not finite by 0 and keeps the count that
 * is returned at the end. NLO_Array must therefore be filled for the same grid before a scalar
 * field is written.
 */
#include "results/vtk_writer.h"

#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"
#include "platform/stream_out.h"
#include "results/read_nlo.h"

#include <cmath>
#include <string_view>

namespace qx::results {

namespace {

// Joins the output stream with the count of replaced values, so the printing functions share one
// tally without passing it around.
class Vtk_Out {
public:
    explicit Vtk_Out(const std::string& file) : out(file) {}

    StreamOut out;
    std::int64_t not_formed = 0;

    template <class T> T formed(T v) {
        // The comparison with 0 also turns a negative zero into a plain 0, so no "-0" reaches the
        // file.
        if (std::isfinite(v)) return v == 0 ? T(0) : v;
        ++not_formed;
        return T(0);
    }
    // Spacing or coordinate text.
    template <class T> void plain(T v) {
        char buf[kNumberTextMax + 2];
        out.print_ascii({buf, static_cast<std::size_t>(write_plain_text(buf, formed(v)) - buf)});
    }
    // Print field: a blank unless negative, the plain form, a blank.
    template <class T> void field(T v) {
        char buf[kNumberTextMax + 4];
        // The value is replaced before its sign is looked at, so a negative infinity prints as a 0
        // with its leading blank. In this form 2.5 becomes " 2.5 " and -2.5 becomes "-2.5 ".
        v = formed(v);
        char* p = buf;
        if (!(v < 0)) *p++ = ' ';
        p = write_plain_text(p, v);
        *p++ = ' ';
        out.print_ascii({buf, static_cast<std::size_t>(p - buf)});
    }
    void count(std::int64_t n) { out.print_ascii(short_text(n)); }
};

bool horizontal() {
    return core::Data_Status(2, 5) == 0;
}

float layer_thickness(int k) {
    return core::state().Layer_Real_Array(k - 1);
}

// The widths along the three axes, in the order of the values.
struct Axis {
    std::vector<float> widths;
};

// With `exchange` the layers take the second axis in their own order and the rows the third;
// otherwise rows and layers both run backwards. Rows are reversed in both cases.
std::array<Axis, 3> axes(bool exchange) {
    const auto& s = core::state();
    const int ncol = s.Model_Header.NCOL, nrow = s.Model_Header.NROW, nlay = s.Model_Header.NLAY;
    std::array<Axis, 3> a;
    for (int i = 1; i <= ncol; ++i)
        a[0].widths.push_back(s.DELR(i));
    std::vector<float> rows, layers_down, sections;
    for (int j = nrow; j >= 1; --j)
        rows.push_back(s.DELC(j));
    for (int k = nlay; k >= 1; --k)
        layers_down.push_back(layer_thickness(k));
    for (int k = 1; k <= nlay; ++k)
        sections.push_back(layer_thickness(k));
    if (exchange) {
        a[1].widths = std::move(sections);
        a[2].widths = std::move(rows);
    } else {
        a[1].widths = std::move(rows);
        a[2].widths = std::move(layers_down);
    }
    return a;
}

// This dataset has one spacing per axis, taken from the first column, row and layer, so the widths
// of the other cells do not show in it. Unequal widths need rectilinear_grid.
void structured_points(Vtk_Out& o, const Vtk_Options& opt, bool exchange) {
    const auto& s = core::state();
    o.out.print_line("ORIGIN 0.0 0.0 0.0");
    o.out.print_ascii("SPACING ");
    if (opt.Formula) {
        o.plain(s.DELR(1));
        o.out.print_ascii(" ");
        o.plain(exchange ? static_cast<float>(layer_thickness(1)) : s.DELC(1));
        o.out.print_ascii(" ");
        o.plain(exchange ? s.DELC(1) : static_cast<float>(layer_thickness(1)));
    } else {
        // Worked in double, so the text can carry 15 digits: a single-precision 0.1 with factor 1
        // has the value 0.100000001490116 here, while the formula branch above prints it at single
        // precision.
        const double y = exchange ? layer_thickness(1) : s.DELC(1);
        const double z = exchange ? s.DELC(1) : layer_thickness(1);
        o.plain(static_cast<double>(s.DELR(1)) * opt.Axis_Factor[0]);
        o.out.print_ascii(" ");
        o.plain(y * opt.Axis_Factor[1]);
        o.out.print_ascii(" ");
        o.plain(z * opt.Axis_Factor[2]);
    }
    o.out.line();
}

void rectilinear_grid(Vtk_Out& o, const Vtk_Options& opt, bool exchange) {
    static constexpr const char* kSection[] = {"X_COORDINATES ", "Y_COORDINATES ", "Z_COORDINATES "};
    const std::array<Axis, 3> a = axes(exchange);
    for (int d = 0; d < 3; ++d) {
        const std::vector<float>& w = a[d].widths;
        const double factor = opt.Formula ? 1.0 : opt.Axis_Factor[d];
        o.out.print_ascii(kSection[d]);
        o.count(static_cast<std::int64_t>(w.size()));
        o.out.print_line(" float");
        // The running centre, restarted for each axis. Widths 10, 20 and 30 with factor 1 give 5,
        // then 5 + 15 = 20, then 20 + 25 = 45.
        float c = 0;
        for (std::size_t n = 0; n < w.size(); ++n) {
            // The centres: half the first width, then half of each two neighbouring widths.
            const double step = n == 0 ? w[0] / 2.0 : w[n - 1] / 2.0 + w[n] / 2.0;
            // Both the step and the sum are rounded to single precision. Summing in double instead
            // would change the last digits of the coordinates.
            c = static_cast<float>(c + static_cast<float>(step * factor));
            o.field(c);
        }
        o.out.line();
    }
}

// What happens to a value on its way to the file. Zero_Text differs from Plain only in printing a
// zero as " 0.0 ".
enum class Conversion { Plain, Absolute, PH, Zero_Text };

// The key is compared as the caller gave it, case included, not in the form Vtk_Field_Name makes
// of it. A formula field gets no conversion even when it is called "pH".
Conversion conversion_of(const std::string& key, bool formula) {
    if (formula) return Conversion::Plain;
    if (key == "Pressure" || key == "Porosity" || key == "Permeability") return Conversion::Absolute;
    if (key == "pH") return Conversion::PH;
    return Conversion::Zero_Text;
}

// Walks the array's storage from end to end, taking the first index as the fastest, and breaks the
// line after each ni values. Write_VTK has already refused an empty array, so ni is not 0 in the
// remainder below.
void print_nlo_array(Vtk_Out& o, Conversion conv) {
    const VbArray<float, 3>& a = NLO_Array;
    const std::size_t ni = static_cast<std::size_t>(a.ubound(1) - a.lbound(1) + 1);
    const float* v = a.data();
    const std::size_t total = a.size();
    for (std::size_t n = 0; n < total; ++n) {
        const float x = v[n];
        switch (conv) {
        case Conversion::Plain: o.field(x); break;
        case Conversion::Absolute: o.field(std::fabs(x)); break;
        case Conversion::Zero_Text:
            if (x == 0)
                o.out.print_ascii(" 0.0 ");
            else
                o.field(x);
            break;
        case Conversion::PH:
            if (x > 0) {
                // A value of 0.0001 is divided to 1E-7 and prints as 7. An infinite value passes
                // the test above, but its logarithm is not finite, so field() writes 0 and counts
                // it.
                o.field(-std::log10(static_cast<double>(x) / 1000.0));
            } else {
                // Counted by hand, because field() is given a finite 0 and would not count it. A
                // NaN also comes here, as it is not above 0.
                ++o.not_formed;
                o.field(0.0);
            }
            // A pH stands on a line of its own; the break after each ni values then leaves a blank
            // line between the rows.
            o.out.line();
            break;
        }
        if ((n + 1) % ni == 0) o.out.line();
    }
}

// Compares extents only and accepts other lower bounds, which is why print_vectors adds each
// array's own lower bound to its indexes.
void check_shape(const VbArray<float, 3>& a, const std::array<std::int32_t, 3>& counts) {
    if (!a.dimensioned() || a.empty()) raise(9);
    for (int d = 0; d < 3; ++d)
        if (a.ubound(d + 1) - a.lbound(d + 1) + 1 != counts[d]) raise(9);
}

void print_vectors(Vtk_Out& o, const Vtk_Vectors& vec, const std::array<std::int32_t, 3>& n) {
    for (const VbArray<float, 3>* a : {vec.VX, vec.VY, vec.VZ}) {
        if (!a) raise(9);
        check_shape(*a, n);
    }
    const int ni = n[0], nj = n[1], nk = n[2];
    // The face value at 1-based (i, j, k) of array a.
    auto at = [](const VbArray<float, 3>& a, int i, int j, int k) {
        return a(a.lbound(1) + i - 1, a.lbound(2) + j - 1, a.lbound(3) + k - 1);
    };
    // Averages the two faces of a cell along `axis`; an end cell has one inner face. With 4 cells,
    // cell 1 takes face 1, cell 2 the mean of faces 1 and 2, and cell 4 face 3. Position 1 is
    // tested first, so a direction of a single cell reads face 1 and not face 0.
    auto centre = [&](const VbArray<float, 3>& a, int pos, int count, int i, int j, int k, int axis) {
        auto face = [&](int p) {
            return axis == 0 ? at(a, p, j, k) : axis == 1 ? at(a, i, p, k) : at(a, i, j, p);
        };
        if (pos == 1) return face(1);
        if (pos == count) return face(count - 1);
        return (face(pos - 1) + face(pos)) / 2.0f;
    };
    for (int k = 1; k <= nk; ++k) {
        for (int j = 1; j <= nj; ++j) {
            for (int i = 1; i <= ni; ++i) {
                o.field(centre(*vec.VX, i, ni, i, j, k, 0));
                o.out.zone();
                o.field(centre(*vec.VY, j, nj, i, j, k, 1));
                o.out.zone();
                o.field(centre(*vec.VZ, k, nk, i, j, k, 2));
                o.out.line();
            }
            o.out.line();
        }
    }
}

} // namespace

std::string Vtk_Field_Name(const std::string& sKey) {
    // A blank would split the name on the SCALARS line, and a slash would be read as a folder in
    // the file name: "Fe/Ca ratio" becomes "Fe_Ca_ratio".
    std::string name = sKey;
    for (char& c : name)
        if (c == '/' || c == '\\' || c == ' ') c = '_';
    return name;
}

std::string Vtk_File_Name(const std::string& result_file, const std::string& sKey) {
    // Four characters are cut whatever they are, without a search for the dot: "case1.plt" and
    // "pH" give "case1-pH.vtk". A path shorter than four characters leaves an empty stem.
    const std::string stem = result_file.size() >= 4 ? result_file.substr(0, result_file.size() - 4) : "";
    return stem + "-" + Vtk_Field_Name(sKey) + ".vtk";
}

Vtk_Written Write_VTK(const std::string& result_file, const std::string& sKey, const Vtk_Options& options,
                      const Vtk_Vectors& vectors) {
    const auto& s = core::state();
    const bool exchange = !horizontal();
    const std::array<std::int32_t, 3> counts = Model_Result_Counts();
    // A formula field is written as a scalar from NLO_Array even if its name is "FlowVectors".
    const bool is_vectors = !options.Formula && sKey == "FlowVectors";
    if (!is_vectors) {
        // Checked before the output is opened. The vector arrays are checked in print_vectors,
        // when the header has already been printed.
        check_shape(NLO_Array, counts);
    }
    const std::string name = Vtk_Field_Name(sKey);
    Vtk_Written written;
    written.File = Vtk_File_Name(result_file, sKey);
    try {
        Vtk_Out o(written.File);
        o.out.print_line("# vtk DataFile Version 2.0");
        o.out.print_line(s.Model_Header.Model_Description.str());
        o.out.print_line("ASCII");
        o.out.line();
        o.out.print_line(options.Dataset == Vtk_Dataset::Structured_Points ? "DATASET STRUCTURED_POINTS"
                                                                            : "DATASET RECTILINEAR_GRID");
        o.out.print_ascii("DIMENSIONS ");
        o.count(counts[0]);
        o.out.print_ascii(" ");
        o.count(counts[1]);
        o.out.print_ascii(" ");
        o.count(counts[2]);
        o.out.line();
        if (options.Dataset == Vtk_Dataset::Structured_Points)
            structured_points(o, options, exchange);
        else
            rectilinear_grid(o, options, exchange);
        o.out.line();
        o.out.print_ascii("POINT_DATA ");
        // Widened before the product: 2000 by 2000 by 1000 cells are 4000000000 points, beyond a
        // 32-bit integer.
        o.count(static_cast<std::int64_t>(counts[0]) * counts[1] * counts[2]);
        o.out.line();
        if (is_vectors) {
            o.out.print_line("VECTORS FlowVectors float");
            print_vectors(o, vectors, counts);
        } else {
            o.out.print_line("SCALARS " + name + " float");
            o.out.print_line("LOOKUP_TABLE DEFAULT");
            o.out.line();
            print_nlo_array(o, conversion_of(sKey, options.Formula));
        }
        // Reached only when the last value has been printed; an error on the way skips it.
        o.out.close();
        written.Not_Formed = o.not_formed;
    } catch (const RuntimeError& e) {
        // An error that already names the file goes on unchanged, so the path does not appear
        // twice; any other run-time error is raised again under its number with the path added.
        if (e.text().find(written.File) != std::string::npos) throw;
        raise(e.number(), std::string(error_text(e.number())) + ": " + written.File);
    }
    return written;
}

} // namespace qx::results
