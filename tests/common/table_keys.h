#pragma once
// Keys typed into a table as a user types them: to the cell editor while one is open, else to the
// table. In `keys`, '\t' is Tab and '\b' is Shift+Tab.

#include <QAbstractItemView>
#include <QString>
#include <QTest>

namespace qx::test {

inline void type_in_table(QAbstractItemView& table, const QString& keys) {
    for (const QChar ch : keys) {
        QWidget* editor = table.indexWidget(table.currentIndex());
        QWidget* target = editor ? editor : &table;
        if (ch == QLatin1Char('\t'))
            QTest::keyClick(target, Qt::Key_Tab);
        else if (ch == QLatin1Char('\b'))
            QTest::keyClick(target, Qt::Key_Backtab, Qt::ShiftModifier);
        else
            QTest::keyClick(target, ch.toLatin1());
    }
}

} // namespace qx::test
