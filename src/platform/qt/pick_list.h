#pragma once
// The pick list of a table cell: a list of choices shown beside the cell, hidden when it loses the
// focus; Return or Enter in it chooses the current line as a double click does.

#include <functional>

class QListWidget;

namespace qx {

class UnboundTable;

// Places `list` (a child of the dialog) right of cell (row, col) of `table`, makes its first line
// current when none is, and shows it in front with the focus.
void Show_Pick_List(QListWidget* list, UnboundTable* table, int row, int col, int width, int height);

// Hides `list` when it loses the focus; Return and Enter call `chosen` (through guard_event).
void Install_Pick_List_Keys(QListWidget* list, std::function<void()> chosen);

} // namespace qx
