#include "structure/model_dimension.h"

#include "core/companion/grid_dimension.h"
#include "core/companion/layer_file.h"
#include "core/display/grid_coordinates.h"
#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "platform/files.h"
#include "platform/number_forms.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"
#include "platform/typed_numbers.h"
#include "writer/title_validation.h"

#include <cfloat>
#include <cmath>
#include <vector>

namespace qx::structure {

namespace {

// Cells of the largest grid whose coordinate tables are made (two singles a cell).
constexpr double kMaxCells = 16.0 * 1024 * 1024;

constexpr const char* kPositive = "Please enter a positive value.";

// The largest column or row count (the layers have a lower limit, kMaxLayers): the centre tables run
// to the count + 1, a 16-bit number too.
constexpr int kMaxCount = 32766;

std::optional<float> positive_size(const std::string& text) {
    double v = 0;
    try {
        v = read_typed_number(text);
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
    if (std::fabs(v) > FLT_MAX) return std::nullopt;
    const float f = static_cast<float>(v);
    if (!(f > 0)) return std::nullopt;
    return f;
}

// A typed count; a number beyond the double range gives an infinity of its sign.
double typed_count(const std::string& text) {
    try {
        return read_typed_number(text);
    } catch (const RuntimeError&) {
        const std::size_t first = text.find_first_not_of(" \t\r\n");
        return first != std::string::npos && text[first] == '-' ? -HUGE_VAL : HUGE_VAL;
    }
}

} // namespace

std::optional<Grid_Number_Refusal> Grid_Number_Check(const Grid_Number_Texts& texts,
                                                     Grid_Number_Values& values) {
    // A decimal comma or a thousands point would be read as another number.
    const struct {
        const std::string& text;
        const char* caption;
        const char* box;
    } typed[] = {{texts.Number_of_Columns, "Number of columns", "Number_of_Columns"},
                 {texts.Column_size, "Column size [m]", "Column_size"},
                 {texts.Number_of_Rows, "Number of rows", "Number_of_Rows"},
                 {texts.Row_Size, "Row size [m]", "Row_Size"},
                 {texts.Number_of_Layers,
                  core::Data_Status(2, 5) != 0 ? "Number of cross sections" : "Number of layers",
                  "Number_of_Layers"}};
    for (const auto& t : typed)
        if (auto refusal = typed_number_refusal(t.caption, t.text, true))
            return Grid_Number_Refusal{*refusal, "Error", MsgIcon::Exclamation, t.box};
    const auto column_size = positive_size(texts.Column_size);
    if (!column_size) return Grid_Number_Refusal{kPositive, "Error", MsgIcon::Question, "Column_size"};
    const auto row_size = positive_size(texts.Row_Size);
    if (!row_size) return Grid_Number_Refusal{kPositive, "Error", MsgIcon::Question, "Row_Size"};

    struct Count {
        const std::string& text;
        const char* caption;
        const char* box;
        std::int16_t& target;
        int most; // the largest count the box takes, as its refusal names it
    };
    Grid_Number_Values v;
    const Count counts[] = {
        {texts.Number_of_Columns, typed[0].caption, "Number_of_Columns", v.NCOL, kMaxCount},
        {texts.Number_of_Rows, typed[2].caption, "Number_of_Rows", v.NROW, kMaxCount},
        {texts.Number_of_Layers, typed[4].caption, "Number_of_Layers", v.NLAY, kMaxLayers},
    };
    for (const Count& c : counts) {
        // A count above the most its box takes (32766 columns or rows; 80 layers or cross sections:
        // "81", "32767", "40000", "1e400") is too large, in the one wording of typed numbers, naming
        // the box as the dialog shows it and the numbers it takes; one below 1 ("0", "-40000",
        // "-1e400") is not positive.
        const double count = std::nearbyint(typed_count(c.text));
        if (count > c.most)
            return Grid_Number_Refusal{too_large_refusal(c.caption, c.text, 1, c.most), "Error",
                                       MsgIcon::Exclamation, c.box};
        if (count < 1) return Grid_Number_Refusal{kPositive, "Error", MsgIcon::Question, c.box};
        c.target = to_int16(count);
    }
    if ((v.NCOL + 1.0) * (v.NROW + 1.0) > kMaxCells)
        return Grid_Number_Refusal{error_text(7), "Error", MsgIcon::Exclamation, ""};
    v.Column_size = *column_size;
    v.Row_Size = *row_size;
    values = v;
    return std::nullopt;
}

void Grid_Number_Save(const Grid_Number_Values& v) {
    core::State& s = core::state();
    auto& h = s.Model_Header;
    const int orientation = core::Data_Status(2, 5);

    // Everything OK changes, to put back when a write fails.
    const core::GridGeometry old_geometry = s;
    const core::LayerTable old_layers = s;
    const auto old_header = h;

    // ".l", ".xy" and the model file's counts are built first and replaced together.
    try {
        std::vector<FileReplacement> files;
        if (orientation == 2 || orientation == 3) {
            s.Layer_Type_Array(0) = 0;
            s.Layer_Real_Array(0) = 1.0f;
            h.NLAY = v.NLAY;
            files.push_back({resolve_nocase(core::Companion_File(".l")), core::L_File_Bytes()});
        }
        h.NCOL = v.NCOL;
        h.NROW = v.NROW;
        h.NLAY = v.NLAY;
        s.Dimension_Geometry(v.NCOL, v.NROW);
        for (int i = 1; i <= v.NCOL; ++i)
            s.DELR(i) = v.Column_size;
        for (int j = 1; j <= v.NROW; ++j)
            s.DELC(j) = v.Row_Size;
        const float width = static_cast<float>(v.NCOL) * v.Column_size;
        const float height = static_cast<float>(v.NROW) * v.Row_Size;
        s.Grid_Left = 0;
        s.Grid_Top = height;
        s.Grid_Angle = 0;
        s.Grid_Rad = 0;
        h.Sheet_X1 = 0;
        h.Sheet_Y1 = 0;
        h.Sheet_X2 = 2 * width;
        h.Sheet_Y2 = 2 * height;
        core::Calc_Cell_Coordinates();
        for (FileReplacement& f : core::Grid_Dimension_Files())
            files.push_back(std::move(f));
        replace_files_together(files, s.Model_File);
    } catch (...) {
        static_cast<core::GridGeometry&>(s) = old_geometry;
        static_cast<core::LayerTable&>(s) = old_layers;
        h = old_header;
        throw;
    }
    writer::Title_Grid_Orientation();
    // Layers that a shorter ".l" does not hold get the defaults, not what an earlier grid left.
    for (int k = 1; k < v.NLAY; ++k) {
        s.Layer_Type_Array(k) = 0;
        s.Layer_Real_Array(k) = 1.0f;
        s.Layer_Transmissivity_Option(k) = -1;
        s.Layer_Leakance_Option(k) = -1;
        s.Layer_Storage_Option(k) = -1;
        s.Layer_Interbed_Flag(k) = 0;
        s.Layer_Density_Flag(k) = 0;
    }
    std::int16_t ok = 0;
    core::Read_L_File(ok);
}

} // namespace qx::structure
