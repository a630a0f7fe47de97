/*
 * Builds three small modal dialogs on the stack, each alive only while its function runs, and
 * passes their results back through the shared state from core::state(). The value and apply
 * dialogs set Dialog_Cancelled to -1 before they open and to 0 only when OK succeeds, so a caller
 * must read that flag before using the result. The label dialog leaves the flag alone and only
 * changes its text on OK. The value dialog checks the typed text first and then hands it to
 * Digitize_Value_Store, which does the conversion and the storing.
 */
#include "structure/qt/digitize_dialogs.h"

#include "core/services/hooks.h"
#include "core/services/qt/center_window.h"
#include "core/state/state.h"
#include "platform/guard.h"
#include "platform/numbers.h"
#include "platform/qt/modal.h"
#include "platform/runtime_error.h"
#include "platform/typed_numbers.h"
#include "platform/ui.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx::structure {

namespace {

constexpr int kHelpContext = 67;

// The dialog is the button's parent and deletes it. Auto-default is switched off because Qt turns
// it on for buttons inside a QDialog, and Enter would then press whichever button has the focus
// instead of the one set as default.
QPushButton* add_button(QDialog& d, QHBoxLayout* row, const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), &d);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

} // namespace

bool Digitize_Value_Store(const std::string& text) {
    auto& s = core::state();
    // The text is converted before anything is written, so a text that cannot be read leaves both
    // the point and Digitize_Value as they were.
    float v = 0;
    try {
        v = read_single(text);
    } catch (const RuntimeError&) {
        return false;
    }
    // Point values are written for indexes 1 to 10000 only. With index 0 the array stays
    // untouched, but Digitize_Value below still takes the number and the call returns true.
    if (s.Digitize_Index >= 1 && s.Digitize_Index <= 10000) s.Digitize_Z(s.Digitize_Index) = v;
    s.Digitize_Value = v;
    return true;
}

void Show_Digitize_Value() {
    auto& s = core::state();
    QDialog d;
    d.setObjectName(QStringLiteral("digitize_value"));
    d.setWindowTitle(QStringLiteral("Digitize Value"));
    // Preset to cancelled, so that Cancel, Escape and the window's close button need no code of
    // their own; only a successful OK changes it to 0.
    s.Dialog_Cancelled = -1;
    auto* layout = new QVBoxLayout(&d);
    auto* fields = new QHBoxLayout;
    auto* label = new QLabel(QString::fromStdString(s.Edit_Value_Label), &d);
    label->setObjectName(QStringLiteral("Label1"));
    auto* edit = new QLineEdit(&d);
    edit->setObjectName(QStringLiteral("ValueEdit"));
    const std::int16_t i = s.Digitize_Index;
    // Index 0 may be read here although Digitize_Value_Store does not write it. An index outside 0
    // to 10000 shows 0 instead of reading past the array.
    edit->setText(QString::fromStdString(short_text(i >= 0 && i <= 10000 ? s.Digitize_Z(i) : 0.0f)));
    edit->selectAll();
    fields->addWidget(label);
    fields->addWidget(edit);
    layout->addLayout(fields);
    auto* row = new QHBoxLayout;
    row->addStretch();
    QPushButton* ok = add_button(d, row, "OK", "OK");
    ok->setDefault(true);
    QPushButton* cancel = add_button(d, row, "Cancel", "Cancel");
    QPushButton* help = add_button(d, row, "Help_button", "Help");
    layout->addLayout(row);
    // The handler captures the locals by reference, which holds because the dialog and its
    // connections end with this function.
    QObject::connect(ok, &QPushButton::clicked, &d, [&] {
        guard_event([&] {
            // A decimal comma or a thousands point would be read as another number.
            if (const auto refusal =
                    typed_number_refusal(label->text().toStdString(), edit->text().toStdString())) {
                ui().beep();
                ui().message_box(*refusal, MsgButtons::OK, MsgIcon::Exclamation);
                edit->setFocus();
                return;
            }
            // Reached only by a text that passed the check above. A failed conversion beeps and
            // keeps the dialog open with the focus in the field.
            if (!Digitize_Value_Store(edit->text().toStdString())) {
                ui().beep();
                edit->setFocus();
                return;
            }
            s.Dialog_Cancelled = 0;
            d.accept();
        });
    });
    QObject::connect(cancel, &QPushButton::clicked, &d, &QDialog::reject);
    QObject::connect(help, &QPushButton::clicked, &d,
                     [] { guard_event([] { hooks().Call_Help(kHelpContext); }); });
    core::Center_Window(&d);
    exec_modal(d);
}

// Cancel leaves New_Label_Text unchanged, and Dialog_Cancelled is not written here, so it says
// nothing about how this dialog ended.
void Show_New_Label() {
    auto& s = core::state();
    QDialog d;
    d.setObjectName(QStringLiteral("New_Label"));
    d.setWindowTitle(QStringLiteral("New Label"));
    auto* layout = new QVBoxLayout(&d);
    layout->addWidget(new QLabel(QStringLiteral("New Label:"), &d));
    auto* edit = new QLineEdit(QString::fromStdString(s.New_Label_Text), &d);
    edit->setObjectName(QStringLiteral("Text1"));
    layout->addWidget(edit);
    auto* row = new QHBoxLayout;
    row->addStretch();
    QPushButton* ok = add_button(d, row, "OK", "OK");
    ok->setDefault(true);
    QPushButton* cancel = add_button(d, row, "Cancel", "Cancel");
    layout->addLayout(row);
    QObject::connect(ok, &QPushButton::clicked, &d, [&] {
        s.New_Label_Text = edit->text().toStdString();
        d.accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, &d, &QDialog::reject);
    core::Center_Window(&d);
    exec_modal(d);
}

void Show_ApplyData() {
    auto& s = core::state();
    QDialog d;
    d.setObjectName(QStringLiteral("ApplyData"));
    d.setWindowTitle(QStringLiteral("Apply"));
    s.Dialog_Cancelled = -1;
    auto* layout = new QVBoxLayout(&d);
    layout->addWidget(new QLabel(QStringLiteral("Apply to:"), &d));
    auto* list = new QComboBox(&d);
    list->setObjectName(QStringLiteral("Browse_Parameter"));
    layout->addWidget(list);
    auto* row = new QHBoxLayout;
    row->addStretch();
    QPushButton* ok = add_button(d, row, "OK", "OK");
    ok->setDefault(true);
    QPushButton* cancel = add_button(d, row, "Cancel", "Cancel");
    layout->addLayout(row);
    QObject::connect(ok, &QPushButton::clicked, &d, [&] {
        s.Dialog_Cancelled = 0;
        // The combo box counts from 0 and gives -1 for no selection, so adding 1 turns the third
        // entry (index 2) into 3 and no selection into 0.
        s.Apply_Parameter_Choice = static_cast<std::int16_t>(list->currentIndex() + 1);
        d.accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, &d, [&] {
        s.Dialog_Cancelled = -1;
        d.reject();
    });
    core::Center_Window(&d);
    exec_modal(d);
}

} // namespace qx::structure
