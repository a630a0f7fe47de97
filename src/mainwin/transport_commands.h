#pragma once
// The menu commands of the transport properties and the reference density: Transport > Tracer,
// Initial Tracer Distribution > Variable Concentration, Well > Injected Concentration(s),
// Dispersion / Diffusion, Multiple Continua, and Flow > Reference Density.

namespace qx::mainwin {

class kdwin;

void mnuTransportTracer_Click();
void mnuInitTracerIndividual_Click();
void mnuTransportReinjectionConc_Click();
void mnuTransportMatrix_Click();
void mnuFluidFlowRefDens_Click();
void mnuTransportBox_Click();

// Connects the six commands (replacing their check-only procedures).
void Connect_Transport_Commands(kdwin& window);

} // namespace qx::mainwin
