#include "results/qt/modeless_window.h"

namespace qx::results {

QPushButton* make_button(QWidget* parent, const char* name, const char* caption, const char* tip) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    if (*tip) b->setToolTip(QString::fromUtf8(tip));
    return b;
}

} // namespace qx::results
