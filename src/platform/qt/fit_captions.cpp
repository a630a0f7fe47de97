#include "platform/qt/fit_captions.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>

#include <algorithm>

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

void hold_all_columns(QTableView& table) {
    int width = table.horizontalHeader()->length() + 2 * table.frameWidth() +
                table.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &table);
    if (!table.verticalHeader()->isHidden()) width += table.verticalHeader()->sizeHint().width();
    if (table.minimumWidth() < width) table.setMinimumWidth(width);
}

void fit_table_to_columns(QTableView& table) {
    QHeaderView& header = *table.horizontalHeader();
    header.setStretchLastSection(true);
    const QAbstractItemView& items = table;
    int columns = 0;
    for (int c = 0; c < header.count(); ++c) {
        if (header.isSectionHidden(c)) continue;
        const int need = std::max(items.sizeHintForColumn(c), heading_width(header, c));
        header.resizeSection(c, need);
        columns += need;
    }
    int width = columns + 2 * table.frameWidth() +
                table.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &table);
    if (!table.verticalHeader()->isHidden()) width += table.verticalHeader()->sizeHint().width();
    table.setMinimumWidth(width);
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
