#pragma once
// Putting the grid arrays and tables of an imported keyword file into the model (module ReadNLO):
// property zones from an array, zone values into the property-zone file ".mco", the wells, and an
// array written whole into a dataset, layer by layer, for horizontal and vertical-section models.

#include "platform/text_stream.h"
#include "results/import_state.h"

#include <cstdint>
#include <string>

namespace qx::results {

// A model cell (column, row, layer) of a source cell (I, J, K): horizontal models (Data_Status
// cell (2,5) = 0) take (I, NROW - J + 1, NLAY - K + 1), vertical-section models
// (I, NROW - K + 1, J).
struct Model_Cell {
    std::int32_t column = 0, row = 0, layer = 0;
};
Model_Cell Map_Source_Cell(std::int32_t I, std::int32_t J, std::int32_t K);

// Writes Import_Layer (third index 1) as layer `layer` of stress period `period` of dataset
// Import_Dataset.
void Write_Import_Layer(Import_State& st, std::int16_t layer, std::int16_t period = 1);

// The number of property zones the model holds (Max_Zones; 15 while it is not set).
std::int32_t Zone_Limit();

// Says, with a beep, that an array names more than Zone_Limit() property zones; Data_Status
// (3,12) becomes 0.
void Too_Many_Zones();

// Property zones from the distinct absolute values of NLO_Array (at most Max_Zones): the zone
// table and the zone map (dataset 1403); Data_Status (3,12) and (2,1) become 2. More values: the
// message, (3,12) = 0 and no zone map.
void Create_Geological_Structure(Import_State& st);

// Each zone met takes the absolute value of NLO_Array at its first cell; zones not met get 0.
void GS_Values(Import_State& st);

// Rewrites the row of the property-zone file that belongs to `sKey` from the zone values; any other
// key leaves the file alone.
void Edit_MCO(Import_State& st, const std::string& sKey);

// The imported wells as the rate (11) and temperature (299) datasets, period by period.
void Save_Wells(Import_State& st);

// NLO_Array into dataset Import_Dataset, every model layer (absolute values when AbsVal is -1;
// a value other than -1 or 0 writes nothing).
void Save_Layers(Import_State& st, std::int16_t AbsVal);
void Save_CrossSections(Import_State& st, std::int16_t AbsVal);
// The sign flags of NLO_Array (-1 negative, 1 otherwise); the cross-section form marks the bottom
// row with 2 for a "WSD" heat base (dataset 1405) or a "FLO" flow base (dataset 5).
void Save_Layers_Boundary(Import_State& st);
void Save_CrossSections_Boundary(Import_State& st);

// Reads the grid block after the key line at the position of FN with the open model's counts and
// stores it as dataset nFile (absolute values for porosity 6 and permeability 1401). Counts and the
// staged layer are its own; the file is left after the block.
void Results_NLO_to_Input_QX(TextStream& FN, std::int16_t nFile);

} // namespace qx::results
