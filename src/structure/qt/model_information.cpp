#include "structure/qt/model_information.h"

#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"
#include "core/services/hooks.h"
#include "core/services/qt/center_window.h"
#include "core/services/qt/pdf_without_printer.h"
#include "core/state/state.h"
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

namespace qx::structure {

namespace {

const char* time_unit_word(int unit) {
    static constexpr const char* kWords[] = {"undefined", "seconds", "minutes", "hours", "days", "years"};
    return unit >= 0 && unit <= 5 ? kWords[unit] : "";
}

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

void Model_Information_Save(const std::string& title) {
    auto& s = core::state();
    auto& description = s.Model_Header.Model_Description;
    if (title != description.str()) {
        description = title;
        writer::Title_Grid_Orientation();
        if (!profile_write_text(s.Model_File, "INFO", "DESCRIPTION", description.str())) raise(75);
        s.MODFLOW_ASCII_FLAGS_BAS1 = 0;
    }
    core::Data_Status(1, 2) = 1;
    core::Write_Model_File();
}

Model_Information::Model_Information() : QDialog(nullptr) {
    setObjectName(QStringLiteral("Model_Information"));
    setWindowTitle(QStringLiteral("Model Information"));
    setModal(true);
    auto* title_label = new QLabel(QStringLiteral("Simulation title:"), this);
    txtTitle_ = new QLineEdit(this);
    txtTitle_->setObjectName(QStringLiteral("txtTitle"));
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
    txtTitle_->setText(QString::fromStdString(core::state().Model_Header.Model_Description.str()));
    txtTitle_->setCursorPosition(0);
    QString summary = QString::fromStdString(Model_Information_Summary());
    summary.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lblSummary_->setText(summary);
}

void Model_Information::OK_Click() {
    const std::string title = txtTitle_->text().toStdString();
    accept();
    Model_Information_Save(title);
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
