#include "core/state/parameter_list.h"

#include "core/state/state.h"

namespace qx::core {

namespace {

std::string cut_at_bracket(const std::string& label) {
    const auto p = label.find('[');
    return p == std::string::npos ? label : label.substr(0, p);
}

} // namespace

std::vector<std::string> Parameter_List(std::int16_t values_per_cell, const std::string& title,
                                        const std::string& label_1, const std::string& label_2,
                                        const std::string& label_3) {
    switch (values_per_cell) {
    case 1:
        return {title};
    case 16:
        return {title, label_2.empty() ? std::string("Parameter Number") : cut_at_bracket(label_2)};
    case 17:
        return {cut_at_bracket(label_1), cut_at_bracket(label_2), cut_at_bracket(label_3)};
    default:
        return {};
    }
}

std::vector<std::string> Parameter_List() {
    const State& s = state();
    return Parameter_List(s.Edit_Values_Per_Cell, s.Edit_Parameter_Title, s.Edit_Value_Label,
                          s.Edit_Value_Label_2, s.Edit_Value_Label_3);
}

} // namespace qx::core
