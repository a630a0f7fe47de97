#pragma once
// The controls of a chemistry dialog found and driven by their names.

#include "platform/qt/unbound_table.h"

#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace qx::test {

// The child control `name` of a dialog; a missing one fails the test.
template <class T> T* child(QWidget& w, const std::string& name) {
    T* c = w.findChild<T*>(QString::fromStdString(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Types `text` into cell (row, col) of a table as the keyboard does and commits it.
inline void type(UnboundTable* table, int row, int col, const QString& text) {
    ASSERT_TRUE(table->start_edit(row, col, text.at(0).unicode()));
    table->set_editor_text(text);
    ASSERT_TRUE(table->commit_edit());
}

} // namespace qx::test
