/*
 * Runs the dialog and passes the text it returns to the cell editor as title, with value 0; an
 * empty text opens no editor.
 */
#include "mainwin/mineral_individual_window.h"

#include "chemistry/qt/mineral_individual_dialog.h"
#include "mainwin/cell_editor.h"

namespace qx::mainwin {

namespace {

void run(bool load) {
    const std::string status = chemistry::Show_MineralIndividual(load);
    if (!status.empty()) Edit_data_for(status, 0.0f);
}

} // namespace

void Show_MineralIndividual_Window() {
    run(true);
}

void Reshow_MineralIndividual() {
    run(false);
}

} // namespace qx::mainwin
