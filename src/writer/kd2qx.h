#pragma once
// Property zones from an imported KD model: the vertical hydraulic conductivity becomes a
// permeability field for water at 10 °C, and up to Max_Zones property zones are derived from its
// distinct values.

namespace qx::writer {

// Writes the permeability dataset (".per") and the zone map (".mds"), both copies of the vertical
// conductivity dataset (".lea") with their first block replaced, and the zones' permeabilities on the
// "Perm" line of the property-zone file; sets Data_Status (3, 2) and (3, 12). More distinct values
// than zones stops after the permeability dataset with a message. What was built goes in place
// with the model file as one change (a file that could not be built is reported and left as it
// is). A missing or unreadable ".lea", or one shorter than its first block, is reported ("Tervan",
// "KD2QX") and changes nothing.
void KD2QX();

// Run by the commands that open a model, after the opening ran to its end: a KD model (".kd5")
// without a zone map (".mds") or permeability (".per") beeps and is offered the conversion; Yes
// converts it (the menus follow). An error ends the offer quietly, as a step of the opening.
void Offer_KD_Conversion();

} // namespace qx::writer
