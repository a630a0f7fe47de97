#pragma once
// The exchanger design's work without a window: the checks of its OK with their messages and
// focus, the grid it lays out, and the generation (design file, "ghe.ini", orientation, grid,
// placement and the two monitoring points).

#include "core/formats/ghe_file.h"
#include "core/formats/ghe_ini_file.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qx::tools {

// The texts of the design dialog's fields and its two options.
struct Ghe_Design_Texts {
    std::string Length, Depth, Extent, Inner, Inner_and_Outer, Inner_thickness, Outer_thickness;
    bool Inner_Injection = true;
    std::string Model_Temp;
    std::string Inner_Cond, Outer_Cond, Model_Cond, Inner_Cap, Outer_Cap, Model_Cap, Model_Por, ModelPerm;
    std::string Op_length, Rest_length, Op_Rate, Rest_Rate, Op_Temp,
        Rest_Temp; // cycle, operation, rate, dT/day, temp, dT/year
    std::string TotalTime;
    bool Periodical = true;
};

// A refused design: the message (title "Input Error") and the field that gets the focus.
struct Ghe_Refusal {
    std::string message;
    std::string focus;
};

// The checks of OK in their order; the first that fails, or nothing.
std::optional<Ghe_Refusal> Ghe_Design_Check(const Ghe_Design_Texts& t);

// The design values: each field's leading number (0 without one).
core::Ghe_Design Ghe_Design_Values(const Ghe_Design_Texts& t);

// The exchanger grid of a design: column widths outward from the axis (index 0 is column 1), the
// twelve row widths from the top, and the monitoring points in the inner tube and the annular
// channel at the middle of row 1.
struct Ghe_Grid {
    std::int16_t NCOL = 0;
    std::vector<float> DELR, DELC;
    float Point1_X = 0, Point2_X = 0, Point_Y = 0;
};
Ghe_Grid Ghe_Grid_Layout(const core::Ghe_Design& d);

// What the operation periods dialog saved while it was open from the design dialog: the "ghe.ini"
// it would have written and its total time of operation. The design's OK writes them; its Cancel
// drops them.
struct Ghe_Kept_Periods {
    core::Ghe_Ini_Head head;
    std::int32_t count = 0;
    std::vector<std::string> tail; // line 15 and the period lines
    double days = 0;               // the first stress period is days x 24 hours
};

// The generation after the checks passed, in its order: the period table of an existing "ghe.ini"
// is read first (one without a readable table is reported and written without periods), or taken
// from `kept`; then ".ghe", "ghe.ini", with `kept` the first stress period and ".TRN", orientation 3
// with the menus and the description, the grid with its files, the placement and worksheet extent,
// monitoring points 1 and 2 with ".pol", the layer table, and Dialog_Cancelled false. A failing step
// goes to the error dialog (module "Ground_Heat_Exchanger", procedure "cmdOK_Click"); true when the
// generation ran to its end.
bool Generate_Ghe_Model(const Ghe_Design_Texts& t, const Ghe_Kept_Periods* kept = nullptr);

} // namespace qx::tools
