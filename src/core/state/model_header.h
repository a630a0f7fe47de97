#pragma once
// The model header record with its status table, the model options and markers, and the
// settings of the model-file sections that only the model-file reader and writer use.

#include <cstdint>

#include "platform/fixed_text.h"
#include "platform/vb_array.h"

namespace qx::core {

// The header of the open model; copied as one record to and from `Model_Header_Backup`.
struct Model_Header_Record {
    // Status table, both indices 1 To 15: defined items (2), the edited mark (1, 2), mode codes.
    VbArray<std::int16_t, 2> Data_Status{{1, 15}, {1, 15}};
    std::int16_t Recharge_Flag = 0;
    std::int16_t Evapotranspiration_Flag = 0;
    std::int16_t BCF_Version = 0;
    std::int16_t NCOL = 0; // grid columns (the simulator files' IDIM)
    std::int16_t NROW = 0; // grid rows (JDIM)
    std::int16_t NLAY = 0; // grid layers (KDIM)
    std::int16_t NPER = 0; // stress periods
    FixedText<132> Model_Description;
    float Sheet_X1 = 0, Sheet_Y1 = 0, Sheet_X2 = 0, Sheet_Y2 = 0; // worksheet extent, world units

    friend bool operator==(const Model_Header_Record&, const Model_Header_Record&) = default;
};

// Model options and no-data markers of the model file.
struct ModelOptions {
    std::int16_t Simulation_Mode = 0;   // steady or transient switch
    std::int16_t No_Modpath_Anyway = 0; // flag
    float HNOFLO = 0;                   // marker of no-flow cells
    float HDRY = 0;                     // marker of dry cells
    float CINACT = 0;                   // marker of inactive concentrations
};

// Values of the model-file sections that only the model-file reader and writer use (rewetting,
// density, solver packages, package flags, output control, animation, water budget and curves),
// each named after its section and key. [MTRCT2] is held in Value_Display_Mode/_Flag.
struct ModelFileSettings {
    // [WETDRY]
    std::int16_t WETDRY_INTERVAL = 0, WETDRY_EQUATION = 0;
    float WETDRY_WETTING_FACTOR = 0;
    // [DENSITY]
    float DENSITY_REFERENCE_DENSITY = 0;
    // [MTRCT2]
    // [SIP1]
    std::int16_t SIP1_MXITER = 0, SIP1_NPARM = 0, SIP1_IPCALC = 0, SIP1_IPRSIP = 0;
    float SIP1_ACCL = 0, SIP1_HCLOSE = 0, SIP1_WSEED = 0;
    // [SSOR1]
    std::int16_t SSOR1_MXITER = 0, SSOR1_IPRSOR = 0;
    float SSOR1_ACCL = 0, SSOR1_HCLOSE = 0;
    // [PCG2]
    std::int16_t PCG2_MXITER = 0, PCG2_ITER1 = 0, PCG2_NPCOND = 0, PCG2_NBPOL = 0, PCG2_IPRPCG = 0,
                 PCG2_MUTPCG = 0, PCG2_IPCGCD = 0;
    float PCG2_HCLOSE = 0, PCG2_RCLOSE = 0, PCG2_RELAX = 0;
    // [DE45]
    std::int16_t DE45_MXITER = 0, DE45_IPRD4 = 0, DE45_MUTD4 = 0, DE45_IFREQ = 0;
    float DE45_MXUP = 0, DE45_MXLOW = 0, DE45_MXBW = 0, DE45_HCLOSE = 0, DE45_ACCL = 0;
    // [RES1]
    std::int16_t RES1_OPTION = 0, RES1_Make_Table = 0, RES1_NPTS = 0;
    // [MODFLOW_ASCII_FLAGS]
    std::int16_t MODFLOW_ASCII_FLAGS_OC = 0, MODFLOW_ASCII_FLAGS_BAS1 = 0, MODFLOW_ASCII_FLAGS_BCF = 0,
                 MODFLOW_ASCII_FLAGS_DRN1 = 0, MODFLOW_ASCII_FLAGS_GHB1 = 0, MODFLOW_ASCII_FLAGS_RIV1 = 0,
                 MODFLOW_ASCII_FLAGS_STR1 = 0, MODFLOW_ASCII_FLAGS_WEL1 = 0, MODFLOW_ASCII_FLAGS_HFB1 = 0,
                 MODFLOW_ASCII_FLAGS_IBS1 = 0, MODFLOW_ASCII_FLAGS_CHD1 = 0, MODFLOW_ASCII_FLAGS_EVT1 = 0,
                 MODFLOW_ASCII_FLAGS_RCH1 = 0, MODFLOW_ASCII_FLAGS_RES1 = 0, MODFLOW_ASCII_FLAGS_SIP1 = 0,
                 MODFLOW_ASCII_FLAGS_SSOR1 = 0, MODFLOW_ASCII_FLAGS_PCG2 = 0, MODFLOW_ASCII_FLAGS_DE45 = 0,
                 MODFLOW_ASCII_FLAGS_MPATH1 = 0, MODFLOW_ASCII_FLAGS_MPATH3 = 0, MODFLOW_ASCII_FLAGS_DEN1 = 0;
    // [MT3D_ASCII_FLAGS]
    std::int16_t MT3D_ASCII_FLAGS_MTBTN1 = 0, MT3D_ASCII_FLAGS_MTSSM1 = 0, MT3D_ASCII_FLAGS_MTRCT1 = 0,
                 MT3D_ASCII_FLAGS_MTADV1 = 0, MT3D_ASCII_FLAGS_MTDSP1 = 0, MT3D_ASCII_FLAGS_MTRCT2 = 0;
    // [MOC3D_ASCII_FLAGS]
    std::int16_t MOC3D_ASCII_FLAGS_MOCMAIN = 0, MOC3D_ASCII_FLAGS_MOCCRCH = 0, MOC3D_ASCII_FLAGS_MOCOBS = 0;
    // [MT3DMS_ASCII_FLAGS]
    std::int16_t MT3DMS_ASCII_FLAGS_MTMSADV1 = 0, MT3DMS_ASCII_FLAGS_MTMSBTN1 = 0,
                 MT3DMS_ASCII_FLAGS_MTMSDSP1 = 0, MT3DMS_ASCII_FLAGS_MTMSGCG1 = 0,
                 MT3DMS_ASCII_FLAGS_MTMSRCT1 = 0, MT3DMS_ASCII_FLAGS_MTMSRCT2 = 0,
                 MT3DMS_ASCII_FLAGS_MTMSSSM1 = 0;
    // [Output Control]
    std::int16_t Output_Control_ICBCFL = 0, Output_Control_IHDSV = 0, Output_Control_IDDSV = 0,
                 Output_Control_ISUBSV = 0, Output_Control_ICOMSV = 0, Output_Control_IHCSV = 0,
                 Output_Control_IECHO = 0, Output_Control_IMT3D = 0, Output_Control_IPERIOD = 0,
                 Output_Control_ISTEP = 0, Output_Control_IFMTCN = 0, Output_Control_IFMTNP = 0,
                 Output_Control_IFMTRF = 0, Output_Control_IFMTDP = 0, Output_Control_SAVUCN = 0,
                 Output_Control_SAVCBM = 0;
    // [Animation]
    float Animation_Display_Time = 0;
    // [Water Budget]
    std::int16_t Water_Budget_PERIOD = 0, Water_Budget_STEP = 0;
    // [Curve]
    std::int16_t Curve_Plot_Calculated = 0, Curve_Plot_Observed = 0, Curve_Plot_H_Gird = 0,
                 Curve_Plot_V_Gird = 0, Curve_AutoAdjustMinMax = 0, Curve_GraphType = 0;
};

} // namespace qx::core
