/*
 * Builds the ordered table that ties each model file key to the variable holding its value. A row
 * joins section, key, value form, default text and length limit to an accessor, a function that
 * takes a State and returns a reference to the variable inside it. The table itself points at no
 * model, so the same rows serve whichever State a caller passes in. The rows are put together on
 * the first call of Model_File_Keys and kept from then on. Their sequence is the written order of
 * the file, so moving a row moves its key there.
 */
#include "core/modelfile/model_file_keys.h"

namespace qx::core {

namespace {

// The KEY macro gives this limit to each of its rows, text rows included, so LabelPrefix and
// LabelSuffix are read from at most 19 characters. A row that needs more has its max_length
// changed after its list is built.
constexpr std::size_t Number_Length = 19; // characters a number or label is read from
// Replaces the usual limit for the eight P1 and P2 coordinate rows of GeoReference.
constexpr std::size_t Reference_Length = 119;
// The largest std::size_t value, which the header defines as no limit. It goes to the rows that
// hold a file path, FILE#1 to FILE#8 and Basemap, since a path can easily pass 19 characters.
constexpr std::size_t No_Limit = std::string::npos;

// One key held in `var` (an expression on the state `s`); further fields of Model_File_Key may follow.
#define KEY(section, key, form, def, var, ...)                                                               \
    Model_File_Key {                                                                                         \
        section, key, Key_Form::form, def, Number_Length, Key_Ref([](State & s) -> auto& { return s.var; }), \
            __VA_ARGS__                                                                                      \
    }

// Joins four groups in written order: the general and display keys, the map overlays, the rows of
// `geo`, and the status table. In KEY the lambda returns auto&, so the type of the named variable
// alone picks the alternative of Key_Ref. A variable that is not a 16-bit or 32-bit integer, a
// float or a string therefore does not compile. The value form is given separately and is not
// checked against that type, so a new row has to name a form that fits its variable.
std::vector<Model_File_Key> build() {
    // Arguments after the variable fill `read`, `remap_from` and `remap_to`. RECHARGE ends in
    // true, 0, 1, so a 0 in the file is read as 1, and BCF_VERSION turns a 0 into 2. Rows without
    // these arguments keep the defaults of the struct: they are read, and 0 to 0 changes nothing.
    // To give a remap, `read` has to be written out too, because the fields are filled by
    // position.
    std::vector<Model_File_Key> k = {
        KEY("OPTIONS", "NO_MODPATH_ANYWAY", Flag, "-1", No_Modpath_Anyway),
        KEY("OPTIONS", "SIMULATION_MODE", Integer, "1", Simulation_Mode),
        KEY("OPTIONS", "RECHARGE", Integer, "1", Model_Header.Recharge_Flag, true, 0, 1),
        KEY("OPTIONS", "EVAPOTRANSPIRATION", Integer, "1", Model_Header.Evapotranspiration_Flag, true, 0, 1),
        KEY("OPTIONS", "BCF_VERSION", Integer, "2", Model_Header.BCF_Version, true, 0, 2),
        KEY("OPTIONS", "HNOFLO", Real, "-999.99", HNOFLO),
        KEY("OPTIONS", "HDRY", Real, "-1E+30", HDRY),
        KEY("OPTIONS", "CINACT", Real, "1E+30", CINACT),

        KEY("DIMENSION", "NX", Integer, "30", Model_Header.NCOL),
        KEY("DIMENSION", "NY", Integer, "30", Model_Header.NROW),
        KEY("DIMENSION", "NZ", Integer, "1", Model_Header.NLAY),
        KEY("DIMENSION", "SHEET_X1", Real, "0", Model_Header.Sheet_X1),
        KEY("DIMENSION", "SHEET_Y1", Real, "0", Model_Header.Sheet_Y1),
        KEY("DIMENSION", "SHEET_X2", Real, "1000", Model_Header.Sheet_X2),
        KEY("DIMENSION", "SHEET_Y2", Real, "1000", Model_Header.Sheet_Y2),

        KEY("GRIDPOSITION", "LEFT", Real, "0", Grid_Left),
        KEY("GRIDPOSITION", "TOP", Real, "0", Grid_Top),
        KEY("GRIDPOSITION", "RAD", Real, "0", Grid_Rad),
        KEY("GRIDPOSITION", "ANGLE", Real, "0", Grid_Angle),
        KEY("GRIDPOSITION", "MOVED", RoundedInteger, "0", Grid_Moved),

        KEY("COLOR", "MESH", Long, "12632256", Color_Mesh),
        KEY("COLOR", "INACTIVE_CELL", Long, "8421504", Color_Inactive_Cell),
        KEY("COLOR", "FIXEDHEAD_CELL", Long, "8388608", Color_FixedHead_Cell),
        KEY("COLOR", "FIXEDCONC_CELL", Long, "4227327", Color_FixedConc_Cell),
        KEY("COLOR", "GHB_CELL", Long, "16448", Color_Ghb_Cell),
        KEY("COLOR", "DISCHARGE_WELL", Long, "255", Color_Discharge_Well),
        KEY("COLOR", "RECHARGE_WELL", Long, "16711680", Color_Recharge_Well),
        KEY("COLOR", "DRAIN", Long, "8454143", Color_Drain),
        KEY("COLOR", "RIVER", Long, "16776960", Color_River),
        KEY("COLOR", "Horizontal-Flow-Barriers", Long, "0", Color_Horizontal_Flow_Barriers),
        KEY("COLOR", "Bores", Long, "0", Color_Bores),
        KEY("COLOR", "Contours", Long, "255", Color_Contours),
        KEY("COLOR", "Reservoir", Long, "8404992", Color_Reservoir),
        KEY("COLOR", "DIGI_POINTS", Long, "0", Color_Digi_Points),
        KEY("COLOR", "CHD", Long, "7404992", Color_Chd),
        KEY("COLOR", "TVSC", Long, "9685503", Color_Tvsc),
        KEY("COLOR", "MinContour", Real, "16711680", Spectrum_Value_1),
        KEY("COLOR", "MaxContour", Real, "16711680", Spectrum_Value_2),
        KEY("COLOR", "MinFill", Real, "65280", Spectrum_Value_3),
        KEY("COLOR", "MaxFill", Real, "8388608", Spectrum_Value_4),
        KEY("COLOR", "MinTrace", Long, "16711680", Color_Min_Trace),
        KEY("COLOR", "MaxTrace", Long, "8388608", Color_Max_Trace),

        KEY("GRID_APPEARANCE", "MESH", Flag, "-1", Show_Mesh),
        KEY("GRID_APPEARANCE", "INACTIVE_CELL", Flag, "-1", Show_Inactive_Cell),
        KEY("GRID_APPEARANCE", "FIXEDHEAD_CELL", Flag, "-1", Show_Fixedhead_Cell),
        KEY("GRID_APPEARANCE", "FIXEDCONC_CELL", Flag, "-1", Show_Fixedconc_Cell),
        KEY("GRID_APPEARANCE", "GHB_CELL", Flag, "-1", Show_Ghb_Cell),
        KEY("GRID_APPEARANCE", "DISCHARGE_WELL", Flag, "-1", Show_Discharge_Well),
        KEY("GRID_APPEARANCE", "RECHARGE_WELL", Flag, "-1", Show_Recharge_Well),
        KEY("GRID_APPEARANCE", "DRAIN", Flag, "-1", Show_Drain),
        KEY("GRID_APPEARANCE", "RIVER", Flag, "-1", Show_River),
        KEY("GRID_APPEARANCE", "Horizontal-Flow-Barriers", Flag, "-1", Show_Horizontal_Flow_Barriers),
        KEY("GRID_APPEARANCE", "ZONES", Flag, "0", Show_Zones),
        KEY("GRID_APPEARANCE", "BORES", Flag, "-1", Show_Bores),
        KEY("GRID_APPEARANCE", "CONTOURS", Flag, "0", Show_Contours),
        KEY("GRID_APPEARANCE", "Contour_lines", Flag, "-1", Show_Contour_Lines),
        KEY("GRID_APPEARANCE", "DisplayFullExtent", Flag, "0", Show_Displayfullextent),
        KEY("GRID_APPEARANCE", "Fill CONTOURS", Flag, "0", Show_Fill_Contours),
        KEY("GRID_APPEARANCE", "IGNORE_INACTIVE", Flag, "-1", Show_Ignore_Inactive),
        KEY("GRID_APPEARANCE", "RESERVOIR", Flag, "-1", Show_Reservoir),
        KEY("GRID_APPEARANCE", "DIGI_POINTS", Flag, "-1", Show_Digi_Points),
        KEY("GRID_APPEARANCE", "Time-variant_specified-head", Flag, "-1", Show_Time_Variant_Specified_Head),
        KEY("GRID_APPEARANCE", "Time-variant_specified-conc", Flag, "-1", Show_Time_Variant_Specified_Conc),

        KEY("CONTOURS", "LabelStyle", Integer, "1", Label_Format_Kind),
        KEY("CONTOURS", "DataSource", Integer, "0", Contour_Data_Source),
        KEY("CONTOURS", "Decimal", Integer, "2", Label_Decimals),
        KEY("CONTOURS", "LabelPrefix", Text, "", Label_Format_1),
        KEY("CONTOURS", "LabelSuffix", Text, "", Label_Format_2),
        KEY("CONTOURS", "LabelUphill", Flag, "-1", Contour_Option),
    };

    // Eight map overlays, six keys each, map after map.
    for (int n = 1; n <= 8; ++n) {
        // The number goes straight after the key name: for n = 1 the six keys are FILE#1,
        // SHIFT_X1, SHIFT_Y1, FACTOR1, DISPLAY1 and COLOR1.
        const std::string i = std::to_string(n);
        // Captures n by value because the accessors run long after this loop has ended; a
        // reference to n would dangle by then. Each accessor below keeps its own copy of `map` for
        // the same reason. The overlay is looked up anew on each call, in the State passed in.
        auto map = [n](State& s) -> Map_Overlay& { return s.DXF_Map_List(n); };
        // The return type has to be spelled out in these accessors. Without it the lambda would
        // return a copy of the member, which cannot bind to the reference that Key_Ref asks for,
        // and the row would not compile.
        k.push_back({"DXF_MAPS", "FILE#" + i, Key_Form::Text, "", No_Limit,
                     Key_Ref([map](State& s) -> std::string& { return map(s).File; })});
        k.push_back({"DXF_MAPS", "SHIFT_X" + i, Key_Form::Real, "0", Number_Length,
                     Key_Ref([map](State& s) -> float& { return map(s).Shift_X; })});
        k.push_back({"DXF_MAPS", "SHIFT_Y" + i, Key_Form::Real, "0", Number_Length,
                     Key_Ref([map](State& s) -> float& { return map(s).Shift_Y; })});
        k.push_back({"DXF_MAPS", "FACTOR" + i, Key_Form::Real, "1", Number_Length,
                     Key_Ref([map](State& s) -> float& { return map(s).Factor; })});
        // The remap from 2 to -1 makes DISPLAY1=2 in a file read as -1, the true value of a Flag.
        // A 0 or a -1 is read unchanged.
        k.push_back({"DXF_MAPS", "DISPLAY" + i, Key_Form::Flag, "0", Number_Length,
                     Key_Ref([map](State& s) -> std::int16_t& { return map(s).Display; }), true, 2, -1});
        // Last of the six keys of one map, so COLOR1 is followed by FILE#2. The 32-bit member
        // needs the Long form, as Integer covers only 16 bits.
        k.push_back({"DXF_MAPS", "COLOR" + i, Key_Form::Long, "0", Number_Length,
                     Key_Ref([map](State& s) -> std::int32_t& { return map(s).Color; })});
    }

    // Kept apart from `k` so that the first rows can be reached by small fixed positions when
    // their limits are changed below. Despite the name only the first ten rows belong to
    // GeoReference; the rest carry solver settings, ASCII flags, output control, water budget and
    // curve options. The "display time" row of Animation passes false for `read`, so it is written
    // to the file but not taken from it.
    std::vector<Model_File_Key> geo = {
        KEY("GeoReference", "basemap_visible", Integer, "0", BaseMap_Mode),
        KEY("GeoReference", "Basemap", Text, "", BaseMap_File),
        KEY("GeoReference", "P1_PixelX", Long, "", BaseMap_Px1),
        KEY("GeoReference", "P1_PixelY", Long, "", BaseMap_Py1),
        KEY("GeoReference", "P1_RealX", Real, "", BaseMap_X1),
        KEY("GeoReference", "P1_RealY", Real, "", BaseMap_Y1),
        KEY("GeoReference", "P2_PixelX", Long, "", BaseMap_Px2),
        KEY("GeoReference", "P2_PixelY", Long, "", BaseMap_Py2),
        KEY("GeoReference", "P2_RealX", Real, "", BaseMap_X2),
        KEY("GeoReference", "P2_RealY", Real, "", BaseMap_Y2),

        KEY("WETDRY", "WETTING_FACTOR", Real, ".1", WETDRY_WETTING_FACTOR),
        KEY("WETDRY", "INTERVAL", Integer, "1", WETDRY_INTERVAL),
        KEY("WETDRY", "EQUATION", Integer, "0", WETDRY_EQUATION),
        KEY("DENSITY", "REFERENCE_DENSITY", Real, "1", DENSITY_REFERENCE_DENSITY),
        KEY("MTRCT2", "ISOTHERM", Integer, "1", Value_Display_Mode),
        KEY("MTRCT2", "REACTION", Integer, "0", Value_Display_Flag),
        KEY("SIP1", "MXITER", Integer, "200", SIP1_MXITER),
        KEY("SIP1", "NPARM", Integer, "5", SIP1_NPARM),
        KEY("SIP1", "ACCL", Real, "1", SIP1_ACCL),
        KEY("SIP1", "HCLOSE", Real, "0.001", SIP1_HCLOSE),
        KEY("SIP1", "IPCALC", Integer, "1", SIP1_IPCALC),
        KEY("SIP1", "WSEED", Real, "0", SIP1_WSEED),
        KEY("SIP1", "IPRSIP", Integer, "1", SIP1_IPRSIP),
        KEY("SSOR1", "MXITER", Integer, "200", SSOR1_MXITER),
        KEY("SSOR1", "ACCL", Real, "1", SSOR1_ACCL),
        KEY("SSOR1", "HCLOSE", Real, "0.001", SSOR1_HCLOSE),
        KEY("SSOR1", "IPRSOR", Integer, "1", SSOR1_IPRSOR),
        KEY("PCG2", "MXITER", Integer, "50", PCG2_MXITER),
        KEY("PCG2", "ITER1", Integer, "30", PCG2_ITER1),
        KEY("PCG2", "NPCOND", Integer, "1", PCG2_NPCOND),
        KEY("PCG2", "HCLOSE", Real, "0.001", PCG2_HCLOSE),
        KEY("PCG2", "RCLOSE", Real, "0.001", PCG2_RCLOSE),
        KEY("PCG2", "RELAX", Real, "1", PCG2_RELAX),
        KEY("PCG2", "NBPOL", RoundedInteger, "1", PCG2_NBPOL),
        KEY("PCG2", "IPRPCG", Integer, "1", PCG2_IPRPCG),
        KEY("PCG2", "MUTPCG", Integer, "0", PCG2_MUTPCG),
        KEY("PCG2", "IPCGCD", Integer, "0", PCG2_IPCGCD),
        KEY("DE45", "MXITER", Integer, "500", DE45_MXITER),
        KEY("DE45", "IPRD4", Integer, "1", DE45_IPRD4),
        KEY("DE45", "MUTD4", Integer, "0", DE45_MUTD4),
        KEY("DE45", "IFREQ", Integer, "3", DE45_IFREQ),
        KEY("DE45", "MXUP", Real, "0", DE45_MXUP),
        KEY("DE45", "MXLOW", Real, "0", DE45_MXLOW),
        KEY("DE45", "MXBW", Real, "0", DE45_MXBW),
        KEY("DE45", "HCLOSE", Real, "0.001", DE45_HCLOSE),
        KEY("DE45", "ACCL", Real, "1", DE45_ACCL),
        KEY("RES1", "OPTION", Integer, "2", RES1_OPTION),
        KEY("RES1", "Make_Table", Flag, "-1", RES1_Make_Table),
        KEY("RES1", "NPTS", Integer, "10", RES1_NPTS),
        KEY("MODFLOW_ASCII_FLAGS", "OC", Integer, "0", MODFLOW_ASCII_FLAGS_OC),
        KEY("MODFLOW_ASCII_FLAGS", "BAS1", Integer, "0", MODFLOW_ASCII_FLAGS_BAS1),
        KEY("MODFLOW_ASCII_FLAGS", "BCF", Integer, "0", MODFLOW_ASCII_FLAGS_BCF),
        KEY("MODFLOW_ASCII_FLAGS", "DRN1", Integer, "0", MODFLOW_ASCII_FLAGS_DRN1),
        KEY("MODFLOW_ASCII_FLAGS", "GHB1", Integer, "0", MODFLOW_ASCII_FLAGS_GHB1),
        KEY("MODFLOW_ASCII_FLAGS", "RIV1", Integer, "0", MODFLOW_ASCII_FLAGS_RIV1),
        KEY("MODFLOW_ASCII_FLAGS", "STR1", Integer, "0", MODFLOW_ASCII_FLAGS_STR1),
        KEY("MODFLOW_ASCII_FLAGS", "WEL1", Integer, "0", MODFLOW_ASCII_FLAGS_WEL1),
        KEY("MODFLOW_ASCII_FLAGS", "HFB1", Integer, "0", MODFLOW_ASCII_FLAGS_HFB1),
        KEY("MODFLOW_ASCII_FLAGS", "IBS1", Integer, "0", MODFLOW_ASCII_FLAGS_IBS1),
        KEY("MODFLOW_ASCII_FLAGS", "CHD1", Integer, "0", MODFLOW_ASCII_FLAGS_CHD1),
        KEY("MODFLOW_ASCII_FLAGS", "EVT1", Integer, "0", MODFLOW_ASCII_FLAGS_EVT1),
        KEY("MODFLOW_ASCII_FLAGS", "RCH1", Integer, "0", MODFLOW_ASCII_FLAGS_RCH1),
        KEY("MODFLOW_ASCII_FLAGS", "RES1", Integer, "0", MODFLOW_ASCII_FLAGS_RES1),
        KEY("MODFLOW_ASCII_FLAGS", "SIP1", Integer, "0", MODFLOW_ASCII_FLAGS_SIP1),
        KEY("MODFLOW_ASCII_FLAGS", "SSOR1", Integer, "0", MODFLOW_ASCII_FLAGS_SSOR1),
        KEY("MODFLOW_ASCII_FLAGS", "PCG2", Integer, "0", MODFLOW_ASCII_FLAGS_PCG2),
        KEY("MODFLOW_ASCII_FLAGS", "DE45", Integer, "0", MODFLOW_ASCII_FLAGS_DE45),
        KEY("MODFLOW_ASCII_FLAGS", "MPATH1", Integer, "0", MODFLOW_ASCII_FLAGS_MPATH1),
        KEY("MODFLOW_ASCII_FLAGS", "MPATH3", Integer, "0", MODFLOW_ASCII_FLAGS_MPATH3),
        KEY("MODFLOW_ASCII_FLAGS", "DEN1", Integer, "0", MODFLOW_ASCII_FLAGS_DEN1),
        KEY("MT3D_ASCII_FLAGS", "MTBTN1", Integer, "0", MT3D_ASCII_FLAGS_MTBTN1),
        KEY("MT3D_ASCII_FLAGS", "MTSSM1", Integer, "0", MT3D_ASCII_FLAGS_MTSSM1),
        KEY("MT3D_ASCII_FLAGS", "MTRCT1", Integer, "0", MT3D_ASCII_FLAGS_MTRCT1),
        KEY("MT3D_ASCII_FLAGS", "MTADV1", Integer, "0", MT3D_ASCII_FLAGS_MTADV1),
        KEY("MT3D_ASCII_FLAGS", "MTDSP1", Integer, "0", MT3D_ASCII_FLAGS_MTDSP1),
        KEY("MT3D_ASCII_FLAGS", "MTRCT2", Integer, "0", MT3D_ASCII_FLAGS_MTRCT2),
        KEY("MOC3D_ASCII_FLAGS", "MOCMAIN", Integer, "0", MOC3D_ASCII_FLAGS_MOCMAIN),
        KEY("MOC3D_ASCII_FLAGS", "MOCCRCH", Integer, "0", MOC3D_ASCII_FLAGS_MOCCRCH),
        KEY("MOC3D_ASCII_FLAGS", "MOCOBS", Integer, "0", MOC3D_ASCII_FLAGS_MOCOBS),
        KEY("MT3DMS_ASCII_FLAGS", "MTMSADV1", Integer, "0", MT3DMS_ASCII_FLAGS_MTMSADV1),
        KEY("MT3DMS_ASCII_FLAGS", "MTMSBTN1", Integer, "0", MT3DMS_ASCII_FLAGS_MTMSBTN1),
        KEY("MT3DMS_ASCII_FLAGS", "MTMSDSP1", Integer, "0", MT3DMS_ASCII_FLAGS_MTMSDSP1),
        KEY("MT3DMS_ASCII_FLAGS", "MTMSGCG1", Integer, "0", MT3DMS_ASCII_FLAGS_MTMSGCG1),
        KEY("MT3DMS_ASCII_FLAGS", "MTMSRCT1", Integer, "0", MT3DMS_ASCII_FLAGS_MTMSRCT1),
        KEY("MT3DMS_ASCII_FLAGS", "MTMSRCT2", Integer, "0", MT3DMS_ASCII_FLAGS_MTMSRCT2),
        KEY("MT3DMS_ASCII_FLAGS", "MTMSSSM1", Integer, "0", MT3DMS_ASCII_FLAGS_MTMSSSM1),
        KEY("Output Control", "ICBCFL", Flag, "-1", Output_Control_ICBCFL),
        KEY("Output Control", "IHDSV", Flag, "-1", Output_Control_IHDSV),
        KEY("Output Control", "IDDSV", Flag, "-1", Output_Control_IDDSV),
        KEY("Output Control", "ISUBSV", Flag, "-1", Output_Control_ISUBSV),
        KEY("Output Control", "ICOMSV", Flag, "-1", Output_Control_ICOMSV),
        KEY("Output Control", "IHCSV", Flag, "-1", Output_Control_IHCSV),
        KEY("Output Control", "IECHO", Flag, "0", Output_Control_IECHO),
        KEY("Output Control", "IMT3D", Flag, "-1", Output_Control_IMT3D),
        KEY("Output Control", "IPERIOD", Integer, "1", Output_Control_IPERIOD),
        KEY("Output Control", "ISTEP", Integer, "1", Output_Control_ISTEP),
        KEY("Output Control", "IFMTCN", Integer, "0", Output_Control_IFMTCN),
        KEY("Output Control", "IFMTNP", Integer, "0", Output_Control_IFMTNP),
        KEY("Output Control", "IFMTRF", Integer, "0", Output_Control_IFMTRF),
        KEY("Output Control", "IFMTDP", Integer, "0", Output_Control_IFMTDP),
        KEY("Output Control", "SAVUCN", Flag, "-1", Output_Control_SAVUCN),
        KEY("Output Control", "SAVCBM", Flag, "-1", Output_Control_SAVCBM),
        KEY("Animation", "display time", Real, "0", Animation_Display_Time, false),
        KEY("Water Budget", "PERIOD", Integer, "1", Water_Budget_PERIOD),
        KEY("Water Budget", "STEP", Integer, "1", Water_Budget_STEP),
        KEY("Curve", "Plot_Calculated", Flag, "-1", Curve_Plot_Calculated),
        KEY("Curve", "Plot_Observed", Flag, "-1", Curve_Plot_Observed),
        KEY("Curve", "Plot_H_Gird", Flag, "0", Curve_Plot_H_Gird),
        KEY("Curve", "Plot_V_Gird", Flag, "0", Curve_Plot_V_Gird),
        KEY("Curve", "AutoAdjustMinMax", Flag, "-1", Curve_AutoAdjustMinMax),
        KEY("Curve", "GraphType", Integer, "0", Curve_GraphType),
    };
    // Position 1, counted from 0, is the Basemap row. A row added or moved at the head of `geo`
    // shifts this position and the range below, and the limits would then land on other keys
    // without any error.
    geo[1].max_length = No_Limit; // a path
    // Positions 2 to 9 run from P1_PixelX to P2_RealY. Position 10 is WETTING_FACTOR, which keeps
    // the 19 characters set by KEY.
    for (std::size_t i = 2; i < 10; ++i)
        geo[i].max_length = Reference_Length;
    // Copies the rows, so the limits must be changed before this step; a later change to `geo`
    // would not reach `k`. Inserting here places them after COLOR8 of the last overlay and before
    // the MENU_ keys.
    k.insert(k.end(), geo.begin(), geo.end());

    // The status table, i outer and j inner.
    for (int i = 1; i <= 15; ++i)
        for (int j = 1; j <= 15; ++j)
            k.push_back({"MENUSTATE", "MENU_" + std::to_string(i) + "_" + std::to_string(j),
                         Key_Form::Integer, "0", Number_Length, Key_Ref([i, j](State& s) -> std::int16_t& {
                             // Both indices are captured by value, as the loops are over when the
                             // accessor runs. Key MENU_2_5 leads to cell (2, 5), and the inner
                             // loop makes MENU_1_2 follow MENU_1_1. The cell is taken from the
                             // State passed in, not through the free function Data_Status, which
                             // would always use the open model. The loops stop at 15 because an
                             // index outside 1 to 15 raises an error.
                             return s.Model_Header.Data_Status(i, j);
                         })});
    return k;
}

#undef KEY

} // namespace

// Hands out the same vector on each call, so the reference stays valid for the rest of the run and
// callers need no copy. The rows are const, yet the reference an accessor returns is writable:
// that is how one table can serve both reading into a State and writing from it.
const std::vector<Model_File_Key>& Model_File_Keys() {
    // A function-local static is built once, on the first call, and C++ makes other threads wait
    // until that is done. If build() throws, nothing is kept and the next call tries again.
    static const std::vector<Model_File_Key> keys = build();
    return keys;
}

} // namespace qx::core
