#pragma once
// The worked example of the exchanger grid as texts of the design dialog's fields, with material
// values (the operation fields keep the dialog's defaults), and rows typed into the periods dialog.

#include "core/formats/ghe_file.h"
#include "platform/qt/unbound_table.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>

#include <array>
#include <utility>
#include <vector>

namespace qx::test {

// An exchanger file's design whose model the builder takes: the injection into the inner tube or
// the annulus.
inline core::Ghe_Design Ghe_Buildable_Design(bool inner = true) {
    core::Ghe_Design d;
    d.Length = 100;
    d.Depth = 120;
    d.Extent = 1.5;
    d.Inner = 0.05;
    d.Inner_and_Outer = 0.08;
    d.Inner_thickness = 0.005;
    d.Outer_thickness = 0.25;
    d.Inner_Injection = inner;
    d.Model_Temp = 11.5;
    d.Inner_Cond = 0.4;
    d.Outer_Cond = 0.45;
    d.Model_Cond = 2.5;
    d.Inner_Cap = 1.9;
    d.Outer_Cap = 1.8;
    d.Model_Cap = 2.3;
    d.Model_Por = 0.15;
    d.Model_Perm = 1.0e-12;
    d.Cycle = 24;
    d.Operation = 24;
    d.Rate = 1;
    d.Fluid_Temp = 4;
    d.Total_Time = 30;
    return d;
}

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

// Rows of the periods dialog `d` typed into its table TDBGrid1 from the first row on, cell by cell;
// each committed cell lets the table learn of the row it appended.
inline void type_period_rows(QDialog& d, const std::vector<std::array<const char*, 3>>& rows) {
    auto& t = *d.findChild<UnboundTable*>("TDBGrid1");
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < 3; ++c) {
            EXPECT_TRUE(t.start_edit(static_cast<int>(r), c));
            t.set_editor_text(rows[r][std::size_t(c)]);
            t.commit_edit();
            QCoreApplication::processEvents();
        }
}

} // namespace qx::test
