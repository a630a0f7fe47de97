#pragma once
// File > Save Plot As and File > Print Plot: the worksheet's picture into a plot file, a bitmap or
// onto the printer.

namespace qx::mainwin {

class kdwin;

void file_save_plot_as_Click();
void file_print_plot_Click();
void Connect_Plot_Commands(kdwin& window);

} // namespace qx::mainwin
