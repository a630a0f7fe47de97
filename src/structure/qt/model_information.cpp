#include "structure/qt/model_information.h"

#include "core/arrays/editor_backups.h"
#include "core/modelfile/model_change.h"
#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"
#include "core/services/hooks.h"
#include "core/services/qt/center_window.h"
#include "core/services/qt/pdf_without_printer.h"
#include "core/state/state.h"
#include "platform/codepage.h"
#include "platform/error_scope.h"
#include "platform/guard.h"
#include "platform/numbers.h"
#include "platform/profile.h"
#include "platform/qt/modal.h"
#include "platform/qt/printer.h"
#include "platform/runtime_error.h"
#include "platform/ui.h"
#include "writer/title_validation.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>

namespace qx::structure {

namespace {

const char* time_unit_word(int unit) {
    static constexpr const char* kWords[] = {"undefined", "seconds", "minutes", "hours", "days", "years"};
    return unit >= 0 && unit <= 5 ? kWords[unit] : "";
}

// The title box takes no edit that makes the title longer than fits (Model_Information_Overflow)
// and no character the model file cannot store. A loaded title that does not fit can be
// shortened, never lengthened.
class Title_Fit : public QValidator {
public:
    explicit Title_Fit(QLineEdit* box) : QValidator(box) {
        connect(box, &QLineEdit::textChanged, this, [this](const QString& text) {
            try {
                allowed_ = std::min(allowed_, Model_Information_Overflow(text.toStdString()));
            } catch (const RuntimeError&) {
            }
        });
    }
    // The overflow of the title loaded.
    void reset(std::size_t overflow) { allowed_ = overflow; }

    State validate(QString& input, int&) const override {
        std::size_t over = 0;
        try {
            over = Model_Information_Overflow(input.toStdString());
        } catch (const RuntimeError&) {
            return Invalid;
        }
        if (over == 0) return Acceptable;
        return over <= allowed_ ? Intermediate : Invalid;
    }

private:
    std::size_t allowed_ = 0;
};

QPushButton* button(QWidget* parent, const char* name) {
    auto* b = new QPushButton(QString::fromLatin1(name), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

std::string Model_Information_Summary() {
    const auto& s = core::state();
    const auto& h = s.Model_Header;
    return "Model: " + s.Model_Path_Name + "\r\nNumber of Rows:" + sign_blank(h.NROW) +
           "\r\nNumber of Columns:" + sign_blank(h.NCOL) + "\r\nNumber of Layers:" + sign_blank(h.NLAY) +
           "\r\nNumber of Stress Periods:" + sign_blank(h.NPER) +
           "\r\nSimulation Flow Type: " + (s.Simulation_Mode == 2 ? "Transient" : "Steady State") +
           "\r\nSimulation Time Unit: " + time_unit_word(s.Time_Unit) + "\r\n";
}

namespace {

std::string without_trailing_blanks(const std::string& text) {
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

bool title_changed(const std::string& title) {
    // Padded to 132 characters both are equal exactly when they are equal without trailing blanks.
    return without_trailing_blanks(title) !=
           without_trailing_blanks(core::state().Model_Header.Model_Description.str());
}

constexpr std::size_t kDescriptionLength = decltype(core::Model_Header_Record::Model_Description)::length();

} // namespace

std::string Model_Information_Title() {
    return without_trailing_blanks(core::state().Model_Header.Model_Description.str());
}

std::size_t Model_Information_Overflow(const std::string& title) {
    const std::string text = without_trailing_blanks(title);
    const std::size_t length = utf8_to_cp1252(writer::Title_Orientation_Prefix(text) + text).size();
    return length > kDescriptionLength ? length - kDescriptionLength : 0;
}

std::string Model_Information_Refusal(const std::string& title) {
    if (!title_changed(title)) return {};
    std::size_t over = 0;
    try {
        over = Model_Information_Overflow(title);
    } catch (const RuntimeError& e) {
        return "The title cannot be stored: " + e.text();
    }
    if (over == 0) return {};
    const std::string prefix = writer::Title_Orientation_Prefix(without_trailing_blanks(title));
    const std::string room = std::to_string(kDescriptionLength - utf8_to_cp1252(prefix).size());
    return "The title is " + std::to_string(over) + (over == 1 ? " character" : " characters") +
           " too long: " + (prefix.empty() ? room + " fit" : room + " fit after \"" + prefix + "\"") +
           ". Shorten it.";
}

void Model_Information_Save(const std::string& title) {
    auto& s = core::state();
    auto& description = s.Model_Header.Model_Description;
    if (const std::string refusal = Model_Information_Refusal(title); !refusal.empty())
        throw Refusal(5, refusal);
    // The title, the flag that says the simulator's title line is to be made again and the mark
    // go to the model file in one write. Its own error, naming the file (or the folder no longer
    // the model's), reaches OK, and the model keeps its title and settings.
    core::Commit_Model_Change([&](core::Model_Change&) {
        if (title_changed(title)) {
            description = title;
            writer::Title_Grid_Orientation();
            s.MODFLOW_ASCII_FLAGS_BAS1 = 0;
        }
        core::Data_Status(1, 2) = 1;
    });
}

Model_Information::Model_Information() : QDialog(nullptr) {
    setObjectName(QStringLiteral("Model_Information"));
    setWindowTitle(QStringLiteral("Model Information"));
    setModal(true);
    auto* title_label = new QLabel(QStringLiteral("Simulation title:"), this);
    txtTitle_ = new QLineEdit(this);
    txtTitle_->setObjectName(QStringLiteral("txtTitle"));
    title_fit_ = new Title_Fit(txtTitle_);
    txtTitle_->setValidator(title_fit_);
    auto* about_label = new QLabel(QStringLiteral("About this model:"), this);
    lblSummary_ = new QLabel(this);
    lblSummary_->setObjectName(QStringLiteral("lblSummary"));
    lblSummary_->setAutoFillBackground(true);
    QPalette p = lblSummary_->palette();
    p.setColor(QPalette::Window, Qt::white);
    lblSummary_->setPalette(p);
    lblSummary_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblSummary_->setMargin(6);
    OK_ = button(this, "OK");
    Cancel_ = button(this, "Cancel");
    Print_ = button(this, "Print");
    Help_ = button(this, "Help");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Print_);
    buttons->addStretch();
    buttons->addWidget(OK_);
    buttons->addWidget(Cancel_);
    buttons->addWidget(Help_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title_label);
    layout->addWidget(txtTitle_);
    layout->addWidget(about_label);
    layout->addWidget(lblSummary_, 1);
    layout->addLayout(buttons);
    lblSummary_->setMinimumSize(480, 150);
    connect(OK_, &QPushButton::clicked, this, [this] { guard_event([&] { OK_Click(); }); });
    connect(Cancel_, &QPushButton::clicked, this, [this] { guard_event([&] { Cancel_Click(); }); });
    connect(Print_, &QPushButton::clicked, this, [this] { guard_event([&] { Print_Click(); }); });
    connect(Help_, &QPushButton::clicked, this, [this] { guard_event([&] { Help_Click(); }); });
}

void Model_Information::load() {
    core::Center_Window(this);
    const std::string title = Model_Information_Title();
    std::size_t over = 0;
    try {
        over = Model_Information_Overflow(title);
    } catch (const RuntimeError&) {
        over = kDescriptionLength; // a stored title the file cannot hold: it may be shortened
    }
    static_cast<Title_Fit*>(title_fit_)->reset(over);
    txtTitle_->setText(QString::fromStdString(title));
    txtTitle_->setCursorPosition(0);
    QString summary = QString::fromStdString(Model_Information_Summary());
    summary.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lblSummary_->setText(summary);
}

void Model_Information::OK_Click() {
    const std::string title = txtTitle_->text().toStdString();
    // A title that does not fit stays in the box to be shortened.
    if (const std::string refusal = Model_Information_Refusal(title); !refusal.empty()) {
        ui().message_box(refusal, MsgButtons::OK, MsgIcon::Exclamation, "Model Information");
        return;
    }
    // The dialog closes once the title is saved; a save that fails keeps it open with the typed
    // title and says why, naming the file.
    try {
        Model_Information_Save(title);
    } catch (const RuntimeError& e) {
        // A refusal (the folder no longer the model's) in its own words; any other error names the file.
        const bool refusal = dynamic_cast<const Refusal*>(&e) != nullptr;
        ui().message_box(refusal ? e.text() : core::Text_Naming(core::state().Model_File, e.text()),
                         MsgButtons::OK, MsgIcon::Exclamation, "Model Information");
        return;
    }
    accept();
}

void Model_Information::Cancel_Click() {
    reject();
}

void Model_Information::Print_Click() {
    ErrorScope err{"Model_Information", "Print", Trap::Next};
    bool chosen = false;
    // Without a printer the dialog proposes the form's own file beside the model, whatever another
    // Print wrote last.
    err.step([] { core::Print_Into_Pdf_Without_Printer("_info.pdf"); });
    err.step([&] { chosen = ui().choose_printer(); });
    if (!chosen) return; // a cancelled printer dialog prints nothing
    err.step([&] {
        const QImage image = grab().toImage();
        const double dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
        Printer& p = printer();
        if (!p.begin()) qx::raise(57);
        p.draw_picture(image, 0, 0, image.width() / dpi * 25.4, image.height() / dpi * 25.4);
        if (!p.end()) qx::raise(57);
    });
}

void Model_Information::Help_Click() {
    hooks().Call_Help(18);
}

Model_Information& Model_Information_Form() {
    static Model_Information* form = new Model_Information;
    return *form;
}

void Show_Model_Information() {
    Model_Information& form = Model_Information_Form();
    form.load();
    exec_modal(form);
}

} // namespace qx::structure
