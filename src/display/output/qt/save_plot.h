#pragma once
// File > Save Plot As: the dialog "Save Plot As" that chooses the format and the file, and the
// command that writes the shown layer into a DXF or HPGL plot file, or saves the worksheet's picture
// as a Windows bitmap.

#include <QDialog>
#include <QImage>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace qx::display {

// One row of the format table, by the index of the format list.
struct Plot_Format_Row {
    const char* name;        // Plot_Format_Name
    const char* extension;   // preset extension of the file name
    const char* filter;      // filter of the file dialog
    const char* default_ext; // default extension of the file dialog
};
// Rows 0 "DXF", 1 "HPGL", 2 "BMP".
const Plot_Format_Row& Plot_Format_Table(int index);

class Save_Worksheet_Plot : public QDialog {
    Q_OBJECT
public:
    Save_Worksheet_Plot();
    // Form_Load: run by the opener each time it shows the dialog.
    void load();
    void save_format_Click();
    void SavePlotAs_Click();
    // 0 OK, 1 Cancel, 2 Help.
    void SavePlotButton_Click(int Index);

private:
    QLineEdit* Save_file_ = nullptr;
    QPushButton* SavePlotAs_ = nullptr;
    QComboBox* save_format_ = nullptr;
    std::array<QPushButton*, 3> SavePlotButton_{};
};
Save_Worksheet_Plot& Save_Worksheet_Plot_Form();
// Loads and shows the dialog modally; true when OK completed (Dialog_Cancelled 0).
bool Show_Save_Worksheet_Plot();

// The colour of the first active row of the trace table whose range holds `value` (both bounds
// included); nothing when no row does.
std::optional<std::int32_t> Trace_Cell_Color(float value);
// The cells shaded by the search colouring, filled again through Plot_Filled_Cell (and so into an
// open plot file): columns outer, rows inner, with the progress in the status line.
void Draw_Trace_Cells();
// The worksheet's picture: its background picture with the persistent drawing over it, at the
// worksheet's size in pixels (transient drawing left out); null without a worksheet window.
QImage Worksheet_Picture();
// Writes the bitmap of the worksheet's picture (its background picture with the persistent
// drawing over it) to `path` through a temporary file; raises 75 when it cannot be written.
void Save_Worksheet_Bitmap(const std::string& path);
// The whole command: cursor erased, dialog, then the plot file or the bitmap; a failure is reported
// and leaves an existing file as it was.
void Save_Plot_As();

} // namespace qx::display
