#pragma once
// The spatial viewer's working part, free of windows: the keyword-file scanner on its file 1, the
// survey of a viewed file (CheckFile), the loading and cutting of a section (LoadChartData), and
// the state of the viewer's controls that these read and set. The window Parameter_Show_View holds
// one instance and mirrors the control state; tests drive it directly.

#include "platform/text_stream.h"
#include "platform/vb_array.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qx::viewers {

// One section as the chart receives it: grid lines at cell centres along two axes, one value per
// grid point (1 To count1, 1 To count2).
struct Section_Grid {
    std::int32_t layout = 2;
    std::int32_t count1 = 0, count2 = 0;
    float origin1 = 0, origin2 = 0;
    std::vector<double> spacing1, spacing2; // count - 1 entries each
    VbArray<float, 2> values;
};

// A drop-down list of the viewer: entries and the selected index (-1: none).
struct Viewer_List {
    std::vector<std::string> items;
    int index = -1;
};

class Spatial_Viewer {
public:
    Spatial_Viewer();

    // ---- State of the viewer (public members of the window first) ----
    std::int16_t nSchichteMax = 0;
    std::int16_t nSchichte = 1;
    bool bUseRVB = false;
    std::int32_t nIDim = 0, nJDim = 0, nKDim = 0;
    std::int16_t bShowPH = 0;
    std::string sPlane = "Z";
    std::string sParameterTitle = "Temperature";
    std::string sValueTitle;
    std::string sLoadedTitle;
    bool bIniLoading = false;
    VbArray<float, 1> fDelX, fDelY, fDelZ;

    // ---- Control state that the survey and the loading read and set ----
    std::string txtInFileName;
    std::string txtSchichte = "1";
    bool optZtoX_Enabled = true, optZtoY_Enabled = true, optZtoZ_Enabled = true;
    bool optCONC_Enabled = true, optCONCM_Enabled = true;
    std::string optCONC_Caption = "Element", optCONCM_Caption = "Mineral";
    Viewer_List cboCONC, cboCONCM;

    // ---- What the window supplies (each may stay empty) ----
    std::function<void()> close_windows;          // unloads View2D, View3D and the viewer
    std::function<void(const std::string&)> show_plane; // the plane option now selected ("X", "Y", "Z")
    std::function<void()> select_optTEMP;         // selects Temperature (its click runs)
    std::function<void(int)> cboCONC_Click;       // an entry of cboCONC was selected from code
    std::function<void(int)> cboCONCM_Click;      // the same for cboCONCM
    std::function<void()> LoadINI;                // applies the settings file
    std::function<void()> Check_for_Time_Files;   // probes the monitoring files
    std::function<void(const Section_Grid&)> chart_data; // the section, handed over in one call

    // ---- The scanner on file 1 ----
    // Opens the viewed file as file 1 (the file box's path).
    void Open_File1();
    void Close_File1();
    bool File1_Open() const { return file1_.has_value(); }
    // Opens text held in memory as file 1 (tests).
    void Open_File1_Text(std::string text);

    // Reads lines to the key line of `sSearchWord` (the line begins with it and, trimmed, is exactly
    // as long; case counts) or the end of the file. A missing key that is none of the four optional
    // ones gets "Error in file format. Can't find choosen parameter " + key.
    bool JumpToPos(const std::string& sSearchWord);
    // JumpToPos for a key that must be there: when missing, the structure message, the viewer
    // windows close and false tells the caller to stop.
    bool LookForString(const std::string& sSearchWord);
    // The next token of file 1; the end of the file before any character raises 62.
    std::string InputNumber();
    // Reads nGrosse widths into fArray (1 To nGrosse); axis "Z" fills from the end.
    void ReadVektorElements(std::int32_t nGrosse, VbArray<float, 1>& fArray, const std::string& sAxis);
    // Reads a block of nIMax x nJmax x nKmax values of file 1 into fArray (first layer of the file to
    // nKmax), converting for Viewed_Key and the pH flag, which it clears: the result store's reader
    // (results::ReadMatrixElements) on the viewer's own file.
    void ReadMatrixElements(std::int32_t nIMax, std::int32_t nJmax, std::int32_t nKmax,
                            VbArray<float, 3>& fArray, std::int16_t& bPH);

    // ---- Plane options (their click procedures) ----
    std::string txtXScale = "100", txtYScale = "100";
    void optZtoX_Click();
    void optZtoY_Click();
    void optZtoZ_Click();

    // ---- Survey and loading ----
    // "FirstLoad" surveys the file; any other text tests whether "# " + text is in it.
    void CheckFile(const std::string& sSearchWord);
    // Loads Viewed_Key unless its title is loaded already, cuts the section and hands it over.
    void LoadChartData();

    // The section of View_Array on the current plane and index (the cut alone).
    Section_Grid Cut_Section() const;

    // ---- The drawing's texts ----
    std::string sAxis1, sAxis2;
    // The section index from the section box, to the nearest whole number (half to even), clamped
    // into 1 to nSchichteMax; the box shows the index taken.
    void Take_Section_Index();
    // The chart's header for the current plane and section, setting sAxis1 and sAxis2 (an unknown
    // plane keeps `previous` and the axis letters).
    std::string Section_Header(const std::string& previous);
    // The titles of the chart's X, Y and Z axes.
    std::array<std::string, 3> Axis_Titles() const;

private:
    // Reads the line after a scalar key and converts it to a 16-bit integer.
    std::int16_t read_count_line();

    std::optional<TextStream> file1_;
};

// The file box path's store rule: the store beside it exists and the path ends in "nlo".
bool Store_Applies(const std::string& viewed_file);

// The viewer that the main window reaches (set by the window).
Spatial_Viewer*& current_viewer();

} // namespace qx::viewers
