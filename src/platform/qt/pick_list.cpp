/*
 * Places a list beside a table cell and handles its keys and focus through an event filter, which
 * has the list as its QObject parent and so is deleted with it.
 */
#include "platform/qt/pick_list.h"

#include "platform/guard.h"
#include "platform/qt/unbound_table.h"

#include <QEvent>
#include <QKeyEvent>
#include <QListWidget>

namespace qx {

namespace {

class Pick_List_Keys : public QObject {
public:
    Pick_List_Keys(QListWidget* list, std::function<void()> chosen)
        : QObject(list), list_(list), chosen_(std::move(chosen)) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::FocusOut) list_->hide();
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                guard_event([&] { chosen_(); });
                // Consumes the key, so it reaches neither the list nor the dialog's default
                // button.
                return true;
            }
        }
        return false;
    }

private:
    QListWidget* list_;
    std::function<void()> chosen_;
};

} // namespace

void Show_Pick_List(QListWidget* list, UnboundTable* table, int row, int col, int width, int height) {
    const QRect cell = table->visualRect(table->model()->index(row, col));
    // The cell is in viewport coordinates, but setGeometry needs those of the list's parent, which
    // must be an ancestor of the viewport. A cell 50 wide at x 10 has right() 59, so the list
    // starts at 60.
    const QPoint at = table->viewport()->mapTo(list->parentWidget(), QPoint(cell.right() + 1, cell.top()));
    list->setGeometry(at.x(), at.y(), width, height);
    if (list->currentRow() < 0 && list->count() > 0) list->setCurrentRow(0);
    list->show();
    list->raise();
    list->setFocus();
}

void Install_Pick_List_Keys(QListWidget* list, std::function<void()> chosen) {
    list->installEventFilter(new Pick_List_Keys(list, std::move(chosen)));
}

} // namespace qx
