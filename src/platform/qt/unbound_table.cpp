/*
 * Shows rows that live outside the widget: the model asks the dialog's callbacks for texts, icons
 * and colours whenever the view paints, and edits go back through callbacks, not through the
 * model. start_edit has the delegate create an editor, which is recorded in editor_, edit_row_ and
 * edit_col_. commitData then runs the update events and leaves the verdict in keep_open_, which
 * closeEditor or commit_edit reads and clears. Flag cells pass through the same events without an
 * editor. A callback that is not set is skipped.
 */
#include "platform/qt/unbound_table.h"

#include "platform/guard.h"
#include "platform/qt/row_store.h"
#include "platform/ui.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>

#include <algorithm>

namespace qx {

class UnboundTable::Model : public QAbstractTableModel {
public:
    explicit Model(UnboundTable* table) : QAbstractTableModel(table), t_(table) {}

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : t_->rows_; }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : t_->column_count();
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || !t_->cell_text) return {};
        const Kind kind = t_->columns_[static_cast<std::size_t>(index.column())].kind;
        if (kind == Kind::Flag) {
            if (role != Qt::CheckStateRole) return {};
            const QString text = t_->cell_text(index.row(), index.column()).trimmed();
            // Only an empty text or exactly "0" counts as unmarked after trimming; "-1", "5" and
            // even "0.0" show a marked box. switch_flag applies the same test, and the two must
            // agree or a click would seem to do nothing.
            return text.isEmpty() || text == QLatin1String("0") ? Qt::Unchecked : Qt::Checked;
        }
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return t_->cell_text(index.row(), index.column());
        if (role == Qt::DecorationRole && t_->cell_icon) {
            const QIcon icon = t_->cell_icon(index.row(), index.column());
            return icon.isNull() ? QVariant() : QVariant(icon);
        }
        // A cell's own background first, then its column's.
        if (role == Qt::BackgroundRole && t_->cell_background) {
            const QColor c = t_->cell_background(index.row(), index.column());
            if (c.isValid()) return c;
        }
        const Column& c = t_->columns_[static_cast<std::size_t>(index.column())];
        if (role == Qt::BackgroundRole && c.background.isValid()) return c.background;
        if (role == Qt::TextAlignmentRole && c.alignment) return QVariant::fromValue(c.alignment);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < t_->column_count())
            return t_->columns_[static_cast<std::size_t>(section)].caption;
        // A column's colour is its heading's too.
        if (orientation == Qt::Horizontal && role == Qt::BackgroundRole && section >= 0 &&
            section < t_->column_count()) {
            const QColor c = t_->columns_[static_cast<std::size_t>(section)].background;
            if (c.isValid()) return c;
        }
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid()) return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        const Kind kind = t_->columns_[static_cast<std::size_t>(index.column())].kind;
        // Flag and plain button cells are not editable, so the view opens no editor there. Flags
        // are not user-checkable either: the box changes only through switch_flag, which runs the
        // edit events.
        if (kind != Kind::Flag && (kind != Kind::Button || t_->typed_button(index.column())))
            f |= Qt::ItemIsEditable;
        return f;
    }
    // A reset makes the view forget its current cell and drop its editors. Callers that need
    // either must deal with it around this call, as set_row_count and show_store do.
    void reset_all() {
        beginResetModel();
        endResetModel();
    }
    void changed() {
        // An empty table has no last cell to name, so the cell signal is left out. Unlike a reset,
        // this keeps the current cell.
        if (t_->rows_ > 0 && t_->column_count() > 0)
            emit dataChanged(index(0, 0), index(t_->rows_ - 1, t_->column_count() - 1));
        emit headerDataChanged(Qt::Horizontal, 0, t_->column_count() - 1);
    }

private:
    UnboundTable* t_;
};

class UnboundTable::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(UnboundTable* table) : QStyledItemDelegate(table), t_(table) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        const Column& c = t_->columns_[static_cast<std::size_t>(index.column())];
        QWidget* editor = nullptr;
        if (c.kind == Kind::ValueList) {
            auto* combo = new QComboBox(parent);
            combo->addItems(c.items);
            if (c.typed) {
                combo->setEditable(true);
                combo->setInsertPolicy(QComboBox::NoInsert);
            }
            // Committing runs the dialog's handlers, which may end the edit and destroy the combo
            // box. The QPointer is therefore tested again before the close is requested.
            const QPointer<QComboBox> guarded(combo);
            connect(combo, &QComboBox::activated, this, [this, guarded](int) {
                // createEditor is const while the signals are not, hence the cast. The activated
                // signal comes from a user's choice, not from setCurrentIndex, so filling the
                // editor does not commit it.
                auto* self = const_cast<Delegate*>(this);
                if (guarded) emit self->commitData(guarded);
                if (guarded) emit self->closeEditor(guarded);
            });
            editor = combo;
        } else {
            editor = new QLineEdit(parent);
        }
        editor->setObjectName(QStringLiteral("cell_editor"));
        // This is how the table learns that an editor is open and for which cell; start_edit takes
        // a null editor_ after the view's edit call as a failure.
        t_->editor_ = editor;
        t_->edit_row_ = index.row();
        t_->edit_col_ = index.column();
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        const QString text = index.data(Qt::EditRole).toString();
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            QSignalBlocker block(combo);
            // A text missing from the list gives index -1, so nothing is selected. An editable
            // list still shows that text through setEditText.
            combo->setCurrentIndex(combo->findText(text));
            if (combo->isEditable()) combo->setEditText(text);
        } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setText(text);
        }
    }
    // The table stores through its update events, never through the model.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
    // A typed button cell: its text left of the button, the button at its right end.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (!t_->typed_button(index.column())) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QRect button = UnboundTable::button_rect(option.rect);
        QStyleOptionViewItem text = option;
        text.rect.setRight(button.left() - 1);
        QStyledItemDelegate::paint(painter, text, index);
        QStyleOptionButton b;
        b.rect = button;
        b.text = QStringLiteral("...");
        b.state = QStyle::State_Enabled | QStyle::State_Raised;
        t_->style()->drawControl(QStyle::CE_PushButton, &b, painter, t_);
    }

private:
    UnboundTable* t_;
};

UnboundTable::UnboundTable(QWidget* parent) : QTableView(parent), model_(new Model(this)) {
    setModel(model_);
    setItemDelegate(new Delegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // These triggers only decide which gestures reach the edit() override, which refuses them or
    // sends them on to start_edit.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed |
                    QAbstractItemView::EditKeyPressed);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsClickable(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int col) { guard_event([&] { click_header(col); }); });
}

void UnboundTable::set_columns(std::vector<Column> columns) {
    columns_ = std::move(columns);
    model_->reset_all();
}

const UnboundTable::Column& UnboundTable::column(int col) const {
    // at() throws std::out_of_range for an unknown column, where the indexing used elsewhere in
    // this class relies on a checked or model-supplied column.
    return columns_.at(static_cast<std::size_t>(col));
}

void UnboundTable::set_column_visible(int col, bool visible) {
    setColumnHidden(col, !visible);
}

void UnboundTable::set_column_caption(int col, const QString& caption) {
    columns_.at(static_cast<std::size_t>(col)).caption = caption;
    model_->changed();
}

void UnboundTable::set_row_count(int rows) {
    // The edit ends while rows_ still holds the old count, because the reset below would take the
    // editor away without after_edit running. Its text is dropped, not stored.
    if (editor_) cancel_edit();
    rows_ = rows < 0 ? 0 : rows;
    model_->reset_all();
    if (one_line_) widen_to_texts();
}

void UnboundTable::keep_cells_on_one_line() {
    one_line_ = true;
    setWordWrap(false);
    widen_to_texts();
}

void UnboundTable::refresh() {
    model_->changed();
    if (one_line_) widen_to_texts();
    viewport()->update();
}

// Measures the widest item in the table's font, then asks the style how wide a combo box around it
// must be, arrow and frame included. Other kinds and empty lists give 0, which leaves the caller's
// maximum unchanged.
int UnboundTable::value_list_width(int col) const {
    const Column& c = columns_[static_cast<std::size_t>(col)];
    if (c.kind != Kind::ValueList || c.items.isEmpty()) return 0;
    const QFontMetrics fm(font());
    int text = 0;
    for (const QString& item : c.items)
        text = std::max(text, fm.horizontalAdvance(item));
    QStyleOptionComboBox opt;
    opt.initFrom(this);
    opt.editable = c.typed;
    opt.frame = true;
    return style()->sizeFromContents(QStyle::CT_ComboBox, &opt, QSize(text + 4, fm.height()), this).width();
}

int UnboundTable::sizeHintForColumn(int column) const {
    const int hint = QTableView::sizeHintForColumn(column);
    if (!one_line_ || column < 0 || column >= column_count()) return hint;
    return std::max(hint, value_list_width(column));
}

void UnboundTable::widen_to_texts() {
    QHeaderView* header = horizontalHeader();
    for (int c = 0; c < column_count(); ++c) {
        if (isColumnHidden(c)) continue;
        const int need = sizeHintForColumn(c);
        // Columns only grow: with a need of 120, a section of 80 becomes 120 and one of 150 stays,
        // so a width the user has dragged wider survives each refresh.
        if (header->sectionSize(c) < need) header->resizeSection(c, need);
    }
}

// Wires the callbacks straight to the store by reference, so the store must outlive their use
// here, and the table must outlive any row_count_changed call from the store. Handlers set earlier
// for cell_text, after_update and row_count_changed are replaced.
void UnboundTable::show_store(RowStore& store, std::function<void()> stored) {
    store.row_count_changed = [this, &store](int) {
        auto recount = [this, &store] {
            const QModelIndex at = currentIndex();
            set_row_count(store.rows() + 1);
            // set_row_count resets the model and loses the current cell, so it is set again. If
            // its row no longer exists, index() returns an invalid index and no cell is current.
            if (at.isValid()) setCurrentIndex(model()->index(at.row(), at.column()));
        };
        if (!editing()) {
            recount();
            return;
        }
        // During an edit the recount waits for the event loop, because set_row_count would cancel
        // the open editor. This matters when after_update itself adds a row: the editor is closed
        // only after that handler returns.
        QMetaObject::invokeMethod(this, recount, Qt::QueuedConnection);
    };
    cell_text = [&store](int row, int col) { return store.display(row, col); };
    after_update = [&store, stored = std::move(stored)](int row, int col, const QString& text) {
        // With 3 stored rows the table shows 4, and row 3 is the new-row line. An update there
        // builds a full row whose other cells are default-made; rows 0 to 2 are changed in place.
        if (row >= store.rows()) {
            std::vector<RowStore::Cell> cells(static_cast<std::size_t>(store.columns()));
            cells[static_cast<std::size_t>(col)] = text;
            store.AddData(cells);
        } else {
            store.set_cell(row, col, text);
        }
        if (stored) stored();
    };
}

// Sets only the row count handler, leaving cell_text and after_update to the dialog. Unlike
// show_store it does not bring back the current cell after the reset.
void UnboundTable::follow_store_rows(RowStore& store) {
    store.row_count_changed = [this, &store](int) {
        if (!editing()) {
            set_row_count(store.rows() + 1);
            return;
        }
        QMetaObject::invokeMethod(
            this, [this, &store] { set_row_count(store.rows() + 1); }, Qt::QueuedConnection);
    };
}

bool UnboundTable::row_delete_key(QObject* watched, QEvent* e) const {
    // While an editor is open the key belongs to its text, so it must not delete a row. Control is
    // tested as one bit, so Ctrl+Shift+Del matches too.
    if (watched != this || e->type() != QEvent::KeyPress || editing()) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    return k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier);
}

void UnboundTable::delete_store_row(RowStore& store, int row) {
    RowStore::Bookmark b = RowStore::MakeBookmark(row);
    store.DeleteData(b);
    // refresh() only reloads the cells; rows_ changes through a row_count_changed handler, not
    // here.
    refresh();
}

// Checks run from cheap to binding: the range, then storing any open edit, then whether the kind
// can be edited, and only then before_edit. The dialog is thus not asked about an edit that the
// column's kind rules out. A non-zero key that the cell cannot take beeps, while a mouse start
// (key 0) fails silently.
bool UnboundTable::start_edit(int row, int col, int key) {
    if (row < 0 || row >= rows_ || col < 0 || col >= column_count()) return false;
    if (editor_ && !commit_edit()) return false;
    const Kind kind = columns_[static_cast<std::size_t>(col)].kind;
    if (kind == Kind::Flag) return false;
    if (kind == Kind::Button && !typed_button(col)) {
        if (key != 0) ui().beep();
        return false;
    }
    const bool typed = kind == Kind::ValueList && columns_[static_cast<std::size_t>(col)].typed;
    if (kind == Kind::ValueList && key != 0 && !typed) {
        ui().beep();
        return false;
    }
    bool cancel = false;
    if (before_edit) before_edit(row, col, key, cancel);
    if (cancel) return false;
    const QModelIndex index = model_->index(row, col);
    setCurrentIndex(index);
    if (!QTableView::edit(index, AllEditTriggers, nullptr) || !editor_) return false;
    // The key replaces the text the delegate has just loaded: on a cell holding "12", key 65
    // leaves "A" in the editor. With key 0 the "12" stays for editing.
    if (key != 0) set_editor_text(QString(QChar(key)));
    editor_->setFocus();
    return true;
}

bool UnboundTable::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (!index.isValid()) return false;
    // A plain programmatic edit(index) arrives in this form and goes directly to the view, without
    // before_edit.
    if (trigger == AllEditTriggers && !event) return QTableView::edit(index, trigger, event);
    if (editor_) return QTableView::edit(index, trigger, event);
    const Kind kind = columns_[static_cast<std::size_t>(index.column())].kind;
    if (trigger == AnyKeyPressed && event && event->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        // Keys without text, such as the arrows or a bare Shift, must not start an edit.
        if (typed.isEmpty()) return false;
        if (!takes_typing(index.column())) return false; // handled by keyPressEvent
        int key = typed.at(0).unicode();
        bool result = false;
        guard_event([&] { result = start_edit(index.row(), index.column(), key); });
        return result;
    }
    if (trigger == DoubleClicked && typed_button(index.column())) return false; // the button's
    if (trigger == DoubleClicked || trigger == EditKeyPressed || trigger == SelectedClicked) {
        if (kind == Kind::Flag || (kind == Kind::Button && !typed_button(index.column()))) return false;
        bool result = false;
        guard_event([&] { result = start_edit(index.row(), index.column(), 0); });
        return result;
    }
    // Other triggers, such as a change of the current cell, open nothing.
    return false;
}

// Returns false in one case only: a refusal without revert in a cell with a line editor. For
// example, if the user types "12a" and the handler cancels with text "12", the editor shows "12"
// and stays open. Where nothing is cancelled, after_update receives r.text, so a before_update
// handler can also correct the value on its way to storage.
bool UnboundTable::update(int row, int col, const QString& text, bool& reverted) {
    reverted = false;
    UpdateRequest r{row, col, text};
    if (before_update) before_update(r);
    if (r.cancel) {
        // A cell without a line editor (a value list, a flag) shows its stored text again.
        const Kind kind = columns_[static_cast<std::size_t>(col)].kind;
        if (r.revert || (kind != Kind::Text && !typed_button(col))) {
            reverted = true;
            return true;
        }
        set_editor_text(r.text);
        return false;
    }
    if (after_update) after_update(row, col, r.text);
    return true;
}

void UnboundTable::commitData(QWidget* editor) {
    // A handler that shows a message takes the focus, which makes the delegate ask for a second
    // commit of the same editor. in_commit_ stops that from running the update events twice.
    if (editor != editor_ || in_commit_) return;
    in_commit_ = true;
    guard_event([&] {
        bool reverted = false;
        keep_open_ = !update(edit_row_, edit_col_, editor_text(), reverted);
    });
    in_commit_ = false;
}

void UnboundTable::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (editor != editor_) {
        QTableView::closeEditor(editor, hint);
        return;
    }
    // A message shown while a commit is checked takes the focus from the editor; the focus-out
    // must not close the editor under the running commit, which decides itself.
    if (in_commit_) return;
    // The flag serves one close request: the refused editor gets the focus back, and the next
    // request is judged afresh.
    if (keep_open_) {
        keep_open_ = false;
        editor->setFocus();
        return;
    }
    // The cell is copied and the edit state cleared before anything else runs, so after_edit sees
    // editing() as false and may start another edit, yet still learns which cell was left.
    const int row = edit_row_, col = edit_col_;
    editor_ = nullptr;
    edit_row_ = edit_col_ = -1;
    // The view itself would open an editor in the next cell without the before-edit event.
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    guard_event([&] {
        if (after_edit) after_edit(row, col);
    });
    refresh();
    // Tab and Shift+Tab move on only after after_edit and the refresh, starting from whatever cell
    // is current by then.
    if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem) {
        const QModelIndex next =
            moveCursor(hint == QAbstractItemDelegate::EditNextItem ? MoveNext : MovePrevious, Qt::NoModifier);
        if (next.isValid()) setCurrentIndex(next);
    }
}

bool UnboundTable::commit_edit() {
    if (!editor_) return true;
    QWidget* editor = editor_;
    commitData(editor);
    if (keep_open_) {
        // No close request follows a refusal here, so the flag is cleared by hand; left set, it
        // would swallow the next close, even a cancel.
        keep_open_ = false;
        return false;
    }
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

// Skips commitData, so neither update event runs, but closeEditor still reports after_edit.
void UnboundTable::cancel_edit() {
    if (editor_) closeEditor(editor_, QAbstractItemDelegate::RevertModelCache);
}

QString UnboundTable::editor_text() const {
    if (auto* combo = qobject_cast<QComboBox*>(editor_)) return combo->currentText();
    if (auto* line = qobject_cast<QLineEdit*>(editor_)) return line->text();
    return {};
}

void UnboundTable::set_editor_text(const QString& text) {
    if (auto* combo = qobject_cast<QComboBox*>(editor_)) {
        // Signals are blocked so that filling the editor does not look like a change made in it.
        QSignalBlocker block(combo);
        combo->setCurrentIndex(combo->findText(text));
        if (combo->isEditable()) combo->setEditText(text);
    } else if (auto* line = qobject_cast<QLineEdit*>(editor_)) {
        line->setText(text);
    }
}

QString UnboundTable::text(int row, int col) const {
    if (editor_ && row == edit_row_ && col == edit_col_) return editor_text();
    return cell_text ? cell_text(row, col) : QString();
}

// Runs by hand the event order an editor would give. An empty text or "0" becomes "-1", and any
// other text, such as "5", becomes "0". after_edit follows even a refused update, and the refresh
// puts the box back to the stored state.
void UnboundTable::switch_flag(int row, int col, int key) {
    if (editor_ && !commit_edit()) return;
    bool cancel = false;
    if (before_edit) before_edit(row, col, key, cancel);
    if (cancel) {
        refresh();
        return;
    }
    const QString now = cell_text ? cell_text(row, col).trimmed() : QString();
    const bool on = !(now.isEmpty() || now == QLatin1String("0"));
    bool reverted = false;
    update(row, col, on ? QStringLiteral("0") : QStringLiteral("-1"), reverted);
    if (after_edit) after_edit(row, col);
    refresh();
}

void UnboundTable::click_cell(int row, int col) {
    if (row < 0 || row >= rows_ || col < 0 || col >= column_count()) return;
    // A click inside the cell being edited leaves its editor open; a click elsewhere must first
    // get the pending edit stored, or it is ignored.
    if (editor_ && !(row == edit_row_ && col == edit_col_) && !commit_edit()) return;
    setCurrentIndex(model_->index(row, col));
    switch (columns_[static_cast<std::size_t>(col)].kind) {
    case Kind::Flag:
        switch_flag(row, col, 0);
        break;
    case Kind::Button:
        if (button_click) button_click(row, col);
        break;
    case Kind::ValueList:
        // An editor already open in this cell is not restarted, and the list drops down only when
        // the table is on screen.
        if (!editor_ && start_edit(row, col, 0) && isVisible())
            if (auto* combo = qobject_cast<QComboBox*>(editor_)) combo->showPopup();
        break;
    case Kind::Text:
        break;
    }
}

void UnboundTable::press_key(int key) {
    const QString text = key > 0 ? QString(QChar(key)) : QString();
    // Space needs its real key code because keyPressEvent tests key() to switch a flag; the other
    // characters are recognised by their text.
    QKeyEvent ev(QEvent::KeyPress, key == ' ' ? Qt::Key_Space : Qt::Key_unknown, Qt::NoModifier, text);
    keyPressEvent(&ev);
}

bool UnboundTable::takes_typing(int col) const {
    const Column& c = columns_[static_cast<std::size_t>(col)];
    return c.kind == Kind::Text || ((c.kind == Kind::ValueList || c.kind == Kind::Button) && c.typed);
}

bool UnboundTable::typed_button(int col) const {
    if (col < 0 || col >= column_count()) return false;
    const Column& c = columns_[static_cast<std::size_t>(col)];
    return c.kind == Kind::Button && c.typed;
}

QRect UnboundTable::button_rect(const QRect& cell) {
    // In a cell spanning x 0 to 99 with height 20, the side is 20 and the button covers x 80 to
    // 99; paint() ends the text at 79. The +1 is needed because QRect::right() is the last column
    // inside. In a cell narrower than it is high, the button takes the whole width.
    const int side = std::min(cell.height(), cell.width());
    return QRect(cell.right() - side + 1, cell.top(), side, cell.height());
}

void UnboundTable::click_header(int col) {
    // A refused edit swallows the heading click, so head_click does not act on a table with an
    // unsettled edit.
    if (editor_ && !commit_edit()) return;
    if (head_click) head_click(col);
}

void UnboundTable::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || event->button() != Qt::LeftButton) {
        QTableView::mousePressEvent(event);
        return;
    }
    // A typed button cell: only its button presses; elsewhere the click selects the cell.
    if (typed_button(index.column()) &&
        !button_rect(visualRect(index)).contains(event->position().toPoint())) {
        if (editor_ && !(index.row() == edit_row_ && index.column() == edit_col_)) {
            bool committed = false;
            // The view's own handling below would make another cell current, so an edit elsewhere
            // is settled first and a refusal stops the press.
            guard_event([&] { committed = commit_edit(); });
            if (!committed) return;
        }
        QTableView::mousePressEvent(event);
        return;
    }
    guard_event([&] { click_cell(index.row(), index.column()); });
    // Only text cells still need the view's selection handling. For the other kinds click_cell has
    // done all the work, and a second pass could disturb the editor or list it opened.
    if (columns_[static_cast<std::size_t>(index.column())].kind == Kind::Text)
        QTableView::mousePressEvent(event);
}

void UnboundTable::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // The edit() override turns down double clicks on typed buttons, so the press of the button is
    // made here instead.
    if (index.isValid() && event->button() == Qt::LeftButton && typed_button(index.column()) && !editor_) {
        guard_event([&] { click_cell(index.row(), index.column()); });
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void UnboundTable::keyPressEvent(QKeyEvent* event) {
    const QModelIndex index = currentIndex();
    if (editor_ || !index.isValid()) {
        QTableView::keyPressEvent(event);
        return;
    }
    const Kind kind = columns_[static_cast<std::size_t>(index.column())].kind;
    const QString typed = event->text();
    const bool printable = !typed.isEmpty() && typed.at(0).isPrint();
    // This must come before the beep test: a space is printable and a flag takes no typing, so it
    // would otherwise only beep.
    if (kind == Kind::Flag && event->key() == Qt::Key_Space) {
        guard_event([&] { switch_flag(index.row(), index.column(), ' '); });
        return;
    }
    if (!takes_typing(index.column()) && printable) {
        guard_event([&] { ui().beep(); });
        return;
    }
    // Typing "x" on a text cell calls start_edit with key 120. Tab, Enter and the arrows are not
    // printable and fall through to the view's navigation.
    if (takes_typing(index.column()) && printable) {
        guard_event([&] { start_edit(index.row(), index.column(), typed.at(0).unicode()); });
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace qx
