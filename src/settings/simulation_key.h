#pragma once
// The simulation type's process key (line 1 of ".typ") and status cells from the choice of processes
// and schemes; its dialog is in settings/qt/simulation_type.h.

#include <cstdint>
#include <string>

namespace qx::settings {

// The dialog's choice, as its controls hold it.
struct Simulation_Type_Choice {
    bool flow = false, heat = false, transport = false, chemistry = false;
    int flow_type = 1;        // 1 simulated, 2 prescribed
    int heat_scheme = 1;      // 1 to 5 (letters I Z S U 5)
    int permafrost = 0;       // 0, 1
    int transport_scheme = 1; // 1 to 5
    int box = 0;              // multiple porosity 0, 1
    int reaction = 1;         // 1 equilibrium, 2 kinetic
    int activity = 1;         // chemistry model option 1 to 6
};

// What the save stores: the process key and the status cells it sets.
struct Simulation_Type_Result {
    std::string KEY;
    std::int16_t flow = 0, heat = 0, transport = 0, reactions = 0, chemistry_model = 0, permafrost = 0,
                 multiple_porosity = 0,
                 prescribed = 0; // (10,5) (10,6) (10,7) (10,8) (10,13) (11,6) (11,7) (4,2)
};

// The scheme letter of an advection option 1 to 5.
char Scheme_Letter(int index);
// The key and cells of a choice; with the feature switch off, chemistry models 3 and 5 become 0.
Simulation_Type_Result Build_Simulation_Type(const Simulation_Type_Choice& c, bool feature_flag);
// True for species transport alone ("--I--" and the other schemes), which the save refuses.
bool Only_Transport(const std::string& key);

} // namespace qx::settings
