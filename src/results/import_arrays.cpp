/*
 * Turns the grid blocks of a source file into dataset layers, boundary flags and zone data of the
 * new model. An action typically tests the process switches in Data_Status, starts a dataset,
 * reads the block into the shared NLO_Array or Klein_Array, copies it through Import_Layer and
 * marks the item as defined. The arrays are shared between keys, so a block has to be used up
 * before they are cut down again. Source cells are numbered I, J, K: in a horizontal model J runs
 * against the rows and K against the layers, while in a cross-section J is the layer and K runs
 * against the rows.
 */
#include "results/import_arrays.h"

#include "core/modelfile/status_table.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"
#include "platform/ui.h"
#include "results/import_zones.h"
#include "results/read_nlo.h"

#include <cmath>

namespace qx::results {

namespace {

using core::Data_Status;

// Selects the index mapping: a model layer is a slice of constant K when true and of constant J
// when false.
bool horizontal() {
    return Data_Status(2, 5) == 0;
}

const core::Model_Header_Record& H() {
    return core::state().Model_Header;
}

// Reads the grid block of the key (I0 x J0 x K0 values) into NLO_Array; false when it failed.
bool read_cells(Key_Context& k) {
    return ReadGrossArray(k.st.Import_I0, k.st.Import_J0, k.st.Import_K0, k.FN, k.sKey);
}

// Comes before the saving of a block, and a second time in Key_POR_PERM, where the same array is
// saved again under a boundary dataset.
void start_dataset(Import_State& st, std::int16_t dataset) {
    Dimension_Import_Layer(st);
    st.Import_Dataset = dataset;
}

// AbsVal is passed on unchanged: 0 for plain arrays and the zone map, -1 for porosity and
// permeability, whose signs also serve as boundary flags.
void save_array(Import_State& st, std::int16_t AbsVal) {
    if (horizontal())
        Save_Layers(st, AbsVal);
    else
        Save_CrossSections(st, AbsVal);
}

// Works on the block still held in NLO_Array, so it has to run before shrink_grid.
void save_flags(Import_State& st) {
    if (horizontal())
        Save_Layers_Boundary(st);
    else
        Save_CrossSections_Boundary(st);
}

// Cuts the array to 2 x 2 x 2 so that a large block is not held between keys; its values are gone
// afterwards.
void shrink_grid() {
    NLO_Array.redim({1, 2}, {1, 2}, {1, 2});
}

} // namespace

// Finds the key in a small table and runs the same sequence for each entry. When the entry's
// process is not simulated it returns before reading, which leaves the value lines in the file.
void Key_Plain_Array(Key_Context& k) {
    // The cond members give the Data_Status cell and the value it must have; the mark members give
    // the cell set to 2 once the array is stored. For example, "# AREAKT" needs Data_Status(10, 8)
    // == 2, goes to dataset 1431 and marks cell (11, 12).
    struct Plain {
        const char* key;
        int cond_i, cond_j, cond_value;
        std::int16_t dataset;
        int mark_i, mark_j;
    };
    static constexpr Plain kPlain[] = {
        {"# PHI", 10, 5, 1, 10, 3, 9},        {"# VX", 4, 2, 1, 1408, 4, 1},
        {"# VY", 4, 2, 1, 1409, 4, 1},        {"# VZ", 4, 2, 1, 1410, 4, 1},
        {"# TEMP", 10, 6, 1, 1402, 3, 1},     {"# CONC", 10, 7, 1, 1440, 4, 14},
        {"# AREAKT", 10, 8, 2, 1431, 11, 12},
    };
    for (const Plain& p : kPlain) {
        if (k.sKey != p.key) continue;
        // The input writer takes TEMP from the temperature dataset for flow models too, so a flow
        // model's temperatures are kept as well as a heat model's.
        const bool temp_of_flow = p.dataset == 1402 && Data_Status(10, 5) == 1;
        if (Data_Status(p.cond_i, p.cond_j) != p.cond_value && !temp_of_flow) return;
        const bool tracer = p.dataset == 1440;
        // The range check keeps the dataset number computed below within 1441 to 1445; tracer 3,
        // for instance, goes to 1443.
        if (tracer && (k.st.Tracer_Number < 1 || k.st.Tracer_Number > 5)) return;
        start_dataset(k.st, static_cast<std::int16_t>(tracer ? 1440 + k.st.Tracer_Number : p.dataset));
        if (!read_cells(k)) return;
        save_array(k.st, 0);
        shrink_grid();
        if (tracer) Data_Status(3, 14) = 0;
        Data_Status(p.mark_i, p.mark_j) = 2;
        return;
    }
}

// Needs the zone map mark that Key_GEOLOGY sets, so the zones must be known before these keys
// arrive. The anisotropy keys depend on the flow switch (10, 5), the others on the heat switch
// (10, 6). No dataset is started because the values go to zones and not to layers.
void Key_Zone_Property(Key_Context& k) {
    const bool flow = k.sKey == "# ANISOI" || k.sKey == "# ANISOJ";
    if (Data_Status(10, flow ? 5 : 6) != 1 || Data_Status(3, 12) != 2) return;
    if (!read_cells(k)) return;
    GS_Values(k.st);
    Edit_MCO(k.st, k.sKey);
    // Thermal rows in the property zones: the heat rock properties are defined.
    if (!flow) Data_Status(10, 14) = 2;
    shrink_grid();
}

// Uses one block twice: first as porosity or permeability values, then as boundary flags for heat
// or flow. The array must therefore stay intact, signs included, until the second use is over.
void Key_POR_PERM(Key_Context& k) {
    Import_State& st = k.st;
    const bool por = k.sKey == "# POR";
    const std::string name = por ? "Porosity" : "Permeability";
    start_dataset(st, por ? 6 : 1401);
    if (!read_cells(k)) return;
    const int mark_j = por ? 3 : 2;
    // Without a zone map there is no choice to offer, so the data is taken cell by cell and no
    // question is asked.
    bool individual = true;
    if (Data_Status(3, 12) == 2) {
        const MsgAnswer a =
            ui().message_box("Do you want " + name + " to be read as individual data?\n\r" +
                                 "(otherwise it will be be defined via Property Zones)\n\r\r" +
                                 "Press 'Yes' for individual or 'No' for Property Zones.",
                             MsgButtons::YesNo, MsgIcon::None, "Import " + name + " Data");
        individual = a == MsgAnswer::Yes;
    }
    // The marks are set in opposite ways: individual data puts 2 in the item's own cell and 0 in
    // (2, 1), zone values do the reverse.
    if (individual) {
        save_array(st, -1);
        Data_Status(3, mark_j) = 2;
        Data_Status(2, 1) = 0;
    } else {
        GS_Values(st);
        Edit_MCO(st, k.sKey);
        Data_Status(3, mark_j) = 0;
        Data_Status(2, 1) = 2;
    }
    // The boundary flags from the signs of the same array.
    const bool heat = por && Data_Status(10, 6) == 1;
    const bool flow = !por && Data_Status(10, 5) == 1;
    if (heat || flow) {
        // Switches the dataset so that the flags go to 1405 or 5 and do not overwrite the values
        // just stored under 6 or 1401.
        start_dataset(st, heat ? 1405 : 5);
        save_flags(st);
        const std::string& base = heat ? st.Import_BASET : st.Import_BASEF;
        // With this base type the cells of layer NLAY get flag 2, except those flagged -1. The
        // loop edits what save_flags left in Import_Layer, so save_flags has to finish with that
        // layer.
        if (horizontal() && base == (heat ? "WSD" : "FLO")) {
            for (std::int32_t r = 1; r <= H().NROW; ++r)
                for (std::int32_t c = 1; c <= H().NCOL; ++c)
                    if (st.Import_Layer(c, r, 1) != -1) st.Import_Layer(c, r, 1) = 2;
            Write_Import_Layer(st, H().NLAY);
        }
        if (heat)
            Data_Status(3, 8) = 2;
        else
            Data_Status(2, 8) = 2;
    }
    shrink_grid();
}

// The block is not stored as values; only the flags taken from it are saved, under dataset 40.
void Key_PRES(Key_Context& k) {
    if (Data_Status(10, 7) != 1) return;
    start_dataset(k.st, 40);
    if (!read_cells(k)) return;
    save_flags(k.st);
    Data_Status(12, 3) = 2;
    shrink_grid();
}

// Places each flux in the outer row, column or layer that its face has in the model. The keys
// differ in value order and each has its own index formula, so the mapping of one key cannot be
// reused for another.
void Key_Face_Flux(Key_Context& k) {
    Import_State& st = k.st;
    const std::int32_t I0 = st.Import_I0, J0 = st.Import_J0, K0 = st.Import_K0;
    const std::int32_t NROW = H().NROW, NLAY = H().NLAY, NCOL = H().NCOL;
    // Needed where only the edge cells of a layer are set: Import_Layer is reused, and fluxes of
    // the previous layer would otherwise remain.
    auto clear = [&] {
        for (float& v : st.Import_Layer.all())
            v = 0;
    };
    auto put = [&](std::int32_t c, std::int32_t r, float v) {
        st.Import_Layer(c, r, 1) = v;
        if (v != 0) st.Nonzero_Found = -1;
    };
    auto write = [&](std::int32_t layer) { Write_Import_Layer(st, static_cast<std::int16_t>(layer)); };
    st.Nonzero_Found = 0;
    int mark_i = 0, mark_j = 15;
    if (k.sKey == "# QRE") {
        start_dataset(st, 1407);
        mark_i = 3;
        if (!ReadGrossArray(I0, J0, 2, k.FN, k.sKey)) return;
        if (horizontal()) {
            for (int face = 1; face <= 2; ++face) {
                for (std::int32_t J = 1; J <= J0; ++J)
                    for (std::int32_t I = 1; I <= I0; ++I)
                        put(I, NROW - J + 1, NLO_Array(I, J, face));
                write(face == 1 ? 1 : NLAY);
            }
        } else {
            // In a cross-section the layer is the source J, so the two faces become the first and
            // last row of each layer.
            for (std::int32_t L = 1; L <= NLAY; ++L) {
                clear();
                for (std::int32_t I = 1; I <= I0; ++I) {
                    put(I, 1, NLO_Array(I, L, 1));
                    put(I, NROW, NLO_Array(I, L, 2));
                }
                write(L);
            }
        }
    } else if (k.sKey == "# QRELR") {
        start_dataset(st, 1433);
        mark_i = 5;
        if (!ReadKleinArray(J0 * K0 * 2, k.FN, k.sKey)) return;
        // The side runs fastest, then J, then K. With J0 = 10, the value for J = 3, K = 2, side 1
        // is element ((2 - 1) * 10 + 2) * 2 + 1 = 25.
        auto value = [&](std::int32_t J, std::int32_t K, int side) {
            return Klein_Array(((K - 1) * J0 + (J - 1)) * 2 + side);
        };
        if (horizontal()) {
            for (std::int32_t K = 1; K <= K0; ++K) {
                clear();
                for (std::int32_t J = 1; J <= J0; ++J) {
                    put(1, NROW - J + 1, value(J, K, 1));
                    put(NCOL, NROW - J + 1, value(J, K, 2));
                }
                // K and the layers count in opposite directions: with NLAY = 5, K = 1 is written
                // as layer 5 and K = 5 as layer 1.
                write(NLAY - K + 1);
            }
        } else {
            for (std::int32_t J = 1; J <= J0; ++J) {
                clear();
                for (std::int32_t K = 1; K <= K0; ++K) {
                    put(1, NROW - K + 1, value(J, K, 1));
                    put(I0, NROW - K + 1, value(J, K, 2));
                }
                write(J);
            }
        }
    } else if (k.sKey == "# QREVH") {
        start_dataset(st, 1432);
        mark_i = 4;
        if (!ReadKleinArray(I0 * K0 * 2, k.FN, k.sKey)) return;
        auto value = [&](std::int32_t I, std::int32_t K, int face) {
            return Klein_Array((K - 1) * 2 * I0 + (face - 1) * I0 + I);
        };
        if (horizontal()) {
            for (std::int32_t K = 1; K <= K0; ++K) {
                clear();
                for (std::int32_t I = 1; I <= I0; ++I) {
                    put(I, NROW, value(I, K, 1));
                    put(I, 1, value(I, K, 2));
                }
                write(NLAY - K + 1);
            }
        } else {
            // A face of constant J is a whole layer in a cross-section, so only layers 1 and NLAY
            // are written; in a horizontal model the same face is one edge row in each layer.
            for (int face = 1; face <= 2; ++face) {
                clear();
                for (std::int32_t K = 1; K <= K0; ++K)
                    for (std::int32_t I = 1; I <= I0; ++I)
                        put(I, NROW - K + 1, value(I, K, face));
                write(face == 1 ? 1 : NLAY);
            }
        }
    } else { // "# QBASAL3D"
        // Shares dataset 1437 and the mark (11, 10) with Key_QBASAL, which gives one value for the
        // whole base.
        start_dataset(st, 1437);
        mark_i = 11;
        mark_j = 10;
        if (!ReadGrossArray(I0, J0, 1, k.FN, k.sKey)) return;
        if (horizontal()) {
            for (std::int32_t J = 1; J <= J0; ++J)
                for (std::int32_t I = 1; I <= I0; ++I)
                    put(I, NROW - J + 1, NLO_Array(I, J, 1));
            write(NLAY);
        } else {
            for (std::int32_t L = 1; L <= NLAY; ++L) {
                clear();
                for (std::int32_t I = 1; I <= I0; ++I)
                    put(I, NROW, NLO_Array(I, L, 1));
                write(L);
            }
        }
    }
    // A block of zeros still has its layers written but ends with mark 0; one nonzero flux is
    // enough for mark 2.
    Data_Status(mark_i, mark_j) = st.Nonzero_Found != 0 ? 2 : 0;
    Klein_Array.redim({0, 1});
    shrink_grid();
}

// Keeps the text first, since Create_Typ writes it to the run settings even when the number is 0.
// For 0 no layers are written and the mark stays as it was.
void Key_QBASAL(Key_Context& k) {
    core::state().Typ_Extra_Value = k.text;
    const float v = static_cast<float>(read_number_ed(k.text));
    if (v == 0) return;
    Import_State& st = k.st;
    Data_Status(11, 10) = 2;
    start_dataset(st, 1437);
    if (horizontal()) {
        for (float& x : st.Import_Layer.all())
            x = v;
        Write_Import_Layer(st, H().NLAY);
    } else {
        // The base of a section is row NROW and has the same value in each layer, so nothing needs
        // clearing between writes.
        for (std::int32_t L = 1; L <= H().NLAY; ++L) {
            for (std::int32_t c = 1; c <= st.Import_I0; ++c)
                st.Import_Layer(c, H().NROW, 1) = v;
            Write_Import_Layer(st, static_cast<std::int16_t>(L));
        }
    }
}

void Key_GEOLOGY(Key_Context& k) {
    Import_State& st = k.st;
    start_dataset(st, 1403);
    if (!read_cells(k)) return;
    save_array(st, 0);
    Data_Status(3, 12) = 2;
    if (Data_Status(10, 5) == 1 || Data_Status(10, 6) == 1 || Data_Status(10, 8) != 0) {
        const std::int32_t max_zones = Zone_Limit();
        st.Zone_Table.redim({1, max_zones});
        st.Import_Zone_Count = 0;
        for (std::int32_t K = 1; K <= st.Import_K0; ++K)
            for (std::int32_t J = 1; J <= st.Import_J0; ++J)
                for (std::int32_t I = 1; I <= st.Import_I0; ++I) {
                    const float v = NLO_Array(I, J, K);
                    // A value not above max_zones cannot round to more than max_zones, so the
                    // table index below stays within its upper bound. On too many zones the map is
                    // already saved and marked; only the table stays incomplete.
                    if (v > max_zones) {
                        Too_Many_Zones();
                        shrink_grid();
                        return;
                    }
                    // Halves go to the even neighbour: 2.5 becomes zone 2 and 3.5 becomes zone 4.
                    const double z = round_half_even(v);
                    if (z < 1) continue; // zone numbers start at 1
                    Zone_Table_Record& e = st.Zone_Table(static_cast<std::int32_t>(z));
                    // A filled entry has a column of at least 1, so 0 means the zone is new. Cells
                    // with zones 1, 1 and 3 give a count of 2.
                    if (e.Column != 0) continue;
                    e = {static_cast<std::int16_t>(I), static_cast<std::int16_t>(J),
                         static_cast<std::int16_t>(K), static_cast<float>(z)};
                    ++st.Import_Zone_Count;
                }
    }
    shrink_grid();
}

// The window returns its choice in Zone_Block_Key. The search starts at the top of the file
// because the chosen block may lie before or after the current key.
void Zone_Block_Step(Key_Context& k) {
    Import_State& st = k.st;
    if (st.Found_GEOLOGY != 0) return;
    st.Zone_Block_Key = "# NONE"; // also when the window is closed by its title bar
    ui().set_busy(false);
    hooks().PropertyZones();
    ui().set_busy(true);
    if (st.Zone_Block_Key == "# NONE") return;
    const TextStream::Mark back = k.FN.tell();
    // The destructor restores the file position on each way out, including the raise below and a
    // failed read, so the driver goes on after the key it was handling.
    struct Return_To {
        TextStream& in;
        TextStream::Mark m;
        ~Return_To() { in.seek(m); }
    } restore{k.FN, back};
    k.FN.seek(TextStream::Mark{});
    for (;;) {
        const std::optional<std::string> line = k.FN.next_line_starting_with("#");
        if (!line)
            raise(62, "Input past end of file: the block \"" + st.Zone_Block_Key +
                          "\" chosen for the property zones is not in " + k.FN.name() + ".");
        // Only trailing blanks are cut, because the search already requires "#" as the first
        // character.
        std::string_view t = *line;
        while (!t.empty() && t.back() == ' ')
            t.remove_suffix(1);
        if (t == st.Zone_Block_Key) break;
    }
    if (ReadGrossArray(st.Import_I0, st.Import_J0, st.Import_K0, k.FN, st.Zone_Block_Key))
        Create_Geological_Structure(st);
    shrink_grid();
}

} // namespace qx::results
