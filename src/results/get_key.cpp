/*
 * Imports one keyed block of a model file into the model state or the Import_State. GetKey settles
 * variant spellings through Rewrite_Key, looks the key up in kKeys, consumes the lines its form
 * asks for and calls its action. Actions for single lines work on k.text; those for lists and
 * grids read into the shared Klein_Array and NLO_Array, copy what they need and shrink the array
 * again. Many actions rely on earlier keys: sizes, period count, wells and species counts must
 * have been read before the blocks that use them.
 */
#include "results/get_key.h"

#include "core/errors/call_stack.h"
#include "core/modelfile/status_table.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/numbers.h"
#include "platform/text_units.h"
#include "platform/ui.h"
#include "results/import_arrays.h"
#include "results/import_builders.h"
#include "results/import_zones.h"
#include "results/read_nlo.h"
#include "writer/chemistry_components.h"

#include <cmath>

namespace qx::results {

namespace {

using core::Data_Status;

core::State& S() {
    return core::state();
}

// Meant for entries of the Line form: GetKey fills k.text for those alone and leaves it empty for
// the others.
double number(const Key_Context& k) {
    return read_number_ed(k.text);
}

std::int16_t integer(const Key_Context& k) {
    return to_int16(number(k));
}

// Gives back the list's memory. Call it after the last use of Klein_Array, since only places 0 and
// 1 remain afterwards.
void shrink_list() {
    Klein_Array.redim({0, 1});
}

// The same for grid blocks: the shared array is cut to 2 x 2 x 2, so values must be copied out
// first.
void shrink_grid() {
    NLO_Array.redim({1, 2}, {1, 2}, {1, 2});
}

// Reads a list of n values; false when the read failed (reported).
bool list(Key_Context& k, std::int32_t n) {
    return ReadKleinArray(n, k.FN, k.sKey);
}

std::int32_t periods(const Key_Context& k) {
    // Loops over periods index lists of 100 values, so a larger count is cut to 100 and a negative
    // one gives no pass at all.
    return std::clamp<std::int32_t>(k.st.Import_NPER, 0, 100);
}

// ---- Run settings ----

void TITLE(Key_Context& k) {
    S().Model_Header.Model_Description = k.text;
}
void IPUTDI(Key_Context& k) {
    S().IPUTDI = k.text;
}
void LINFO(Key_Context& k) {
    S().LINFO = k.text;
}
void KEY(Key_Context& k) {
    S().KEY = k.text;
}
void STAT(Key_Context& k) {
    // The two status entries are set as a mirrored pair, 1 and 2 or 2 and 1, and must change
    // together with the mode. Any other text leaves all three as they were.
    if (k.text == "INST") {
        S().Simulation_Mode = 2;
        Data_Status(1, 3) = 1;
        Data_Status(1, 4) = 2;
    } else if (k.text == "STAT") {
        S().Simulation_Mode = 1;
        Data_Status(1, 3) = 2;
        Data_Status(1, 4) = 1;
    }
}
void KOPLNG(Key_Context& k) {
    S().KOPLNG = k.text;
}
void MXIT(Key_Context& k) {
    S().MXIT = k.text;
}
void RHOF(Key_Context& k) {
    S().RHOF = k.text;
    // Compared as text and not as a number, so the spelling counts: "998" also sets the status.
    if (k.text != "998.0") Data_Status(2, 6) = 2;
}
void BASEF(Key_Context& k) {
    k.st.Import_BASEF = k.text;
}
void COMPM(Key_Context& k) {
    k.st.Import_COMPM = k.text;
}
void ERRF(Key_Context& k) {
    S().Var_ERRF = k.text;
}
void OMF(Key_Context& k) {
    S().Var_OMF = k.text;
}
void APARF(Key_Context& k) {
    S().Var_APARF = k.text;
}
void CONTROLF(Key_Context& k) {
    Data_Status(9, 5) = integer(k);
}
void BASET(Key_Context& k) {
    k.st.Import_BASET = k.text;
}
void HPF(Key_Context& k) {
    S().HPF = k.text;
    // The status is only ever set here; a value of 0 leaves it as it was.
    if (number(k) != 0) Data_Status(11, 9) = 2;
}
void OMT(Key_Context& k) {
    S().Var_OMT = k.text;
}
void APART(Key_Context& k) {
    S().Var_APART = k.text;
}
void CONTROLT(Key_Context& k) {
    Data_Status(9, 6) = integer(k);
}
void ERRT(Key_Context& k) {
    S().Var_ERRT = k.text;
}
void MDIFS1(Key_Context& k) {
    // Stored as a scaled number, unlike its neighbours, which keep the text: 1e-9 becomes 0.1.
    k.st.Import_MDIFS1 = number(k) * 100000000.0;
}
void DIFTS1(Key_Context& k) {
    k.st.Import_DIFTS1 = k.text;
}
void DIFLS1(Key_Context& k) {
    k.st.Import_DIFLS1 = k.text;
}
void ERRS(Key_Context& k) {
    S().Var_ERRS = k.text;
}
void OMS(Key_Context& k) {
    S().Var_OMS = k.text;
}
void APARS(Key_Context& k) {
    S().Var_APARS = k.text;
}
void CONTROLS(Key_Context& k) {
    Data_Status(9, 7) = integer(k);
}
// The Line form has already consumed the line when this is called, so doing nothing skips the key.
void Ignore(Key_Context&) {}

// ---- Grid, layers and periods ----

void I0(Key_Context& k) {
    S().Model_Header.NCOL = integer(k);
    // The count is kept twice: the import copy gives the size of blocks in the file, the header
    // count the size of the model's own arrays.
    k.st.Import_I0 = S().Model_Header.NCOL;
}
void J0(Key_Context& k) {
    S().Model_Header.NROW = integer(k);
    k.st.Import_J0 = S().Model_Header.NROW;
}
void K0(Key_Context& k) {
    S().Model_Header.NLAY = integer(k);
    k.st.Import_K0 = S().Model_Header.NLAY;
    // The busy state is lifted while the hook runs and set again afterwards. The layer count is
    // stored first, so the hook can already rely on it.
    ui().set_busy(false);
    hooks().Orientation();
    ui().set_busy(true);
}
void NPER(Key_Context& k) {
    const std::int16_t n = integer(k);
    k.st.Import_NPER = n;
    S().Total_Period_Number = n;
    S().Model_Header.NPER = n;
    // The flags are set for 100 periods at most, although the full count is stored above.
    for (std::int32_t p = 1; p <= std::min<std::int32_t>(n, 100); ++p)
        S().Period_Active(p) = -1;
}
void NFREE(Key_Context& k) {
    Data_Status(2, 10) = integer(k);
}
void KFREE(Key_Context& k) {
    // Leaves before the list is read, so the stream still stands at the start of the block.
    if (Data_Status(2, 5) != 0) return;
    if (!list(k, 100)) return;
    const std::int32_t nlay = S().Model_Header.NLAY;
    bool outside = false;
    for (std::int32_t i = 1; i <= 100; ++i) {
        // The list arrives as floats, so each entry is rounded to a whole layer number before it
        // is compared.
        const double v = round_half_even(Klein_Array(i));
        if (v == 0) continue; // the zeros that pad the list
        if (v < 1 || v > nlay) {
            outside = true;
            continue;
        }
        // The file counts layers from the opposite end and from 1, the array from 0. With 5
        // layers, entry 5 sets place 0 and entry 1 sets place 4. The range check above keeps the
        // index within 0 to nlay - 1.
        S().Layer_Type_Array(nlay - static_cast<std::int32_t>(v)) = 1;
    }
    shrink_list();
    // Shown once per import, however many such lists the file has; the flag in Import_State
    // remembers it.
    if (outside && !k.st.KFREE_Warned) {
        k.st.KFREE_Warned = true;
        ui().message_box("The list \"# KFREE\" of " + k.st.Source_File + " names layers outside 1 to " +
                             std::to_string(nlay) + "; they are left out.",
                         MsgButtons::OK, MsgIcon::Exclamation, "Import Model");
    }
}
void DELTATMP(Key_Context& k) {
    if (!list(k, 100)) return;
    for (std::int32_t p = 1; p <= periods(k); ++p)
        S().Period_Temperature_Shift(p) = Klein_Array(p);
    shrink_list();
}
void TMAXAR(Key_Context& k) {
    if (!list(k, 100)) return;
    // The file gives the end time of each period, counted from the start, while the model wants
    // lengths. End times 10, 30, 60 become 10, 20, 30. The first period has no predecessor and is
    // taken as it is.
    if (periods(k) >= 1) S().Period_Length(1) = Klein_Array(1);
    for (std::int32_t p = 2; p <= periods(k); ++p)
        S().Period_Length(p) = Klein_Array(p) - Klein_Array(p - 1);
    shrink_list();
}
void DELTAR(Key_Context& k) {
    if (!list(k, 100)) return;
    for (std::int32_t p = 1; p <= periods(k); ++p) {
        const float step = Klein_Array(p);
        // Turns a step length into a number of steps, so the period lengths must already be stored
        // by TMAXAR. A length of 30 with step 10 gives 3, and 25 with step 10 gives 2.5, which
        // rounds to the even 2. A step of 0 gives 0 steps instead of a division by zero.
        S().Period_Time_Steps(p) =
            step != 0 ? static_cast<float>(round_half_even(S().Period_Length(p) / step)) : 0.0f;
    }
    S().Time_Unit = 1;
    shrink_list();
}
void PMONIFR(Key_Context& k) {
    if (!list(k, 100)) return;
    for (std::int32_t p = 1; p <= periods(k); ++p)
        S().Period_Monitor_Frequency(p) = Klein_Array(p);
    shrink_list();
}
void DELX(Key_Context& k) {
    const std::int32_t n = k.st.Import_I0;
    if (!list(k, n)) return;
    // Place 0 exists but is not filled here; the widths take places 1 to n. NCOL and n agree as
    // long as both come from I0.
    S().DELR.redim({0, S().Model_Header.NCOL});
    for (std::int32_t i = 1; i <= n; ++i)
        S().DELR(i) = Klein_Array(i);
    shrink_list();
}
void DELY(Key_Context& k) {
    const std::int32_t n = k.st.Import_J0;
    if (!list(k, n)) return;
    const auto& h = S().Model_Header;
    S().DELC.redim({0, h.NROW});
    // The status entry decides what the second grid direction stands for. At 0 it holds rows,
    // stored in reverse: with 3 rows the file's first value goes to DELC(3). Otherwise it holds
    // layers, which are stored in file order from place 0.
    if (Data_Status(2, 5) == 0) {
        for (std::int32_t r = 1; r <= h.NROW; ++r)
            S().DELC(r) = Klein_Array(h.NROW - r + 1);
    } else {
        for (std::int32_t L = 1; L <= h.NLAY; ++L)
            S().Layer_Real_Array(L - 1) = Klein_Array(L);
    }
    shrink_list();
}
void DELZ(Key_Context& k) {
    const std::int32_t n = k.st.Import_K0;
    if (list(k, n)) {
        const auto& h = S().Model_Header;
        // The counterpart of DELY: at 0 the third direction holds layers, stored in reverse, so
        // with 4 layers Klein_Array(4) goes to place 0. Otherwise it holds rows, also reversed.
        if (Data_Status(2, 5) == 0) {
            for (std::int32_t L = 1; L <= h.NLAY; ++L)
                S().Layer_Real_Array(L - 1) = Klein_Array(h.NLAY - L + 1);
        } else {
            // The array is sized anew only if it does not fit yet; one extra place is counted
            // because the bounds start at 0.
            if (S().DELC.size() != static_cast<std::size_t>(h.NROW) + 1) S().DELC.redim({0, h.NROW});
            for (std::int32_t r = 1; r <= h.NROW; ++r)
                S().DELC(r) = Klein_Array(h.NROW - r + 1);
        }
        shrink_list();
    }
    // Runs even if the list could not be read, since it stands outside the condition.
    Zone_Block_Step(k);
}

// ---- Wells and monitoring points ----

void well_table(Key_Context& k, VbArray<float, 2>& table) {
    // The table's second bound fixes how many wells are read per period, so the table must be
    // dimensioned beforehand. The file varies the well fastest, the table has the period first, so
    // the indices are swapped on copying. After a failed read the table keeps its old values.
    const std::int32_t wells = table.ubound(2);
    if (!ReadGrossArray(wells, 100, 1, k.FN, k.sKey)) return;
    for (std::int32_t p = 1; p <= 100; ++p)
        for (std::int32_t w = 1; w <= wells; ++w)
            table(p, w) = NLO_Array(w, p, 1);
    shrink_grid();
}
void TCON(Key_Context& k) {
    well_table(k, k.st.Import_TCON);
}
void IWL(Key_Context& k) {
    Import_State& st = k.st;
    if (!ReadGrossArray(st.Import_I0, st.Import_J0, st.Import_K0, k.FN, k.sKey)) return;
    const std::int32_t max_wells = st.Import_Wells.ubound(2);
    std::int32_t w = 0;
    for (std::int32_t K = 1; K <= st.Import_K0; ++K)
        for (std::int32_t J = 1; J <= st.Import_J0; ++J)
            for (std::int32_t I = 1; I <= st.Import_I0; ++I) {
                // Any non-zero cell is a well. Once the table is full, further ones are passed
                // over.
                if (NLO_Array(I, J, K) == 0 || w >= max_wells) continue;
                ++w;
                st.Wells_Found = -1;
                // Row 0 holds a well's location; rows 1 and up hold its rate and temperature for
                // each period.
                Import_Well_Record& rec = st.Import_Wells(0, w);
                rec.Column = static_cast<std::int16_t>(I);
                rec.Row = static_cast<std::int16_t>(J);
                rec.Layer = static_cast<std::int16_t>(K);
            }
    shrink_grid();
}
void WELLAR(Key_Context& k) {
    Import_State& st = k.st;
    // Needs IWL first, which sets this flag, and TCON, whose temperatures are merged with the
    // rates below. Without wells the block is not read.
    if (st.Wells_Found == 0) return;
    well_table(k, st.Import_WELLAR);
    for (std::int32_t p = 1; p <= periods(k); ++p)
        for (std::int32_t w = 1; w <= st.Import_WELLAR.ubound(2); ++w) {
            st.Import_Wells(p, w).Rate = st.Import_WELLAR(p, w);
            st.Import_Wells(p, w).Temperature = st.Import_TCON(p, w);
        }
    // Comes last because it hands on the records that the loop has just completed.
    Save_Wells(st);
}
std::int16_t index_value(float v) {
    return to_int16(v);
}
void PMONIX(Key_Context& k) {
    if (!list(k, 100)) return;
    for (std::int32_t i = 1; i <= 100; ++i) {
        S().Monitor_X(i) = index_value(Klein_Array(i));
        // One non-zero entry is enough to mark that monitoring points exist; PMONIY and PMONIZ
        // read their lists only then.
        if (Klein_Array(i) != 0) k.st.Monitors_Found = -1;
    }
    shrink_list();
}
void PMONIY(Key_Context& k) {
    // The flag is tested first, so without monitoring points the list is not read at all.
    if (k.st.Monitors_Found == 0 || !list(k, 100)) return;
    for (std::int32_t i = 1; i <= 100; ++i)
        S().Monitor_Y(i) = index_value(Klein_Array(i));
    shrink_list();
}
void PMONIZ(Key_Context& k) {
    if (k.st.Monitors_Found == 0 || !list(k, 100)) return;
    // The third index of each point goes into Monitor_Flag, at the same place i as its first two.
    for (std::int32_t i = 1; i <= 100; ++i)
        S().Monitor_Flag(i) = index_value(Klein_Array(i));
    shrink_list();
}

// ---- Chemistry ----

void ANZSUBS(Key_Context& k) {
    // Rewrite_Key compares this count with Species_Count to recognise tracers, so both keys must
    // come before the concentration blocks.
    S().SCON_Count = integer(k);
}
void ANZCHEM(Key_Context& k) {
    S().Species_Count = integer(k);
}
void ANZMINS(Key_Context& k) {
    S().Chem_Count = integer(k);
}
void BETAC(Key_Context& k) {
    if (!list(k, 100)) return;
    for (std::int32_t i = 1; i <= 100; ++i)
        k.st.Import_BETAC(i) = Klein_Array(i);
    shrink_list();
}
void FRACEXP(Key_Context& k) {
    if (!list(k, 3)) return;
    // Pointers let one loop fill three separate members in the order of the list.
    std::string* texts[3] = {&k.st.Import_FRACEXP1, &k.st.Import_FRACEXP2, &k.st.Import_FRACEXP3};
    for (int i = 0; i < 3; ++i) {
        std::string t = plain_text(Klein_Array(i + 1));
        // A whole number gets a decimal part, so 2 is stored as "2.0" while 0.5 stays "0.5".
        if (t.find('.') == std::string::npos) t += ".0";
        *texts[i] = t;
    }
    shrink_list();
}
void IZV(Key_Context& k) {
    if (!list(k, 100)) return;
    for (std::int32_t i = 1; i <= 100; ++i)
        S().IZV_Table(0, i) = to_int16(Klein_Array(i));
    shrink_list();
}
// Reads the 20 values only to move the stream past them; nothing is kept.
void List20(Key_Context& k) {
    if (list(k, 20)) shrink_list();
}

using F = Value_Form;
using C = Block_Count;

// In the order of comparison.
constexpr Key_Entry kKeys[] = {
    {"# TITLE", F::Line, C::None, TITLE},
    {"# IPUTDI", F::Line, C::None, IPUTDI},
    {"# LINFO", F::Line, C::None, LINFO},
    {"# I0", F::Line, C::None, I0},
    {"# J0", F::Line, C::None, J0},
    {"# K0", F::Line, C::None, K0},
    {"# IDIM", F::Skip1, C::None, nullptr},
    {"# JDIM", F::Skip1, C::None, nullptr},
    {"# KDIM", F::Skip1, C::None, nullptr},
    {"# KEY", F::Line, C::None, KEY},
    {"# STAT", F::Line, C::None, STAT},
    {"# KOPLNG", F::Line, C::None, KOPLNG},
    {"# WARNG", F::Skip1, C::None, nullptr},
    {"# MXIT", F::Line, C::None, MXIT},
    {"# NPER", F::Line, C::None, NPER},
    {"# RHOF", F::Line, C::None, RHOF},
    {"# TREF", F::Skip1, C::None, nullptr},
    {"# CREF", F::Skip1, C::None, nullptr},
    {"# TOPF", F::Skip1, C::None, nullptr},
    {"# BASEF", F::Line, C::None, BASEF},
    {"# SEITEF", F::Skip4, C::None, nullptr},
    {"# NFREE", F::Line, C::None, NFREE},
    {"# KFREE", F::List, C::N100, KFREE},
    {"# IFLO", F::Skip1, C::None, nullptr},
    {"# IQRE", F::Line, C::None, Ignore},
    {"# GRAV", F::Skip1, C::None, nullptr},
    {"# COMPF", F::Skip1, C::None, nullptr},
    {"# COMPM", F::Line, C::None, COMPM},
    {"# VBASAL", F::Skip1, C::None, nullptr},
    {"# ERRF", F::Line, C::None, ERRF},
    {"# OMF", F::Line, C::None, OMF},
    {"# APARF", F::Line, C::None, APARF},
    {"# CONTROLF", F::Line, C::None, CONTROLF},
    {"# TOPT", F::Skip1, C::None, nullptr},
    {"# BASET", F::Line, C::None, BASET},
    {"# SEITET", F::Skip4, C::None, nullptr},
    {"# CMA1", F::Skip1, C::None, nullptr},
    {"# CMA2", F::Skip1, C::None, nullptr},
    {"# CMA3", F::Skip1, C::None, nullptr},
    {"# HPF", F::Line, C::None, HPF},
    {"# QBASAL", F::Line, C::None, Key_QBASAL},
    {"# QBASAL3D", F::Grid, C::Cells_Top, Key_Face_Flux},
    {"# OMT", F::Line, C::None, OMT},
    {"# APART", F::Line, C::None, APART},
    {"# CONTROLT", F::Line, C::None, CONTROLT},
    {"# ERRT", F::Line, C::None, ERRT},
    {"# TOPS", F::Skip1, C::None, nullptr},
    {"# BASES", F::Skip1, C::None, nullptr},
    {"# SEITES", F::Skip4, C::None, nullptr},
    {"# MDIFS1", F::Line, C::None, MDIFS1},
    {"# MDIFD1", F::Skip1, C::None, nullptr},
    {"# MDIFD2", F::Skip1, C::None, nullptr},
    {"# MDIFD3", F::Skip1, C::None, nullptr},
    {"# DIFTS1", F::Line, C::None, DIFTS1},
    {"# DIFLS1", F::Line, C::None, DIFLS1},
    {"# ERRS", F::Line, C::None, ERRS},
    {"# OMS", F::Line, C::None, OMS},
    {"# APARS", F::Line, C::None, APARS},
    {"# CONTROLS", F::Line, C::None, CONTROLS},
    {"# ANZSUBS", F::Line, C::None, ANZSUBS},
    {"# BETAC", F::List, C::N100, BETAC},
    {"# ANZCHEM", F::Line, C::None, ANZCHEM},
    {"# ANZMINS", F::Line, C::None, ANZMINS},
    {"# FRACEXP", F::List, C::N3, FRACEXP},
    {"# IZV", F::List, C::N100, IZV},
    {"# SIEQ", F::List, C::N20, List20},
    {"# VMOL", F::List, C::N20, List20},
    {"# AO", F::List, C::N20, List20},
    {"# EACT", F::List, C::N20, List20},
    {"# RATE", F::List, C::N20, List20},
    {"# NWELAR", F::Skip1, C::None, nullptr},
    {"# DELTATMP", F::List, C::N100, DELTATMP},
    {"# TMAXAR", F::List, C::N100, TMAXAR},
    {"# DELTAR", F::List, C::N100, DELTAR},
    {"# TCON", F::Grid, C::Wells, TCON},
    {"# SCON", F::Skip1, C::None, nullptr},
    {"# IWL", F::Grid, C::Cells, IWL},
    {"# WELLAR", F::Grid, C::Wells, WELLAR},
    {"# PUMPAR", F::Skip1, C::None, nullptr},
    {"# PMONIX", F::List, C::N100, PMONIX},
    {"# PMONIY", F::List, C::N100, PMONIY},
    {"# PMONIZ", F::List, C::N100, PMONIZ},
    {"# PMONIFR", F::List, C::N100, PMONIFR},
    {"# DELX", F::List, C::I0, DELX},
    {"# DELY", F::List, C::J0, DELY},
    {"# DELZ", F::List, C::K0, DELZ},
    {"# GEOLOGY", F::Grid, C::Cells, Key_GEOLOGY},
    {"# PRES", F::Grid, C::Cells, Key_PRES},
    {"# POR", F::Grid, C::Cells, Key_POR_PERM},
    {"# DICHTE", F::Skip1, C::None, nullptr},
    {"# PERM", F::Grid, C::Cells, Key_POR_PERM},
    {"# RHOCF", F::Skip1, C::None, nullptr},
    {"# PHI", F::Grid, C::Cells, Key_Plain_Array},
    {"# VX", F::Grid, C::Cells, Key_Plain_Array},
    {"# VY", F::Grid, C::Cells, Key_Plain_Array},
    {"# VZ", F::Grid, C::Cells, Key_Plain_Array},
    {"# QRE", F::Grid, C::Cells_Faces, Key_Face_Flux},
    {"# QRELR", F::List, C::Faces_JK, Key_Face_Flux},
    {"# QREVH", F::List, C::Faces_IK, Key_Face_Flux},
    {"# ANISOI", F::Grid, C::Cells, Key_Zone_Property},
    {"# ANISOJ", F::Grid, C::Cells, Key_Zone_Property},
    {"# TEMP", F::Grid, C::Cells, Key_Plain_Array},
    {"# RHOCM", F::Grid, C::Cells, Key_Zone_Property},
    {"# WLFM0", F::Grid, C::Cells, Key_Zone_Property},
    {"# WLXANI", F::Grid, C::Cells, Key_Zone_Property},
    {"# WLYANI", F::Grid, C::Cells, Key_Zone_Property},
    {"# XANG", F::Skip1, C::None, nullptr},
    {"# YANG", F::Skip1, C::None, nullptr},
    {"# H", F::Grid, C::Cells, Key_Zone_Property},
    {"# CONC", F::Grid, C::Cells, Key_Plain_Array},
    {"# AREAKT", F::Grid, C::Cells, Key_Plain_Array},
};

} // namespace

// Compares whole keys, so blanks and trailing numbers count: a key such as "# CONC" followed by a
// padded index does not match "# CONC". The pointer leads into a constant table and stays valid;
// an unknown key gives nullptr.
const Key_Entry* Find_Key_Entry(std::string_view key) {
    for (const Key_Entry& e : kKeys)
        if (e.key == key) return &e;
    return nullptr;
}

// Gives the number of values a block holds. The sizes are 64-bit so that the products do not
// overflow. For a grid of 100 x 80 x 10, Cells gives 80000, Cells_Faces 16000 and Faces_JK 1600.
std::int64_t Block_Size(Block_Count count, std::int64_t I0, std::int64_t J0, std::int64_t K0) {
    switch (count) {
    case C::None:
        return 0;
    case C::N3:
        return 3;
    case C::N20:
        return 20;
    case C::N100:
        return 100;
    case C::I0:
        return I0;
    case C::J0:
        return J0;
    case C::K0:
        return K0;
    case C::Cells:
        return I0 * J0 * K0;
    case C::Cells_Top:
        return I0 * J0;
    case C::Cells_Faces:
        return I0 * J0 * 2;
    case C::Faces_JK:
        return J0 * K0 * 2;
    case C::Faces_IK:
        return I0 * K0 * 2;
    case C::Wells: {
        const std::int32_t w = core::state().Max_Wells;
        // Without a positive maximum, 100 wells are assumed, each with 100 values, so the size is
        // then 10000.
        return std::int64_t{w > 0 ? w : 100} * 100;
    }
    }
    return 0;
}

void Rewrite_Key(Import_State& st, std::string& sKey) {
    // Variant spellings are replaced by those in kKeys, so this has to run before the lookup.
    if (sKey == "# WLFMO") sKey = "# WLFM0";
    if (sKey == "# HPR") sKey = "# H";
    // Two blanks after the stem mark a key with a padded index. A plain "# CONC" is too short, and
    // "# CONCM" differs at the seventh character, so both are left alone.
    if (sKey.size() < 8 || sKey.compare(0, 8, "# CONC  ") != 0) return;
    const auto& s = core::state();
    const std::int32_t n = static_cast<std::int32_t>(read_number(sKey.substr(sKey.size() - 3)));
    // Numbers up to Species_Count belong to species and keep their indexed key, which kKeys does
    // not hold, so GetKey passes over them. With 4 species and an SCON_Count of 6, number 5
    // becomes tracer 1. Nothing is rewritten if SCON_Count does not exceed the species count.
    if (n <= s.Species_Count || s.SCON_Count <= s.Species_Count) return;
    const std::int32_t t = n - s.Species_Count;
    // Only tracers 1 to 5 are taken; a higher number leaves the key unchanged.
    if (t > 5) return;
    // sKey is the caller's string, so the shortened key is seen there too. The number would be
    // lost with it and is kept in Tracer_Number.
    sKey = "# CONC";
    st.Tracer_Number = static_cast<std::int16_t>(t);
    writer::Tracer_List()(t).active = true;
    Create_Tracer(st);
}

void GetKey(Import_State& st, std::string& sKey, TextStream& FN) {
    ErrorScope err{"ReadNLO", "GetKey", Trap::Dialog,
                   "[ReadNLO] Function GetKey(sKey As String, FN As Integer)"};
    // Both parameters are recorded before anything can fail, and the key still in the spelling of
    // the file.
    core::CallStackParam("FN", FN.name());
    core::CallStackParam("sKey", sKey);
    err.step([&] { Rewrite_Key(st, sKey); });
    if (err.left()) return;
    const Key_Entry* e = Find_Key_Entry(sKey);
    // An unknown key leaves the stream where it was, so the caller can go on from there.
    if (!e) return;
    const TextStream::Mark start = FN.tell();
    err.step([&] {
        // The mark is taken outside the step and restored inside it, so running the step again
        // would start at the first line of the block.
        FN.seek(start);
        Key_Context k{st, FN, sKey, {}};
        switch (e->form) {
        case F::Skip4:
            // Three lines here and one more in the case below make the four.
            for (int i = 0; i < 3; ++i)
                FN.line_input();
            [[fallthrough]];
        case F::Skip1:
            FN.line_input();
            return;
        case F::Line:
            k.text = strip_blanks(FN.line_input(), " ");
            break;
        default:
            // Lists and grids are left in the stream, because their actions read the values
            // themselves.
            break;
        }
        if (e->action) e->action(k);
    });
}

} // namespace qx::results
