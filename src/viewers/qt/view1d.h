#pragma once
// The log and balance chart View1D, shown modally by the monitoring-logs window (log mode) and the
// mass-balance boundary window (balance mode).

#include <string>
#include <utility>
#include <vector>

class QWidget;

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

// Opens the chart modally over parent and returns when it is closed. Log mode (Graph_Parameter 0
// or above) reads the monitoring-logs window's result file and counts; balance mode (below 0)
// takes the mass-balance window's choices.
void Show_View1D(QWidget* parent, const View1D_Balance* balance = nullptr);

// Until the chart is built, its openings as (Graph_Point, Graph_Parameter), in order.
std::vector<std::pair<int, int>>& View1D_Calls();

} // namespace qx::viewers
