/*
 * Builds the settings, switches, grid and companion files of the new model from what the import
 * collected in Import_State and the core state. Each builder runs its body as one step of an
 * ErrorScope that carries the builder's name and a dialog trap. The order of calls matters:
 * Set_ppMenu sets the process switches that the grid array actions test before reading, and
 * Create_Monitors takes its coordinates from the cell centres that Set_Grid prepares.
 */
#include "results/import_builders.h"

#include "core/companion/grid_dimension.h"
#include "core/companion/observation_file.h"
#include "core/display/grid_coordinates.h"
#include "core/formats/tma_file.h"
#include "core/formats/ttc_file.h"
#include "core/formats/typ_file.h"
#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/numbers.h"
#include "platform/text_units.h"
#include "platform/ui.h"
#include "writer/chemistry_components.h"

namespace qx::results {

namespace {

using core::Data_Status;

const char* kModule = "ReadNLO";

std::string trimmed(std::string_view t) {
    return std::string(strip_blanks(t, " "));
}

// A value that is present but blank counts as absent and gets the fallback.
std::string or_default(const std::string& value, const char* fallback) {
    const std::string t = trimmed(value);
    return t.empty() ? std::string(fallback) : t;
}

} // namespace

// Fills the lines by fixed position, with three kinds of fallback: by a found flag for the process
// key and the solver block, by group for the fraction values, and singly for the last four lines.
void Create_Typ(Import_State& st) {
    ErrorScope err{kModule, "Create_Typ", Trap::Dialog, "[ReadNLO] Function Create_Typ()"};
    err.step([&] {
        const auto& s = core::state();
        core::Typ_File f;
        const bool key = st.Found_KEY != 0;
        f.line(1) = key ? trimmed(s.KEY) : "-----";
        f.line(2) = key ? trimmed(s.KOPLNG) : "----";
        // The defaults apply to the three values as a group, only when they are blank together; if
        // one is given, the blank ones stay blank.
        const bool no_frac = trimmed(st.Import_FRACEXP1).empty() && trimmed(st.Import_FRACEXP2).empty() &&
                             trimmed(st.Import_FRACEXP3).empty();
        f.line(3) = no_frac ? "1.0" : trimmed(st.Import_FRACEXP1);
        f.line(4) = no_frac ? "2.0" : trimmed(st.Import_FRACEXP2);
        f.line(5) = no_frac ? "10.0" : trimmed(st.Import_FRACEXP3);
        // LINFO is appended only to an IPUTDI that is present; otherwise the default stands for
        // both.
        f.line(6) = trimmed(s.IPUTDI).empty() ? "1234567890121" : trimmed(s.IPUTDI) + trimmed(s.LINFO);
        const bool solver = st.Found_Solver != 0;
        const std::string* texts[] = {&s.Var_OMF,   &s.Var_OMT,  &s.Var_OMS,  &s.Var_APARF, &s.Var_APART,
                                      &s.Var_APARS, &s.Var_ERRF, &s.Var_ERRT, &s.Var_ERRS,  &s.MXIT};
        const char* defaults[] = {"1.0", "1.0",     "1.0",     "1.0",     "1.0",
                                  "1.0", "1.0E-04", "1.0E-02", "1.0E-06", "20000"};
        for (int i = 0; i < 10; ++i)
            f.line(7 + i) = solver ? trimmed(*texts[i]) : defaults[i];
        // This is the text kept by Key_QBASAL when the source file has that key.
        f.line(17) = or_default(s.Typ_Extra_Value, "0.08");
        f.line(18) = or_default(s.HPF, "0.0");
        f.line(19) = or_default(st.Import_COMPM, "1.0E-10");
        f.line(20) = or_default(s.RHOF, "998.0");
        core::Write_Typ_File(core::Companion_File(".typ"), f);
    });
}

// Reads the process key by letter position. "FT-PK", for example, switches on flow (10, 5) and
// heat (10, 6), leaves transport (10, 7) off, sets (4, 2) to 1 and (10, 8) to 2. Without a process
// key these five cells become 0.
void Set_ppMenu(Import_State& st) {
    ErrorScope err{kModule, "Set_ppMenu", Trap::Dialog, "[ReadNLO] Function Set_ppMenu()"};
    err.step([&] {
        const std::string& key = core::state().KEY;
        // Positions count from 1; past the end of the key the result is an empty string, so a
        // short key is not read out of bounds.
        auto letter = [&](std::size_t n) {
            return n <= key.size() ? std::string(1, key[n - 1]) : std::string();
        };
        const bool found = st.Found_KEY != 0;
        Data_Status(1, 1) = 1;
        Data_Status(1, 2) = 1;
        Data_Status(2, 3) = 2;
        Data_Status(2, 4) = 2;
        Data_Status(2, 7) = 2;
        Data_Status(10, 1) = found ? 2 : 0;
        Data_Status(10, 5) = found && letter(1) == "F" ? 1 : 0;
        Data_Status(10, 6) = found && letter(2) != "-" ? 1 : 0;
        Data_Status(10, 7) = found && letter(3) != "-" ? 1 : 0;
        Data_Status(4, 2) = found && letter(4) == "P" ? 1 : 0;
        if (!found) {
            Data_Status(10, 8) = 0;
        } else if (letter(5) == "-") {
            Data_Status(10, 8) = 0;
        } else if (letter(5) == "C") {
            Data_Status(10, 8) = 1;
        } else if (letter(5) == "K") {
            // A fifth letter other than "-", "C" or "K" leaves the cell as it was.
            Data_Status(10, 8) = 2;
        }
        if (found) {
            Data_Status(10, 2) = 2;
            Data_Status(10, 3) = 2;
        }
        // With solver options read, exactly one of the cells (10, 4) and (9, 4) becomes 2, chosen
        // by the remainder of Data_Status(9, 5): 17 marks (10, 4), while 16 or 32 marks (9, 4).
        if (st.Found_Solver == 0) {
            Data_Status(9, 4) = 0;
            Data_Status(10, 4) = 0;
        } else if (Data_Status(9, 5) % 16 != 0) {
            Data_Status(10, 4) = 2;
            Data_Status(9, 4) = 0;
        } else {
            Data_Status(9, 4) = 2;
            Data_Status(10, 4) = 0;
        }
    });
}

// Needs the row and column counts and the widths DELR and DELC to be filled in already. The arrays
// are sized before the coordinates are calculated, and the grid is placed last, with its total
// extent.
void Set_Grid(Import_State&) {
    ErrorScope err{kModule, "Set_Grid", Trap::Dialog, "[ReadNLO] Function Set_Grid()"};
    err.step([&] {
        auto& s = core::state();
        const std::int16_t ncol = s.Model_Header.NCOL, nrow = s.Model_Header.NROW;
        // There is one more edge than cells, and the centre arrays have an extra element at each
        // end: 3 columns give edges 0 to 3 and centres 0 to 4.
        s.Column_Edge_X.redim({0, ncol});
        s.Row_Edge_Y.redim({0, nrow});
        s.Column_Center_X.redim({0, ncol + 1});
        s.Row_Center_Y.redim({0, nrow + 1});
        s.Cell_World_X.redim({0, ncol}, {0, nrow});
        s.Cell_World_Y.redim({0, ncol}, {0, nrow});
        // Plain sums of the cell sizes: column widths of 10, 20 and 30 give a width of 60.
        float width = 0, height = 0;
        for (std::int32_t c = 1; c <= ncol; ++c)
            width += s.DELR(c);
        for (std::int32_t r = 1; r <= nrow; ++r)
            height += s.DELC(r);
        core::Calc_Cell_Coordinates();
        core::Write_Grid_Dimension();
        core::Place_New_Grid(width, height);
    });
}

void Create_Tma(Import_State& st) {
    ErrorScope err{kModule, "Create_Tma", Trap::Dialog, "[ReadNLO] Function Create_Tma()"};
    err.step([&] {
        // No defaults are filled in here, unlike in Create_Typ.
        core::Tma_Fields f{plain_text(st.Import_MDIFS1), trimmed(st.Import_DIFTS1),
                           trimmed(st.Import_DIFLS1)};
        core::Write_Tma_File(core::Companion_File(".tma"), f);
        Data_Status(10, 10) = 2;
    });
}

// Treats the species beyond the first Species_Count as tracers. With SCON_Count = 7 and
// Species_Count = 4, tracers 1 to 3 take elements 5 to 7 of Import_BETAC.
void Create_Tracer(Import_State& st) {
    ErrorScope err{kModule, "Create_Tracer", Trap::Dialog, "[ReadNLO] Function Create_Tracer()"};
    err.step([&] {
        const auto& s = core::state();
        // Without tracers no file is written and the mark (10, 9) is left alone.
        if (s.SCON_Count <= s.Species_Count) return;
        const std::int32_t n = s.SCON_Count - s.Species_Count;
        auto& list = writer::Tracer_List();
        for (std::int32_t t = 1; t <= std::min<std::int32_t>(n, core::Tracer_Slots); ++t) {
            list(t).active = true;
            list(t).BetaC = st.Import_BETAC(s.Species_Count + t);
        }
        if (n > core::Tracer_Slots && !st.Tracer_Warned) {
            st.Tracer_Warned = true;
            ui().message_box("The file " + st.Source_File + " holds " + std::to_string(n) +
                                 " tracers; only tracers 1 to 5 are imported.",
                             MsgButtons::OK, MsgIcon::Exclamation, "Import Model");
        }
        core::Tracer_Table table;
        // Runs over the slots and not over the n tracers, so unused slots are written too, as
        // inactive. The table is 0-based while the list starts at 1, and active is stored as -1.
        for (int t = 1; t <= core::Tracer_Slots; ++t) {
            auto& r = table[static_cast<std::size_t>(t - 1)];
            r.Active = list(t).active ? -1 : 0;
            r.Concentration = list(t).concentration;
            r.BetaC = static_cast<float>(list(t).BetaC);
        }
        core::Write_Ttc_File(core::Companion_File(".ttc"), table);
        Data_Status(10, 9) = 2;
    });
}

// Converts the I, J, K of each monitoring point to a column, row and layer, then to world
// coordinates. It needs the grid to be set up first, since it reads the cell centres and Grid_Top.
void Create_Monitors(Import_State& st) {
    ErrorScope err{kModule, "Create_Monitors", Trap::Dialog, "[ReadNLO] Function Create_Monitors()"};
    err.step([&] {
        auto& s = core::state();
        const auto& h = s.Model_Header;
        const bool horizontal = Data_Status(2, 5) == 0;
        bool outside = false;
        // The first entry without a positive column ends the list, so entries after a gap are not
        // looked at.
        for (std::int32_t i = 1; i <= 100 && s.Monitor_X(i) > 0; ++i) {
            const std::int32_t c = s.Monitor_X(i), J = s.Monitor_Y(i), K = s.Monitor_Flag(i);
            std::int32_t row = 0, layer = 0;
            // The same mapping as for the grid arrays. With NROW = 20 and NLAY = 5, the point J =
            // 3, K = 1 lies in row 18 of layer 5 in a horizontal model, and in row 20 of layer 3
            // in a cross-section.
            if (horizontal) {
                row = h.NROW - J + 1;
                layer = h.NLAY - K + 1;
            } else {
                row = h.NROW - K + 1;
                layer = J;
            }
            // The loop condition already guarantees a column of at least 1, so only its upper
            // limit is tested.
            if (c > h.NCOL || row < 1 || row > h.NROW || layer < 1 || layer > h.NLAY) {
                outside = true;
                continue;
            }
            // The bore keeps the number of its point: a skipped point leaves its slot untouched
            // and later points do not move up.
            core::Bore_Record& b = s.Observation_Bores(i);
            b.active = -1;
            b.name = std::to_string(i);
            b.x = s.Column_Center_X(c);
            // Row centres are measured downward from the top edge, so they are subtracted from
            // Grid_Top to get an upward y.
            b.y = s.Grid_Top - s.Row_Center_Y(row);
            b.layer = static_cast<std::int16_t>(layer);
        }
        if (outside && !st.Monitor_Warned) {
            st.Monitor_Warned = true;
            ui().message_box("Monitoring points of " + st.Source_File +
                                 " lie outside the model grid; they are left out.",
                             MsgButtons::OK, MsgIcon::Exclamation, "Import Model");
        }
        core::Write_Observation_File();
    });
}

} // namespace qx::results
