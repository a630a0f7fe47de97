#pragma once
// The spatial viewer's window Parameter_Show_View ("Spatial Distribution"), modeless, one instance:
// the file box with Browse, the parameter options with their lists, the plane options, the section
// index with its arrows, the temporal-view button and Help. Its working part is a Spatial_Viewer.

#include "viewers/spatial_viewer.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QTimer;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qx::viewers {

class View3D;

class Parameter_Show_View : public QDialog {
    Q_OBJECT
public:
    Parameter_Show_View();
    ~Parameter_Show_View() override;

    Spatial_Viewer& viewer() { return core_; }

    // Public members that the chart window uses.
    std::int16_t nSchichteMax() const { return core_.nSchichteMax; }
    void set_nSchichteMax(std::int16_t n) { core_.nSchichteMax = n; }
    std::int16_t nSchichte() const { return core_.nSchichte; }
    void set_nSchichte(std::int16_t n) { core_.nSchichte = n; }
    bool bUseRVB() const { return core_.bUseRVB; }
    void set_bUseRVB(bool on) { core_.bUseRVB = on; }

    void load(); // Form_Load
    // Chooses the default file, resets the viewer and surveys the file; "2D" first probes the
    // monitoring files and stops when there are none.
    void Initialise(const std::string& View);
    void Check_for_Time_Files();
    void Form_Terminate();

    void cmdBrowse_Click();
    void txtInFileName_LostFocus();
    void optParameter_Click(QRadioButton* option);
    void optCONC_Click();
    void cboCONC_Click(int index);
    void optCONCM_Click();
    void cboCONCM_Click(int index);
    void optZtoX_Click();
    void optZtoY_Click();
    void optZtoZ_Click();
    void txtSchichte_LostFocus();
    void cmdSchichteUp_Click();
    void cmdSchichteDown_Click();
    void cmdShow2D_Click();
    void Help_Click();

    // Apply: loads the section and draws it in the chart window with the settings of the controls.
    void cmdShow3D_Click();
    // The chart window (loaded hidden when it is not loaded).
    View3D& view3d();
    bool View3D_Loaded() const { return !view3d_.isNull(); }
    QTimer* Timer1() const { return Timer1_; }
    void Timer1_Timer();
    // The spin's interval: a timer asked for 1 ms ticks at the system tick, about 64 times a second,
    // one degree a tick.
    static constexpr int kSpinInterval = 16;

    // The chart-view controls.
    void OptPlot_Click(int Index);
    void chkOptions_Click(int Index);
    // The key filter of the number boxes: the key code is cleared unless it is allowed.
    static void CheckKeyCode(int& KeyAscii);
    // The lost focus of an angle, scale or perspective box: its limits (a text that would be read as
    // another number is left as typed; the drawing refuses it).
    void number_box_LostFocus(QLineEdit* box);
    // The first angle, scale or perspective box whose text would be read as another number (a
    // decimal comma, a thousands point, pasted past the key filter): refused naming it, focused;
    // true when one was.
    bool typed_number_refused();
    void Form_KeyPress(int& KeyAscii);

    QRadioButton* OptPlot(int index) const { return OptPlot_[static_cast<std::size_t>(index)]; }
    QCheckBox* chkOptions(int index) const { return chkOptions_[static_cast<std::size_t>(index)]; }
    QGroupBox* Frame1() const { return Frame1_; }
    QLineEdit* box(const char* name) const;
    QCheckBox* check(const char* name) const;
    QPushButton* cmdShow3D() const { return cmdShow3D_; }

    std::int16_t bSpinX = 0, bSpinY = 0, bSpinZ = 0;

    // The Other key and its option.
    void optOTHER_Click();
    std::string sOtherKey;

    // The settings file beside the viewed file, the Default and Exit buttons.
    void SaveINI();
    void LoadINI();
    void cmdDefault_Click();
    void cmdExit_Click();
    void cmdBrowse_GotFocus();

    // Controls, by their names (tests reach them through findChild as well).
    QLineEdit* txtInFileName() const { return txtInFileName_; }
    QLineEdit* txtSchichte() const { return txtSchichte_; }
    QLineEdit* txtXScale() const { return txtXScale_; }
    QLineEdit* txtYScale() const { return txtYScale_; }
    QPushButton* cmdShow2D() const { return cmdShow2D_; }
    QRadioButton* option(const char* name) const;
    QComboBox* cboCONC() const { return cboCONC_; }
    QComboBox* cboCONCM() const { return cboCONCM_; }

    std::string sDefaultFile;
    bool bFileFound = true;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void sync(); // the controls from the working part's state
    void plane_clicked(const std::string& plane);
    // Back to the first Z plane, both to be read again, spinning and its timer stopped.
    void restart_view();
    QWidget* build_chart_controls(); // the plot-type, option, scale, angle, spin and grid-line controls
    // The number-box key filter: true when the key is dropped.
    bool number_key_dropped(QLineEdit* box, QKeyEvent* key);

    Spatial_Viewer core_;
    QLineEdit *txtInFileName_, *txtSchichte_;
    QPushButton *cmdBrowse_, *cmdSchichteUp_, *cmdSchichteDown_, *cmdShow2D_, *Help_;
    QRadioButton *optCONC_, *optCONCM_, *optZtoX_, *optZtoY_, *optZtoZ_;
    QComboBox *cboCONC_, *cboCONCM_;
    bool syncing_ = false;
    bool in_lost_focus_ = false;

    QPushButton *cmdShow3D_ = nullptr, *cmdDefault_ = nullptr, *cmdExit_ = nullptr;
    QRadioButton* optOTHER_ = nullptr;
    std::array<QRadioButton*, 2> OptPlot_{};
    QGroupBox* Frame1_ = nullptr;
    std::array<QCheckBox*, 12> chkOptions_{};
    QLineEdit *txtXScale_ = nullptr, *txtYScale_ = nullptr, *txtPerspective_ = nullptr;
    QLineEdit *txtXAngle_ = nullptr, *txtYAngle_ = nullptr, *txtZAngle_ = nullptr;
    QCheckBox *chkXSpin_ = nullptr, *chkYSpin_ = nullptr, *chkZSpin_ = nullptr;
    QCheckBox *chkXXY_ = nullptr, *chkXXZ_ = nullptr, *chkYXY_ = nullptr, *chkYYZ_ = nullptr,
              *chkZXZ_ = nullptr, *chkZYZ_ = nullptr;
    QLabel *lblPerspective_ = nullptr, *lblAngle_ = nullptr, *lblXAngle_ = nullptr, *lblYAngle_ = nullptr,
           *lblZAngle_ = nullptr;
    QTimer* Timer1_ = nullptr;
    QPointer<View3D> view3d_;
    QString header_;
    bool terminated_ = false;
    std::string shown_x_scale_, shown_y_scale_;
};

// The one instance (created on first use; loaded when created). The viewer may close itself during
// its load (a file it cannot survey): then Load_Parameter_Show_View gives null, and
// Parameter_Show_View_Form raises error 91.
Parameter_Show_View* Load_Parameter_Show_View();
Parameter_Show_View& Parameter_Show_View_Form();
bool Parameter_Show_View_Loaded();
// Tools > Spatial Distribution: shows the viewer modeless.
void Show_Parameter_Show_View();
// Tools > Temporal Development: the viewer's cmdShow2D_Click, the viewer loaded but not shown.
void Parameter_Show_View_cmdShow2D_Click();
// Unloads the one instance (tests and the viewer's own closing).
void Unload_Parameter_Show_View();

} // namespace qx::viewers
