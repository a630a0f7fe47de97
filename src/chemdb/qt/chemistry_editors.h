#pragma once
// The chemistry editors of the Reaction menu: the Debye-Hückel fluid editor `DHfluids` and the
// kinetic reaction editor `React_Kin`, each shown modally on the main window.

class QWidget;

namespace qx::chemdb {

class DhFluidsDialog;
class ReactKinDialog;

// Loads and shows the dialog; returns when it closes.
void Show_DHfluids();
void Show_React_Kin();

// The open dialog while it is shown (tests drive it), else nullptr.
DhFluidsDialog* Open_DHfluids();
ReactKinDialog* Open_React_Kin();

} // namespace qx::chemdb
