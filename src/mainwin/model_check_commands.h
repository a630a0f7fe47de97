#pragma once
// The menu commands that need an open model (or its mesh) before they open their dialog or enter
// the cell editor. Until a command's own work is connected, its click makes only that check; the
// work is connected later with kdwin::set_click, which replaces the check-only procedure.

#include <span>

namespace qx::mainwin {

class kdwin;

enum class Model_Check {
    Model,           // Check_Model_Open
    Mesh,            // Check_Mesh_Defined
    Model_Then_Mesh, // Check_Model_Open, then the mesh check of Heat > Initial Temperature Field
};

struct Model_Check_Command {
    const char* item; // control name of the menu item
    Model_Check check;
};

std::span<const Model_Check_Command> Model_Check_Commands();

// Connects every command of the table to its check.
void Connect_Model_Check_Commands(kdwin& window);

} // namespace qx::mainwin
