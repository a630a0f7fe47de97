#pragma once
// The windows of other subsystems that the Tools and Reaction commands open, and the model
// importer of File > Import Model, in one table. A row without its window is a named stand-in: it
// records each opening and tells the user that the window is not available yet. A subsystem that
// builds its window fills in its row's procedure.

#include <functional>
#include <string>
#include <vector>

namespace qx::mainwin {

enum class Shown { Modal, Modeless };

struct Window_Entry {
    const char* name; // the window's name ("PermEstimator"), or "window.procedure" for a call
    Shown shown;
    void (*show)(); // shows the one instance of the window; nullptr: the stand-in
};

const std::vector<Window_Entry>& Window_Table();

// Shows the window of the table named `name` (modal ones return when it closes). A stand-in
// records the opening and says "This window is not available yet.". An unknown name raises 5.
void Show_Window(const std::string& name);

// The stand-ins opened since the last clear, in order (tests).
std::vector<std::string>& Stand_In_Openings();

// Import_Model: reads the source (a result or input file of the simulator), writes every file of the
// new model under the model paths the caller has set (`target` is the model file the user chose)
// and updates the menus; true on success. The model import of the result reading.
using Model_Importer = std::function<bool(const std::string& source, const std::string& target)>;
Model_Importer& Import_Model();
// The second line of the import's failure message, set by the importer (empty: the geometry line).
std::string& Import_Failure();

} // namespace qx::mainwin
