#pragma once
// The builder of a ground-heat-exchanger model: from the exchanger file ".ghe" and the grid laid out
// by the design dialog it builds the zone map, the time table, the well and injection-temperature
// datasets, the property-zone file ".mco", permeability and porosity, the initial temperature, the
// flow boundaries, the run settings and the layer file, and marks each item and the mesh defined:
// every file as one change of the model's files with the model file.

#include "core/formats/typ_file.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qx::core {
class Model_Change;
} // namespace qx::core

namespace qx::writer {

// An exchanger model read and checked from its exchanger file and the grid, not yet built.
class Ghe_Model {
public:
    // Sets the state of the built model and adds its files to `change`; a failure raises, naming
    // the file, with the files of the model untouched (the change removes what it built). The
    // model-file settings go back with the change's own (core::Commit_Model_Change); the first
    // stress period does not: undo() puts it back, as the change's undo.
    void add_to(core::Model_Change& change) const;
    void undo() const;

private:
    friend std::optional<Ghe_Model> Read_Ghe_Model();
    Ghe_Model() = default;
    bool inner = false;
    float rate = 0, length = 0, steps = 0, fluid = 0, initial = 0;
    std::vector<std::string> mco;
    core::Typ_File settings; // the run settings as the model sets them
    // The first stress period before add_to.
    std::int16_t old_unit = 0, old_periods = 0;
    float old_length = 0, old_steps = 0;
};

// Reads and checks the exchanger file (and the grid, the run settings) before anything is built: a
// refusal is reported (module "TervanVertical", procedure "GHE_Generator") and the result is
// nothing, so the caller keeps the model unbuilt and its mesh undefined.
std::optional<Ghe_Model> Read_Ghe_Model();

// Puts the files of `model` in place as one change; a failure is reported (as Read_Ghe_Model's) with
// every file and the settings as they were. True when the model was built.
bool Commit_Ghe_Model(const Ghe_Model& model);

// Read_Ghe_Model, then Commit_Ghe_Model.
bool GHE_Generator();

} // namespace qx::writer
