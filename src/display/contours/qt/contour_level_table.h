#pragma once
// The lower part of the options dialog's "Contours" page: the level table TDBGrid2 over
// Contour_Table (one row per level: value, line colour, fill colour, label switch, label height,
// label spacing; a click on a heading changes the column for every level) and the buttons Save,
// Load, Restore Defaults and Label Format.

#include <QWidget>

#include <functional>

class QPushButton;

namespace qx {
class UnboundTable;
}

namespace qx::display {

class ContourLevelTable : public QWidget {
    Q_OBJECT
public:
    explicit ContourLevelTable(QWidget* parent = nullptr);

    // What the page around the table tells it: the selected position of its parameter list
    // (contour_parameter) and the tick state (0 or 1) of its "Ignore inactive cells" box. Unset,
    // Contour_Parameter and Contour_Range_Mode stay as they are.
    std::function<int()> parameter_position;
    std::function<int()> ignore_inactive_state;

    UnboundTable& table() { return *TDBGrid2_; }
    // Shows Contour_Count + 1 rows and reloads them.
    void refresh_rows();

    void Heading_Click(int col);
    void Command1_Click(int Index);
    void Button_Click(int row, int col);

private:
    void set_parameter();
    UnboundTable* TDBGrid2_;
};

} // namespace qx::display
