#pragma once
// The temporal chart View2D ("Temporal Development"), modeless, one instance: up to five parameters
// of one monitoring file drawn over time, the first on the left Y axis, each further one on the
// left or the right. The left-hand panel holds the file list, the five parameter lists with their
// switches and the buttons; the chart fills the rest. The window sees the keys before its controls:
// Escape closes it, Page Up and Page Down step through the files.

#include "viewers/load_matrix.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace qx::charts {
class Chart2D;
}

namespace qx::viewers {

class View2D : public QWidget {
    Q_OBJECT
public:
    View2D();
    ~View2D() override;

    void Form_Load();
    // Public members.
    void cmdApply_Click();
    std::string GetDimension(const std::string& sSearch) const;

    // KeyCode as the keyboard reports it: 27 Escape, 33 Page Up, 34 Page Down; other keys do nothing.
    void Form_KeyDown(int KeyCode, int Shift);
    void Form_Resize();
    void cbo2DFileNumb_Click();
    void cbo1stParam_Click();
    // Row 0 is the 2nd parameter, 1 the 3d, 2 the 4th, 3 the 5th.
    void chkParam_Click(int row);
    void chkShowAnother_Click();
    void cmdPrint_Click();
    void cmdHelp_Click();
    void cmdBack_Click();

    // Controls, by their names (tests reach them through findChild as well).
    QComboBox* cbo2DFileNumb() const { return cbo2DFileNumb_; }
    QComboBox* cbo1stParam() const { return cbo1stParam_; }
    QComboBox* cboParam(int row) const { return cboParam_[static_cast<std::size_t>(row)]; }
    QCheckBox* chkParam(int row) const { return chkParam_[static_cast<std::size_t>(row)]; }
    QRadioButton* optY1(int row) const { return optY1_[static_cast<std::size_t>(row)]; }
    QRadioButton* optY2(int row) const { return optY2_[static_cast<std::size_t>(row)]; }
    QCheckBox* chkShowAnother() const { return chkShowAnother_; }
    QLabel* Label1() const { return Label1_; }
    charts::Chart2D* Chart2D1() const { return chart_; }
    const Monitoring_Matrix& matrix() const { return m_; }

    std::int16_t nSeriesY1 = 1, nSeriesY2 = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // One chart group: the labels and the Y values of its series.
    struct Group {
        std::vector<QString> labels;
        std::vector<std::vector<double>> values;
    };

    void AddParamInAllLists(const std::string& sNewParam);
    // Widens the panel (and the window) to what its captions and lists need.
    void fit_panel();
    void ParamLoadInChart(std::string sCheckWord, std::int16_t nNumbSerie, std::int16_t nNumbY);
    // Builds the chart; `draw` false keeps it held for the caller to finish.
    void LoadChart(bool draw = true);
    void LoadMatrix();
    std::string label(const std::string& name, const char* axis) const;
    void send_series(); // hands both groups to the chart

    Monitoring_Matrix m_;
    std::string sFirstParam;
    Group groups_[2];
    std::vector<double> times_;

    QWidget* panel_ = nullptr;
    QComboBox *cbo2DFileNumb_ = nullptr, *cbo1stParam_ = nullptr;
    QLabel* Label1_ = nullptr;
    QCheckBox* chkShowAnother_ = nullptr;
    std::array<QGroupBox*, 4> Frame_{};
    std::array<QCheckBox*, 4> chkParam_{};
    std::array<QComboBox*, 4> cboParam_{};
    std::array<QRadioButton*, 4> optY1_{}, optY2_{};
    QPushButton *cmdApply_ = nullptr, *cmdPrint_ = nullptr, *cmdHelp_ = nullptr, *cmdBack_ = nullptr;
    charts::Chart2D* chart_ = nullptr;
};

// The one instance (created and loaded on first use).
View2D& View2D_Form();
bool View2D_Loaded();
// Shows the window modeless; when it is open already, brings it to the front without reloading.
void Show_View2D();
// Unloads the one instance (the spatial viewer's closing and tests).
void Unload_View2D();

} // namespace qx::viewers
