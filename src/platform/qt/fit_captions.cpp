#include "platform/qt/fit_captions.h"

#include "platform/qt/screen_fit.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLayout>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>

#include <algorithm>
#include <memory>

namespace qx {

int heading_width(const QHeaderView& header, int section) {
    const QAbstractItemModel* model = header.model();
    if (!model) return 0;
    const QString text = model->headerData(section, header.orientation(), Qt::DisplayRole).toString();
    if (text.isEmpty()) return 0;
    QFont font = header.font();
    const QVariant f = model->headerData(section, header.orientation(), Qt::FontRole);
    if (f.isValid()) font = qvariant_cast<QFont>(f);
    // The heading of a column holding the selection is drawn bold.
    if (header.highlightSections()) font.setBold(true);
    const int margin = 2 * header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
    return QFontMetrics(font).size(0, text).width() + margin;
}

void widen_to_headings(QTableView& table) {
    QHeaderView& header = *table.horizontalHeader();
    for (int c = 0; c < header.count(); ++c) {
        if (header.isSectionHidden(c)) continue;
        const int need = heading_width(header, c);
        if (header.sectionSize(c) < need) header.resizeSection(c, need);
    }
}

namespace {

// The width a column needs for its cells and its heading.
int column_need(const QTableView& table, int column) {
    const QAbstractItemView& items = table;
    return std::max(items.sizeHintForColumn(column), heading_width(*table.horizontalHeader(), column));
}

// The table's width around `columns` of column width: frame, row headings and vertical scroll bar.
int table_width_for(const QTableView& table, int columns) {
    int width = columns + 2 * table.frameWidth() +
                table.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &table);
    if (!table.verticalHeader()->isHidden()) width += table.verticalHeader()->sizeHint().width();
    return width;
}

int last_shown_column(const QHeaderView& header) {
    for (int c = header.count() - 1; c >= 0; --c)
        if (!header.isSectionHidden(c)) return c;
    return -1;
}

// Gives the table the width of its columns as they are (the stretched last one as wide as it needs)
// and makes the window wider or narrower by as much, within its screen's available width.
void follow_columns(QTableView& table) {
    const QHeaderView& header = *table.horizontalHeader();
    const int last = last_shown_column(header);
    int columns = 0;
    for (int c = 0; c < header.count(); ++c)
        if (!header.isSectionHidden(c)) columns += c == last ? column_need(table, c) : header.sectionSize(c);
    QWidget& window = *table.window();
    QLayout* layout = window.layout();
    if (layout) layout->activate();
    const int need = table_width_for(table, columns);
    const int natural = window.width() + need - table.width();
    int width = natural;
    if (const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen()) {
        const int frame = window.frameGeometry().width() - window.width();
        width = std::min(width, screen->availableGeometry().width() - frame);
    }
    table.setMinimumWidth(need - (natural - width));
    // A window that was never sized takes its layout's size when it is shown.
    if (!window.isVisible() && !window.testAttribute(Qt::WA_Resized)) return;
    if (layout) layout->activate();
    if (window.width() != width) window.resize(width, window.height());
    if (window.isVisible()) fit_to_screen(window);
}

} // namespace

void hold_all_columns(QTableView& table) {
    const int width = table_width_for(table, table.horizontalHeader()->length());
    if (table.minimumWidth() < width) table.setMinimumWidth(width);
}

void fit_table_to_columns(QTableView& table) {
    QHeaderView& header = *table.horizontalHeader();
    header.setStretchLastSection(true);
    int columns = 0;
    for (int c = 0; c < header.count(); ++c) {
        if (header.isSectionHidden(c)) continue;
        const int need = column_need(table, c);
        header.resizeSection(c, need);
        columns += need;
    }
    table.setMinimumWidth(table_width_for(table, columns));
}

void window_follows_columns(QTableView& table) {
    auto busy = std::make_shared<bool>(false);
    QObject::connect(table.horizontalHeader(), &QHeaderView::sectionResized, &table, [&table, busy] {
        // The window's new width stretches the last column: that change is this one's own.
        if (*busy) return;
        *busy = true;
        follow_columns(table);
        *busy = false;
    });
}

void widen_to_items(QComboBox& box, std::initializer_list<QString> texts) {
    const QFontMetrics fm(box.font());
    int text = 0;
    for (const QString& t : texts)
        text = std::max(text, fm.horizontalAdvance(t));
    for (int i = 0; i < box.count(); ++i)
        text = std::max(text, fm.horizontalAdvance(box.itemText(i)));
    QStyleOptionComboBox opt;
    opt.initFrom(&box);
    opt.editable = box.isEditable();
    opt.frame = box.hasFrame();
    // The style's frame, margins and arrow around a field of that width.
    const QSize size =
        box.style()->sizeFromContents(QStyle::CT_ComboBox, &opt, QSize(text + 4, fm.height()), &box);
    if (box.minimumWidth() < size.width()) box.setMinimumWidth(size.width());
}

} // namespace qx
