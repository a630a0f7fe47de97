#pragma once
// The boundary codes of the shown layer for the worksheet, and the copy of a parameter's layers
// from one stress period to another.

#include <cstdint>

namespace qx::core {

// Loads layer Current_Layer of the flow (5), transport (40) and heat (1405) boundary datasets of
// period 1 into Display_Array_1, Display_Array_3 and Display_Array_2, each (0 To NCOL + 1,
// 0 To NROW + 1) with zero borders. A process that is not simulated, or whose dataset is neither
// ticked in the menu nor being edited, shows 1.0 everywhere. The dataset being edited also goes
// into Layer_Data(i, j, 1). Run-time errors are passed over.
void Load_Display_Arrays();

// Copies every layer of every dataset of the edited parameter, and the polygon zones of those
// layers, from period `source_period` to period `target_period`.
void Copy_Layer_Arrays(std::int16_t source_period, std::int16_t target_period);

} // namespace qx::core
