/*
 * Turns the cell codes on the outer faces of the model block into one keyword per face and writes
 * them as key blocks, for plan grids and for vertical sections alike. A dataset is loaded into the
 * shared work array, each face is counted by code, and the counts are ranked to pick the word.
 * Some of the chosen words are also kept in a shared record for later sections. Separately, the
 * numbers of the free-surface layers are written as a count and a list padded to 100 entries.
 */
#include "writer/boundary_sections.h"

#include "core/formats/keyword_syntax.h"
#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"
#include "platform/ui.h"
#include "writer/keyword_values.h"
#include "writer/writer_trap.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace qx::writer {

namespace {

using core::Data_Status;
using core::state;

// n(code) is not below any of the other three counts / greater than each of them.
bool not_below(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d) {
    // Ties pass, so two codes can satisfy this at once and the order of the tests in Boundary_Word
    // decides; four zero counts pass as well.
    return a >= b && a >= c && a >= d;
}
bool largest(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d) {
    return a > b && a > c && a > d;
}

// The counts of the cells (i, j, k) that `cells` visits; a value that is no code is a wrong cell,
// warned about once and left out.
template <class Visit>
Face_Counts count_face(const VbArray<float, 3>& values, Boundary_Process process, Visit cells) {
    Face_Counts n;
    // Wrong cells are only tallied during the walk; the message boxes come after the whole face
    // has been counted.
    std::int64_t wrong = 0;
    cells([&](int i, int j, int k) {
        const float v = values(i, j, k);
        if (v == -1.0f)
            ++n.minus_one;
        else if (v == 0.0f)
            ++n.zero;
        else if (v == 1.0f)
            ++n.one;
        else if (v == 2.0f)
            ++n.two;
        else
            ++wrong;
    });
    const char* what = process == Boundary_Process::Flow   ? "Fluid Flow"
                       : process == Boundary_Process::Heat ? "Heat"
                                                           : "Transport";
    // One box appears per wrong cell. Input_Error stays set afterwards, and the horizontal
    // chemistry writer stops at its next array when it finds it set.
    for (std::int64_t w = 0; w < wrong; ++w) {
        state().Input_Error = -1;
        ui().beep();
        ui().message_box(std::string("Wrong ") + what +
                             " Boundary is set. Please check. Otherwise modeling errors could occur",
                         MsgButtons::OK, MsgIcon::Exclamation, "Warning");
    }
    return n;
}

void boundary_blocks(const std::string& file, TextOut& out, Grid_Axes axes) {
    const bool horizontal = axes == Grid_Axes::Horizontal;
    Writer_Trap trap{Writer_Module(axes), horizontal ? "Boundary" : "VerticalBoundary", Trap::Leave};
    // The last three characters select the process, compared case-sensitively; a shorter name is
    // taken whole and so matches none of them.
    const std::string tail = file.size() >= 3 ? file.substr(file.size() - 3) : file;
    Boundary_Process process;
    char letter;
    if (tail == "ibd") {
        process = Boundary_Process::Flow;
        letter = 'F';
    } else if (tail == "hbo") {
        process = Boundary_Process::Heat;
        letter = 'T';
    } else if (tail == "tic") {
        process = Boundary_Process::Transport;
        letter = 'S';
    } else {
        trap.step([&] { raise(5, "No boundary dataset: " + file); });
        return;
    }
    auto& work = state().Work_Array;
    trap.step([&] {
        Size_Work_Array();
        Load_First_Block(file, work.all());
    });
    // Without this exit the words would be counted from whatever the work array held before the
    // failed load.
    if (trap.left()) return;
    const int ncol = state().Model_Header.NCOL, nrow = state().Model_Header.NROW,
              nlay = state().Model_Header.NLAY;
    // Faces: top, base, then the sides I = 1, J = 1, I = IDIM, J = JDIM.
    auto plane_k = [&](int k) {
        // The inner lambda copies k and the grid sizes, because k is a parameter of the outer call
        // and is gone by the time count_face runs the visitor.
        return [=](auto f) {
            for (int j = nrow; j >= 1; --j)
                for (int i = 1; i <= ncol; ++i)
                    f(i, j, k);
        };
    };
    auto plane_j = [&](int j) {
        return [=](auto f) {
            for (int k = 1; k <= nlay; ++k)
                for (int i = 1; i <= ncol; ++i)
                    f(i, j, k);
        };
    };
    auto plane_i = [&](int i) {
        return [=](auto f) {
            for (int k = 1; k <= nlay; ++k)
                for (int j = 1; j <= nrow; ++j)
                    f(i, j, k);
        };
    };
    // Layer_Type_Array(0) is the type of layer 1, the same layer plane_k(1) walks as the top; in a
    // section the number of free-surface rows decides instead.
    const bool free_surface = horizontal ? state().Layer_Type_Array(0) == 1 : Data_Status(2, 10) > 0;
    const std::string l(1, letter);
    std::string top, base;
    trap.step([&] {
        // In a vertical section depth runs along the rows, so row 1 is the top and row nrow the
        // base, while the layers become two of the sides.
        const Face_Counts n =
            horizontal ? count_face(work, process, plane_k(1)) : count_face(work, process, plane_j(1));
        top = Boundary_Word(process, Boundary_Face::Top, n, free_surface);
        out.print_line(core::Keyword_Line("TOP" + l));
        out.print_line(top);
    });
    trap.step([&] {
        const Face_Counts n =
            horizontal ? count_face(work, process, plane_k(nlay)) : count_face(work, process, plane_j(nrow));
        base = Boundary_Word(process, Boundary_Face::Base, n);
        out.print_line(core::Keyword_Line("BASE" + l));
        out.print_line(base);
    });
    trap.step([&] {
        out.print_line(core::Keyword_Line("SEITE" + l));
        // The order is fixed by position, as the lines carry no face name. Output rows count
        // opposite to array rows: with 20 rows, side J = 1 of a plan grid is array row 20. All
        // four sides are counted before the first word is printed.
        const Face_Counts sides[4] = {
            count_face(work, process, plane_i(1)),
            horizontal ? count_face(work, process, plane_j(nrow)) : count_face(work, process, plane_k(1)),
            count_face(work, process, plane_i(ncol)),
            horizontal ? count_face(work, process, plane_j(1)) : count_face(work, process, plane_k(nlay)),
        };
        for (const Face_Counts& n : sides)
            out.print_line(Boundary_Word(process, Boundary_Face::Side, n));
    });
    auto& words = Boundary_Words();
    // An empty word means its step did not get as far as choosing one, so the recorded value stays
    // as it was.
    if (process == Boundary_Process::Flow && !base.empty()) words.BASEF_Mode = base;
    if (process == Boundary_Process::Heat) {
        if (!top.empty()) words.TOPT_Mode = top;
        if (!base.empty()) words.BASET_Mode = base;
    }
}

void too_many_unconfined() {
    state().Input_Error = -1;
    ui().beep();
    ui().message_box("Too many unconfined layers for the simulator input.", MsgButtons::OK,
                     MsgIcon::Exclamation, "Warning");
}

void free_surface_blocks(TextOut& out, std::int64_t nfree, const std::vector<std::int64_t>& layers) {
    out.print_line(core::Keyword_Line("NFREE"));
    out.print_line(integer_item(nfree));
    out.print_line(core::Keyword_Line("KFREE"));
    // After too_many_unconfined the callers pass an empty list with their count unchanged, so
    // NFREE shows that count while KFREE is all zeros.
    if (nfree == 0 || layers.empty()) {
        out.print_line("100*0");
        return;
    }
    std::string line;
    for (std::int64_t layer : layers)
        line += std::to_string(layer) + ' ';
    // The repeat count fills the list up to 100 entries: layers 4 and 5 give "4 5 98*0".
    out.print_line(line + std::to_string(100 - static_cast<std::int64_t>(layers.size())) + "*0");
}

} // namespace

std::string Boundary_Word(Boundary_Process process, Boundary_Face face, const Face_Counts& n,
                          bool free_surface) {
    const std::int64_t m = n.minus_one, z = n.zero, o = n.one, t = n.two;
    switch (process) {
    case Boundary_Process::Flow:
        if (face == Boundary_Face::Top) {
            if (free_surface) return "FREE";
            if (not_below(m, z, o, t)) return "HEAD";
            return "NFLO";
        }
        if (face == Boundary_Face::Base) {
            // A single cell of code 2 makes the whole base "FLO", however many cells hold other
            // codes.
            if (t > 0) return "FLO";
            if (largest(m, z, o, t)) return "HEAD";
            return "NFLO";
        }
        // A tie goes to the earlier test: counts 3, 0, 3, 0 for codes -1, 0, 1, 2 give "HEAD", and
        // 0, 4, 4, 0 give "NFLO". Code 2 must lead outright, as in 0, 2, 0, 5, to give "FLO".
        if (not_below(m, z, o, t)) return "HEAD";
        if (not_below(o, m, z, t)) return "NFLO";
        if (largest(t, m, z, o)) return "FLO";
        return "NFLO";
    case Boundary_Process::Heat:
        if (face == Boundary_Face::Side) return not_below(m, z, o, t) ? "TEMP" : "NFLO";
        if (t > 0) return "WSD";
        if (largest(m, z, o, t)) return "TEMP";
        return "NFLO";
    case Boundary_Process::Transport:
        // Code 2 is left out of this comparison, unlike on the other transport faces: counts 3, 1,
        // 0, 9 give "CONC" here but "NFLO" on the base.
        if (face == Boundary_Face::Top) return m >= z && m >= o ? "CONC" : "NFLO";
        return not_below(m, z, o, t) ? "CONC" : "NFLO";
    }
    return "NFLO";
}

Recorded_Boundary_Words& Boundary_Words() {
    static Recorded_Boundary_Words words;
    return words;
}

void Boundary(const std::string& file, TextOut& out) {
    boundary_blocks(file, out, Grid_Axes::Horizontal);
}

void VerticalBoundary(const std::string& file, TextOut& out) {
    boundary_blocks(file, out, Grid_Axes::Vertical);
}

void K_N_FREE(TextOut& out) {
    Writer_Trap trap{"Tervan", "K_N_FREE", Trap::Leave};
    auto& s = state();
    std::int64_t nfree = 0;
    std::vector<std::int64_t> layers;
    trap.step([&] {
        TextIn in(core::Companion_File(".l"));
        const std::int16_t n = to_int16(in.input_number());
        if (n < 0 || n > 1000)
            raise(9,
                  "The layer file " + core::Companion_File(".l") + " holds " + std::to_string(n) + " layers");
        for (int k = 1; k <= n; ++k)
            s.Layer_Type_Array(k - 1) = to_int16(in.input_number());
        // Layer numbers are turned over for the output, and walking k downwards keeps the list
        // ascending: with n = 5 and nonzero types in layers 1 and 2, k = 2 gives 4 and k = 1 gives
        // 5.
        for (int k = n; k >= 1; --k)
            if (s.Layer_Type_Array(k - 1) != 0) layers.push_back(n - k + 1);
        nfree = static_cast<std::int64_t>(layers.size());
    });
    // Neither block is written when the layer file could not be read in full.
    if (trap.left()) return;
    if (nfree > 100) {
        too_many_unconfined();
        layers.clear();
    }
    trap.step([&] { free_surface_blocks(out, nfree, layers); });
}

void Vertical_Free_Surface(TextOut& out) {
    const std::int64_t nfree = Data_Status(2, 10);
    const std::int64_t nrow = state().Model_Header.NROW;
    std::vector<std::int64_t> rows;
    // The range test comes first because a count above nrow would start the loop at row 0 or
    // below.
    if (nfree < 0 || nfree > 100 || nfree > nrow)
        too_many_unconfined();
    else
        for (std::int64_t r = nrow - nfree + 1; r <= nrow; ++r)
            rows.push_back(r);
    Writer_Trap trap{"TervanVertical", "VerticalTervanNml"};
    trap.step([&] { free_surface_blocks(out, nfree, rows); });
}

} // namespace qx::writer
