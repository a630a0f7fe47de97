/*
 * Pairs the name of an input field with the text to enter in it, so a test can fill the whole
 * design dialog by walking one table. GheFixture::fill_design loads the form first, then looks up
 * each field by name and sets its text in table order.
 */
#pragma once
// The worked example of the exchanger grid as texts of the design dialog's fields, with material
// values; the operation fields keep the dialog's defaults.

#include <utility>

namespace qx::test {

// Values are kept as text because they go in through setText, as typed input would, so "1E-12"
// reaches the field in exponent form. Each name must be one that the form's field lookup knows,
// since the result is used at once. A new pair is picked up by the loop without further changes.
inline constexpr std::pair<const char*, const char*> Ghe_Example_Design[] = {{"txtLength", "100"},
                                                                             {"txtDepth", "120"},
                                                                             {"txtExtent", "10"},
                                                                             {"txtInner", "0.02"},
                                                                             {"txtInner_and_Outer", "0.05"},
                                                                             {"txtInner_thickness", "0.003"},
                                                                             {"txtOuter_thickness", "0.005"},
                                                                             {"txtModel_Temp", "12"},
                                                                             {"txtInner_Cond", "0.4"},
                                                                             {"txtOuter_Cond", "0.4"},
                                                                             {"txtModel_Cond", "2.5"},
                                                                             {"txtInner_Cap", "1.9"},
                                                                             {"txtOuter_Cap", "1.9"},
                                                                             {"txtModel_Cap", "2.3"},
                                                                             {"txtModel_Por", "0.1"},
                                                                             {"txtModelPerm", "1E-12"}};

} // namespace qx::test
