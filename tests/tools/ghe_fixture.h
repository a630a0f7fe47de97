#pragma once
// A new model for the exchanger dialogs: the design dialog filled with a valid design.

#include "common/ghe_example.h"
#include "core/state/state.h"
#include "platform/qt/modal.h"
#include "structure/structure_fixture.h"
#include "tools/qt/ghe_design_form.h"
#include "tools/qt/ghe_time_form.h"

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
        for (const auto& [name, text] : Ghe_Example_Design)
            put(name, text);
    }
    void click_ok() { click(form, "cmdOK"); }
};

} // namespace qx::test
