/*
 * Supplies the pieces the converter windows are built from: named buttons and labels, the clearing
 * of a radio group, and a file dialog whose outcome is reduced to one string.
 */
#include "results/qt/modeless_window.h"

#include "core/services/file_dialogs.h"
#include "platform/error_scope.h"

namespace qx::results {

QPushButton* make_button(QWidget* parent, const char* name, const char* caption, const char* tip) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default otherwise, and Enter in an edit box could then
    // click one of them.
    b->setAutoDefault(false);
    if (*tip) b->setToolTip(QString::fromUtf8(tip));
    return b;
}

QLabel* make_label(QWidget* parent, const char* name, const char* text, bool wrap) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setWordWrap(wrap);
    return l;
}

void clear_options(std::initializer_list<QRadioButton*> options) {
    for (QRadioButton* o : options) {
        o->setAutoExclusive(false);
        o->setChecked(false);
        o->setAutoExclusive(true);
    }
}

std::string Browse_Result_File(ErrorScope& err, std::int16_t& filter) {
    std::string name, title;
    bool chosen = false;
    err.step([&] {
        core::Show_Open_Dialog(name, title, "nlo", "Open *.nlo Result File",
                               "TERVAN Result File (*.nlo)|*.nlo", chosen, filter);
    });
    // chosen starts as false, so a cancelled dialog and one that failed before setting it both
    // give an empty string.
    return chosen ? name : std::string();
}

} // namespace qx::results
