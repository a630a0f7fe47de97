#include "core/companion/grid_dimension.h"

#include "core/companion/free_format_fields.h"
#include "core/display/grid_coordinates.h"
#include "core/state/state.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/number_print.h"
#include "platform/numbers.h"
#include "platform/profile.h"
#include "platform/reader_errors.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"

#include <string>
#include <vector>

namespace qx::core {

namespace {

// A count of ".xy" must be the grid's own.
void checked_count(double read, std::int16_t expected, const char* what) {
    if (!(read >= 1 && read <= 32767) || round_half_even(read) != expected)
        qx::raise(5, std::string("The grid file ") + Companion_File(".xy") + " holds " + short_text(read) +
                         " " + what + ", the model " + short_text(expected) + ".");
}

// Widths 1 To count of `widths`, which must have room for them.
std::vector<float> read_widths(FreeFormatFields& in, std::int16_t count, const VbArray<float, 1>& widths) {
    if (widths.lbound(1) > 1 || widths.ubound(1) < count) qx::raise(9);
    std::vector<float> v(static_cast<std::size_t>(count));
    for (float& w : v)
        w = to_single(in.required());
    return v;
}

void read_grid_position();

} // namespace

namespace {

TextOut xy_text() {
    State& s = state();
    const auto& h = s.Model_Header;
    TextOut out(Companion_File(".xy"), TextOut::Mode::Output);
    out.print(integer_item(h.NCOL));
    out.zone();
    out.print(integer_item(h.NROW));
    out.zone();
    out.print(integer_item(h.NLAY));
    out.line();
    for (int i = 1; i <= h.NCOL; ++i)
        out.print_line(sign_blank(s.DELR(i)));
    for (int j = 1; j <= h.NROW; ++j)
        out.print_line(sign_blank(s.DELC(j)));
    return out;
}

} // namespace

std::string Grid_Dimension_Bytes() {
    return xy_text().bytes();
}

std::string Grid_Export_Bytes() {
    State& s = state();
    const auto& h = s.Model_Header;
    // Held whole in memory (no path): the caller decides where the bytes go.
    TextOut grd({}, TextOut::Mode::Output);
    grd.print_line(sign_blank(h.NROW) + " " + sign_blank(h.NCOL));
    grd.print_line(sign_blank(s.Grid_Left) + " " + sign_blank(s.Grid_Top) + " " + sign_blank(s.Grid_Angle));
    std::int16_t start = 1;
    Print_Wrapped_Array(grd, h.NCOL, s.DELR.all(), s.DELR.lbound(1), start);
    start = 1;
    Print_Wrapped_Array(grd, h.NROW, s.DELC.all(), s.DELC.lbound(1), start);
    return grd.bytes();
}

std::vector<FileReplacement> Grid_Dimension_Files() {
    State& s = state();
    const auto& h = s.Model_Header;
    std::vector<FileReplacement> files{{resolve_nocase(Companion_File(".xy")), xy_text().bytes()}};
    // The counts go with the widths: a model file that keeps other counts is reported, as the next
    // reading of ".xy" would refuse the pair.
    ProfileFile model(s.Model_File);
    model.write_text("DIMENSION", "NX", short_text(h.NCOL));
    model.write_text("DIMENSION", "NY", short_text(h.NROW));
    model.write_text("DIMENSION", "NZ", short_text(h.NLAY));
    if (model.modified()) files.push_back({resolve_nocase(s.Model_File), utf8_to_cp1252(model.text())});
    return files;
}

void Write_Grid_Dimension() {
    replace_files_together(Grid_Dimension_Files(), state().Model_File);
}

void Read_Grid_Position() {
    only_runtime_errors([] { read_grid_position(); });
}

namespace {

void read_grid_position() {
    State& s = state();
    auto& h = s.Model_Header;
    const auto xy = find_nocase(Companion_File(".xy"));
    if (!xy) return;

    FreeFormatFields in(read_whole_file(*xy));
    checked_count(in.required(), h.NCOL, "columns");
    checked_count(in.required(), h.NROW, "rows");
    checked_count(in.required(), h.NLAY, "layers");
    const std::vector<float> delr = read_widths(in, h.NCOL, s.DELR);
    const std::vector<float> delc = read_widths(in, h.NROW, s.DELC);
    for (int i = 1; i <= h.NCOL; ++i)
        s.DELR(i) = delr[static_cast<std::size_t>(i - 1)];
    for (int j = 1; j <= h.NROW; ++j)
        s.DELC(j) = delc[static_cast<std::size_t>(j - 1)];

    Calc_Cell_Coordinates();

    {
        const ProfileFile model(s.Model_File);
        s.Grid_Left = read_single(model.read_text("GRIDPOSITION", "LEFT", "0", 20));
        s.Grid_Top = read_single(model.read_text("GRIDPOSITION", "TOP", "0", 20));
        s.Grid_Angle = read_single(model.read_text("GRIDPOSITION", "ANGLE", "0", 20));
    }

    // Written only where it differs: an opening changes no file's time (a file of the model
    // written since a change was cut short tells a save made since).
    const auto grd = resolve_nocase(Companion_File(".grd"));
    const std::string bytes = Grid_Export_Bytes();
    if (const auto there = read_file_if_there(grd); there && *there == bytes) return;
    atomic_write(grd, bytes);
}

} // namespace

} // namespace qx::core
