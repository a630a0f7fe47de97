#pragma once
// The array browser Matrix ("Browse Array"): the cell editor's current layer as a worksheet of
// numbers, edited in place, switched between the value slots of the dataset, imported into and
// exported. The in-place editing procedures of module VsFlex_Table serve any grid of the program.

#include "platform/vb_array.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QSize>

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

class QComboBox;
class QHeaderView;
class QLineEdit;
class QPushButton;
class QTableView;

namespace qx::structure {

// ---- Browse state (the array import reaches it) ----

// The values the browser shows, indexed like Layer_Data (column, row, slot): the layer itself until
// the first change, then the working copy.
const VbArray<float, 3>& Browse_Values();
// The working copy of every slot of the layer, made from it at the first call after the browser
// opened; every change goes here. Empty once the browser has closed.
VbArray<float, 3>& Browse_Buffer();
// The slot shown in the grid, from 1.
std::int16_t& Browse_Slot();
// True (-1) when the browser's values were taken over: by OK, or by a completed import.
std::int16_t& Matrix_Modified();

// ---- In-place editing (module VsFlex_Table) ----

// Starts editing the grid's current cell: a code 0 to 32 takes the cell's text with the caret at
// its end, any other character replaces it; the box is laid over the cell and takes the focus.
void FlexArrayEdit(QTableView& FlexArray, QLineEdit& Edt, std::int16_t KeyAscii);
// Keys of the edit box: Enter and Escape end the edit (Escape drops it), Up and Down end it and
// move one row. True when the key was handled.
bool EditKeyCode(QTableView& FlexArray, QLineEdit& Edt, std::int16_t KeyCode, std::int16_t Shift);

// The grid's cells: the values of Browse_Buffer's shown slot, or the text a cell was given.
class Browse_Model : public QAbstractTableModel {
    Q_OBJECT
public:
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The grid's text of a cell (column, row from 1).
    std::string text(int column, int row) const;
    // Gives a cell its own text; a text equal to the shown one changes nothing.
    void set_text(int column, int row, const std::string& text);
    // The own text of a cell, nullptr while it shows its value.
    const std::string* edited(int column, int row) const;
    // Stores the own texts into Browse_Buffer's shown slot by the number rule and forgets them.
    void store();
    // The same into the shown slot of `values`.
    void store_to(VbArray<float, 3>& values);
    // Shows the buffer's shown slot afresh (own texts forgotten).
    void rewrite();
    // The rows and columns are numbered 1, 2, ...: a number's size in these headers (their
    // Qt::SizeHintRole) is the headers' own measure of the first number of as many digits, taken
    // once per digit count, in place of laying out every number each time a header is measured.
    void measure_headers(const QHeaderView* horizontal, const QHeaderView* vertical);
    // The measures are taken afresh (a changed font or style).
    void forget_header_hints();

private:
    static constexpr int kHintDigits = 10;
    const QHeaderView* headers_[2] = {};
    mutable std::array<QSize, kHintDigits> hints_[2];
    mutable bool measuring_ = false;
    static std::int64_t key(int column, int row) { return (static_cast<std::int64_t>(row) << 32) | column; }
    std::unordered_map<std::int64_t, std::string> edits_;
};

class Matrix : public QDialog {
    Q_OBJECT
public:
    Matrix();
    // Form_Load: fills the buffer and the grid from the editor's layer.
    void load();

    void Browse_Parameter_Click(int index);
    void ColumnWidth_Click(int index);
    void OK_Click();
    void Cancel_Click();
    void Load_Click();
    void Save_Click();
    void Help_Click();
    // The grid's key press and double click.
    void grid_key(std::int16_t KeyAscii) { start_edit(KeyAscii); }

    QTableView* grid() const { return vvv_; }
    QLineEdit* edit_box() const { return Text_; }
    Browse_Model& model() { return model_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Large enough for eight columns of the default width and twenty rows, within the screen.
    QSize sizeHint() const override;

private:
    // An edit still open goes into its cell. A text the cell would read as another number than the
    // one typed is refused with a message (none when `quiet`): the box stays open on the edited
    // cell, which becomes current again, with the text and the focus. False when refused.
    bool commit_edit(bool quiet = false);
    // The refusal of the open edit: the message when there is one, then the edited cell current
    // again and its box open with the focus.
    void keep_editing(const std::string* refusal);
    // Starts editing the current cell with a typed character (32: its own text).
    void start_edit(std::int16_t KeyAscii);
    // The cell (column, row from 1) becomes current and the grid's top-left cell.
    void scroll_to(int column, int row);

    Browse_Model model_;
    QTableView* vvv_;
    QLineEdit* Text_;
    QComboBox* Browse_Parameter_;
    QComboBox* ColumnWidth_;
    QPushButton* Load_;
    QPushButton* Save_;
    QPushButton* OK_;
    QPushButton* Cancel_;
    QPushButton* Help_;
    int edit_column_ = 0, edit_row_ = 0;
    bool loading_ = false;
    bool refusing_ = false;
};

// Shows the browser modally over the editor's layer; Matrix_Modified tells whether Layer_Data took
// its values. The buffer is released however it closes.
void Show_Matrix();

} // namespace qx::structure
