#pragma once
// The log and balance chart View1D, shown modally by the monitoring-logs window (log mode) and the
// mass-balance boundary window (balance mode). Every opening builds the chart afresh from its file.

#include "viewers/log_counts.h"

#include <QDialog>

#include <string>
#include <vector>

namespace qx::charts {
class Chart2D;
}

namespace qx::viewers {

// What the mass-balance window's lists show when its chart opens: the parameter (text and
// position from 0), the flow direction's text and the mode (position from 0 and text).
struct View1D_Balance {
    std::string parameter_text;
    int parameter_position = 0;
    std::string direction_text;
    int mode_position = 0;
    std::string mode_text;
};

class View1D : public QDialog {
    Q_OBJECT
public:
    // Log mode when `balance` is null (the monitoring-logs window's result file and point),
    // balance mode otherwise (the model's ".fwp"); Graph_Parameter below 0 marks balance mode.
    View1D(QWidget* parent, const View1D_Balance* balance);
    ~View1D() override;

    void Form_Load();
    void Load_Matrix();
    void Get_Array();
    void Get_MB_Array();
    void mnuExit_Click();
    void mnuPrint_Click();

    charts::Chart2D* chart() const { return Chart2D1_; }
    // The points as read last: the plotted values and their positions (altitude or time).
    const std::vector<double>& values() const { return values_; }
    const std::vector<double>& positions() const { return positions_; }

private:
    bool balance_mode() const;

    const View1D_Balance* balance_;
    charts::Chart2D* Chart2D1_ = nullptr;
    std::vector<double> values_, positions_;
};

// Opens the chart modally over parent and returns when it is closed. Log mode (Graph_Parameter 0
// or above) reads the monitoring-logs window's result file; balance mode (below 0) takes the
// mass-balance window's choices.
void Show_View1D(QWidget* parent, const View1D_Balance* balance = nullptr);

} // namespace qx::viewers
