#include "writer/ghe_generator.h"

#include "chemdb/string_parts.h"
#include "core/arrays/dataset_file.h"
#include "core/arrays/dataset_numbers.h"
#include "core/arrays/perm_por.h"
#include "core/companion/layer_file.h"
#include "core/companion/stress_periods.h"
#include "core/formats/ghe_file.h"
#include "core/formats/mco_file.h"
#include "core/formats/typ_file.h"
#include "core/modelfile/status_table.h"
#include "core/modelfile/update_menus.h"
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

// The file of a dataset.
std::string dataset_file(std::int16_t dataset) {
    const auto p = core::dataset_new_file_name(dataset);
    return p ? p->string() : std::string();
}

// A field over the grid's cells holding `fill`, written as period 1, layer 1 of a dataset.
struct Layer_Field {
    VbArray<float, 3> values;
    Layer_Field(std::int16_t ncol, std::int16_t nrow, float fill) : values({1, ncol}, {1, nrow}, {1, 1}) {
        for (int j = 1; j <= nrow; ++j)
            for (int i = 1; i <= ncol; ++i)
                values(i, j, 1) = fill;
    }
    float& operator()(int i, int j) { return values(i, j, 1); }
    void write(std::int16_t dataset) const {
        std::int16_t ok = 0;
        writing(dataset_file(dataset), [&] { core::Copy_Array_Data(dataset, 1, 1, 1, values, ok, -1); });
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

bool GHE_Generator() {
    using core::Data_Status;
    auto& s = core::state();
    const std::int16_t ncol = s.Model_Header.NCOL, nrow = s.Model_Header.NROW;
    ErrorScope err{"TervanVertical", "GHE_Generator", Trap::Leave};

    // The exchanger file is read and checked whole before anything is written: a refused file
    // leaves every file and status cell as it was, so the next confirmed exit builds again.
    core::Ghe_Lines ghe;
    err.step([&] {
        if (ncol < 4 || nrow < 11) raise(9, "The exchanger grid needs 4 columns and 11 rows");
        ghe = core::Read_Ghe_File(core::Companion_File(".ghe"));
    });
    auto line = [&](int n) { return ghe[static_cast<std::size_t>(n - 1)]; };
    float L = 0, r = 0, Q = 0, length = 0, steps = 0, fluid = 0, initial = 0;
    std::vector<std::string> mco;
    err.step([&] {
        L = core::Ghe_Single(line(2));
        r = core::Ghe_Single(line(5));
        Q = core::Ghe_Single(line(23));
        if (!(Q > 0) || !(r > 0) || !(L > 0))
            throw Refusal(5, "The exchanger file gives no positive rate, radius or length.");
        // One period in hours, time steps of a tenth of the inner tube's pore volume.
        length = core::Ghe_Single(line(27)) * 24.0f;
        const float pore = s.Pi_Value * r * r * (L / 10.0f) * 0.9f;
        const float dt = pore / (2.0f * Q / 3600.0f);
        steps = std::floor(length * 3600.0f / dt);
        if (!(dt > 0) || !std::isfinite(steps)) raise(6, "The time step of the exchanger comes out 0");
        fluid = core::Ghe_Single(line(25));
        initial = core::Ghe_Single(line(10));
        mco = mco_lines(line, s.Max_Zones);
    });
    if (err.left()) return false;
    const bool inner = trim_blanks(line(9)) == "INNER";

    // 1. Zone map: tubes 1, inner wall 2, outer wall and foot 3, ground 4.
    err.step([&] {
        Layer_Field zones(ncol, nrow, 4);
        for (int j = 1; j <= 10; ++j) {
            zones(1, j) = 1;
            zones(2, j) = 2;
            zones(3, j) = 1;
            zones(4, j) = 3;
        }
        for (int i = 1; i <= 4; ++i)
            zones(i, 11) = 3;
        zones.write(1403);
        Data_Status(3, 12) = 2;
    });

    // 3. Time table.
    err.step([&] {
        s.Simulation_Mode = 2;
        Data_Status(1, 3) = 1;
        Data_Status(1, 4) = 2;
        s.Time_Unit = 3;
        s.Model_Header.NPER = 1;
        s.Period_Length(1) = length;
        s.Period_Time_Steps(1) = steps;
        writing(core::Companion_File(".TRN"), [] { core::Write_TRN_File(); });
    });

    // 4. Well rates: in at the top of the injection tube, out at its bottom, the reverse in the other.
    err.step([&] {
        const float q = Q / 3600.0f;
        const float sign = inner ? 1.0f : -1.0f;
        Layer_Field wells(ncol, nrow, 0);
        wells(1, 1) = sign * q;
        wells(1, 10) = -sign * q;
        wells(3, 10) = sign * q;
        wells(3, 1) = -sign * q;
        wells.write(11);
        Data_Status(4, 3) = 2;
    });

    // 5. Temperature of the injected water.
    err.step([&] {
        Layer_Field injected(ncol, nrow, 0);
        if (inner) injected(1, 1) = fluid;
        injected(3, 1) = fluid;
        injected.write(299);
    });

    // 6. Property-zone file.
    err.step([&] {
        const std::string path = core::Companion_File(".mco");
        writing(path, [&] { core::Write_Mco_Blank_Minerals(path, mco, s.Max_Zones); });
    });

    // 7. Permeability and porosity from the zones; their failures are reported by themselves and
    //    end the build.
    bool perm_por = false;
    err.step([&] {
        perm_por = core::Write_Perm_Por(".per") && core::Write_Perm_Por(".por");
        if (!perm_por) return;
        Data_Status(2, 1) = 2;
        Data_Status(10, 14) = 2;
    });
    if (!perm_por) return false;

    // 8. Initial temperature.
    err.step([&] {
        Layer_Field(ncol, nrow, initial).write(1402);
        Data_Status(3, 1) = 2;
    });

    // 9. Flow boundaries: fixed at the tops of both tubes.
    err.step([&] {
        Layer_Field bounds(ncol, nrow, 1);
        bounds(1, 1) = -1;
        bounds(3, 1) = -1;
        bounds.write(5);
        Data_Status(2, 8) = 2;
        Data_Status(10, 5) = 1;
        Data_Status(10, 6) = 1;
    });

    // 10. Run settings: flow and heat, coupling "C--P".
    err.step([&] {
        const std::string typ = core::Companion_File(".typ");
        core::Typ_File f = core::Read_Typ_File(typ);
        if (!f.complete) raise(62, "The run settings file " + typ + " has fewer than 20 entries");
        f.line(1) = "FI---";
        f.line(2) = "C--P";
        writing(typ, [&] { core::Write_Typ_File(typ, f); });
    });

    // 11. The settings and boundaries now defined. The thermal boundaries count as defined, so a
    //     model without ".hbo" gets one with no flow in every cell.
    err.step([&] {
        for (int c = 1; c <= 4; ++c)
            Data_Status(10, c) = 2;
        std::int16_t created = 0;
        writing(dataset_file(1405), [&] { core::Write_Array(1405, created, 1.0f); });
        Data_Status(3, 8) = 2;
        Data_Status(3, 9) = 2;
    });

    // 12. Layer file and menus (which write the model file).
    err.step([] { writing(core::Companion_File(".l"), [] { core::Write_L_File(); }); });
    err.step([&] { writing(s.Model_File, [] { core::Update_Menus(); }); });
    return !err.left();
}

} // namespace qx::writer
