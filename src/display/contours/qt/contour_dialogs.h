#pragma once
// The colour spectrum dialog and the three contour value dialogs (levels, labels, label format).
// Each is modal, centres itself and reports through Dialog_Cancelled (spectrum) or Dialog_OK.

#include <QDialog>

#include <array>
#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qx::display {

// ---- ColorSpecturm ("Color Spectrum") ----
class ColorSpecturm : public QDialog {
    Q_OBJECT
public:
    ColorSpecturm();
    void load();
    void CmdBtn1_Click(int Index);
    void Command1_Click(int Index);
    std::int32_t button_color(int Index) const { return colors_[static_cast<std::size_t>(Index)]; }

private:
    void show_color(int Index);
    std::array<QPushButton*, 2> CmdBtn1_{};
    std::array<std::int32_t, 2> colors_{};
};
ColorSpecturm& ColorSpecturm_Form();
// Sets Spectrum_Caller, shows the dialog modally; true when the user confirmed (Dialog_Cancelled 0).
bool Show_ColorSpecturm(std::int16_t caller);

// ---- ContourLevels ("Contour Levels") ----
class ContourLevels : public QDialog {
    Q_OBJECT
public:
    ContourLevels();
    void load();
    void Command1_Click(int Index);

private:
    std::array<QLabel*, 3> Label1_{};
    std::array<QLineEdit*, 3> Text1_{};
};
ContourLevels& ContourLevels_Form();
bool Show_ContourLevels();

// ---- ContourLabels ("Contour Labels") ----
class ContourLabels : public QDialog {
    Q_OBJECT
public:
    ContourLabels();
    void load();
    void Command1_Click(int Index);

private:
    std::array<QLabel*, 2> Label1_{};
    std::array<QLineEdit*, 2> Text1_{};
};
ContourLabels& ContourLabels_Form();
bool Show_ContourLabels();

// ---- labelFormat ("Label Format") ----
class labelFormat : public QDialog {
    Q_OBJECT
public:
    labelFormat();
    void load();
    void Command1_Click(int Index);

private:
    std::array<QRadioButton*, 2> Option1_{};
    std::array<QLineEdit*, 3> Text1_{};
};
labelFormat& labelFormat_Form();
bool Show_labelFormat();

} // namespace qx::display
