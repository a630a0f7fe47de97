#pragma once
// File > Print Plot: the dialog "Print Plot", which prints the worksheet's picture on one page at a
// size and place in millimetres, with a scaled preview of the sheet, its printable area and the
// picture. Size, margins and the two options live until the program ends.

#include <QDialog>
#include <QRectF>

#include <array>
#include <cstdint>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QWidget;

namespace qx::display {

// The print settings of the run (0 at program start).
struct Print_Settings {
    float Print_Image_Width = 0; // mm; 0 until the dialog set a size
    float Print_Image_Height = 0;
    float Print_Left_Margin = 0; // from the sheet's left edge, mm
    float Print_Top_Margin = 0;  // from the sheet's top edge, mm
    std::int16_t Print_Full_Page_Flag = 0;
    std::int16_t Print_Center_Flag = 0;
    float Sheet_Design_Width = 0, Sheet_Design_Height = 0; // the sheet box as laid out, twips
};
Print_Settings& print_settings();
// Back to program start (tests).
void reset_print_settings();

// Where the preview boxes stand, in twips of the dialog (the sheet) and of the sheet (the printable
// area); the picture in the printable area's own unit, millimetres from its corner.
struct Preview_Layout {
    double Sheet_Left = 0, Sheet_Top = 0, Sheet_Width = 0, Sheet_Height = 0;
    double Preview_Left = 0, Preview_Top = 0, Preview_Width = 0, Preview_Height = 0;
    double Image_Left = 0, Image_Top = 0, Image_Width = 0, Image_Height = 0;
};

class PrintPlot : public QDialog {
    Q_OBJECT
public:
    PrintPlot();
    // Form_Load: run by the opener each time it shows the dialog.
    void load();

    void UseFullPage();
    void CenterOnpage();
    void SetupPreview();
    // Prints the picture; false (after the message) when the printer failed.
    bool Print_Picture();
    // Where the picture goes: millimetres from the corner of the printer's printable area, the size
    // in whole millimetres (nearest, halves to even). Raises 6 for a size beyond the 16-bit range.
    QRectF print_rectangle() const;

    void Check1_Click(int Index);
    void Text1_KeyDown(int Index);
    void Text1_KeyUp(int Index);
    void Text1_LostFocus(int Index);
    void Timer1_Timer();
    // 0 Print, 1 Close, 2 Printer...
    void Command1_Click(int Index);
    void Help_Click();

    const Preview_Layout& preview_layout() const { return layout_; }
    QTimer* Timer1() const { return Timer1_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Worksheet width / height (w) and height / width (h).
    double aspect_w() const;
    double aspect_h() const;
    void write_fields();
    void place_widgets();
    void store_flags();
    // A box whose text would be read as another number: refused naming it, focused; true when one was.
    bool typed_number_refused();

    QWidget* Sheet_ = nullptr;
    QWidget* Preview_ = nullptr;
    QLabel* Image1_ = nullptr;
    std::array<QCheckBox*, 2> Check1_{};
    std::array<QLineEdit*, 4> Text1_{};
    std::array<QLabel*, 4> Label1_{}; // the boxes' captions
    std::array<QPushButton*, 3> Command1_{};
    QPushButton* Help_ = nullptr;
    QTimer* Timer1_ = nullptr;
    Preview_Layout layout_;
};
PrintPlot& PrintPlot_Form();
// Loads and shows the dialog modally. With no worksheet picture it says so and opens nothing.
void Show_PrintPlot();

} // namespace qx::display
