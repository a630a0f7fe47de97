/*
 * Builds the captions for a dataset's value slots from its kind, title and labels.
 * Edited_Parameter_List takes these from the shared state and hands them to Parameter_List_Items,
 * which reads no state itself.
 */
#include "core/state/parameter_list.h"

#include "core/state/state.h"

namespace qx::core {

std::string Cut_Before_Bracket(const std::string& label) {
    const auto p = label.find('[');
    // "Head [m]" gives "Head " with its blank; a label starting with "[" gives an empty string.
    return p == std::string::npos ? label : label.substr(0, p);
}

std::vector<std::string> Parameter_List_Items(std::int16_t values_per_cell, const std::string& title,
                                              const std::string& label, const std::string& label_2,
                                              const std::string& label_3) {
    switch (values_per_cell) {
    case 1:
        return {title};
    case 16:
        // The fallback tests the uncut label, so "[m]" still yields an empty caption.
        return {title, label_2.empty() ? std::string("Parameter Number") : Cut_Before_Bracket(label_2)};
    case 17:
        return {Cut_Before_Bracket(label), Cut_Before_Bracket(label_2), Cut_Before_Bracket(label_3)};
    default:
        return {};
    }
}

std::vector<std::string> Edited_Parameter_List() {
    const auto& s = state();
    return Parameter_List_Items(s.Edit_Values_Per_Cell, s.Edit_Parameter_Title, s.Edit_Value_Label,
                                s.Edit_Value_Label_2, s.Edit_Value_Label_3);
}

} // namespace qx::core
