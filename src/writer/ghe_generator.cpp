#include "writer/ghe_generator.h"

#include "chemdb/string_parts.h"
#include "core/arrays/dataset_file.h"
#include "core/arrays/dataset_layout.h"
#include "core/arrays/dataset_numbers.h"
#include "core/arrays/perm_por.h"
#include "core/companion/layer_file.h"
#include "core/companion/stress_periods.h"
#include "core/formats/ghe_file.h"
#include "core/formats/mco_file.h"
#include "core/formats/typ_file.h"
#include "core/modelfile/model_change.h"
#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/number_forms.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"

#include <cmath>

namespace qx::writer {

namespace {

using chemdb::trim_blanks;

// Runs a step that writes `file` (found as its writer finds it): an error that does not name its
// file is raised again naming it.
template <class F> void writing(const std::string& file, F&& f) {
    try {
        f();
    } catch (const RuntimeError& e) {
        if (!error_case_text(e).empty()) throw;
        raise(e.number(), std::string(error_text(e.number())) + ": " + resolve_nocase(file).string());
    }
}

// `file` with the bytes `bytes` makes, as a file of `change`; an error names the file.
template <class F> void add_file(core::Model_Change& change, const std::filesystem::path& file, F&& bytes) {
    writing(file.string(), [&] { change.add(file, bytes()); });
}

// The file of a dataset.
std::string dataset_file(std::int16_t dataset) {
    const auto p = core::dataset_new_file_name(dataset);
    return p ? p->string() : std::string();
}

// A field over the grid's cells holding `fill`, built as period 1, layer 1 of a dataset.
struct Layer_Field {
    VbArray<float, 3> values;
    Layer_Field(std::int16_t ncol, std::int16_t nrow, float fill) : values({1, ncol}, {1, nrow}, {1, 1}) {
        for (int j = 1; j <= nrow; ++j)
            for (int i = 1; i <= ncol; ++i)
                values(i, j, 1) = fill;
    }
    float& operator()(int i, int j) { return values(i, j, 1); }
    // The dataset's file with this layer, as a file of `change`; its path there.
    std::filesystem::path add_to(core::Model_Change& change, std::int16_t dataset) {
        std::filesystem::path built;
        writing(dataset_file(dataset), [&] {
            built = core::Add_Built_Array(change, dataset);
            core::Store_Array_Layers(built, dataset, 1, 1, 1, values, [](std::int16_t) {});
        });
        return built;
    }
};

// Lines 1 to 15 of the generated ".mco" from the exchanger file's lines; a value wider than its
// field raises here, before anything is written.
template <class Line> std::vector<std::string> mco_lines(const Line& line, int zones) {
    auto per_zone = [&](std::vector<std::string> first_four, const char* rest) {
        first_four.resize(static_cast<std::size_t>(zones), rest);
        return first_four;
    };
    auto all = [&](const char* v) { return std::vector<std::string>(static_cast<std::size_t>(zones), v); };
    const std::string perm = short_text(core::Ghe_Single(line(19)));
    return {
        "Fluid Flow",
        core::Mco_Zone_Line(2, "Por", per_zone({"0.9", "1E-5", "1E-5", trim_blanks(line(18))}, "0.25")),
        core::Mco_Zone_Line(3, "Perm", per_zone({"1E-4", "0.0", "0.0", perm}, "1E-12")),
        "Anisotropy",
        core::Mco_Zone_Line(5, "ANISOI", all("1.")),
        core::Mco_Zone_Line(6, "ANIOSJ", all("1.")),
        core::Mco_Zone_Line(7, "XANG", all("0.")),
        core::Mco_Zone_Line(8, "YANG", all("0.")),
        "Heat",
        core::Mco_Zone_Line(
            10, "RhoCm",
            per_zone({"2.06", trim_blanks(line(15)), trim_blanks(line(16)), trim_blanks(line(17))}, "2.06")),
        core::Mco_Zone_Line(
            11, "Cond",
            per_zone({"2.9", trim_blanks(line(12)), trim_blanks(line(13)), trim_blanks(line(14))}, "2.9")),
        core::Mco_Zone_Line(12, "HPF", all("0.")),
        core::Mco_Zone_Line(13, "WLXANI", all("1.")),
        core::Mco_Zone_Line(14, "WLYANI", all("1.")),
        "LOOK MIN"};
}

} // namespace

std::optional<Ghe_Model> Read_Ghe_Model() {
    auto& s = core::state();
    const std::int16_t ncol = s.Model_Header.NCOL, nrow = s.Model_Header.NROW;
    ErrorScope err{"TervanVertical", "GHE_Generator", Trap::Leave};

    // The exchanger file is read and checked whole before anything is built: a refused file leaves
    // every file and status cell as it was, so the next confirmed exit builds again.
    core::Ghe_Lines ghe;
    err.step([&] {
        if (ncol < 4 || nrow < 11) raise(9, "The exchanger grid needs 4 columns and 11 rows");
        if (s.Max_Zones < 4) raise(9, "The exchanger model needs 4 property zones");
        ghe = core::Read_Ghe_File(core::Companion_File(".ghe"));
    });
    auto line = [&](int n) { return ghe[static_cast<std::size_t>(n - 1)]; };
    Ghe_Model m;
    err.step([&] {
        const float L = core::Ghe_Single(line(2));
        const float r = core::Ghe_Single(line(5));
        m.rate = core::Ghe_Single(line(23));
        if (!(m.rate > 0) || !(r > 0) || !(L > 0))
            throw Refusal(5, "The exchanger file gives no positive rate, radius or length.");
        // One period in hours, time steps of a tenth of the inner tube's pore volume.
        m.length = core::Ghe_Single(line(27)) * 24.0f;
        const float pore = s.Pi_Value * r * r * (L / 10.0f) * 0.9f;
        const float dt = pore / (2.0f * m.rate / 3600.0f);
        m.steps = std::floor(m.length * 3600.0f / dt);
        if (!(dt > 0) || !std::isfinite(m.steps)) raise(6, "The time step of the exchanger comes out 0");
        m.fluid = core::Ghe_Single(line(25));
        m.initial = core::Ghe_Single(line(10));
        m.mco = mco_lines(line, s.Max_Zones);
    });
    // The run settings are rewritten from the file as it stands: one without its 20 entries is
    // refused here too.
    err.step([&] {
        const std::string typ = core::Companion_File(".typ");
        m.settings = core::Read_Typ_File(typ);
        if (!m.settings.complete) raise(62, "The run settings file " + typ + " has fewer than 20 entries");
        m.settings.line(1) = "FI---";
        m.settings.line(2) = "C--P";
    });
    if (err.left()) return std::nullopt;
    m.inner = trim_blanks(line(9)) == "INNER";
    m.old_unit = s.Time_Unit;
    m.old_periods = s.Model_Header.NPER;
    m.old_length = s.Period_Length(1);
    m.old_steps = s.Period_Time_Steps(1);
    return m;
}

void Ghe_Model::add_to(core::Model_Change& change) const {
    using core::Data_Status;
    auto& s = core::state();
    const std::int16_t ncol = s.Model_Header.NCOL, nrow = s.Model_Header.NROW;

    // 1. Zone map: tubes 1, inner wall 2, outer wall and foot 3, ground 4.
    Layer_Field zones(ncol, nrow, 4);
    for (int j = 1; j <= 10; ++j) {
        zones(1, j) = 1;
        zones(2, j) = 2;
        zones(3, j) = 1;
        zones(4, j) = 3;
    }
    for (int i = 1; i <= 4; ++i)
        zones(i, 11) = 3;
    const std::filesystem::path zone_map = zones.add_to(change, core::Dataset_Zone_Map);
    Data_Status(3, 12) = 2;

    // 2. The mesh as laid out is the model's.
    Data_Status(2, 3) = 2;

    // 3. Time table.
    s.Simulation_Mode = 2;
    Data_Status(1, 3) = 1;
    Data_Status(1, 4) = 2;
    s.Time_Unit = 3;
    s.Model_Header.NPER = 1;
    s.Period_Length(1) = length;
    s.Period_Time_Steps(1) = steps;
    add_file(change, core::Companion_File(".TRN"), [] { return core::TRN_File_Bytes(); });

    // 4. Well rates: in at the top of the injection tube, out at its bottom, the reverse in the other.
    const float q = rate / 3600.0f;
    const float sign = inner ? 1.0f : -1.0f;
    Layer_Field wells(ncol, nrow, 0);
    wells(1, 1) = sign * q;
    wells(1, 10) = -sign * q;
    wells(3, 10) = sign * q;
    wells(3, 1) = -sign * q;
    wells.add_to(change, 11);
    Data_Status(4, 3) = 2;

    // 5. Temperature of the injected water.
    Layer_Field injected(ncol, nrow, 0);
    if (inner) injected(1, 1) = fluid;
    injected(3, 1) = fluid;
    injected.add_to(change, 299);

    // 6. Property-zone file.
    add_file(change, core::Companion_File(".mco"),
             [&] { return core::Mco_Blank_Minerals_Bytes(mco, s.Max_Zones); });

    // 7. Permeability and porosity from the new zones and zone values.
    core::Mco_File values;
    for (std::size_t n = 0; n < mco.size() && n < values.lines.size(); ++n)
        values.lines[n] = mco[n];
    values.lines_read = static_cast<int>(mco.size());
    for (const char* array : {".per", ".por"})
        writing(core::Companion_File(array),
                [&] { core::Build_Perm_Por(array, change, &values, &zone_map); });
    Data_Status(2, 1) = 2;
    Data_Status(10, 14) = 2;

    // 8. Initial temperature.
    Layer_Field(ncol, nrow, initial).add_to(change, 1402);
    Data_Status(3, 1) = 2;

    // 9. Flow boundaries: fixed at the tops of both tubes.
    Layer_Field bounds(ncol, nrow, 1);
    bounds(1, 1) = -1;
    bounds(3, 1) = -1;
    bounds.add_to(change, 5);
    Data_Status(2, 8) = 2;
    Data_Status(10, 5) = 1;
    Data_Status(10, 6) = 1;

    // 10. Run settings: flow and heat, coupling "C--P".
    add_file(change, core::Companion_File(".typ"), [&] { return core::Typ_File_Bytes(settings); });

    // 11. The settings and boundaries now defined. The thermal boundaries count as defined, so a
    //     model without ".hbo" gets one with no flow in every cell.
    for (int c = 1; c <= 4; ++c)
        Data_Status(10, c) = 2;
    if (const auto hbo = core::dataset_file_required(core::Dataset_Thermal_Boundaries);
        !core::dataset::holds_tables(hbo))
        add_file(change, hbo, [] { return core::Fresh_Array_Bytes(core::Dataset_Thermal_Boundaries, 1.0f); });
    Data_Status(3, 8) = 2;
    Data_Status(3, 9) = 2;

    // 12. Layer file; the model file and the menus go with the change.
    add_file(change, core::Companion_File(".l"), [] { return core::L_File_Bytes(); });
}

void Ghe_Model::undo() const {
    auto& s = core::state();
    s.Time_Unit = old_unit;
    s.Model_Header.NPER = old_periods;
    s.Period_Length(1) = old_length;
    s.Period_Time_Steps(1) = old_steps;
}

bool Commit_Ghe_Model(const Ghe_Model& model) {
    ErrorScope err{"TervanVertical", "GHE_Generator", Trap::Leave};
    err.step([&] {
        core::Commit_Model_Change([&](core::Model_Change& change) { model.add_to(change); },
                                  [&] { model.undo(); });
    });
    return !err.left();
}

bool GHE_Generator() {
    const std::optional<Ghe_Model> model = Read_Ghe_Model();
    return model && Commit_Ghe_Model(*model);
}

} // namespace qx::writer
