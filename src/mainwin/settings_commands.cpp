/*
 * Puts a handler behind eight menu items, each of which opens a simulation settings dialog once
 * its conditions hold. Connect_Settings_Commands registers the handlers by item name, and a click
 * then runs its body through command(), under an error trap. Inside, the open-model check comes
 * first, and some handlers also require that earlier items carry their tick. Nothing is stored
 * here: the ticks are read from the main window at the moment of the click.
 */
#include "mainwin/settings_commands.h"

#include "mainwin/kdwin.h"
#include "mainwin/prerequisite_checks.h"
#include "platform/error_scope.h"
#include "platform/ui.h"
#include "settings/qt/coupling.h"
#include "settings/qt/outer_iteration.h"
#include "settings/qt/serialized_run.h"
#include "settings/qt/simulation_type.h"
#include "settings/qt/solver_dialogs.h"
#include "settings/qt/type_info.h"

#include <functional>

namespace qx::mainwin {

namespace {

constexpr const char* kSettingsFirst = "Please check and save Type|Settings first";
constexpr const char* kCouplingFirst = "Please check and save Type|Coupling first";

// Runs a command under its first-style trap ("qxwin" and the menu item's name).
void command(const char* item, const std::function<void()>& body) {
    ErrorScope err{"qxwin", item, Trap::Leave};
    err.step(body);
}

// True when the menu item carries its tick; otherwise the refusal.
bool ticked_or_refuse(const char* item, const char* text) {
    // The menu tick itself is the condition, so whatever sets or clears a tick decides which later
    // dialogs open.
    if (main_window().ticked(item)) return true;
    ui().beep();
    ui().message_box(text, MsgButtons::OK, MsgIcon::Exclamation, "Message");
    return false;
}

} // namespace

void mnuTypeSettings_Click() {
    command("mnuTypeSettings", [] {
        if (!Check_Model_Open()) return;
        settings::Show_SimulationType();
    });
}

void mnuTypeCoupling_Click() {
    command("mnuTypeCoupling", [] {
        // The order counts: without an open model the tick is not looked at and its message is not
        // shown.
        if (!Check_Model_Open() || !ticked_or_refuse("mnuTypeSettings", kSettingsFirst)) return;
        settings::Show_Coupling();
    });
}

void mnuTypeInfo_Click() {
    command("mnuTypeInfo", [] {
        // Settings is tested before Coupling, so with both ticks missing only the Settings message
        // appears.
        if (!Check_Model_Open() || !ticked_or_refuse("mnuTypeSettings", kSettingsFirst) ||
            !ticked_or_refuse("mnuTypeCoupling", kCouplingFirst))
            return;
        settings::Show_TypeInfo();
    });
}

void mnuOuterIteration_Click() {
    command("mnuOuterIteration", [] {
        if (!Check_Model_Open()) return;
        settings::Show_OutIter();
    });
}

void mnuTimeExplicitImplicit_Click() {
    command("mnuTimeExplicitImplicit", [] {
        if (!Check_Model_Open() || !ticked_or_refuse("mnuTypeSettings", kSettingsFirst)) return;
        // The three solver commands share one dialog call and differ in the Solver_Kind; PLU alone
        // among them asks for no Settings tick.
        settings::Show_Solver_Dialog(settings::Solver_Kind::NAG);
    });
}

void mnuBiCGStab_Click() {
    command("mnuBiCGStab", [] {
        if (!Check_Model_Open() || !ticked_or_refuse("mnuTypeSettings", kSettingsFirst)) return;
        settings::Show_Solver_Dialog(settings::Solver_Kind::BiCGStab);
    });
}

void mnuTimePLU_Click() {
    command("mnuTimePLU", [] {
        if (!Check_Model_Open()) return;
        settings::Show_Solver_Dialog(settings::Solver_Kind::PLU);
    });
}

void mnuTervanSerial_Click() {
    command("mnuTervanSerial", [] {
        if (!Check_Model_Open()) return;
        settings::Show_SerializedRun();
    });
}

// The names here select the menu items, while each handler repeats its name for error reports;
// rename both together.
void Connect_Settings_Commands(kdwin& window) {
    window.set_click("mnuTypeSettings", [] { mnuTypeSettings_Click(); });
    window.set_click("mnuTypeCoupling", [] { mnuTypeCoupling_Click(); });
    window.set_click("mnuTypeInfo", [] { mnuTypeInfo_Click(); });
    window.set_click("mnuOuterIteration", [] { mnuOuterIteration_Click(); });
    window.set_click("mnuTimeExplicitImplicit", [] { mnuTimeExplicitImplicit_Click(); });
    window.set_click("mnuBiCGStab", [] { mnuBiCGStab_Click(); });
    window.set_click("mnuTimePLU", [] { mnuTimePLU_Click(); });
    window.set_click("mnuTervanSerial", [] { mnuTervanSerial_Click(); });
}

} // namespace qx::mainwin
