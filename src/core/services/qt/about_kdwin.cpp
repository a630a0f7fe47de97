/*
 * Builds and runs the About box and the rights notice it opens. The constructors make the widgets,
 * fixed captions and connections; load() then fills in the remaining texts and centres the window,
 * so it has to run before exec_modal, as Show_About and Notice_Click do. Both dialogs are created
 * on first request and reused for later showings. Button clicks pass through guard_event to the
 * handler methods, and the "System" button ends in StartSysInfo, which starts an external program
 * or shows a message.
 */
#include "core/services/qt/about_kdwin.h"

#include "core/services/hooks.h"
#include "core/services/program_info.h"
#include "core/services/qt/center_window.h"
#include "platform/error_scope.h"
#include "platform/guard.h"
#include "platform/process.h"
#include "platform/qt/modal.h"
#include "platform/qt/qt_ui.h"
#include "platform/ui.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace qx::core {

namespace {

// The parent given here owns the label and deletes it with itself, so callers keep a pointer only
// where they need the label later.
QLabel* make_label(QWidget* parent, const QString& name, const QString& text = {}) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

// The label's font is copied, changed and set again, because font() gives read access only.
QLabel* make_title(QWidget* parent, const QString& name, const QString& text) {
    QLabel* l = make_label(parent, name, text);
    QFont f = l->font();
    f.setPointSize(18);
    f.setBold(true);
    l->setFont(f);
    return l;
}

QPushButton* make_button(QWidget* parent, const QString& name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setFixedSize(63, 26);
    return b;
}

} // namespace

// ReleaseName_, lblAuthors_ and distributor_ are left empty here and kept as members because
// load() writes their texts; the other widgets are complete once this returns.
About_KDWIN::About_KDWIN() : QDialog(nullptr) {
    setObjectName(QStringLiteral("About_KDWIN"));
    setWindowTitle(QStringLiteral("About Quorvex"));
    setModal(true);

    QLabel* image1 = make_label(this, QStringLiteral("Image1"));
    image1->setPixmap(QPixmap(QStringLiteral(":/about_icon.png")));
    QLabel* image2 = make_label(this, QStringLiteral("Image2"));
    image2->setPixmap(QPixmap(QStringLiteral(":/about_logo.png")));
    QLabel* label1 = make_title(this, QStringLiteral("Label1"), QStringLiteral("Quorvex"));
    ReleaseName_ = make_label(this, QStringLiteral("ReleaseName"));
    QLabel* label2 = make_label(this, QStringLiteral("Label2"), QString::fromUtf8(kInterfaceAuthors));
    QLabel* label6 = make_title(this, QStringLiteral("Label6"), QStringLiteral("Tervan"));
    QLabel* label5 = make_label(this, QStringLiteral("Label5"), QStringLiteral("Version 8.0"));
    lblAuthors_ = make_label(this, QStringLiteral("lblAuthors"));
    QLabel* label3 = make_label(this, QStringLiteral("Label3"), QString::fromUtf8(kRightsHolder));
    auto* line1 = new QFrame(this);
    line1->setObjectName(QStringLiteral("Line1"));
    line1->setFrameShape(QFrame::HLine);
    line1->setFrameShadow(QFrame::Sunken);
    distributor_ = make_label(this, QStringLiteral("distributor"));
    distributor_->setWordWrap(true);
    // With word wrap on, the fixed width decides where the notice breaks, and so how tall the
    // label and the dialog become.
    distributor_->setFixedWidth(392);
    // Lets the user mark and copy the addresses in the notice.
    distributor_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    QPushButton* ok = make_button(this, QStringLiteral("OK"), QStringLiteral("OK"));
    QPushButton* help = make_button(this, QStringLiteral("Help"), QStringLiteral("More..."));
    QPushButton* notice = make_button(this, QStringLiteral("Notice"), QStringLiteral("Notice"));
    QPushButton* system = make_button(this, QStringLiteral("System"), QStringLiteral("System"));
    // Enter answers "More..." wherever the focus is: no other button takes the default role when
    // it has the focus (Space still presses the focused one). Escape closes the box as "OK" does.
    for (QPushButton* b : {ok, notice, system})
        b->setAutoDefault(false);
    help->setDefault(true);

    auto* grid = new QGridLayout(this);
    // Ties the dialog to the layout's size hint: it follows the texts that load() sets later, and
    // the user cannot resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    auto* head = new QGridLayout;
    // The icon spans rows 0 to 2, beside the title, the version and the interface authors.
    head->addWidget(image1, 0, 0, 3, 1, Qt::AlignTop);
    head->addWidget(label1, 0, 1);
    head->addWidget(ReleaseName_, 1, 1);
    head->addWidget(label2, 2, 1);
    head->setColumnStretch(1, 1);
    grid->addLayout(head, 0, 0);
    grid->addWidget(image2, 1, 0, Qt::AlignLeft);
    grid->addWidget(label6, 2, 0);
    grid->addWidget(label5, 3, 0);
    grid->addWidget(lblAuthors_, 4, 0);
    grid->addWidget(label3, 5, 0);
    grid->addWidget(line1, 6, 0, 1, 2);
    grid->addWidget(distributor_, 7, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {ok, help, notice, system})
        buttons->addWidget(b);
    // The stretch takes the spare height below, which keeps the buttons together at the top.
    buttons->addStretch();
    // The buttons fill column 1 of rows 0 to 5, ending just above the line in row 6, which spans
    // both columns as the notice below it does.
    grid->addLayout(buttons, 0, 1, 6, 1);

    // Each handler runs inside guard_event, since Qt does not support exceptions that leave a slot
    // and pass through its event loop.
    connect(ok, &QPushButton::clicked, this, [this] { guard_event([&] { OK_Click(); }); });
    connect(help, &QPushButton::clicked, this, [this] { guard_event([&] { Help_Click(); }); });
    connect(notice, &QPushButton::clicked, this, [this] { guard_event([&] { Notice_Click(); }); });
    connect(system, &QPushButton::clicked, this, [this] { guard_event([&] { System_Click(); }); });
}

void About_KDWIN::load() {
    distributor_->setText(message_text(About_Notice()));
    ReleaseName_->setText(QString::fromStdString("Version " + Program_Version_Text()));
    std::string authors = "Authors:\r\n";
    authors = authors + kSimulatorAuthors + "\r\n";
    lblAuthors_->setText(message_text(authors));
    // Centred once its texts give it its size.
    Center_Window(this);
}

void About_KDWIN::OK_Click() {
    accept();
}

// 2 is the help context number. An unfilled hook throws, and that exception travels out to the
// guard_event around the click.
void About_KDWIN::Help_Click() {
    hooks().Call_Help(2);
}

// The notice runs modally while the About box stays open; its text is loaded again on each click
// because the form is reused.
void About_KDWIN::Notice_Click() {
    Rights& r = Rights_Form();
    r.load();
    exec_modal(r);
}

void About_KDWIN::System_Click() {
    StartSysInfo();
}

Rights::Rights() : QDialog(nullptr) {
    setObjectName(QStringLiteral("Rights"));
    setWindowTitle(QStringLiteral("User Rights Notice"));
    setModal(true);
    Label1_ = make_label(this, QStringLiteral("Label1"));
    Label1_->setWordWrap(true);
    Label1_->setFixedWidth(401);
    QPushButton* ok = make_button(this, QStringLiteral("OK"), QStringLiteral("OK"));
    ok->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(Label1_);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    connect(ok, &QPushButton::clicked, this, [this] { guard_event([&] { OK_Click(); }); });
}

void Rights::load() {
    ErrorScope err{"Rights", "Form_Load", Trap::Dialog, "Private Sub Form_Load()"};
    err.step([&] {
        std::string text;
        // The separator goes before every text but the first, told by the still empty result: five
        // texts get four separators.
        for (const std::string& t : Terms_Texts())
            text += (text.empty() ? "" : "\n\r\r") + t;
        Label1_->setText(message_text(text));
    });
    // Centred once its text gives it its size.
    err.step([&] { Center_Window(this); });
}

void Rights::OK_Click() {
    ErrorScope err{"Rights", "OK_Click", Trap::Dialog, "Private Sub OK_Click()"};
    err.step([&] { accept(); });
}

// The form is held by a pointer and never deleted, so no widget destructor runs during static
// destruction, when the QApplication may already be gone. The first call must come after the
// QApplication exists, as for any widget.
About_KDWIN& About_Form() {
    static About_KDWIN* form = new About_KDWIN;
    return *form;
}

Rights& Rights_Form() {
    static Rights* form = new Rights;
    return *form;
}

void Show_About() {
    About_KDWIN& a = About_Form();
    a.load();
    exec_modal(a);
}

// Tries the names in order and returns after the first start. With only hardinfo and
// gnome-system-monitor installed, the first two lookups give an empty path and hardinfo is
// started. An exception leaves the loop, so names after a failed start are not tried.
void StartSysInfo() {
    try {
        for (const std::string& name : System_Information_Programs()) {
            const QString path = QStandardPaths::findExecutable(QString::fromStdString(name));
            if (path.isEmpty()) continue;
            start_program(path.toStdString(), {}, program_folder());
            return;
        }
    } catch (const std::exception&) {
    }
    // Reached in two cases: no listed program was found, or an exception ended the search.
    ui().message_box("System Information Is Unavailable At This Time", MsgButtons::OK);
}

} // namespace qx::core
