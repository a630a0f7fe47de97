#pragma once
// The file dialogs' list of details (name, size, type, date) shows its columns whole: each time a
// folder has been read, the columns take the width of their longest text (or heading) and the
// dialog grows (up to its screen's available width) until every column shows beside the others.

class QFileDialog;

namespace qx {

// Keeps the columns of `dialog`'s list of details whole from now on.
void keep_columns_whole(QFileDialog& dialog);

// Widens the columns and the dialog for the folder shown now.
void show_columns_whole(QFileDialog& dialog);

} // namespace qx
