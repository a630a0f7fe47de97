#pragma once
// The dataset array file: one binary file per dataset with the values of every stress period that
// has values of its own (layout in dataset_layout.h). Files are updated in place, a layer or a table
// at its offset; a new file is written whole.
//
// All dataset numbers, periods, layers and flags are signed 16-bit, flags -1 for true.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/vb_array.h"

namespace qx::core {
class Model_Change;
}

namespace qx::core {

// Reads layer `from_Layer` of the values that apply in period `From_Period` (period 1 for dataset
// 85) into r_Array(i, j, Array_Nr), i = 1 to NCOL, j = 1 to NROW; `default_value` in every cell when
// the file is missing or no values apply. `readOK` is set true on every call. Errors go to the error
// dialog (module "ARRAYIO"). Never creates a file.
void read_array(std::int16_t From_file_no, std::int16_t Array_Nr, std::int16_t From_Period,
                std::int16_t from_Layer, VbArray<float, 3>& r_Array, float default_value,
                std::int16_t& readOK, std::int16_t ChangeMouse = -1);

// Reads one cell of the values that apply in `period`: ok false and the default when the file is
// missing; otherwise ok true and the cell's value, or the default when no values apply. No trap.
void Read_Array_Header(std::int16_t dataset, std::int16_t period, std::int16_t column, std::int16_t row,
                       std::int16_t layer, float& value, float default_value, std::int16_t& ok);

// Stores values(i, j, third_index) as layer `layer` of period `period`'s own values; the period
// becomes its own source and gets the block after the highest one when it has none. A missing
// file, or one without its two tables, is first created whole with zeros. `ok` is set true on every
// call. Errors go to the caller; a damaged block table is refused with error 63.
void Copy_Array_Data(std::int16_t dataset, std::int16_t third_index, std::int16_t period, std::int16_t layer,
                     const VbArray<float, 3>& values, std::int16_t& ok, std::int16_t busy_pointer);

// Copy_Array_Data's store of layers 1 to `layers` into the array file `file` of `dataset` named as
// it stands (a file that a change builds), opened once: before each layer is stored, `fill` sets
// `values` to it. Raises 63 when the file does not hold its tables.
void Store_Array_Layers(const std::filesystem::path& file, std::int16_t dataset, std::int16_t third_index,
                        std::int16_t period, std::int16_t layers, VbArray<float, 3>& values,
                        const std::function<void(std::int16_t layer)>& fill);

// The bytes of a new file of `dataset` filled with `fill_value` (period 1 in block 1). Raises 6 when
// it would not fit the layout.
std::string Fresh_Array_Bytes(std::int16_t dataset, float fill_value);

// Creates the file of `dataset` filled with `fill_value` (period 1 in block 1) when it is missing or
// too short to hold its tables (`created` true); an existing file stays untouched (`created` false).
void Write_Array(std::int16_t dataset, std::int16_t& created, float fill_value);

// The file of `dataset` as a file of `change` (Model_Change::add_built) to store layers into
// (Store_Array_Layers): a copy of the file as it stands when it holds its tables, else a new file
// made whole with zeros, as an update in place would make it. Returns the built file's path.
std::filesystem::path Add_Built_Array(Model_Change& change, std::int16_t dataset);

} // namespace qx::core
