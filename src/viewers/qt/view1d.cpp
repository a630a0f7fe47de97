#include "viewers/qt/view1d.h"

#include "core/state/state.h"

namespace qx::viewers {

std::vector<std::pair<int, int>>& View1D_Calls() {
    static std::vector<std::pair<int, int>> calls;
    return calls;
}

void Show_View1D(QWidget*, const View1D_Balance*) {
    const auto& s = core::state();
    View1D_Calls().emplace_back(s.Graph_Point, s.Graph_Parameter);
}

} // namespace qx::viewers
