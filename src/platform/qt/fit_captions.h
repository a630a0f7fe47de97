#pragma once
// Widths that hold their captions: a width given for a column or a control may be too narrow for
// its text in the font the dialog is shown in.

class QComboBox;
class QHeaderView;
class QString;
class QTableView;

#include <initializer_list>

namespace qx {

// The width a section of `header` needs to show its caption whole (every line of it), in the bold
// face it takes above the selection.
int heading_width(const QHeaderView& header, int section);

// Widens each shown column of `table` that is narrower than its heading.
void widen_to_headings(QTableView& table);

// Gives `table` the least width that shows every shown column beside the others, with its row
// headings, frame and vertical scroll bar.
void hold_all_columns(QTableView& table);

// Sizes each shown column of `table` to its contents and its heading, gives the table exactly the
// width that shows them all beside each other (with its row headings, frame and vertical scroll
// bar), and lets the last column take any width the table gets beyond that, so that no empty width
// stays to the right of the columns.
void fit_table_to_columns(QTableView& table);

// From now on, whenever a column of `table` changes its width, the table takes the width that shows
// its columns beside each other (the last one as wide as its heading or cells need) and its window
// widens or narrows by as much, up to the available width of its screen, and stays on the screen.
void window_follows_columns(QTableView& table);

// Widens `box` so that each of `texts` (and each of its items) shows whole in its field.
void widen_to_items(QComboBox& box, std::initializer_list<QString> texts = {});

} // namespace qx
