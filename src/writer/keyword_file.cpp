/*
 * Writes the keyword input file section by section in one fixed order, for horizontal and vertical
 * grids. The two public writers only choose the axes; write_nml opens the output, runs one
 * Nml_Sections pass over it and stores the file. The pass prints a keyword line and then its
 * values, taken from the shared state, from a companion dataset or from a section writer of
 * another module. The order is also an order of calculation: the substance counts, the mineral
 * count and the well status settled by earlier sections decide what later ones print. Sections
 * that do not apply are mostly filled with zeros or default words.
 */
#include "writer/keyword_file.h"

#include "chemdb/dh_database.h"
#include "chemdb/dh_solutions.h"
#include "chemdb/pitzer_database.h"
#include "core/formats/keyword_syntax.h"
#include "core/formats/mco_file.h"
#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/point_numbers.h"
#include "platform/ui.h"
#include "writer/boundary_sections.h"
#include "writer/chemistry_arrays.h"
#include "writer/chemistry_components.h"
#include "writer/chemistry_control.h"
#include "writer/face_sections.h"
#include "writer/grid_time_sections.h"
#include "writer/input_command.h"
#include "writer/izv_sections.h"
#include "writer/keyword_values.h"
#include "writer/monitoring_sections.h"
#include "writer/rock_sections.h"
#include "writer/run_settings_reader.h"
#include "writer/text_fields.h"
#include "writer/well_sections.h"
#include "writer/writer_trap.h"

#include <optional>

namespace qx::writer {

namespace {

using core::Data_Status;
using core::state;

// Shared by write_nml, which empties it at the start of a run and fills it only after the file was
// closed, and Nml_File_Written, which returns a reference to it. A caller that needs the name
// beyond the next run has to copy it.
std::string& written_name() {
    static std::string name;
    return name;
}

// Character n (from 1) of s, or empty.
std::string char_at(const std::string& s, std::size_t n) {
    return n >= 1 && n <= s.size() ? s.substr(n - 1, 1) : std::string();
}

// One pass of a writer over the sections; false when it ended early.
class Nml_Sections {
public:
    Nml_Sections(TextOut& out, Grid_Axes axes) : out_(out), axes_(axes) {}

    bool write();

private:
    bool horizontal() const { return axes_ == Grid_Axes::Horizontal; }
    void key(std::string_view k) { out_.print_line(core::Keyword_Line(k)); }
    void text(std::string_view t) { out_.print_line(t); }
    void integer(std::int64_t v) { out_.print_line(integer_item(v)); }
    void integer_at_8(std::int64_t v) { out_.print_line("      " + integer_item(v)); }
    // Prints one repeat item for a whole array: count 600 with suffix "*0." gives "600*0.". The
    // count is 64 bits wide because it is often a product of grid extents.
    void run(std::int64_t count, std::string_view suffix) {
        out_.print_line(std::to_string(count) + std::string(suffix));
    }
    void array(std::string_view extension) {
        Write_Array_Parameter(core::Companion_File(extension), out_, axes_);
    }
    void step() { prbar_plus(); }
    // The keyword is handed to the matrix writer instead of being printed with key(), so callers
    // must not print it themselves.
    void zoned(std::string_view k) {
        if (horizontal())
            Matrix_Parameter(out_, k);
        else
            Matrix_Vertical(out_, k);
    }
    // The count is assigned only when Read_mco returns, so a failure stores and prints 0.
    // Active_Mineral_Count also bounds the loop in mineral_arrays(), which is why this has to run
    // before the CONCM section.
    void mineral_count() {
        Writer_Trap trap{"Tervan", "Read_mco", Trap::Leave};
        std::int16_t count = 0;
        trap.step([&] { count = core::Read_mco(); });
        state().Active_Mineral_Count = count;
        integer(count);
    }

    void default_faces(char letter);
    void faces(char letter);
    void substance_count();
    std::int16_t chemistry_species_count();
    bool mineral_arrays();
    void tracer_arrays();

    TextOut& out_;
    Grid_Axes axes_;
    std::int64_t cols_ = 0, rows_ = 0, lays_ = 0, cells_ = 0;
    std::int64_t idim_ = 0, jdim_ = 0, kdim_ = 0;
};

// A boundary block without data still has its full shape: one word each for top and base and four
// for the sides. Letter F gives TOPF, BASEF and SEITEF.
void Nml_Sections::default_faces(char letter) {
    const std::string l(1, letter);
    key("TOP" + l);
    text("NFLO");
    key("BASE" + l);
    text("NFLO");
    key("SEITE" + l);
    for (int side = 0; side < 4; ++side)
        text("NFLO");
}

void Nml_Sections::faces(char letter) {
    const std::string file = core::Companion_File(letter == 'F' ? ".ibd" : letter == 'T' ? ".hbo" : ".tic");
    if (horizontal())
        Boundary(file, out_);
    else
        VerticalBoundary(file, out_);
}

// Settles Species_Count, Active_Tracer_Count and SCON_Count for the rest of the pass; ANZCHEM,
// SCON and the concentration arrays read them. With 8 species and 2 active tracers SCON_Count
// becomes 10. With transport alone the species count is 0 and the sum holds only tracers.
void Nml_Sections::substance_count() {
    auto& s = state();
    const bool reactions = Data_Status(10, 8) != 0;
    const bool transport = Data_Status(10, 7) != 0;
    key("ANZSUBS");
    if (!reactions) s.Species_Count = 0;
    if (!reactions && !transport) {
        s.Active_Tracer_Count = 0;
        s.SCON_Count = 0;
        step();
        integer(0);
        key("BETAC");
        // Without substances BETAC still gets values: one hundred zeros on a single line.
        std::string zeros;
        for (int i = 0; i < 100; ++i)
            zeros += "0. ";
        text(zeros);
        return;
    }
    s.Species_Count = reactions ? chemistry_species_count() : 0;
    activeTracer();
    s.SCON_Count = static_cast<std::int16_t>(s.Species_Count + s.Active_Tracer_Count);
    step();
    integer(s.SCON_Count);
    key("BETAC");
    BetaC_Print(out_);
}

// Status (10, 13) picks the way of counting: 1, and on horizontal grids also 3, goes through the
// Debye-Hückel database, everything else through activeELEMENTS(). On the database way the steps
// build on each other: the species number found first is passed to both readers, and
// Check_Order_Elements() gives the result last.
std::int16_t Nml_Sections::chemistry_species_count() {
    const int model = Data_Status(10, 13);
    const bool debye_hueckel = model == 1 || (horizontal() && model == 3);
    if (!debye_hueckel) return static_cast<std::int16_t>(activeELEMENTS());
    Writer_Trap trap{"Tervan", "activeELEMENTS", Trap::Leave};
    Reports_Fail_Run database_reports;
    std::int16_t count = 0;
    trap.step([&] {
        const std::string database = state().Model_Directory + "mirtaldh.dat";
        const std::int16_t species = chemdb::SpeciesNumber(database);
        // A negative number becomes an error that names the database, so the two readers below
        // never receive it. Zero is let through.
        if (species < 0)
            throw RuntimeError(5, "The Debye-Hückel database " + database + " gives no species.");
        chemdb::Fill_Species_Array(database, species);
        chemdb::Read_dhf(core::Companion_File(".dhf"), species);
        count = chemdb::Check_Order_Elements();
    });
    // A failed count is returned as 0, so the following sections go on as if there were no
    // species.
    return trap.failed() ? 0 : count;
}

void Nml_Sections::tracer_arrays() {
    auto& s = state();
    for (int t = 1; t <= s.Active_Tracer_Count; ++t) {
        const int n = t + s.Species_Count;
        // Tracers are numbered on from the species. With 8 species, tracer 1 becomes 9 after 11
        // blanks and tracer 2 becomes 10 after 10 blanks, so both numbers end in column 16. The
        // file extension uses the tracer's own number instead, not this one.
        key("CONC" + std::string(n < 10 ? 11 : 10, ' ') + std::to_string(n));
        Write_Array_Parameter(core::Companion_File(".td" + std::to_string(s.Tracer_No(t))), out_, axes_);
    }
}

// The extension carries the mineral's own number, the keyword its place in the active list: if the
// first active mineral is number 14, CONCM 1 is read from ".14m". The files are looked up without
// regard to case, one mineral at a time, so arrays of earlier minerals are already printed when a
// later file is found missing.
bool Nml_Sections::mineral_arrays() {
    auto& s = state();
    for (int m = 1; m <= s.Active_Mineral_Count; ++m) {
        const std::string extension = "." + std::to_string(s.Active_Minerals(m)) + "m";
        const std::string path = core::Companion_File(extension);
        if (!find_nocase(path)) {
            ui().beep();
            ui().message_box("Define the Rock Distribution of all active minerals first in:\n\r"
                             "|Chemistry|Rock Composition|Rock Distribution (individually).",
                             MsgButtons::OK, MsgIcon::Exclamation, "Message");
            s.Input_Error = -1;
            return false;
        }
        key("CONCM" + std::string(11, ' ') + std::to_string(m));
        Write_Array_Parameter(path, out_, axes_);
    }
    return true;
}

// False comes only from mineral_arrays(); AREAKT is then not printed, while all sections before it
// stay in the output. write_nml does not look at the result, since Input_Error already carries the
// failure.
bool Nml_Sections::write() {
    auto& s = state();
    const auto& h = s.Model_Header;
    cols_ = h.NCOL;
    rows_ = h.NROW;
    lays_ = h.NLAY;
    cells_ = cols_ * rows_ * lays_;
    idim_ = cols_;
    // A vertical grid swaps the last two axes: 10 columns, 5 rows and 3 layers give I, J, K
    // extents of 10, 5, 3 horizontally but 10, 3, 5 vertically. Code that needs cells in the
    // file's own axes must use these three, not rows_ and lays_.
    jdim_ = horizontal() ? rows_ : lays_;
    kdim_ = horizontal() ? lays_ : rows_;
    // The words that later sections read belong to this file: "NFLO" until a boundary block is
    // written from its dataset.
    Boundary_Words() = {};
    IQRE_Mode() = "NIX";

    // 1 to 10: title, run settings, extents, process key
    key("TITLE");
    text(horizontal() ? trim(s.Model_Header.Model_Description.str())
                      : s.Model_Header.Model_Description.str());
    TervanSteuerzeichen();
    step();
    key("IPUTDI");
    text(s.IPUTDI);
    step();
    key("LINFO");
    text(s.LINFO);
    step();
    // The first letter alone picks the extent, so I0 and IDIM print the same number, as do the J
    // and K pairs.
    for (const char* k : {"I0", "J0", "K0", "IDIM", "JDIM", "KDIM"}) {
        key(k);
        integer_at_8(k[0] == 'I' ? idim_ : k[0] == 'J' ? jdim_ : kdim_);
        step();
    }
    key("KEY");
    text(s.KEY);
    step();
    // 11 to 20
    key("STAT");
    Transient_or_SteadyState(out_);
    step();
    key("KOPLNG");
    text(s.KOPLNG);
    step();
    Write_koppx(out_);
    step();
    key("WARNG");
    text("WARN");
    step();
    key("MXIT");
    text(s.MXIT);
    step();
    // The periods are read before Writer_Periods() is asked for their count.
    Read_Periods();
    key("NPER");
    integer_at_8(Writer_Periods().Active_Period_Count);
    step();
    Write_PICARD(out_);
    step();
    key("RHOF");
    text(trim(s.RHOF));
    step();
    key("TREF");
    text("20.0000");
    step();
    key("CREF");
    text("120.000");
    step();
    // 21 to 32: flow
    if (Data_Status(10, 5) == 1 && Data_Status(4, 2) == 0)
        faces('F');
    else
        default_faces('F');
    step();
    if (horizontal()) {
        K_N_FREE(out_);
    } else {
        Vertical_Free_Surface(out_);
        step();
    }
    step();
    key("IFLO");
    text("MASS");
    step();
    key("IQRE");
    if (Data_Status(3, 15) != 2) {
        text("NIX");
        IQRE_Mode() = "NIX";
    } else if (horizontal()) {
        IQRE_Check(out_);
    } else {
        IQRE_Check_Vertical(out_);
    }
    step();
    key("GRAV");
    text("9.80665");
    step();
    key("COMPF");
    text(horizontal() ? "0.460000E-09" : "0.440000E-08");
    step();
    COMPM(out_, axes_);
    step();
    key("VBASAL");
    text("0.0");
    step();
    key("ERRF");
    text(s.ERRF);
    step();
    key("OMF");
    text(s.OMF);
    step();
    key("APARF");
    text(trim(s.APARF));
    step();
    key("CONTROLF");
    integer(Data_Status(9, 5));
    step();
    // 33 to 40: heat
    if (Data_Status(10, 6) == 1)
        faces('T');
    else
        default_faces('T');
    step();
    // The fourth character of the coupling word switches the coupling on. A shorter word gives an
    // empty string from char_at and so counts as off. The same flag decides further down how a
    // vertical grid prints RHOCM.
    const bool thermal_coupling = char_at(s.KOPLNG, 4) == "P";
    key("CMA1");
    text(thermal_coupling ? trim(s.CMA1) : "0.00000");
    key("CMA2");
    text(thermal_coupling ? trim(s.CMA2) : "0.00000");
    key("CMA3");
    text(thermal_coupling ? trim(s.CMA3) : "0.00000");
    step();
    key("HPF");
    text(s.HPF);
    step();
    for (const char* k : {"QTOP3D", "QBASAL3D"}) {
        if (horizontal())
            ConstHeatFlow(k, out_);
        else
            ConstHeatFlow_Vertical(k, out_);
    }
    step();
    key("OMT");
    text(s.OMT);
    step();
    key("APART");
    text(trim(s.APART));
    step();
    key("CONTROLT");
    integer(Data_Status(9, 6));
    step();
    key("ERRT");
    text(s.ERRT);
    step();
    // 41 to 47: transport
    if (Data_Status(10, 7) == 1)
        faces('S');
    else
        default_faces('S');
    step();
    Transport_Properties(out_);
    step();
    key("ERRS");
    text(s.ERRS);
    step();
    key("OMS");
    text(s.OMS);
    step();
    key("APARS");
    text(trim(s.APARS));
    step();
    key("CONTROLS");
    integer(Data_Status(9, 7));
    step();
    Write_Multiple_Continua(out_);
    step();
    // 48 to 55: substances, minerals, kinetics, wells
    substance_count();
    // Must follow substance_count(), which sets Species_Count, to 0 when reactions are off.
    key("ANZCHEM");
    integer(s.Species_Count);
    step();
    const bool reactions = Data_Status(10, 8) != 0;
    key("ANZMINS");
    if (reactions)
        mineral_count();
    else
        text("0");
    step();
    key("FRACEXP");
    if (reactions) {
        FRACEXP(out_);
    } else {
        text("1.");
        text("1.");
        text("1.");
    }
    step();
    key("IZV");
    if (reactions) {
        MIRTAL_IZV(out_);
    } else {
        // With reactions off, this branch prints IZV, SIEQ and VMOL itself, as 100 integer zeros
        // and twice 20 real ones.
        text("100*0");
        key("SIEQ");
        text("20*0.0");
        key("VMOL");
        text("20*0.0");
    }
    step();
    // Without a K in fifth place of the key word the three kinetic keywords are zero-filled. With
    // it Kinetik takes over, except on a horizontal grid with status (10, 13) equal to 5, where
    // nothing is printed here.
    if (char_at(s.KEY, 5) != "K") {
        for (const char* k : {"AO", "EACT", "RATE"}) {
            key(k);
            text("20*0.");
        }
    } else if (!horizontal() || Data_Status(10, 13) != 5) {
        Kinetik(out_);
    }
    step();
    // The common length of the zero-filled TCON, SCON, WELLAR and PUMPAR arrays: 20 for Max_Wells
    // gives 2000 entries. The cast keeps the product from being formed in a narrower type.
    const std::int64_t well_entries = 100 * static_cast<std::int64_t>(s.Max_Wells);
    key("NWELAR");
    // The well data is fetched by the reader for the orientation before Set_NWELAR uses it. Status
    // (4, 3) is tested again afterwards instead of being kept from here, because that call can
    // change it.
    if (Data_Status(4, 3) == 2) {
        if (horizontal())
            Get_Well_Data();
        else
            Vertical_Get_Well_Data();
        Set_NWELAR(out_);
    } else {
        text("100*0");
    }
    // A well dataset without any well cell was cleared by Set_NWELAR.
    const bool wells = Data_Status(4, 3) == 2;
    step();
    // 56 to 63: time, well values, monitoring, grid
    Time_Parameter(out_);
    step();
    key("TCON");
    if (Data_Status(10, 5) == 1 && Data_Status(10, 6) == 1 && wells)
        TCON(out_);
    else
        run(well_entries, "*0.0");
    step();
    key("SCON");
    // SCON_Count comes from substance_count(). With no substances, or with any of the other
    // conditions unmet, the keyword gets zeros of the full length.
    if (wells && Data_Status(10, 7) == 1 && Data_Status(10, 9) == 2 && Data_Status(2, 2) != 2 &&
        s.SCON_Count != 0)
        SCON(out_);
    else
        run(well_entries, "*0.0");
    step();
    key("IWL");
    if (wells) {
        if (horizontal())
            IWL_WELLAR(out_);
        else
            Vertical_IWL_WELLAR(out_);
    } else {
        // Without wells both keywords are filled here: IWL with one integer per cell, WELLAR with
        // the common well length.
        run(cells_, "*0");
        key("WELLAR");
        run(well_entries, "*0.");
    }
    step();
    key("PUMPAR");
    run(well_entries, "*0.");
    step();
    Monitoring(out_);
    step();
    key("PMONIFR");
    PMONIFR(out_);
    step();
    if (horizontal()) {
        key("DELX");
        // The grid sizes are read once, ahead of both DELX_List() and DELY_List().
        read_grid_size_for_Tervan();
        text(DELX_List());
        step();
        key("DELY");
        text(DELY_List());
        step();
        key("DELZ");
        if (Data_Status(1, 1) == 1)
            Dicke_Layer(out_);
        else if (Data_Status(1, 1) == 0)
            Top_Bottom_Layer(out_);
    } else {
        vertical_grid_size(out_);
        // These two steps and the shared one after the branch match the three steps for DELX, DELY
        // and DELZ, so the progress bar moves equally far in this section for both orientations.
        step();
        step();
    }
    step();
    // 64 to 72: arrays
    key("GEOLOGY");
    // The ".mds" ending makes Write_Array_Parameter print the values in integer form.
    array(".mds");
    step();
    key("PRES");
    // No dataset stands behind PRES. The name "NoFile" yields a uniform 0.1, turned to -0.1 in the
    // cells that the ".tic" dataset marks.
    Write_Array_Parameter("NoFile", out_, axes_);
    step();
    key("POR");
    array(".por");
    step();
    // The three ice arrays appear only when both statuses are 1; otherwise even their keywords are
    // left out. The step is counted either way.
    if (Data_Status(11, 6) == 1 && Data_Status(10, 6) == 1) {
        key("ICE");
        array(".ice");
        key("TSOL");
        array(".sol");
        key("TLIQ");
        array(".liq");
    }
    step();
    key("DICHTE");
    run(cells_, "*1000.");
    step();
    key("PERM");
    array(".per");
    step();
    key("RHOCF");
    run(cells_, "*0.");
    step();
    key("PHI");
    array(".hea");
    step();
    // Velocities are read from datasets only with flow switched on and status (4, 2) equal to 1,
    // the same status that leaves the flow faces at their default words above.
    const bool prescribed = Data_Status(4, 2) == 1 && Data_Status(10, 5) == 1;
    for (const char* k : {"VX", "VY", "VZ"}) {
        key(k);
        if (prescribed)
            array(k[1] == 'X' ? ".vx" : k[1] == 'Y' ? ".vy" : ".vz");
        else
            run(cells_, "*0.");
        step();
    }
    // 73 to 81
    if (Data_Status(10, 5) == 1) {
        auto recharge = [&](const char* k) {
            if (horizontal())
                Recharge(k, out_);
            else
                Recharge_Vertical(k, out_);
        };
        recharge("QRE");
        step();
        recharge("QRELR");
        step();
        recharge("QREVH");
    } else {
        key("QRE");
        // Each array covers a pair of opposite faces. Extents of 10, 3 and 5 give 60 entries for
        // QRE, 30 for QRELR and 100 for QREVH.
        run(2 * idim_ * jdim_, "*0.");
        step();
        key("QRELR");
        run(2 * jdim_ * kdim_, "*0.");
        step();
        key("QREVH");
        run(2 * idim_ * kdim_, "*0.");
    }
    step();
    zoned("ANISOI");
    step();
    zoned("ANISOJ");
    step();
    // Only a run with reactions and without flow, heat and transport takes its temperatures from
    // the chemistry input; every other run reads the ".tem" dataset. In the chemistry case the
    // temperatures are prepared first and then written by the fluid array writer.
    if (Data_Status(10, 8) == 0 || Data_Status(10, 5) != 0 || Data_Status(10, 6) != 0 ||
        Data_Status(10, 7) != 0) {
        key("TEMP");
        array(".tem");
    } else {
        key("TEMP");
        if (horizontal()) {
            Temp_MIRTAL();
            Write_Fluid_Array(out_);
        } else {
            Vertical_Temp_MIRTAL();
            Vert_Write_Fluid_Array(out_);
        }
    }
    step();
    if (horizontal()) {
        zoned("RHOCM");
    } else if (thermal_coupling) {
        key("RHOCM");
        std::string line;
        // Only the first cell carries the coupling value. With 200 cells it is followed by
        // "199*0.", so the line still covers the whole grid.
        core::Append_Token(line, point_text(read_number(s.Coupling_Value_4)), 1);
        text(line + std::to_string(cells_ - 1) + "*0.");
    } else {
        zoned("RHOCM");
    }
    step();
    for (const char* k : {"WLFM0", "WLXANI", "WLYANI", "XANG", "YANG", "HPR"}) {
        zoned(k);
        step();
    }
    // The selector tells the two uses of CONC apart: 1 for the species, 2 for the tracers. CONCM
    // passes 0.
    auto distribution = [&](const char* kind, std::int16_t selector) {
        if (horizontal())
            Chemical_Distribution(out_, kind, selector);
        else
            Chemical_Vertical(out_, kind, selector);
    };
    if (reactions) distribution("CONC", 1);
    step();
    // SCON_Count exceeds Species_Count only when there is at least one active tracer. Status (3,
    // 14) then chooses between one dataset per tracer and a distribution.
    if (Data_Status(10, 7) != 0 && s.SCON_Count > s.Species_Count) {
        if (Data_Status(3, 14) != 2)
            tracer_arrays();
        else
            distribution("CONC", 2);
    }
    step();
    if (reactions) {
        if (Data_Status(10, 11) != 2) {
            if (!mineral_arrays()) return false;
        } else {
            distribution("CONCM", 0);
        }
    }
    step();
    key("AREAKT");
    // The dataset is read only for status 2 exactly, while other nonzero values, which also count
    // as reactions, get zeros.
    if (Data_Status(10, 8) == 2 && (!horizontal() || Data_Status(10, 13) != 5))
        array(".is");
    else
        run(cells_, "*0.");
    step();
    return true;
}

// Two traps are used so that closing the file is still tried after a section has failed. The name
// is emptied first, so Nml_File_Written() stays empty when this run stores nothing.
void write_nml(Grid_Axes axes) {
    const char* procedure = axes == Grid_Axes::Horizontal ? "CreateTervanNml" : "VerticalTervanNml";
    Writer_Trap trap{Writer_Module(axes), procedure, Trap::Leave};
    written_name().clear();
    std::string path;
    std::optional<TextOut> out;
    trap.step([&] {
        path = core::Companion_File(".nml");
        out.emplace(path, TextOut::Mode::Output);
        Nml_Sections(*out, axes).write();
    });
    // No output object exists when the path could not be built or the file not opened, so there is
    // nothing to store.
    if (!out) return;
    // The file is stored also after a failure: it keeps the sections written so far.
    Writer_Trap close_trap{Writer_Module(axes), procedure};
    close_trap.step([&] {
        // The name is worked out before the close but published after it, so a failing close
        // leaves it empty.
        const std::string name = resolve_nocase(path).filename().string();
        out->close();
        written_name() = name;
    });
}

} // namespace

void CreateTervanNml() {
    write_nml(Grid_Axes::Horizontal);
}

void VerticalTervanNml() {
    write_nml(Grid_Axes::Vertical);
}

const std::string& Nml_File_Written() {
    return written_name();
}

} // namespace qx::writer
