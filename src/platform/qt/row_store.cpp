/*
 * Keeps a table's cells in a vector of rows and translates bookmarks, which are row indexes
 * written as text, back into indexes on every request. Reads and writes by bookmark go through
 * IndexFromBookmark and end in cell() or set_cell(), where the bounds are checked. Adding and
 * deleting rows keep cells_ and rows_ in step, then report the new count through told(). Since a
 * bookmark holds only a position, deleting a row makes later bookmarks name different rows.
 */
#include "platform/qt/row_store.h"

#include "platform/numbers.h"
#include "platform/typed_numbers.h"

#include <algorithm>

namespace qx {

RowStore::RowStore(int columns)
    : columns_(std::max(columns, 1)), defaults_(static_cast<std::size_t>(columns_)),
      formats_(static_cast<std::size_t>(columns_)) {
    reset(0);
}

void RowStore::reset(int rows) {
    rows_ = std::max(rows, 0);
    // One blank slot stays allocated at zero rows, so rows_, not cells_.size(), says how many rows
    // exist.
    cells_.assign(static_cast<std::size_t>(std::max(rows_, 1)),
                  std::vector<Cell>(static_cast<std::size_t>(columns_)));
    told();
}

void RowStore::set_default(int col, Cell value) {
    if (col >= 0 && col < columns_) defaults_[static_cast<std::size_t>(col)] = std::move(value);
}

RowStore::Cell RowStore::default_value(int col) const {
    return col >= 0 && col < columns_ ? defaults_[static_cast<std::size_t>(col)] : Cell{};
}

void RowStore::set_format(int col, std::function<QString(const Cell&)> format) {
    if (col >= 0 && col < columns_) formats_[static_cast<std::size_t>(col)] = std::move(format);
}

QString RowStore::display(int row, int col) const {
    const Cell c = cell(row, col);
    if (!c.isValid()) return {};
    // Indexing is in range here: cell() gives a valid value only for a column inside the store.
    const auto& f = formats_[static_cast<std::size_t>(col)];
    return f ? f(c) : c.toString();
}

QString RowStore::MakeBookmark(int index) {
    return QString::fromStdString(sign_blank(static_cast<std::int64_t>(index)));
}

int RowStore::IndexFromBookmark(const Bookmark& bookmark, int offset) const {
    std::int64_t index;
    if (!bookmark) {
        // A Null bookmark counts from either end: with 5 rows, offset 1 gives index 0 and -1 gives
        // 4, while offset 0 gives -1, which is no row.
        index = offset < 0 ? std::int64_t{rows_} + offset : std::int64_t{offset} - 1;
    } else {
        const double v = read_number_ignoring_blanks(bookmark->toStdString()) + offset;
        // Written as a negated range test so that NaN is refused too, before the conversion to an
        // integer.
        if (!(v > -2147483648.5 && v < 2147483647.5)) return kInvalidRow;
        // Rounding follows the addition of the offset, and halves go to the even neighbour: 2.5
        // gives row 2, 3.5 gives row 4.
        index = static_cast<std::int64_t>(round_half_even(v));
    }
    return index >= 0 && index < rows_ ? static_cast<int>(index) : kInvalidRow;
}

RowStore::Bookmark RowStore::GetRelativeBookmark(const Bookmark& bookmark, int offset) const {
    const int i = IndexFromBookmark(bookmark, offset);
    if (i < 0 || i >= rows_) return std::nullopt;
    return MakeBookmark(i);
}

RowStore::Cell RowStore::GetUserData(const Bookmark& bookmark, int col) const {
    return cell(IndexFromBookmark(bookmark, 0), col);
}

bool RowStore::StoreUserData(const Bookmark& bookmark, int col, const Cell& value) {
    const int row = IndexFromBookmark(bookmark, 0);
    if (!numeric_) return set_cell(row, col, value);
    const auto type = value.typeId();
    const bool number = type == QMetaType::Double || type == QMetaType::Float || type == QMetaType::Int ||
                        type == QMetaType::LongLong || type == QMetaType::Short || type == QMetaType::UInt;
    const std::string text = number ? std::string() : value.toString().toStdString();
    // A decimal comma or a thousands point would be read as another number: such a text is not stored.
    if (!number && misread_number(text, true)) return false;
    const double v = number ? value.toDouble() : read_number_ignoring_blanks(text);
    // In a numeric store, accept is therefore asked about the converted double, not the caller's
    // text.
    return set_cell(row, col, QVariant(v));
}

QString RowStore::GetNewBookmark() {
    // With no rows the spare slot is reused; otherwise the array grows by one. The assign below
    // gives the slot its full column width and clears it.
    if (static_cast<int>(cells_.size()) < rows_ + 1) cells_.resize(static_cast<std::size_t>(rows_ + 1));
    cells_[static_cast<std::size_t>(rows_)].assign(static_cast<std::size_t>(columns_), Cell{});
    const QString b = MakeBookmark(rows_);
    ++rows_;
    told();
    return b;
}

bool RowStore::DeleteRow(const Bookmark& bookmark) {
    const int i = IndexFromBookmark(bookmark, 0);
    if (i == kInvalidRow) return false;
    cells_.erase(cells_.begin() + i);
    --rows_;
    // Puts the blank slot back when the last remaining row was erased.
    cells_.resize(static_cast<std::size_t>(std::max(rows_, 1)),
                  std::vector<Cell>(static_cast<std::size_t>(columns_)));
    told();
    return true;
}

std::vector<QString> RowStore::ReadData(const Bookmark& start, int offset, int count,
                                        int* approximate) const {
    std::vector<QString> delivered;
    for (int i = 0; i < count; ++i) {
        const Bookmark b = GetRelativeBookmark(start, offset + i);
        // Stops at the first invalid row: from Null with offset -2, the last two rows are
        // delivered, and the next offset, 0, ends the read.
        if (!b) break;
        delivered.push_back(*b);
    }
    const int first = IndexFromBookmark(start, offset);
    if (approximate && first >= 0) *approximate = first;
    return delivered;
}

bool RowStore::WriteData(const Bookmark& location, const std::vector<Cell>& cells) {
    bool written = true;
    for (std::size_t j = 0; j < cells.size(); ++j)
        if (cells[j].isValid() && !StoreUserData(location, static_cast<int>(j), cells[j])) written = false;
    return written;
}

RowStore::Bookmark RowStore::AddData(const std::vector<Cell>& cells) {
    // The row is counted and reported while still empty, so a refused value below causes a second
    // report when the row is removed.
    const Bookmark b = GetNewBookmark();
    for (int j = 0; j < columns_; ++j) {
        const auto uj = static_cast<std::size_t>(j);
        const Cell v = uj < cells.size() && cells[uj].isValid() ? cells[uj] : default_value(j);
        if (!StoreUserData(b, j, v)) {
            DeleteRow(b);
            return std::nullopt;
        }
    }
    return b;
}

void RowStore::DeleteData(Bookmark& bookmark) {
    // After a successful delete the bookmark keeps its text and names the row that moved up, or no
    // row if the last one was deleted.
    if (!DeleteRow(bookmark)) bookmark.reset();
}

RowStore::Cell RowStore::cell(int row, int col) const {
    if (row < 0 || row >= rows_ || col < 0 || col >= columns_) return {};
    return cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

bool RowStore::set_cell(int row, int col, const Cell& value) {
    if (row < 0 || row >= rows_ || col < 0 || col >= columns_) return false;
    if (accept && !accept(row, col, value)) return false;
    cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = value;
    return true;
}

} // namespace qx
