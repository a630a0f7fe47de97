#pragma once
// The table of the model dialogs: rows served from the dialog's own arrays, cell edits reported in
// the order before-edit (with the key that started it, cancellable), before-update (cancellable),
// after-update, after-edit.
//
// Column kinds:
//   Text       edited in a line editor, started by a typed key (the key is the editor's first
//              character) or by a double click or F2 (key 0);
//   ValueList  a list of texts, opened by the mouse only; a typed key beeps and edits nothing,
//              unless the column is `typed`: then a key opens the list's text for typing;
//   Flag       a box, marked while the cell text is a non-zero number; a click or the Space key
//              switches it without an editor (its new text "-1" or "0" runs through the update events);
//   Button     a cell with a button: a click calls button_click; a typed key beeps. Its text and
//              background come from cell_text and cell_background. A `typed` button column takes
//              typing as a text column does (the typed text is kept); its button is drawn at the
//              cell's right end, and a click there or a double click in the cell calls button_click.
//
// A refused update keeps the editor open with the text the handler leaves in the request, unless
// the handler asks to revert (or the cell has no line editor: a value list, a flag): then the cell
// shows its stored text again and the edit ends. Dialogs call commit_edit() before they act on OK, so a
// pending edit is stored (or refused) first. Tab and Shift+Tab in an editor store the edit and make the next
// or the previous cell current (no editor opens there; typing starts one); a refused edit stays open.

#include <QColor>
#include <QIcon>
#include <QTableView>

#include <functional>
#include <vector>

class QAbstractTableModel;

namespace qx {

class RowStore;

class UnboundTable : public QTableView {
    Q_OBJECT
public:
    enum class Kind { Text, ValueList, Flag, Button };
    struct Column {
        QString caption;
        Kind kind = Kind::Text;
        QStringList items;         // the value list's texts
        QColor background;         // the cells' and the heading's background when valid
        Qt::Alignment alignment{}; // the cells' alignment when set
        bool typed = false;        // a value list or button cell whose text may also be typed
    };
    struct UpdateRequest {
        int row = 0, col = 0;
        QString text;
        bool cancel = false;
        bool revert = false; // with cancel: end the edit and show the stored text again
    };

    explicit UnboundTable(QWidget* parent = nullptr);

    void set_columns(std::vector<Column> columns);
    const Column& column(int col) const;
    int column_count() const { return static_cast<int>(columns_.size()); }
    void set_column_visible(int col, bool visible);
    void set_column_caption(int col, const QString& caption);
    void set_row_count(int rows);
    // Every cell's text on one line: no text wraps, a column sized to its contents holds its value
    // list's texts, and each refresh widens a column that is narrower than a text it shows.
    void keep_cells_on_one_line();
    int row_count() const { return rows_; }
    // Reloads every row from the dialog's arrays.
    void refresh();
    // Serves the table from `store`: its rows and the new-row line below them, each cell showing
    // the store's display text. The row count follows the store's (once an open edit has ended, the
    // current cell staying where it was); an update is stored in its cell, on the new-row line as a
    // new row, and then `stored` runs.
    void show_store(RowStore& store, std::function<void()> stored);
    // Keeps the row count at the store's rows and the new-row line, set once an open edit has ended.
    void follow_store_rows(RowStore& store);
    // True when `e`, seen by the dialog's event filter on `watched`, is Ctrl+Del on this table outside
    // an edit: the key that deletes the current row.
    bool row_delete_key(QObject* watched, QEvent* e) const;
    // Deletes the row of `store` and shows the rest.
    void delete_store_row(RowStore& store, int row);

    // ---- The dialog's side ----
    std::function<QString(int row, int col)> cell_text;
    std::function<void(int row, int col, int key, bool& cancel)> before_edit;
    std::function<void(UpdateRequest& request)> before_update;
    std::function<void(int row, int col, const QString& text)> after_update;
    std::function<void(int row, int col)> after_edit;
    std::function<void(int col)> head_click;
    std::function<void(int row, int col)> button_click;
    // A cell's background colour; an invalid colour keeps the table's own.
    std::function<QColor(int row, int col)> cell_background;
    // A cell's picture; a null icon shows none.
    std::function<QIcon(int row, int col)> cell_icon;

    // ---- What the user does (also called by tests) ----
    // Starts an edit of the cell as a key (its character code) or the mouse (0) would; false when
    // nothing was opened (refused, a flag cell, a key in a value list).
    bool start_edit(int row, int col, int key = 0);
    // A click on a cell: opens a value list, switches a flag, presses a button, selects a text cell.
    void click_cell(int row, int col);
    // The button of a cell of a typed button column: the square at the right end of `cell`.
    static QRect button_rect(const QRect& cell);
    // A key pressed on the current cell (Space switches a flag cell, another key beeps there and in
    // a value list, and starts a text edit elsewhere).
    void press_key(int key);
    void click_header(int col);
    bool editing() const { return editor_ != nullptr; }
    QString editor_text() const;
    void set_editor_text(const QString& text);
    // Commits an open edit; true when no edit stays open afterwards.
    bool commit_edit();
    // Ends an open edit without storing it (Escape).
    void cancel_edit();
    // The shown text of a cell (the editor's text while it is open there).
    QString text(int row, int col) const;

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    int sizeHintForColumn(int column) const override;

private:
    class Model;
    class Delegate;
    friend class Model;
    friend class Delegate;

    void switch_flag(int row, int col, int key);
    bool takes_typing(int col) const;
    bool typed_button(int col) const;
    // Runs the update events for `text`; true when it was stored or reverted (the edit may end).
    bool update(int row, int col, const QString& text, bool& reverted);
    // The width the widest text of a value list needs in its cell editor.
    int value_list_width(int col) const;
    void widen_to_texts();

    std::vector<Column> columns_;
    int rows_ = 0;
    Model* model_;
    QWidget* editor_ = nullptr;
    int edit_row_ = -1, edit_col_ = -1;
    bool keep_open_ = false;
    bool in_commit_ = false;
    bool one_line_ = false;
};

} // namespace qx
