// "layer copy on/off" in the cell editor: the layer left becomes the layer moved to, for the
// boundary-code datasets too, through the layer box and through PageDown.

#include "main_window_fixture.h"

#include "common/test_support.h"
#include "core/arrays/dataset_file.h"
#include "core/arrays/dataset_numbers.h"
#include "core/companion/grid_dimension.h"
#include "core/display/default_settings.h"
#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"
#include "mainwin/cell_editor.h"
#include "mainwin/window_stand_ins.h"
#include "mainwin/worksheet.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <cstring>
#include <utility>

namespace {

using namespace qx;
using namespace qx::mainwin;
using qx::core::state;
using qx::test::MainWindowTest;
using qx::test::TempDir;

// The index under which the window's button functions address the layer-copy button; the test both
// presses and releases it through this.
constexpr int kLayerCopyButton = 18;
constexpr int kCols = 3, kRows = 2;

using Layer = VbArray<float, 3>;

// Each case runs in one order: model() builds and saves the grid, write() puts known codes in the
// dataset files, the editor is opened and moved to layer 2, and read() fetches what was stored.
// What the editor holds in memory is taken separately by shown(), so a fault on screen can be told
// from a fault on disk.
struct LayerCopy : MainWindowTest {
    TempDir dir;

    // A saved model of 3 x 2 cells and two layers with flow, heat and transport switched on.
    void model() {
        core::Init_File_Extensions();
        core::Set_Model_Paths((dir / "m.qx1").string());
        core::Set_Default_Settings();
        core::Set_Program_Start_Values();
        std::int16_t success = 0, check = 0;
        // The directory lives as long as the test, so from the second case on this reads the model
        // the case before it saved. The header, cell sizes and process states are therefore all
        // set again after the read.
        core::Read_Model_File(success, check);
        auto& s = state();
        s.Model_Header.NCOL = kCols;
        s.Model_Header.NROW = kRows;
        s.Model_Header.NLAY = 2;
        s.Model_Header.NPER = 1;
        s.Dimension_Geometry(kCols, kRows);
        s.DELR(1) = s.DELR(2) = s.DELR(3) = 10;
        s.DELC(1) = s.DELC(2) = 10;
        core::Calc_Cell_Coordinates();
        core::Write_Grid_Dimension();
        for (int process : {5, 6, 7})
            core::Data_Status(10, process) = 1;
        core::Write_Model_File();
        w().set_ticked("grid_mesh_size", true);
        w().Set_Main_Mode(1);
        editor_stand_ins() = {};
    }
    // The codes run row by row with the column changing fastest: in {-1, 1, 2, -1, 1, 1} the third
    // value lands in column 3 of row 1 and the fourth in column 1 of row 2. The list must hold at
    // least kCols * kRows = 6 values, since the iterator is not checked against its end.
    static Layer layer_of(std::initializer_list<float> codes) {
        Layer a({0, kCols}, {0, kRows}, {1, 1});
        auto it = codes.begin();
        for (int r = 1; r <= kRows; ++r)
            for (int c = 1; c <= kCols; ++c)
                a(c, r, 1) = *it++;
        return a;
    }
    static void write(std::int16_t dataset, std::int16_t layer, const Layer& a) {
        std::int16_t ok = 0;
        core::Copy_Array_Data(dataset, 1, 1, layer, a, ok, 0);
    }
    static Layer read(std::int16_t dataset, std::int16_t layer) {
        Layer a({0, kCols}, {0, kRows}, {1, 1});
        std::int16_t ok = 0;
        core::read_array(dataset, 1, 1, layer, a, -99, ok);
        return a;
    }
    // The cells of a layer as the bytes of their values, row by row.
    static std::string bytes(const Layer& a) {
        // Comparing bytes asks for the identical float in each cell, with no tolerance. Only
        // indices from 1 are taken, so the unused row 0 and column 0 that the arrays also have
        // cannot affect the result.
        std::string out;
        for (int r = 1; r <= kRows; ++r)
            for (int c = 1; c <= kCols; ++c) {
                char b[sizeof(float)];
                std::memcpy(b, &a(c, r, 1), sizeof b);
                out.append(b, sizeof b);
            }
        return out;
    }
    static Layer shown() {
        Layer a({0, kCols}, {0, kRows}, {1, 1});
        for (int r = 1; r <= kRows; ++r)
            for (int c = 1; c <= kCols; ++c)
                a(c, r, 1) = state().Layer_Data(c, r, 1);
        return a;
    }
    void page_down() {
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent e(type, Qt::Key_PageDown, Qt::NoModifier);
            // sendEvent delivers the event before it returns and does not take ownership, so an
            // event on the stack will do.
            QCoreApplication::sendEvent(w().model_worksheet(), &e);
        }
    }
};

TEST_F(LayerCopy, TheBoundaryCodesOfTheLayerLeftBecomeTheNextLayers) {
    const struct {
        const char* item;
        std::int16_t dataset;
    } datasets[] = {{"grid_ibound", 5}, {"grid_icbund", 40}, {"mnuHeatBoundary", 1405}};
    // The two layers differ in all six cells, so a layer that was wrongly copied, or wrongly kept,
    // cannot match by chance in any of them.
    const Layer first = layer_of({-1, 1, 2, -1, 1, 1});
    const Layer second = layer_of({1, 2, 1, 1, -1, 2});
    for (const auto& d : datasets)
        for (const bool by_page_key : {false, true})
            for (const bool copy : {true, false}) {
                SCOPED_TRACE(std::string(d.item) + (by_page_key ? " PageDown" : " layer box") +
                             (copy ? " copy" : " no copy"));
                model();
                write(d.dataset, 1, first);
                write(d.dataset, 2, second);
                w().click(d.item);
                ASSERT_EQ(state().Edit_Dataset, d.dataset);
                // Layer 1 has to be on screen before the move; otherwise the checks below would
                // say nothing about the layer left.
                ASSERT_EQ(bytes(shown()), bytes(first));
                w().set_button_value(kLayerCopyButton, copy ? 1 : 0);
                if (by_page_key) {
                    page_down();
                } else {
                    w().layer_spin_edit()->setText("2");
                    // The handler is called directly, so the case does not depend on where the
                    // keyboard focus really is.
                    layer_spin_edit_LostFocus();
                }
                ASSERT_EQ(state().Current_Layer, 2);
                // On screen: the codes of layer 1 with layer copy down, else layer 2's own.
                EXPECT_EQ(bytes(shown()), bytes(copy ? first : second));
                // (Made in place: a moved answer trips a false warning of GCC 12's std::variant here.)
                ui_.answers.emplace_back(std::in_place_type<MsgAnswer>, MsgAnswer::Yes);
                // The answer has to be queued before this call, because leaving the editor is what
                // asks for it.
                File_Leave_Editor_Click();
                // The copy goes one way: the layer left keeps its own codes whether or not the
                // button is down.
                EXPECT_EQ(bytes(read(d.dataset, 1)), bytes(first));
                EXPECT_EQ(bytes(read(d.dataset, 2)), bytes(copy ? first : second));
                w().set_button_value(kLayerCopyButton, 0);
            }
}

} // namespace
