// The parameter list of the edited dataset: one caption per value slot, labels cut before "[".

#include "core/state/parameter_list.h"
#include "core/state/state.h"

#include <gtest/gtest.h>

namespace qx::core {
namespace {

using Items = std::vector<std::string>;

TEST(ParameterList, CaptionsByKind) {
    const std::string title = "Wells", x = "Flow Velocity in x-direction [m/s]:",
                      y = "Flow Velocity in y-direction [m/s]:", z = "Flow Velocity in z-direction [m/s]:";
    struct Case {
        std::int16_t kind;
        std::string label_2;
        Items items;
    };
    // Kind 16 gives the title and the second label, or "Parameter Number" when that label is
    // empty. Kind 17 leaves the title out and lists the three direction labels. Kinds 0 and 2 give
    // an empty list, even with a label at hand.
    const Case cases[] = {
        {1, "", {"Wells"}},
        {16, "", {"Wells", "Parameter Number"}},
        {16, "Temperature of Recharged Water [°C]:", {"Wells", "Temperature of Recharged Water "}},
        {17,
         y,
         {"Flow Velocity in x-direction ", "Flow Velocity in y-direction ", "Flow Velocity in z-direction "}},
        {0, "", {}},
        {2, y, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parameter_List_Items(c.kind, title, x, c.label_2, z), c.items) << c.kind;
    EXPECT_EQ(Cut_Before_Bracket("No bracket"), "No bracket");
    EXPECT_EQ(Cut_Before_Bracket("[m]"), "");
    // The cut falls at the first bracket and keeps the blank before it, so this gives "a " and not
    // "a [b] ".
    EXPECT_EQ(Cut_Before_Bracket("a [b] [c]"), "a ");

    reset_state();
    auto& s = state();
    // After the reset only the kind and the title are set, so the second caption must be the
    // fallback.
    s.Edit_Values_Per_Cell = 16;
    s.Edit_Parameter_Title = "Conductivity";
    EXPECT_EQ(Edited_Parameter_List(), (Items{"Conductivity", "Parameter Number"}));
    reset_state();
}

} // namespace
} // namespace qx::core
