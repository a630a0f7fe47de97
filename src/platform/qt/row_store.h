#pragma once
// The row store of an unbound table: the cells of its rows in the dialog's own array, rows named by
// bookmarks made from their index (" 0", " 12"; a Null bookmark is no row: before the first or
// after the last). A request for a row outside the store is no error: it gives Null, false or
// kInvalidRow. The view is told the row count whenever it changes.

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

namespace qx {

class RowStore {
public:
    static constexpr int kInvalidRow = -9999;
    using Bookmark = std::optional<QString>; // nullopt: Null
    using Cell = QVariant;                   // invalid: Null

    explicit RowStore(int columns = 1);

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    // Drops every row and sizes the store for `rows` empty rows.
    void reset(int rows);

    // Each column's value for a new row, and its display form (none: the cell's own text).
    void set_default(int col, Cell value);
    Cell default_value(int col) const;
    void set_format(int col, std::function<QString(const Cell&)> format);
    QString display(int row, int col) const;

    // The numeric store (off by default): StoreUserData, and so every write and add, stores the
    // leading number of a value's text as a double ("12.5 m" 12.5, letters 0); a text whose number
    // would be read as another number ("1,5", ",5", "1.000.5") is refused (not stored, the store reports
    // false); a value that already is a number is stored as that number. Direct set_cell stores as given.
    void set_numeric(bool numeric) { numeric_ = numeric; }
    bool numeric() const { return numeric_; }

    // Decides whether a cell may take a value (none: every value); a refused value is not stored.
    std::function<bool(int row, int col, const Cell& value)> accept;
    // Told the row count whenever it changes (the table's approximate row count).
    std::function<void(int rows)> row_count_changed;

    static QString MakeBookmark(int index);
    int IndexFromBookmark(const Bookmark& bookmark, int offset) const;
    Bookmark GetRelativeBookmark(const Bookmark& bookmark, int offset) const;
    Cell GetUserData(const Bookmark& bookmark, int col) const;
    bool StoreUserData(const Bookmark& bookmark, int col, const Cell& value);
    QString GetNewBookmark();
    bool DeleteRow(const Bookmark& bookmark);

    // The table's requests. A read delivers the bookmarks of up to `count` rows from `offset` rows
    // after `start` (the cells through GetUserData); `approximate` gets the first row's index when
    // it is valid.
    std::vector<QString> ReadData(const Bookmark& start, int offset, int count,
                                  int* approximate = nullptr) const;
    // Stores the cells that are not Null; false (row not written) when a store fails, the other
    // cells being stored all the same.
    bool WriteData(const Bookmark& location, const std::vector<Cell>& cells);
    // Appends a row: each Null cell takes its column's default. A refused store removes the row
    // again and gives Null.
    Bookmark AddData(const std::vector<Cell>& cells);
    // Deletes the row; `bookmark` becomes Null when there was none to delete.
    void DeleteData(Bookmark& bookmark);

    // Direct cell access by index (the dialog's loads and commits); out of range: Null / false.
    Cell cell(int row, int col) const;
    bool set_cell(int row, int col, const Cell& value);
    // Slots allocated (at least one, also with no rows).
    int slot_count() const { return static_cast<int>(cells_.size()); }

private:
    void told() const {
        if (row_count_changed) row_count_changed(rows_);
    }
    int columns_;
    int rows_ = 0;
    bool numeric_ = false;
    std::vector<std::vector<Cell>> cells_; // [row][col]
    std::vector<Cell> defaults_;
    std::vector<std::function<QString(const Cell&)>> formats_;
};

} // namespace qx
