#include "platform/qt/file_dialog_columns.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTreeView>

#include <algorithm>

namespace qx {

void show_columns_whole(QFileDialog& dialog) {
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view || !view->model()) return;
    QHeaderView* header = view->header();
    const QAbstractItemView* items = view;
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c)) continue;
        // Two pixels to spare beyond the text and its margins, as a table cell keeps for its grid line.
        const int need = std::max(items->sizeHintForColumn(c) + 2, header->sectionSizeHint(c));
        header->resizeSection(c, need);
    }
    // What the columns need beyond the list's width, with room for its scroll bar.
    const int scroll = view->verticalScrollBar()->isVisible()
                           ? 0
                           : view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    const int more = header->length() + scroll - view->viewport()->width();
    if (more <= 0) return;
    int width = dialog.width() + more;
    if (const QScreen* screen = dialog.screen())
        width = std::min(width, screen->availableGeometry().width() -
                                    (dialog.frameGeometry().width() - dialog.width()));
    if (width > dialog.width()) dialog.resize(width, dialog.height());
}

void keep_columns_whole(QFileDialog& dialog) {
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!model) return;
    QObject::connect(model, &QFileSystemModel::directoryLoaded, &dialog,
                     [&dialog](const QString&) { show_columns_whole(dialog); });
}

} // namespace qx
