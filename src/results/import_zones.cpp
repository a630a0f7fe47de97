/*
 * Moves values from the shared grid array, read through NLO_Array, into model datasets, one layer
 * at a time, turning source indices into model ones. In a horizontal model each layer is a source
 * K plane; in a cross-section it is a J plane. For zones the order matters:
 * Create_Geological_Structure finds the distinct values and a sample cell for each, GS_Values
 * reads a property at those cells, and Edit_MCO writes it out. The grid array must hold the wanted
 * block before a function that reads it is called.
 */
#include "results/import_zones.h"

#include "core/arrays/dataset_file.h"
#include "core/errors/call_stack.h"
#include "core/formats/mco_file.h"
#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"
#include "platform/ui.h"
#include "results/read_nlo.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qx::results {

namespace {

const char* kModule = "ReadNLO";

bool horizontal() {
    return core::Data_Status(2, 5) == 0;
}

} // namespace

// With 20 rows and 5 layers, source cell 3, 1, 5 becomes column 3, row 20, layer 1. In a
// cross-section of 5 rows the same cell becomes column 3, row 1, layer 1: K runs along the rows
// and J is taken as the layer without a flip.
Model_Cell Map_Source_Cell(std::int32_t I, std::int32_t J, std::int32_t K) {
    const auto& h = core::state().Model_Header;
    if (horizontal()) return {I, h.NROW - J + 1, h.NLAY - K + 1};
    return {I, h.NROW - K + 1, J};
}

void Write_Import_Layer(Import_State& st, std::int16_t layer, std::int16_t period) {
    std::int16_t ok = 0;
    core::Copy_Array_Data(st.Import_Dataset, 1, period, layer, st.Import_Layer, ok, -1);
}

// ---- Zones ----

std::int32_t Zone_Limit() {
    const std::int16_t z = core::state().Max_Zones;
    return z > 0 ? z : 15;
}

void Too_Many_Zones() {
    ui().beep();
    ui().message_box("Building Property Zones not possible -> More than " + std::to_string(Zone_Limit()) +
                         " potential Property Zones.",
                     MsgButtons::OK, MsgIcon::Exclamation, "Built Property Zones from Model Import");
    core::Data_Status(3, 12) = 0;
}

void Create_Geological_Structure(Import_State& st) {
    ErrorScope err{kModule, "Create_Geological_Structure", Trap::Dialog,
                   "[ReadNLO] Function Create_Geological_Structure()"};
    err.step([&] {
        const std::int32_t max_zones = Zone_Limit();
        std::vector<float> zone_value(static_cast<std::size_t>(max_zones) + 1, 0.0f);
        st.Zone_Table.redim({1, max_zones});
        const std::int32_t I0 = st.Import_I0, J0 = st.Import_J0, K0 = st.Import_K0;
        zone_value[1] = std::fabs(NLO_Array(1, 1, 1));
        st.Import_Zone_Count = 1;
        st.Zone_Table(1) = {1, 1, 1, zone_value[1]};
        for (std::int32_t K = 1; K <= K0; ++K)
            for (std::int32_t J = 1; J <= J0; ++J)
                for (std::int32_t I = 1; I <= I0; ++I) {
                    const float v = std::fabs(NLO_Array(I, J, K));
                    bool known = false;
                    // Exact comparison: two values that differ in their last digit make two zones.
                    for (std::int32_t z = 1; z <= st.Import_Zone_Count && !known; ++z)
                        known = zone_value[static_cast<std::size_t>(z)] == v;
                    if (known) continue;
                    if (st.Import_Zone_Count + 1 > max_zones) {
                        Too_Many_Zones();
                        return;
                    }
                    const std::int16_t z = ++st.Import_Zone_Count;
                    zone_value[static_cast<std::size_t>(z)] = v;
                    // Source indices, not model ones, because GS_Values uses them to read
                    // NLO_Array.
                    st.Zone_Table(z) = {static_cast<std::int16_t>(I), static_cast<std::int16_t>(J),
                                        static_cast<std::int16_t>(K), v};
                }

        auto zone_of = [&](float raw) {
            const float v = std::fabs(raw);
            for (std::int32_t z = 1; z <= st.Import_Zone_Count; ++z)
                if (zone_value[static_cast<std::size_t>(z)] == v) return static_cast<float>(z);
            return 0.0f;
        };
        const auto& h = core::state().Model_Header;
        // A second state stages the map, so the layer and dataset number in st stay as they were.
        Import_State map;
        map.Import_Dataset = 1403;
        Dimension_Import_Layer(map);
        if (horizontal()) {
            for (std::int32_t L = 1; L <= h.NLAY; ++L) {
                for (std::int32_t r = 1; r <= h.NROW; ++r)
                    for (std::int32_t c = 1; c <= h.NCOL; ++c)
                        map.Import_Layer(c, r, 1) = zone_of(NLO_Array(c, h.NROW - r + 1, h.NLAY - L + 1));
                Write_Import_Layer(map, static_cast<std::int16_t>(L));
            }
        } else {
            for (std::int32_t L = 1; L <= J0; ++L) {
                for (std::int32_t r = 1; r <= K0; ++r)
                    for (std::int32_t c = 1; c <= I0; ++c)
                        map.Import_Layer(c, r, 1) = zone_of(NLO_Array(c, L, K0 - r + 1));
                Write_Import_Layer(map, static_cast<std::int16_t>(L));
            }
        }
        core::Data_Status(3, 12) = 2;
        core::Data_Status(2, 1) = 2;
    });
}

// The cell stored for a zone stands for the whole zone. Call this when the grid array holds the
// wanted property and before Edit_MCO, which writes these values. Column 0 marks an entry with no
// zone.
void GS_Values(Import_State& st) {
    ErrorScope err{kModule, "GS_Values", Trap::Dialog, "[ReadNLO] Function GS_Values()"};
    err.step([&] {
        for (std::int32_t z = st.Zone_Table.lbound(); z <= st.Zone_Table.ubound(); ++z) {
            Zone_Table_Record& zone = st.Zone_Table(z);
            zone.Value = zone.Column > 0 ? std::fabs(NLO_Array(zone.Column, zone.Row, zone.Layer)) : 0.0f;
        }
    });
}

namespace {

// The text of a zone value that fits `width` columns: the plain form with 7 significant digits, or
// fewer when that is too long.
std::string fitted_text(double v, int digits, std::size_t width) {
    std::string text = plain_text_digits(v, digits);
    for (int d = digits - 1; text.size() > width && d >= 1; --d)
        text = plain_text_digits(v, d);
    return text;
}

struct Mco_Row {
    const char* key;
    int line;
    const char* name;
};
// Edit_MCO matches these keys whole, so "# WLFMO" or "# HPR" finds no row. The line number also
// selects the field width.
constexpr Mco_Row kMcoRows[] = {
    {"# POR", 2, "Por"},       {"# PERM", 3, "Perm"},       {"# ANISOI", 5, "ANISOI"},
    {"# ANISOJ", 6, "ANISOJ"}, {"# RHOCM", 10, "Capacity"}, {"# WLFM0", 11, "Cond"},
    {"# H", 12, "HPF"},        {"# WLXANI", 13, "WLXANI"},  {"# WLYANI", 14, "WLYANI"},
};

} // namespace

void Edit_MCO(Import_State& st, const std::string& sKey) {
    ErrorScope err{kModule, "Edit_MCO", Trap::Dialog, "[ReadNLO] Function Edit_MCO(sKey As String)"};
    core::CallStackParam("sKey", sKey);
    err.step([&] {
        const Mco_Row* row = nullptr;
        for (const Mco_Row& r : kMcoRows)
            if (sKey == r.key) row = &r;
        if (!row) return;
        const std::string path = core::Companion_File(".mco");
        core::Mco_File f = core::Read_Mco_File(path);
        // Checked before any change, so a file that is too short is not written back.
        if (f.lines_read < 15)
            raise(62, "Input past end of file: " + path + " holds " + std::to_string(f.lines_read) +
                          " of the 15 lines of its flow and heat blocks.");
        for (int n = 16; n <= core::Mco_Line_Count; ++n)
            f.line(n).clear();
        const std::size_t width = static_cast<std::size_t>(core::Mco_Field_Width(row->line));
        const bool capacity = row->line == 10;
        std::vector<std::string> values;
        for (std::int32_t z = 1; z <= Zone_Limit(); ++z) {
            const float v = z <= st.Zone_Table.ubound() ? st.Zone_Table(z).Value : 0.0f;
            if (v == 0)
                values.emplace_back(capacity ? "0" : "0.0");
            else if (capacity)
                values.push_back(fitted_text(static_cast<double>(v) / 1000000.0, 15, width));
            else
                values.push_back(fitted_text(v, 7, width));
        }
        f.line(row->line) = core::Mco_Zone_Line(row->line, row->name, values);
        core::Write_Mco_File(path, f, true);
    });
}

// ---- Wells ----

void Save_Wells(Import_State& st) {
    ErrorScope err{kModule, "Save_Wells", Trap::Dialog, "[ReadNLO] Function Save_Wells()"};
    err.step([&] {
        const auto& h = core::state().Model_Header;
        std::int32_t n = 0;
        // Assumes the wells fill the table from 1 without gaps: the first record with column 0
        // ends the list, and the upper bound ends it when the table is full.
        while (n < st.Import_Wells.ubound(2) && st.Import_Wells(0, n + 1).Column != 0)
            ++n;
        VbArray<float, 3> grid;
        // Rates first, then temperatures. With 3 periods and 5 layers that makes 2 x 3 x 5 = 30
        // layer writes.
        for (int pass = 0; pass < 2; ++pass) {
            const std::int16_t dataset = pass == 0 ? 11 : 299;
            for (std::int32_t p = 1; p <= st.Import_NPER; ++p) {
                grid.redim({1, h.NCOL}, {1, h.NROW}, {1, h.NLAY});
                for (std::int32_t w = 1; w <= n; ++w) {
                    // Row 0 has the source cell, row p the figures for period p. Of two wells that
                    // map to one cell, the later one stays.
                    const Import_Well_Record& cell = st.Import_Wells(0, w);
                    const Model_Cell m = Map_Source_Cell(cell.Column, cell.Row, cell.Layer);
                    const Import_Well_Record& rec = st.Import_Wells(p, w);
                    grid(m.column, m.row, m.layer) = pass == 0 ? rec.Rate : rec.Temperature;
                }
                for (std::int16_t L = 1; L <= h.NLAY; ++L) {
                    std::int16_t ok = 0;
                    // The second argument is L here and 1 in Write_Import_Layer, because grid
                    // holds all layers rather than one staged layer.
                    core::Copy_Array_Data(dataset, L, static_cast<std::int16_t>(p), L, grid, ok, -1);
                }
            }
        }
        core::Data_Status(4, 3) = 2;
    });
}

// ---- Arrays ----

namespace {

enum class Stage { Value, Absolute, Flag };

// Zero counts as positive for Flag. save_layers repeats these cases in its own loops, so a change
// belongs in both.
float staged(float v, Stage how) {
    switch (how) {
    case Stage::Absolute:
        return std::fabs(v);
    case Stage::Flag:
        return v < 0 ? -1.0f : 1.0f;
    default:
        return v;
    }
}

// Row r of the layer from row NROW - r + 1 of the grid array: both rows lie end to end in their
// arrays, so a row moves in one run once its first and last cells are known to be there.
void save_layers(Import_State& st, Stage how) {
    const auto& h = core::state().Model_Header;
    const std::int32_t ncol = h.NCOL;
    for (std::int32_t L = 1; L <= h.NLAY; ++L) {
        for (std::int32_t r = 1; r <= h.NROW && ncol >= 1; ++r) {
            // With 4 rows and 3 layers, layer 1, row 1 comes from J 4, K 3, and layer 3, row 4
            // from J 1, K 1.
            const std::int32_t J = h.NROW - r + 1, K = h.NLAY - L + 1;
            const float* from = &NLO_Array(1, J, K);
            float* to = &st.Import_Layer(1, r, 1);
            (void)NLO_Array(ncol, J, K);
            (void)st.Import_Layer(ncol, r, 1);
            switch (how) {
            case Stage::Absolute:
                for (std::int32_t c = 0; c < ncol; ++c)
                    to[c] = std::fabs(from[c]);
                break;
            case Stage::Flag:
                for (std::int32_t c = 0; c < ncol; ++c)
                    to[c] = from[c] < 0 ? -1.0f : 1.0f;
                break;
            default:
                std::copy(from, from + ncol, to);
            }
        }
        Write_Import_Layer(st, static_cast<std::int16_t>(L));
    }
}

// Runs over the source counts while Import_Layer has the model's size, so I0 and K0 must fit its
// columns and rows.
void save_cross_sections(Import_State& st, Stage how, bool base_row) {
    const std::int32_t I0 = st.Import_I0, J0 = st.Import_J0, K0 = st.Import_K0;
    for (std::int32_t L = 1; L <= J0; ++L) {
        for (std::int32_t r = 1; r <= K0; ++r)
            for (std::int32_t c = 1; c <= I0; ++c)
                st.Import_Layer(c, r, 1) = staged(NLO_Array(c, L, K0 - r + 1), how);
        // Row K0, taken from source K 1, is overwritten after staging, so its flags give way to 2
        // in each layer.
        if (base_row)
            for (std::int32_t c = 1; c <= I0; ++c)
                st.Import_Layer(c, K0, 1) = 2;
        Write_Import_Layer(st, static_cast<std::int16_t>(L));
    }
}

Stage value_stage(std::int16_t AbsVal) {
    return AbsVal == -1 ? Stage::Absolute : Stage::Value;
}

} // namespace

void Save_Layers(Import_State& st, std::int16_t AbsVal) {
    ErrorScope err{kModule, "Save_Layers", Trap::Dialog, "[ReadNLO] Function Save_Layers(AbsVal As Boolean)"};
    core::CallStackParam("AbsVal", AbsVal != 0);
    // -1 asks for absolute values and 0 for values as they stand; with another number nothing is
    // written.
    if (AbsVal != -1 && AbsVal != 0) return;
    err.step([&] { save_layers(st, value_stage(AbsVal)); });
}

void Save_CrossSections(Import_State& st, std::int16_t AbsVal) {
    ErrorScope err{kModule, "Save_CrossSections", Trap::Dialog,
                   "[ReadNLO] Function Save_CrossSections(AbsVal As Boolean)"};
    core::CallStackParam("AbsVal", AbsVal != 0);
    if (AbsVal != -1 && AbsVal != 0) return;
    err.step([&] { save_cross_sections(st, value_stage(AbsVal), false); });
}

void Save_Layers_Boundary(Import_State& st) {
    ErrorScope err{kModule, "Save_Layers_Boundary", Trap::Dialog,
                   "[ReadNLO] Function Save_Layers_Boundary()"};
    err.step([&] { save_layers(st, Stage::Flag); });
}

void Save_CrossSections_Boundary(Import_State& st) {
    ErrorScope err{kModule, "Save_CrossSections_Boundary", Trap::Dialog,
                   "[ReadNLO] Function Save_CrossSections_Boundary()"};
    // Only these two pairs get the row of 2; other combinations keep plain flags down to the last
    // row.
    const bool base = (st.Import_Dataset == 1405 && st.Import_BASET == "WSD") ||
                      (st.Import_Dataset == 5 && st.Import_BASEF == "FLO");
    err.step([&] { save_cross_sections(st, Stage::Flag, base); });
}

void Results_NLO_to_Input_QX(TextStream& FN, std::int16_t nFile) {
    ErrorScope err{kModule, "Results_NLO_to_Input_QX", Trap::Dialog,
                   "[ReadNLO] Function Results_NLO_to_Input_QX(FN As Integer, nFile As Integer)"};
    core::CallStackParam("nFile", nFile);
    core::CallStackParam("FN", FN.name());
    Import_State own;
    err.step([&] {
        const auto& h = core::state().Model_Header;
        own.Import_Dataset = nFile;
        own.Import_I0 = h.NCOL;
        // Map_Source_Cell turned round: in a cross-section the model's layers are the source's J
        // count and its rows the K count.
        own.Import_J0 = horizontal() ? h.NROW : h.NLAY;
        own.Import_K0 = horizontal() ? h.NLAY : h.NROW;
    });
    if (err.left()) return;
    // Fills the array that the Save functions read through NLO_Array, so it has to come first; if
    // it fails, nothing is written.
    if (!ReadGrossArray(own.Import_I0, own.Import_J0, own.Import_K0, FN)) return;
    err.step([&] { Dimension_Import_Layer(own); });
    const std::int16_t AbsVal = nFile == 6 || nFile == 1401 ? -1 : 0;
    if (horizontal())
        Save_Layers(own, AbsVal);
    else
        Save_CrossSections(own, AbsVal);
}

} // namespace qx::results
