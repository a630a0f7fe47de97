/*
 * Fills the boundary displays of the current layer and copies a parameter's arrays and zones from
 * one period to another. Loading runs the flow, transport and heat datasets in turn through one
 * work array, from which the display and, for the dataset being edited, the shared layer data are
 * filled. Copying moves each array layer by layer through its own work array, then the zones of
 * the same layers.
 */
#include "core/arrays/worksheet_arrays.h"

#include "core/arrays/dataset_file.h"
#include "core/arrays/dataset_numbers.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "core/zones/zone_file.h"
#include "platform/error_scope.h"

#include <algorithm>

namespace qx::core {

namespace {

// Ties a dataset to the state member that displays it, so that one loop serves all the boundaries;
// the member pointer is applied to the state where it is used.
struct BoundaryDataset {
    std::int16_t number;
    BoundaryCodes State::*display;
    int status_column; // process switch Data_Status(10, column)
    const char* menu_item;
};

// In the order they are loaded: flow, transport, heat.
const BoundaryDataset kBoundaries[] = {
    {5, &State::Display_Array_1, 5, "grid_ibound"},
    {40, &State::Display_Array_3, 7, "grid_icbund"},
    {1405, &State::Display_Array_2, 6, "mnuHeatBoundary"},
};

} // namespace

void Load_Display_Arrays() {
    State& s = state();
    const std::int32_t ncol = s.Model_Header.NCOL, nrow = s.Model_Header.NROW;
    ErrorScope err{"ARRAYIO", "Load_Display_Arrays", Trap::Quiet};
    VbArray<float, 3> work;
    err.step([&] {
        for (const BoundaryDataset& d : kBoundaries)
            (s.*d.display).redim({0, ncol + 1}, {0, nrow + 1});
        work.redim({0, ncol + 1}, {0, nrow + 1}, {0, 1});
    });

    for (const BoundaryDataset& d : kBoundaries) {
        const bool edited = s.Edit_Dataset == d.number;
        bool loaded = false;
        err.step([&] {
            // The menu check is asked first, whatever the rest of the test gives.
            const bool ticked = hooks().menu_checked(d.menu_item);
            // The dataset being edited is loaded even when its menu item is unticked, but the
            // process switch must be 1 in either case.
            loaded = (ticked || edited) && s.Model_Header.Data_Status(10, d.status_column) == 1;
        });

        if (loaded) {
            err.step([&] {
                std::int16_t ok = 0;
                read_array(d.number, 1, 1, s.Current_Layer, work, 1.0f, ok, -1);
            });
        } else {
            // The work array is shared by the datasets, so it must be overwritten here: otherwise
            // a boundary that is not loaded would show the codes of the one before it.
            err.step([&] {
                for (std::int32_t j = 1; j <= nrow; ++j)
                    for (std::int32_t i = 1; i <= ncol; ++i)
                        work(i, j, 1) = 1.0f;
            });
        }
        err.step([&] {
            // Row by row, so that the row summaries follow.
            BoundaryCodes& display = s.*d.display;
            // A row is passed as one run of ncol values starting at column 1, which relies on the
            // first index of the work array being contiguous in memory. The border cells are left
            // out.
            for (std::int32_t j = 1; j <= nrow; ++j)
                display.write_row(j, 1, {&work(1, j, 1), static_cast<std::size_t>(ncol)});
        });
        if (edited) {
            // Cells that Layer_Data lacks are passed over one by one.
            err.step([&] {
                VbArray<float, 3>& data = s.Layer_Data;
                if (data.lbound(3) > 1 || data.ubound(3) < 1) return;
                // The loops cover the overlap of the grid and the bounds of Layer_Data. With 10
                // columns in the grid and Layer_Data reaching from 0 to 8, columns 1 to 8 are
                // copied.
                const std::int32_t i_hi = std::min(ncol, data.ubound(1)),
                                   j_hi = std::min(nrow, data.ubound(2));
                for (std::int32_t j = std::max(1, data.lbound(2)); j <= j_hi; ++j)
                    for (std::int32_t i = std::max(1, data.lbound(1)); i <= i_hi; ++i)
                        data(i, j, 1) = work(i, j, 1);
            });
        }
    }
}

void Copy_Layer_Arrays(std::int16_t source_period, std::int16_t target_period) {
    State& s = state();
    // Only the cells (1 To NCOL, 1 To NROW, 1) are used: without a border each layer moves in one
    // transfer each way.
    VbArray<float, 3> work({1, s.Model_Header.NCOL}, {1, s.Model_Header.NROW}, {1, 1});
    // The first parameter array settles the layer count for all the arrays and for the zones
    // below: one layer when it is transient, else NLAY.
    const std::int16_t layers = Is_Transient_Array(s.Parameter_Array_No(1)) ? 1 : s.Model_Header.NLAY;
    for (int i = s.First_Parameter_Index; i <= s.Last_Parameter_Index; ++i) {
        const std::int16_t n = s.Parameter_Array_No(i);
        for (std::int16_t k = 1; k <= layers; ++k) {
            std::int16_t ok = 0;
            read_array(n, 1, source_period, k, work, 0.0f, ok, -1);
            Copy_Array_Data(n, 1, target_period, k, work, ok, -1);
        }
    }
    for (std::int16_t k = 1; k <= layers; ++k) {
        bool found = false;
        // No buffer passes between these two calls, so the save must directly follow the load of
        // the same layer, before another load takes place.
        Load_Zones(source_period, k, 0, found, true);
        Save_Zones(target_period, k, 0);
    }
}

} // namespace qx::core
