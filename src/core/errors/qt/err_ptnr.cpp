/*
 * Displays an error modally and returns the user's choice of how the failing procedure goes on: 0
 * Retry, 1 Resume Next, 2 Leave Procedure, 3 End QX. One dialog object serves the whole run, so
 * OnError refills values, caption and buttons before each display. The report is logged before the
 * dialog opens and is built again when the user prints, saves or mails it. The "dialog shown"
 * flag, shared with the call stack, stops registration meanwhile and sends a nested error to the
 * log alone.
 */
#include "core/errors/qt/err_ptnr.h"

#include "core/errors/call_stack.h"
#include "core/errors/error_report.h"
#include "core/services/program_info.h"
#include "core/services/qt/center_window.h"
#include "platform/files.h"
#include "platform/guard.h"
#include "platform/qt/desktop_url.h"
#include "platform/qt/modal.h"
#include "platform/qt/qt_ui.h"
#include "platform/ui.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qx::core {

namespace {

// Sizes of the original layout, in pixels (15 twips a pixel).
constexpr int kFrameWidth = 481;
constexpr int kButtonWidth = 89;

// Holds the optional function that print_report applies to each new printer before painting
// starts. While it is empty, the printer keeps its default settings.
std::function<void(QPrinter&)>& printer_setup() {
    static std::function<void(QPrinter&)> s;
    return s;
}

QPushButton* make_button(QWidget* parent, const QString& name, const QString& caption, int height) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setFixedSize(std::max(kButtonWidth, b->sizeHint().width()), height);
    // Push buttons in a QDialog are auto-default otherwise, and Enter could then trigger a choice
    // the user did not mean to make.
    b->setAutoDefault(false);
    QSizePolicy sp = b->sizePolicy();
    sp.setRetainSizeWhenHidden(true); // a hidden button leaves its gap
    b->setSizePolicy(sp);
    return b;
}

QGroupBox* make_frame(QWidget* parent, const QString& name, const QString& caption) {
    auto* f = new QGroupBox(caption, parent);
    f->setObjectName(name);
    f->setFixedWidth(kFrameWidth);
    return f;
}

// Clears the flag "dialog shown" when the modal display ends, also by an exception.
struct ShownScope {
    ShownScope() { Set_Error_Dialog_Shown(true); }
    ~ShownScope() { Set_Error_Dialog_Shown(false); }
};

} // namespace

std::string Error_Comment_Text() {
    return std::string("Quorvex - Application error! \r\n") +
           "Go on with 'Retry', then 'Resume Next', or finally 'Leave Procedure'. \r\n" +
           "Hopefully you do not need to 'End QX'. \r\n" + kErrorCommentContact;
}

std::string Error_Mail_Text() {
    return "Your standard e-mail program will be called now. The error description as well as\r\n"
           "the error protocol have been copied to the 'Clip Board', for your comfort.\r\n"
           "\r\n"
           "Please paste the contents of the clip board into your e-mail, by\r\n"
           "pressing [Ctrl] and [Ins] at the same time. Alternatively you can\r\n"
           "insert the contents into the mail, using the 'Paste' command in the menu 'Edit'.\r\n"
           "\r\n"
           "Please type down 'Quorvex Error' as subject of the e-mail.";
}

// With CustomizeWindowHint only the listed decorations are requested, here a title bar without a
// close button. A window manager can still close the dialog, which ends up in reject().
ErrPtnr::ErrPtnr() : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("ErrPtnr"));
    setModal(true);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    // Ties the dialog's size to what its layout needs, so it shrinks when a frame is hidden and
    // cannot be resized by hand.
    main->setSizeConstraint(QLayout::SetFixedSize);

    framComment_ = make_frame(this, QStringLiteral("framComment"), QString());
    lblComment_ = new QLabel(framComment_);
    lblComment_->setObjectName(QStringLiteral("lblComment"));
    lblComment_->setWordWrap(true);
    (new QVBoxLayout(framComment_))->addWidget(lblComment_);

    framFehler_ = make_frame(this, QStringLiteral("framFehler"), QStringLiteral("Error Description:"));
    auto* grid = new QGridLayout(framFehler_);
    auto* bang = new QLabel(QStringLiteral(" ! "), framFehler_);
    bang->setObjectName(QStringLiteral("Label1"));
    QFont big(QStringLiteral("Arial"), 36);
    big.setBold(true);
    bang->setFont(big);
    grid->addWidget(bang, 0, 0, 4, 1, Qt::AlignTop);
    for (int i = 0; i < 4; ++i) {
        auto* title = new QLabel(QString::fromLatin1(kErrorTitles[static_cast<size_t>(i)]), framFehler_);
        title->setObjectName(QStringLiteral("lblErrTitel_%1").arg(i));
        title->setFixedWidth(65);
        auto* value = new QLabel(framFehler_);
        value->setObjectName(QStringLiteral("lblError_%1").arg(i));
        // Only the first value, the error number with its message text, may run over several
        // lines.
        value->setWordWrap(i == 0);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(title, i, 1, Qt::AlignTop);
        grid->addWidget(value, i, 2, Qt::AlignTop);
        lblError_[static_cast<size_t>(i)] = value;
    }
    grid->setColumnStretch(2, 1);

    framProtocol_ = make_frame(this, QStringLiteral("framProtocol"), QStringLiteral("Error Report ..."));
    framCallStack_ = make_frame(this, QStringLiteral("framCallStack"), QStringLiteral("CallStack:"));
    lstCallStack_ = new QListWidget(framCallStack_);
    lstCallStack_->setObjectName(QStringLiteral("lstCallStack"));
    (new QVBoxLayout(framCallStack_))->addWidget(lstCallStack_);
    framContinue_ =
        make_frame(this, QStringLiteral("framContinue"), QStringLiteral("How to go on with the program..."));

    // The position of a caption is the index its click handler receives. In the second list it is
    // also the button's bit in Buttons and the result of OnError, so reordering these captions
    // changes what callers are told.
    const QString protocol[] = {QStringLiteral("&Print"), QStringLiteral("&Save"), QStringLiteral("&E-Mail"),
                                QStringLiteral("&WWW")};
    const QString cont[] = {QStringLiteral("&Retry"), QStringLiteral("Resume &Next"),
                            QStringLiteral("Leave &Procedure"), QStringLiteral("&End QX")};
    auto* prow = new QHBoxLayout(framProtocol_);
    auto* crow = new QHBoxLayout(framContinue_);
    for (int i = 0; i < 4; ++i) {
        auto* p = make_button(framProtocol_, QStringLiteral("cmdProtocol_%1").arg(i), protocol[i], 25);
        auto* c = make_button(framContinue_, QStringLiteral("cmdContinue_%1").arg(i), cont[i], 33);
        prow->addWidget(p);
        crow->addWidget(c);
        cmdProtocol_[static_cast<size_t>(i)] = p;
        cmdContinue_[static_cast<size_t>(i)] = c;
        // i is captured by value because the click arrives long after the loop variable is gone.
        connect(p, &QPushButton::clicked, this, [this, i] { guard_event([&] { cmdProtocol_Click(i); }); });
        connect(c, &QPushButton::clicked, this, [this, i] { guard_event([&] { cmdContinue_Click(i); }); });
    }
    // All eight buttons as wide as the widest caption needs.
    int width = kButtonWidth;
    // make_button has already fixed each width, so width() is valid before the layout has run. If
    // the widest button measures 104, all eight get 104.
    for (size_t i = 0; i < 4; ++i)
        width = std::max({width, cmdProtocol_[i]->width(), cmdContinue_[i]->width()});
    for (size_t i = 0; i < 4; ++i) {
        cmdProtocol_[i]->setFixedWidth(width);
        cmdContinue_[i]->setFixedWidth(width);
    }

    for (QGroupBox* f : {framComment_, framFehler_, framProtocol_, framCallStack_, framContinue_})
        main->addWidget(f);
}

// Buttons is a bit mask over the four ways to go on: 7 (binary 0111) offers Retry, Resume Next and
// Leave Procedure, while 13 (1101) offers Retry, Leave Procedure and End QX.
void ErrPtnr::Arrange_Error_Dialog(std::int16_t Buttons) {
    framComment_->setVisible(true);
    lblComment_->setText(message_text(Error_Comment_Text()));
    framFehler_->setVisible(true);
    framProtocol_->setVisible(true);
    for (int i = 0; i < 3; ++i)
        cmdProtocol_[static_cast<size_t>(i)]->setVisible(true);
    cmdProtocol_[3]->setVisible(false);
    framCallStack_->setVisible(false);
    // The form is reused, so the lines of the previous error have to go first.
    lstCallStack_->clear();
    for (const std::string& line : Call_Stack_Lines())
        lstCallStack_->addItem(QString::fromStdString(line));
    framContinue_->setVisible(true);
    for (int i = 0; i < 4; ++i)
        cmdContinue_[static_cast<size_t>(i)]->setVisible((Buttons & (1 << i)) != 0);
    // Which frames are visible decides the height, so the size is settled before the window is
    // centred.
    adjustSize();
    Center_Window(this);
}

// Reads the caption from the window title and the values from values_, so OnError must have set
// both. The time is taken at each call, which is why a saved report can bear a later time than the
// logged one.
std::string ErrPtnr::Build_Error_Protocol() const {
    ErrorReportInput in;
    in.caption = windowTitle().toStdString();
    in.values = values_;
    in.call_stack = Call_Stack_Lines();
    in.when = Local_Now();
    in.system = System_Facts();
    // The qualifier is needed: the plain name would find this member, which takes no argument.
    return core::Build_Error_Protocol(in);
}

int ErrPtnr::OnError(const std::string& ModuleName, const std::string& ProcName, std::int16_t Buttons,
                     const RuntimeError& error, int line) {
    // The title and values_ belong to the error on display, so a nested report is built from its
    // own input and leaves them alone. Opening the same modal form a second time is avoided as
    // well.
    if (Error_Dialog_Shown()) {
        // A report while one is on display: logged, and the procedure is left.
        ErrorReportInput in;
        Fill_Prog_Info();
        in.caption = Error_Report_Caption();
        in.values = Error_Values(error, ModuleName, ProcName, line);
        in.call_stack = Call_Stack_Lines();
        in.when = Local_Now();
        in.system = System_Facts();
        Append_Error_Log(core::Build_Error_Protocol(in));
        return 2;
    }
    values_ = Error_Values(error, ModuleName, ProcName, line);
    for (size_t i = 0; i < 4; ++i)
        lblError_[i]->setText(QString::fromStdString(values_[i]));
    // Must come before the caption is made; with the text still empty the title would read just "
    // - Error Report".
    Fill_Prog_Info();
    setWindowTitle(QString::fromStdString(Error_Report_Caption()));
    ui().set_busy(false);
    // Override cursors form a stack and each call removes one, so the loop runs until the normal
    // cursor is back for the dialog.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    Arrange_Error_Dialog(Buttons);
    // Placed after the title and values are set, since the report is made from them, and before
    // the display, so that the entry exists even if the program is ended from the dialog.
    Append_Error_Log(Build_Error_Protocol());
    ui().beep();
    // Stays in force if the display ends without a button having been clicked, so the procedure is
    // left.
    chosen_ = 2;
    {
        // While this object lives, CallStack and CallStackParam return at once, so procedures
        // running behind the dialog cannot push out the lines that led to this error.
        ShownScope shown;
        exec_modal(*this);
    }
    hide();
    return chosen_;
}

void ErrPtnr::cmdContinue_Click(int Index) {
    // The index goes to the caller of OnError unchanged; done() ends the modal display that
    // OnError is waiting in.
    chosen_ = Index;
    done(QDialog::Accepted);
}

void ErrPtnr::reject() {
    // Closed by the window manager: leave the procedure.
    chosen_ = 2;
    QDialog::reject();
}

void ErrPtnr::keyPressEvent(QKeyEvent* event) {
    // The dialog has no Cancel button: Escape does nothing.
    if (event->key() == Qt::Key_Escape) {
        // Keeps the key from QDialog, which would answer Escape with reject() and so leave the
        // procedure.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ErrPtnr::cmdProtocol_Click(int Index) {
    // Built at the click, while the call stack is still held as it was when the error came up.
    const std::string report = Build_Error_Protocol();
    switch (Index) {
    case 0:
        print_report(report);
        break;
    case 1:
        save_report(report);
        break;
    case 2:
        ui().message_box(Error_Mail_Text(), MsgButtons::OK);
        copy_to_clipboard(report);
        open_desktop_url(std::string("mailto:") + kSupportEmail);
        break;
    case 3:
        copy_to_clipboard(report);
        open_desktop_url(kSupportWeb);
        break;
    default:
        break;
    }
}

void ErrPtnr::print_report(const std::string& report) {
    QPrinter printer(QPrinter::HighResolution);
    if (printer_setup()) printer_setup()(printer);
    QPainter painter;
    // Fails when the printer or its output cannot be opened; nothing is painted then and only the
    // message at the end appears.
    bool ok = painter.begin(&printer);
    if (ok) {
        QFont font(QStringLiteral("Courier New"), 9);
        // If Courier New is not installed, this asks for another typewriter face, so that the
        // columns of the report keep their alignment.
        font.setStyleHint(QFont::TypeWriter);
        painter.setFont(font);
        // Measured after begin() and setFont(), so the line height is in the printer's pixels and
        // not the screen's.
        const int height = painter.fontMetrics().lineSpacing();
        const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
        int y = 0;
        for (const std::string& line : Report_Print_Lines(report)) {
            if (y + height > page.height()) {
                // The call stands before && ok so that it is still made after an earlier failure,
                // while ok keeps that failure. The same holds for end() below.
                ok = printer.newPage() && ok;
                y = 0;
            }
            // The report separates titles from values by tabs, which drawText expands to tab stops
            // only with this flag.
            painter.drawText(QRect(0, y, page.width(), height), Qt::TextExpandTabs | Qt::AlignLeft,
                             QString::fromStdString(line));
            y += height;
        }
        ok = painter.end() && ok;
    }
    if (!ok) ui().message_box("The error report could not be printed.", MsgButtons::OK, MsgIcon::Exclamation);
}

void ErrPtnr::save_report(const std::string& report) {
    const std::filesystem::path path = Error_Report_Save_Path();
    // The question is asked only for an existing file, and any answer but Yes leaves it untouched
    // without a further message.
    if (file_exists(path) && ui().message_box("File exist '" + path.string() + "' overwrite ?",
                                              MsgButtons::YesNo, MsgIcon::Question) != MsgAnswer::Yes)
        return;
    // Only run-time errors are reported here; another exception passes on to the guard around the
    // click handler.
    try {
        Save_Error_Report(path, report);
    } catch (const RuntimeError& e) {
        ui().message_box("The error protocol could not be written in file '" + path.string() +
                             "': " + e.text(),
                         MsgButtons::OK, MsgIcon::Exclamation);
        return;
    }
    ui().message_box("The error protocol has been written in file '" + path.string() + "' !", MsgButtons::OK);
}

void ErrPtnr::copy_to_clipboard(const std::string& report) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString text = QString::fromStdString(report);
    if (clipboard) {
        clipboard->clear();
        clipboard->setText(text);
    }
    // setText() returns no result, so the text is read back to find out whether the clipboard
    // really took it.
    if (!clipboard || clipboard->text() != text)
        ui().message_box("The error report could not be copied to the clipboard.", MsgButtons::OK,
                         MsgIcon::Exclamation);
}

void ErrPtnr::set_printer_setup(std::function<void(QPrinter&)> setup) {
    printer_setup() = std::move(setup);
}

// The form is a widget, so the first call needs an existing QApplication and belongs on the GUI
// thread.
ErrPtnr& ErrPtnr_Form() {
    // Created once and kept for the whole run; never destroyed before the process ends.
    static ErrPtnr* form = new ErrPtnr;
    return *form;
}

int OnError(const std::string& ModuleName, const std::string& ProcName, std::int16_t Buttons,
            const RuntimeError& error, int line) {
    // The returned index is what the failing procedure acts on: repeat the step, go on behind it,
    // leave or end the program.
    return ErrPtnr_Form().OnError(ModuleName, ProcName, Buttons, error, line);
}

} // namespace qx::core
