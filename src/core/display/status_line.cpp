/*
 * Fills the value labels of the status line with figures for the current cell or the current zone,
 * as Editor_State decides. Status_Cell_Value_Text takes each figure from the shared state and
 * hands it to show_value, or calls show_none for dashes where there is none. In other editor
 * states the labels keep their text.
 */
#include "core/display/status_line.h"

#include "core/modelfile/status_table.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "platform/numbers.h"

namespace qx::core {

namespace {

constexpr int Right = 1, Centre = 2;

void show_value(int label, float value) {
    hooks().set_value_display(label, sign_blank(value), Right);
}
void show_value(int label, std::int16_t value) {
    hooks().set_value_display(label, sign_blank(value), Right);
}
void show_none(int label) {
    hooks().set_value_display(label, "---", Centre);
}

} // namespace

void Status_Cell_Value_Text() {
    const State& s = state();
    const bool cursor = s.Cell_Cursor_Shown == -1;
    switch (s.Editor_State) {
    case 0: {
        // Labels 2 and 3 are written only if one of these entries is 2; otherwise they stay as
        // they were.
        const bool mesh_defined = Data_Status(2, 3) == 2 || Data_Status(2, 4) == 2;
        if (cursor) {
            show_value(0, s.DELR(s.Current_Column));
            show_value(1, s.DELC(s.Current_Row));
            if (mesh_defined) {
                show_value(2, s.Refine_Col(s.Current_Column));
                show_value(3, s.Refine_Row(s.Current_Row));
            }
        } else {
            show_none(0);
            show_none(1);
            if (mesh_defined) {
                show_none(2);
                show_none(3);
            }
        }
        break;
    }
    case 1:
        // Layers count from 1 but labels from 0, so layer 3 goes to label 2.
        for (int k = 1; k <= s.Data_Layer_Count; ++k) {
            if (cursor)
                show_value(k - 1, s.Layer_Data(s.Current_Column, s.Current_Row, k));
            else
                show_none(k - 1);
        }
        break;
    case 2:
        for (int k = 1; k <= s.Data_Layer_Count; ++k) {
            // Checked before the table is indexed: zone 0 or layer 17 shows dashes. The cell
            // cursor plays no part here.
            if (s.Current_Zone >= 1 && s.Current_Zone <= 20 && k <= 16)
                show_value(k - 1, s.Zone_Table(s.Current_Zone).Values(k));
            else
                show_none(k - 1);
        }
        break;
    default:
        break;
    }
}

} // namespace qx::core
