#pragma once
// The spatial viewer's window Parameter_Show_View ("Spatial Distribution"), modeless, one instance:
// the file box with Browse, the parameter options with their lists, the plane options, the section
// index with its arrows, the temporal-view button and Help. Its working part is a Spatial_Viewer.

#include "viewers/spatial_viewer.h"

#include <QDialog>

#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qx::viewers {

class Parameter_Show_View : public QDialog {
    Q_OBJECT
public:
    Parameter_Show_View();
    ~Parameter_Show_View() override;

    Spatial_Viewer& viewer() { return core_; }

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

    // Controls, by their names (tests reach them through findChild as well).
    QLineEdit* txtInFileName() const { return txtInFileName_; }
    QLineEdit* txtSchichte() const { return txtSchichte_; }
    QPushButton* cmdShow2D() const { return cmdShow2D_; }
    QRadioButton* option(const char* name) const;
    QComboBox* cboCONC() const { return cboCONC_; }
    QComboBox* cboCONCM() const { return cboCONCM_; }

    std::string sDefaultFile;
    bool bFileFound = true;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void sync(); // the controls from the working part's state
    void plane_clicked(const std::string& plane);

    Spatial_Viewer core_;
    QLineEdit *txtInFileName_, *txtSchichte_;
    QPushButton *cmdBrowse_, *cmdSchichteUp_, *cmdSchichteDown_, *cmdShow2D_, *Help_;
    QRadioButton *optCONC_, *optCONCM_, *optZtoX_, *optZtoY_, *optZtoZ_;
    QComboBox *cboCONC_, *cboCONCM_;
    bool syncing_ = false;
    bool in_lost_focus_ = false;
};

// The one instance (created on first use; loaded when created).
Parameter_Show_View& Parameter_Show_View_Form();
bool Parameter_Show_View_Loaded();
// Tools > Spatial Distribution: shows the viewer modeless.
void Show_Parameter_Show_View();
// Tools > Temporal Development: the viewer's cmdShow2D_Click, the viewer loaded but not shown.
void Parameter_Show_View_cmdShow2D_Click();
// Unloads the one instance (tests and the viewer's own closing).
void Unload_Parameter_Show_View();

} // namespace qx::viewers
