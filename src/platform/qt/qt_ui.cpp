#include "platform/qt/qt_ui.h"

#include "platform/qt/file_dialog_columns.h"
#include "platform/qt/modal.h"
#include "platform/qt/printer.h"
#include "platform/runtime_error.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>

namespace qx {

namespace {

QString title_or_app(const std::string& title) {
    return title.empty() ? QStringLiteral("Quorvex") : QString::fromStdString(title);
}

// The available area of the screen a dialog of `parent` opens on.
QRect available_area(QWidget* parent) {
    QScreen* screen = parent ? parent->window()->screen() : QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// The height a message box takes at most: four fifths of the available height, which leaves room
// for the window's frame.
int highest_message(const QRect& area) {
    return area.height() * 4 / 5;
}

// The width a message box wraps its text to (the box widens past it only for a word longer than
// that).
int message_wrap_width(const QRect& area) {
    return std::min(area.width() / 2, 500);
}

// The height `box` takes with its text wrapped at the width a message box wraps to. Shown, the box
// wraps its text no narrower, so it is no higher than this.
int message_box_height(QMessageBox& box, const QRect& area) {
    box.ensurePolished();
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    QLayout* layout = box.layout();
    if (!label || !layout) {
        const QFontMetrics fm(box.font());
        return fm.boundingRect(QRect(0, 0, message_wrap_width(area), 1 << 24), Qt::TextWordWrap, box.text())
            .height();
    }
    const bool wrapped = label->wordWrap();
    label->setWordWrap(true);
    const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(message_wrap_width(area))
                                                   : layout->totalMinimumSize().height();
    label->setWordWrap(wrapped);
    return height;
}

// The button that Escape or closing the window clicks, found as a message box finds it: Cancel, or
// else the only button, the only rejecting one or the only "No" one; none when there is no such one.
QAbstractButton* escape_button(const QDialogButtonBox& buttons) {
    if (QAbstractButton* cancel = buttons.button(QDialogButtonBox::Cancel)) return cancel;
    const QList<QAbstractButton*> all = buttons.buttons();
    if (all.size() == 1) return all.first();
    for (QDialogButtonBox::ButtonRole role : {QDialogButtonBox::RejectRole, QDialogButtonBox::NoRole}) {
        QAbstractButton* only = nullptr;
        int count = 0;
        for (QAbstractButton* b : all)
            if (buttons.buttonRole(b) == role) {
                only = b;
                ++count;
            }
        if (count == 1) return only;
    }
    return nullptr;
}

// A message too long for a message box: the box's icon beside the text in a read-only, selectable
// area that scrolls, over the box's buttons, within four fifths of the available height. A button
// ends it with the value of its standard button, as a message box does.
class LongMessage final : public QDialog {
public:
    LongMessage(QWidget* parent, const QRect& area, const QString& title, const QPixmap& icon,
                const QString& text, QDialogButtonBox::StandardButtons standard,
                QDialogButtonBox::StandardButton default_button)
        : QDialog(parent) {
        setObjectName(QStringLiteral("LongMessage"));
        setWindowTitle(title);
        auto* grid = new QGridLayout(this);
        auto* icon_label = new QLabel(this);
        icon_label->setObjectName(QStringLiteral("MessageIcon"));
        icon_label->setPixmap(icon);
        icon_label->setVisible(!icon.isNull());
        grid->addWidget(icon_label, 0, 0, Qt::AlignTop);
        auto* edit = new QPlainTextEdit(this);
        edit->setObjectName(QStringLiteral("MessageText"));
        edit->setReadOnly(true);
        edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        edit->setPlainText(text);
        grid->addWidget(edit, 0, 1);
        auto* buttons = new QDialogButtonBox(standard, this);
        buttons->setObjectName(QStringLiteral("MessageButtons"));
        grid->addWidget(buttons, 1, 0, 1, 2);
        connect(buttons, &QDialogButtonBox::clicked, this,
                [this, buttons](QAbstractButton* b) { done(buttons->standardButton(b)); });
        escape_ = escape_button(*buttons);
        if (QPushButton* b = buttons->button(default_button)) {
            b->setDefault(true);
            b->setFocus();
        }

        // As wide as the longest line, between a message box's width and three fifths of the
        // screen's; as high as the wrapped text, up to the height a message box may take.
        ensurePolished();
        const QFontMetrics fm(edit->font());
        int longest = 0;
        for (const QString& line : text.split(QLatin1Char('\n')))
            longest = std::max(longest, fm.horizontalAdvance(line));
        const int margin = static_cast<int>(edit->document()->documentMargin());
        const int around = 2 * edit->frameWidth() + 2 * margin + fm.averageCharWidth();
        const int bar = edit->verticalScrollBar()->sizeHint().width();
        const QSize hint = sizeHint();
        const QSize edit_hint = edit->sizeHint();
        const int beside = hint.width() - edit_hint.width();
        const int text_width = std::min(std::max(longest + around + bar, message_wrap_width(area) - beside),
                                        area.width() * 3 / 5 - beside);
        const int needed =
            fm.boundingRect(QRect(0, 0, text_width - around - bar, 1 << 24), Qt::TextWordWrap, text)
                .height() +
            around;
        const int above = hint.height() - edit_hint.height();
        const int text_height = std::min(needed, highest_message(area) - above);
        resize(std::max(beside + text_width, hint.width()), above + text_height);
    }

    // Escape and the window's close button click the escape button; without one the window stays.
    void reject() override {
        if (escape_) escape_->click();
    }

private:
    QAbstractButton* escape_ = nullptr;
};

} // namespace

QString message_text(const std::string& text) {
    QString s = QString::fromStdString(text);
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

QStringList qt_name_filters(const std::string& filter) {
    QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString desc = parts[i].trimmed();
        QStringList pats = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : pats)
            p = p.trimmed();
        // Qt reads the patterns from the text's closing "( )"; a description that shows exactly
        // its patterns is kept as the caller wrote it, any other gets them appended.
        const int open = desc.lastIndexOf(QLatin1Char('('));
        QStringList shown;
        if (open >= 0 && desc.endsWith(QLatin1Char(')')))
            shown = desc.mid(open + 1, desc.size() - open - 2)
                        .split(QRegularExpression(QStringLiteral("[ ;]+")), Qt::SkipEmptyParts);
        if (shown == pats && !desc.mid(open).contains(QLatin1Char(';')))
            out << desc;
        else
            out << QStringLiteral("%1 (%2)").arg(desc, pats.join(QLatin1Char(' ')));
    }
    return out;
}

QWidget* QtUi::parent() const {
    if (QWidget* w = QApplication::activeModalWidget()) return w;
    if (QWidget* w = QApplication::activeWindow()) return w;
    return parent_.data();
}

void QtUi::beep() {
    QApplication::beep();
}

MsgAnswer QtUi::message_box(const std::string& text, MsgButtons buttons, MsgIcon icon,
                            const std::string& title, int default_button) {
    QWidget* owner = parent();
    QMessageBox box(owner);
    box.setWindowTitle(title_or_app(title));
    box.setText(message_text(text));
    switch (icon) {
    case MsgIcon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case MsgIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case MsgIcon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case MsgIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MsgIcon::None:
        break;
    }
    struct B {
        QMessageBox::StandardButton qt;
        MsgAnswer answer;
    };
    std::vector<B> set;
    switch (buttons) {
    case MsgButtons::OK:
        set = {{QMessageBox::Ok, MsgAnswer::OK}};
        break;
    case MsgButtons::OKCancel:
        set = {{QMessageBox::Ok, MsgAnswer::OK}, {QMessageBox::Cancel, MsgAnswer::Cancel}};
        break;
    case MsgButtons::AbortRetryIgnore:
        set = {{QMessageBox::Abort, MsgAnswer::Abort},
               {QMessageBox::Retry, MsgAnswer::Retry},
               {QMessageBox::Ignore, MsgAnswer::Ignore}};
        break;
    case MsgButtons::YesNoCancel:
        set = {{QMessageBox::Yes, MsgAnswer::Yes},
               {QMessageBox::No, MsgAnswer::No},
               {QMessageBox::Cancel, MsgAnswer::Cancel}};
        break;
    case MsgButtons::YesNo:
        set = {{QMessageBox::Yes, MsgAnswer::Yes}, {QMessageBox::No, MsgAnswer::No}};
        break;
    case MsgButtons::RetryCancel:
        set = {{QMessageBox::Retry, MsgAnswer::Retry}, {QMessageBox::Cancel, MsgAnswer::Cancel}};
        break;
    }
    QMessageBox::StandardButtons all;
    for (const B& b : set)
        all |= b.qt;
    box.setStandardButtons(all);
    size_t def = static_cast<size_t>(std::clamp(default_button, 1, static_cast<int>(set.size())) - 1);
    box.setDefaultButton(set[def].qt);
    // A text taller than the screen allows shows in a scrolling area instead, the buttons in reach.
    const QRect area = available_area(owner);
    int r = 0;
    if (message_box_height(box, area) <= highest_message(area)) {
        r = exec_modal(box);
    } else {
        LongMessage long_box(owner, area, box.windowTitle(), box.iconPixmap(), box.text(),
                             QDialogButtonBox::StandardButtons(static_cast<int>(all)),
                             static_cast<QDialogButtonBox::StandardButton>(set[def].qt));
        r = exec_modal(long_box);
    }
    // Escape and the title bar click the box's escape button; a window ended without a button gives
    // Cancel where there is one, else the default.
    for (const B& b : set)
        if (r == b.qt) return b.answer;
    for (const B& b : set)
        if (b.answer == MsgAnswer::Cancel) return b.answer;
    return set[def].answer;
}

std::string QtUi::input_box(const std::string& prompt, const std::string& title,
                            const std::string& default_text) {
    QInputDialog d(parent());
    d.setObjectName(QStringLiteral("InputBox"));
    d.setWindowTitle(title_or_app(title));
    d.setLabelText(message_text(prompt));
    d.setTextValue(QString::fromStdString(default_text));
    if (exec_modal(d) != QDialog::Accepted) return {};
    return d.textValue().toStdString();
}

int QtUi::error_answer(const std::string& module, const std::string& procedure, const RuntimeError& error) {
    // The plain form of the error dialog, until the full one is installed as the reporter.
    QMessageBox box(parent());
    box.setWindowTitle(QStringLiteral("Quorvex"));
    box.setIcon(QMessageBox::Critical);
    box.setText(QStringLiteral("[%1] %2\n\nError %3: %4")
                    .arg(QString::fromStdString(module), QString::fromStdString(procedure))
                    .arg(error.number())
                    .arg(QString::fromStdString(error.text())));
    auto* retry = box.addButton(QStringLiteral("&Retry"), QMessageBox::ActionRole);
    auto* next = box.addButton(QStringLiteral("&Next"), QMessageBox::ActionRole);
    auto* leave = box.addButton(QStringLiteral("&Leave"), QMessageBox::RejectRole);
    auto* end = box.addButton(QStringLiteral("&End"), QMessageBox::DestructiveRole);
    box.setDefaultButton(leave);
    exec_modal(box);
    auto* c = box.clickedButton();
    if (c == retry) return 0;
    if (c == next) return 1;
    if (c == end) return 3;
    return 2;
}

namespace {

// One file dialog, for opening or for saving.
std::optional<std::string> run_file_dialog(QWidget* parent, const FileDialogRequest& r, bool save) {
    QFileDialog d(parent, QString::fromStdString(r.title), QString::fromStdString(r.initial_folder));
    d.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save) d.setDefaultSuffix(QString::fromStdString(r.default_extension));
    d.setOption(QFileDialog::DontUseNativeDialog);
    if (save && !r.confirm_overwrite) d.setOption(QFileDialog::DontConfirmOverwrite);
    QStringList filters = qt_name_filters(r.filter);
    if (!filters.isEmpty()) {
        d.setNameFilters(filters);
        d.selectNameFilter(filters.value(std::max(r.filter_index, 1) - 1, filters.first()));
    }
    if (!r.file_name.empty()) d.selectFile(QString::fromStdString(r.file_name));
    keep_columns_whole(d);
    if (exec_modal(d) != QDialog::Accepted || d.selectedFiles().isEmpty()) return std::nullopt;
    if (r.selected_filter_index && filters.contains(d.selectedNameFilter()))
        *r.selected_filter_index = static_cast<int>(filters.indexOf(d.selectedNameFilter())) + 1;
    return d.selectedFiles().first().toStdString();
}

} // namespace

std::optional<std::string> QtUi::open_file(const FileDialogRequest& r) {
    return run_file_dialog(parent(), r, false);
}

std::optional<std::string> QtUi::save_file(const FileDialogRequest& r) {
    return run_file_dialog(parent(), r, true);
}

std::optional<int32_t> QtUi::choose_color(int32_t initial) {
    QColorDialog d(QColor(initial & 0xFF, (initial >> 8) & 0xFF, (initial >> 16) & 0xFF), parent());
    if (exec_modal(d) != QDialog::Accepted) return std::nullopt;
    QColor c = d.selectedColor();
    return c.red() + 256 * c.green() + 65536 * c.blue();
}

bool QtUi::choose_printer() {
    QPrintDialog d(&printer().device(), parent());
    return exec_modal(d) == QDialog::Accepted;
}

void QtUi::set_clipboard_text(const std::string& text) {
    if (auto* cb = QGuiApplication::clipboard()) cb->setText(QString::fromStdString(text));
}

void QtUi::set_busy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void QtUi::progress(int value, int maximum) {
    if (!bar_) return;
    if (maximum < 1) maximum = 100;
    if (bar_->maximum() != maximum) bar_->setRange(0, maximum);
    if (value < 0) {
        bar_->setVisible(false);
        return;
    }
    bar_->setVisible(true);
    bar_->setValue(std::clamp(value, 0, maximum));
}

} // namespace qx
