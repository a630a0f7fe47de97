/*
 * Turns the dialog's choice of processes and schemes into a five-character key plus numeric status
 * cells, and recognises a key in which transport is the only process. Both sides rely on the same
 * fixed position of each letter in the key.
 */
#include "settings/simulation_key.h"

namespace qx::settings {

char Scheme_Letter(int index) {
    // Entry 0 only fills the place, so options 1 to 5 index the table directly.
    static constexpr char kLetters[] = {'-', 'I', 'Z', 'S', 'U', '5'};
    return index >= 1 && index <= 5 ? kLetters[index] : '-';
}

Simulation_Type_Result Build_Simulation_Type(const Simulation_Type_Choice& c, bool feature_flag) {
    Simulation_Type_Result r;
    r.flow = c.flow ? 1 : 0;
    r.heat = c.heat ? 1 : 0;
    r.permafrost = c.permafrost == 1 ? 1 : 0;
    r.transport = c.transport ? 1 : 0;
    r.multiple_porosity = c.box == 1 ? 1 : 0;
    r.prescribed = c.flow_type == 2 ? 1 : 0;
    if (c.chemistry) r.reactions = c.reaction == 2 ? 2 : 1;
    // One letter each: flow, heat scheme, transport scheme, prescribed flow, chemistry.
    const char chemistry = !c.chemistry ? '-' : c.reaction == 2 ? 'K' : 'C';
    // Prescribed flow with transport scheme 3 gives "F-SP-". The array has no closing null, so its
    // size is passed below.
    const char key[] = {c.flow ? 'F' : '-', c.heat ? Scheme_Letter(c.heat_scheme) : '-',
                        c.transport ? Scheme_Letter(c.transport_scheme) : '-',
                        c.flow && c.flow_type == 2 ? 'P' : '-', chemistry};
    r.KEY.assign(key, sizeof key);
    // Options 1 to 6 are stored as 0 to 5; any other option gives 0.
    r.chemistry_model = static_cast<std::int16_t>(c.activity >= 1 && c.activity <= 6 ? c.activity - 1 : 0);
    if (!feature_flag && (r.chemistry_model == 5 || r.chemistry_model == 3)) r.chemistry_model = 0;
    return r;
}

bool Only_Transport(const std::string& key) {
    return key.size() == 5 && key.compare(0, 2, "--") == 0 && key.compare(3, 2, "--") == 0 &&
           std::string("IZSU5").find(key[2]) != std::string::npos;
}

} // namespace qx::settings
