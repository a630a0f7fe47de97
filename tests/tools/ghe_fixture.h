#pragma once
// A new model for the exchanger dialogs: the design dialog filled with a valid design.

#include "core/state/state.h"
#include "platform/qt/modal.h"
#include "structure/structure_fixture.h"
#include "tools/ghe_design_form.h"
#include "tools/ghe_time_form.h"

#include <QLineEdit>
#include <QRadioButton>

namespace qx::test {

struct GheFixture : StructureFixture {
    tools::Ground_Heat_Exchanger& form = tools::Ground_Heat_Exchanger_Form();

    void SetUp() override {
        StructureFixture::SetUp();
        core::Data_Status(1, 5) = 0;
    }
    void TearDown() override {
        form.hide();
        tools::GHE_Time_Form().hide();
        StructureFixture::TearDown();
    }

    QLineEdit* box(const char* name) { return form.field(name); }
    void put(const char* name, const char* text) { box(name)->setText(QString::fromUtf8(text)); }

    // The worked example of the exchanger grid, with material and operation values.
    void fill_design() {
        form.load();
        const std::pair<const char*, const char*> values[] = {{"txtLength", "100"},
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
        for (const auto& [name, text] : values)
            put(name, text);
    }
    void click_ok() { click(form, "cmdOK"); }
};

} // namespace qx::test
