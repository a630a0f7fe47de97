#pragma once
// The menu commands that open the simulation control dialogs: Type > Settings, Coupling and
// Info / Results; Time > Non-Linear Iteration and Solver Parameters > NAG, BiCGStab and PLU; Models >
// Serialized Run.

namespace qx::mainwin {

class kdwin;

void mnuTypeSettings_Click();
void mnuTypeCoupling_Click();
void mnuTypeInfo_Click();
void mnuOuterIteration_Click();
void mnuTimeExplicitImplicit_Click();
void mnuBiCGStab_Click();
void mnuTimePLU_Click();
void mnuTervanSerial_Click();

// Connects the eight commands (replacing their check-only procedures).
void Connect_Settings_Commands(kdwin& window);

} // namespace qx::mainwin
