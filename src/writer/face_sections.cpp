/*
 * Writes recharge and heat flow on the outer faces of the grid as runs of equal values. A section
 * loads its dataset into the shared Work_Array, writes the key line, then lets a face writer
 * collect the cells in file order and write_runs join equal neighbours, or writes a single run of
 * zeros where the face carries no flow. IQRE_Check must run before Recharge is called with "QRE",
 * because it sets the recharge word that Recharge reads. The words for the base and the heat
 * boundaries come from Boundary_Words, so these must be set beforehand too.
 */
#include "writer/face_sections.h"

#include "core/formats/keyword_syntax.h"
#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "platform/numbers.h"
#include "platform/point_numbers.h"
#include "writer/boundary_sections.h"
#include "writer/keyword_values.h"
#include "writer/writer_trap.h"

#include <vector>

namespace qx::writer {

namespace {

using core::Data_Status;
using core::state;

// The grid sizes are widened to 64 bits, so cell counts such as 2 * ncol * nrow are formed in that
// width.
struct Dims {
    std::int64_t ncol, nrow, nlay;
};
Dims dims() {
    const auto& h = state().Model_Header;
    return {h.NCOL, h.NROW, h.NLAY};
}

bool one_cell() {
    const Dims d = dims();
    return d.ncol == 1 && d.nrow == 1 && d.nlay == 1;
}

// The cells of a face array in their order; text_step[n] tells whether cell n and cell n + 1 are
// compared by their text forms rather than as numbers.
struct Face_Sequence {
    // Both vectors grow together in add, so they share one index. The flag of the last cell is
    // never read, as no cell follows it.
    std::vector<float> values;
    std::vector<bool> text_step;
    void add(float v, bool text_to_next = false) {
        values.push_back(v);
        text_step.push_back(text_to_next);
    }
};

// The runs of the sequence: a run is written with the value of its last cell.
void write_runs(TextOut& out, const Face_Sequence& seq) {
    // Neighbours are compared pair by pair. For 0, 0, 0, 1.5 the count rises to 3, the third cell
    // differs from 1.5 and ends its run, and 1.5 follows with count 1. An empty sequence prints an
    // empty text.
    std::string line;
    std::int64_t count = 1;
    for (std::size_t n = 0; n < seq.values.size(); ++n) {
        // The last cell always ends its run, which also keeps the comparison from reading past the
        // end of the vector.
        const bool last = n + 1 == seq.values.size();
        bool equal = false;
        if (!last)
            equal = seq.text_step[n] ? short_text(seq.values[n]) == short_text(seq.values[n + 1])
                                     : seq.values[n] == seq.values[n + 1];
        if (equal) {
            ++count;
            continue;
        }
        core::Append_Token(line, point_text(seq.values[n]), count);
        count = 1;
    }
    out.print(line);
}

// A two-face writer on a grid of one cell: the cell stands for both faces, then the line ends.
void both_faces_of_one_cell(TextOut& out) {
    // Recharge still calls end_line after this, so a one-cell grid gets one line end more than the
    // other grids do.
    out.print("2*" + point_text(state().Work_Array(1, 1, 1)) + " ");
    out.line();
}

// The frame shared by all face writers: fill decides which cells are taken and in which order, and
// the trap reports errors under the writer's own name. two_faces must be false for a writer of one
// face, or the cell of a one-cell grid would be written twice.
template <class Fill>
void face_writer(TextOut& out, Grid_Axes axes, const char* procedure, bool two_faces, Fill fill) {
    Writer_Trap trap{Writer_Module(axes), procedure};
    trap.step([&] {
        if (two_faces && one_cell()) {
            both_faces_of_one_cell(out);
            return;
        }
        Face_Sequence seq;
        fill(seq, state().Work_Array);
        write_runs(out, seq);
    });
}

// Writes count zeros as one token. With closing false a blank follows, so that the values of a
// second face can stand on the same line: a top face of 4 by 3 cells without recharge gives "12*0.
// ".
void zero_run(TextOut& out, std::int64_t count, bool closing) {
    out.print(std::to_string(count) + (closing ? "*0." : "*0. "));
}

// Sizes Work_Array and loads stem + extension into it (reported and left as zeros on failure).
void load(const std::string& extension, Grid_Axes axes, const char* procedure) {
    // Sizing, reading and the clearing of non-finite values depend on one another, so each step
    // runs only if the one before it succeeded. path is declared outside the steps because the
    // last two share it.
    Writer_Trap trap{Writer_Module(axes), procedure};
    if (!trap.step([] { Size_Work_Array(); })) return;
    auto& work = state().Work_Array;
    std::string path;
    if (trap.step([&] {
            path = core::Companion_File(extension);
            Load_First_Block(path, work.all());
        }))
        trap.step([&] { Zero_Non_Finite(work.all(), work.ubound(1), work.ubound(2), path); });
}

// Called after load in the sections, and under a trap of its own, so that an error here carries
// the name of the section being written.
void key_line(TextOut& out, const std::string& key, Grid_Axes axes, const char* procedure) {
    Writer_Trap trap{Writer_Module(axes), procedure};
    trap.step([&] { out.print_line(core::Keyword_Line(key)); });
}

// Face writers and zero runs leave the line open, so a section closes it here once, whichever
// branch wrote the array.
void end_line(TextOut& out, Grid_Axes axes, const char* procedure) {
    Writer_Trap trap{Writer_Module(axes), procedure};
    trap.step([&] { out.line(); });
}

void iqre_check(TextOut& out, Grid_Axes axes) {
    const char* procedure = axes == Grid_Axes::Horizontal ? "IQRE_Check" : "IQRE_Check_Vertical";
    load(".qre", axes, procedure);
    // The word outlives the file it was set for, so it is reset first; otherwise "RECH" from an
    // earlier file would stay in force.
    IQRE_Mode() = "NIX";
    const auto& work = state().Work_Array;
    const Dims d = dims();
    // A grid without cells or an array without dimensions is not scanned, and the word stays
    // "NIX".
    if (work.dimensioned() && d.ncol > 0 && d.nrow > 0 && d.nlay > 0) {
        const bool horizontal = axes == Grid_Axes::Horizontal;
        // The top face is layer 1 of a horizontal grid, scanned row by row, and row 1 of a
        // vertical section, scanned layer by layer.
        const std::int64_t outer = horizontal ? d.nrow : d.nlay;
        for (std::int64_t o = 1; o <= outer && IQRE_Mode() == "NIX"; ++o)
            for (std::int64_t i = 1; i <= d.ncol; ++i) {
                const float v = horizontal ? work(i, o, 1) : work(i, 1, o);
                // One value other than 0 settles the word, whatever its sign. The break leaves the
                // inner loop, and the changed word then ends the outer one.
                if (v != 0) {
                    IQRE_Mode() = "RECH";
                    break;
                }
            }
    }
    Writer_Trap trap{Writer_Module(axes), procedure};
    trap.step([&] { out.print_line(IQRE_Mode()); });
}

} // namespace

// Returns a reference to the single copy, which iqre_check and Recharge both assign to. It is
// "NIX" until the first check has run.
std::string& IQRE_Mode() {
    static std::string mode = "NIX";
    return mode;
}

void IQRE_Check(TextOut& out) {
    iqre_check(out, Grid_Axes::Horizontal);
}

void IQRE_Check_Vertical(TextOut& out) {
    iqre_check(out, Grid_Axes::Vertical);
}

// ---- Face writers ----------------------------------------------------------------------------

void X_Y_Layer(TextOut& out, int layer) {
    face_writer(out, Grid_Axes::Horizontal, "X_Y_Layer", false,
                [&](Face_Sequence& seq, const VbArray<float, 3>& w) {
                    const Dims d = dims();
                    // Rows run from NROW down to 1 and columns upwards. A layer of 2 columns and 2
                    // rows gives (1,2), (2,2), (1,1), (2,1).
                    for (std::int64_t j = d.nrow; j >= 1; --j)
                        for (std::int64_t i = 1; i <= d.ncol; ++i)
                            seq.add(w(i, j, layer));
                });
}

void Y_Z_Layer(TextOut& out) {
    face_writer(out, Grid_Axes::Horizontal, "Y_Z_Layer", true,
                [&](Face_Sequence& seq, const VbArray<float, 3>& w) {
                    const Dims d = dims();
                    for (std::int64_t k = d.nlay; k >= 1; --k)
                        for (std::int64_t j = d.nrow; j >= 1; --j) {
                            // The two faces alternate cell by cell, column 1 and then NCOL. With a
                            // single column the same cell is added twice, so the count stays 2 *
                            // nrow * nlay, the length of the zero run that stands in for this
                            // array.
                            seq.add(w(1, j, k), true);
                            seq.add(w(d.ncol, j, k), true);
                        }
                });
}

void X_Z_Layer(TextOut& out) {
    face_writer(out, Grid_Axes::Horizontal, "X_Z_Layer", true,
                [&](Face_Sequence& seq, const VbArray<float, 3>& w) {
                    const Dims d = dims();
                    // Within a layer the whole of row NROW comes before the whole of row 1. With a
                    // single row both passes read it, which keeps the count at 2 * ncol * nlay.
                    for (std::int64_t k = d.nlay; k >= 1; --k)
                        for (std::int64_t j : {d.nrow, std::int64_t{1}})
                            for (std::int64_t i = 1; i <= d.ncol; ++i)
                                seq.add(w(i, j, k));
                });
}

void X_Z_Layer_vertical(TextOut& out, int row) {
    face_writer(out, Grid_Axes::Vertical, "X_Z_Layer_vertical", false,
                [&](Face_Sequence& seq, const VbArray<float, 3>& w) {
                    const Dims d = dims();
                    // Layers run upwards from 1 here, unlike the layer loops of the horizontal
                    // writers, which start at NLAY.
                    for (std::int64_t k = 1; k <= d.nlay; ++k)
                        for (std::int64_t i = 1; i <= d.ncol; ++i)
                            seq.add(w(i, row, k));
                });
}

void X_Y_Layer_vertical(TextOut& out) {
    face_writer(out, Grid_Axes::Vertical, "X_Y_Layer_vertical", true,
                [&](Face_Sequence& seq, const VbArray<float, 3>& w) {
                    const Dims d = dims();
                    // For each row the cells of layer 1 come first and then those of NLAY, which
                    // makes 2 * ncol * nrow values.
                    for (std::int64_t j = d.nrow; j >= 1; --j)
                        for (std::int64_t k : {std::int64_t{1}, d.nlay})
                            for (std::int64_t i = 1; i <= d.ncol; ++i)
                                seq.add(w(i, j, k));
                });
}

void Y_Z_Layer_vertical(TextOut& out) {
    face_writer(out, Grid_Axes::Vertical, "Y_Z_Layer_vertical", true,
                [&](Face_Sequence& seq, const VbArray<float, 3>& w) {
                    const Dims d = dims();
                    for (std::int64_t j = d.nrow; j >= 1; --j)
                        for (std::int64_t k = 1; k <= d.nlay; ++k) {
                            seq.add(w(1, j, k));
                            // Only the step to the next layer is compared by text. With 3 layers
                            // that applies after layers 1 and 2; after layer 3 the sequence moves
                            // to another row and compares numbers, as it does within a pair.
                            seq.add(w(d.ncol, j, k), k < d.nlay); // on to the next layer of the row
                        }
                });
}

// ---- Sections --------------------------------------------------------------------------------

void Recharge(const std::string& key, TextOut& out) {
    const Grid_Axes h = Grid_Axes::Horizontal;
    const Dims d = dims();
    const bool prescribed = Data_Status(4, 2) == 1;
    auto& words = Boundary_Words();
    Writer_Trap trap{"Tervan", "Recharge"};
    if (key == "QRE") {
        load(".qre", h, "Recharge");
        key_line(out, key, h, "Recharge");
        const bool defined = Data_Status(3, 15) == 2;
        trap.step([&] {
            // Without defined recharge, with a prescribed flow field, or with flow on neither top
            // nor base, both faces become one run: 4 columns and 3 rows give "24*0.".
            if (!defined || prescribed || (IQRE_Mode() == "NIX" && words.BASEF_Mode != "FLO")) {
                zero_run(out, 2 * d.ncol * d.nrow, true);
                return;
            }
            // With a single layer, top and base are the same cells. Dropping the top keeps the
            // flow from being written twice: a 4 by 3 grid gets 12 zeros and then the values of
            // layer 1. The shared word stays "NIX" afterwards.
            if (IQRE_Mode() == "RECH" && d.nlay == 1 && words.BASEF_Mode == "FLO") IQRE_Mode() = "NIX";
            if (IQRE_Mode() == "RECH")
                X_Y_Layer(out, 1);
            else
                zero_run(out, d.ncol * d.nrow, false);
            if (words.BASEF_Mode == "FLO")
                X_Y_Layer(out, static_cast<int>(d.nlay));
            else
                zero_run(out, d.ncol * d.nrow, false);
        });
    } else if (key == "QRELR") {
        load(".qrl", h, "Recharge");
        key_line(out, key, h, "Recharge");
        trap.step([&] {
            if (Data_Status(5, 15) == 2 && !prescribed)
                Y_Z_Layer(out);
            else
                zero_run(out, 2 * d.nrow * d.nlay, true);
        });
    } else {
        // Any key other than "QRE" and "QRELR" ends up here, so a misspelt key is written with the
        // data of ".qvh".
        load(".qvh", h, "Recharge");
        key_line(out, key, h, "Recharge");
        trap.step([&] {
            if (Data_Status(4, 15) == 2 && !prescribed)
                X_Z_Layer(out);
            else
                zero_run(out, 2 * d.ncol * d.nlay, true);
        });
    }
    end_line(out, h, "Recharge");
}

void Recharge_Vertical(const std::string& key, TextOut& out) {
    const Grid_Axes v = Grid_Axes::Vertical;
    const Dims d = dims();
    const bool prescribed = Data_Status(4, 2) == 1;
    Writer_Trap trap{"TervanVertical", "Recharge_Vertical"};
    if (key == "QRE") {
        load(".qre", v, "Recharge_Vertical");
        key_line(out, key, v, "Recharge_Vertical");
        trap.step([&] {
            // Unlike the horizontal form, this one consults neither the recharge word nor the base
            // word: the status and the prescribed flow alone decide.
            if (Data_Status(3, 15) == 2 && !prescribed) {
                X_Z_Layer_vertical(out, 1);
                // With one row, front and back are the same cells, so the second face is filled
                // with zeros and the flow is written once. With 5 columns and 4 layers, 20 values
                // are followed by "20*0. ".
                if (d.nrow == 1)
                    zero_run(out, d.ncol * d.nlay, false);
                else
                    X_Z_Layer_vertical(out, static_cast<int>(d.nrow));
            } else {
                zero_run(out, 2 * d.ncol * d.nlay, true);
            }
        });
    } else if (key == "QRELR") {
        load(".qrl", v, "Recharge_Vertical");
        key_line(out, key, v, "Recharge_Vertical");
        trap.step([&] {
            if (Data_Status(5, 15) == 2 && !prescribed)
                Y_Z_Layer_vertical(out);
            else
                zero_run(out, 2 * d.nrow * d.nlay, true);
        });
    } else {
        load(".qvh", v, "Recharge_Vertical");
        key_line(out, key, v, "Recharge_Vertical");
        trap.step([&] {
            if (Data_Status(4, 15) == 2 && !prescribed)
                X_Y_Layer_vertical(out);
            else
                zero_run(out, 2 * d.ncol * d.nrow, true);
        });
    }
    end_line(out, v, "Recharge_Vertical");
}

void ConstHeatFlow(const std::string& key, TextOut& out) {
    const Grid_Axes h = Grid_Axes::Horizontal;
    const Dims d = dims();
    // The dataset is loaded anew for each key, because other sections replace the contents of
    // Work_Array in between.
    load(".qba", h, "ConstHeatFlow");
    key_line(out, key, h, "ConstHeatFlow");
    const bool top = key == "QTOP3D";
    const auto& words = Boundary_Words();
    Writer_Trap trap{"Tervan", "ConstHeatFlow"};
    trap.step([&] {
        // The array is written only where the boundary word of this face is "WSD"; otherwise zeros
        // of the same count keep its length. Any key other than "QTOP3D" is taken as the base,
        // which is layer NLAY.
        if ((top ? words.TOPT_Mode : words.BASET_Mode) == "WSD")
            X_Y_Layer(out, top ? 1 : static_cast<int>(d.nlay));
        else
            zero_run(out, d.ncol * d.nrow, false);
    });
    end_line(out, h, "ConstHeatFlow");
}

void ConstHeatFlow_Vertical(const std::string& key, TextOut& out) {
    const Grid_Axes v = Grid_Axes::Vertical;
    const Dims d = dims();
    load(".qba", v, "ConstHeatFlow_Vertical");
    key_line(out, key, v, "ConstHeatFlow_Vertical");
    const bool top = key == "QTOP3D";
    const auto& words = Boundary_Words();
    Writer_Trap trap{"TervanVertical", "ConstHeatFlow_Vertical"};
    trap.step([&] {
        // In a vertical section the two faces are rows 1 and NROW, so the zero run counts columns
        // times layers.
        if ((top ? words.TOPT_Mode : words.BASET_Mode) == "WSD")
            X_Z_Layer_vertical(out, top ? 1 : static_cast<int>(d.nrow));
        else
            zero_run(out, d.ncol * d.nlay, false);
    });
    end_line(out, v, "ConstHeatFlow_Vertical");
}

} // namespace qx::writer
