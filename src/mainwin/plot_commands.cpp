/*
 * Ties two File menu items to the display module's plot dialogs; no check runs here, since
 * Set_Main_Mode enables or disables the items for each mode.
 */
#include "mainwin/plot_commands.h"

#include "display/output/qt/print_plot.h"
#include "display/output/qt/save_plot.h"
#include "mainwin/kdwin.h"

namespace qx::mainwin {

void file_save_plot_as_Click() {
    display::Save_Plot_As();
}

void file_print_plot_Click() {
    display::Show_PrintPlot();
}

void Connect_Plot_Commands(kdwin& window) {
    window.set_click("file_save_plot_as", [] { file_save_plot_as_Click(); });
    window.set_click("file_print_plot", [] { file_print_plot_Click(); });
}

} // namespace qx::mainwin
