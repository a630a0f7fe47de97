/*
 * Lets the user pick temperature or the first tracer, reads that array from the model's result
 * file and shows the affected volume as a text in the window. A click on Calculate runs the whole
 * chain: choose the key and number, size results::NLO_Array, fill it through ReadArray, fetch the
 * layer thicknesses, measure, set the label. The window is held by one static pointer, which
 * CalcArea_Form fills on demand and closing empties.
 */
#include "viewers/qt/calc_area.h"

#include "core/companion/program_outputs.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/guard.h"
#include "platform/ui.h"
#include "results/read_nlo.h"
#include "results/result_store.h"
#include "viewers/affected_volume.h"
#include "viewers/balance_boundary.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <optional>

namespace qx::viewers {

namespace {

constexpr const char* kModule = "CalcArea";

// Returns the pointer by reference, so callers both read and replace it; null means that no window
// exists.
CalcArea*& instance() {
    static CalcArea* form = nullptr;
    return form;
}

} // namespace

CalcArea::CalcArea() : QDialog(nullptr) {
    setObjectName(QStringLiteral("CalcArea"));
    setWindowTitle(QStringLiteral("Calculate affected volume"));
    setModal(false);
    optParam_[0] = new QRadioButton(QStringLiteral("Temperature"), this);
    optParam_[1] = new QRadioButton(QStringLiteral("Tracer"), this);
    for (int i = 0; i < 2; ++i)
        optParam_[i]->setObjectName(QStringLiteral("optParam_%1").arg(i));
    cmdCalculate_ = new QPushButton(QStringLiteral("Calculate"), this);
    cmdCalculate_->setObjectName(QStringLiteral("cmdCalculate"));
    auto* exit = new QPushButton(QStringLiteral("Exit"), this);
    exit->setObjectName(QStringLiteral("cmdExit"));
    // Keeps Enter on Calculate: an auto-default Exit button would take over as the default once it
    // had the focus.
    exit->setAutoDefault(false);
    lblResult_ = new QLabel(QStringLiteral("The affected volume is:"), this);
    lblResult_->setObjectName(QStringLiteral("lblResult"));
    lblResult_->setMinimumWidth(320);
    connect(cmdCalculate_, &QPushButton::clicked, this,
            [this] { guard_event([this] { cmdCalculate_Click(); }); });
    connect(exit, &QPushButton::clicked, this, [this] { guard_event([this] { cmdExit_Click(); }); });

    auto* options = new QHBoxLayout;
    options->addWidget(optParam_[0]);
    options->addWidget(optParam_[1]);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdCalculate_);
    buttons->addWidget(exit);
    auto* main = new QVBoxLayout(this);
    main->addLayout(options);
    main->addWidget(lblResult_);
    main->addLayout(buttons);
    cmdCalculate_->setDefault(true);
    cmdCalculate_->setFocus();
}

CalcArea::~CalcArea() {
    // The pointer may already belong to a newer window, because closeEvent lets go of it before
    // the deferred deletion runs; only the window's own entry is cleared.
    if (instance() == this) instance() = nullptr;
}

void CalcArea::cmdCalculate_Click() {
    const bool temperature = optParam_[0]->isChecked();
    // Neither option is ticked when the window opens, so a first click on Calculate can arrive
    // here without a choice.
    if (!temperature && !optParam_[1]->isChecked()) {
        ui().message_box("Choose parameter to be tested.", MsgButtons::OK, MsgIcon::Information,
                         "Complete input");
        return;
    }
    ErrorScope err{kModule, "cmdCalculate_Click", Trap::Dialog,
                   "[CalcArea] Private Sub cmdCalculate_Click()"};
    std::string nlo, key = "# TEMP";
    std::int16_t number = 1;
    err.step([&] { nlo = core::Companion_File(core::Result_Extension); });
    if (!temperature) {
        // The first tracer's block, past the file's chemical components.
        err.step([&] { key = First_Tracer_Key(nlo); });
        if (err.left()) return;
        if (key.empty()) {
            ui().message_box("The result file holds no tracer.", MsgButtons::OK, MsgIcon::Information,
                             "Calculate affected volume");
            return;
        }
        number = 10;
    }
    if (err.left()) return;
    const auto n = results::Model_Result_Counts();
    err.step([&] {
        // A read the user leaves measures zeros, never an earlier array.
        results::NLO_Array.redim({1, n[0]}, {1, n[1]}, {1, n[2]});
        // The first factor is widened so that the product is formed in 64 bits, then capped for
        // the int parameter: 2000 x 2000 x 1000 cells give 4000000000 and are passed as
        // 2147483647.
        const auto cells = static_cast<std::int64_t>(n[0]) * n[1] * n[2];
        hooks().show_progress_window("Reading data from NLO, please wait ...", 0,
                                     static_cast<int>(std::min<std::int64_t>(cells, 2147483647)));
        hooks().set_progress_window_value(0);
    });
    if (err.left()) return;
    results::ReadArray(key, number, nlo);
    err.step([&] { hooks().hide_progress_window(); });
    std::vector<float> thickness;
    err.step([&] { thickness = Layerdicke(); });
    // Stays empty when the measuring step fails, and the label then keeps its previous text.
    std::optional<Affected_Volume> v;
    err.step([&] { v = Measure_Affected_Volume(results::NLO_Array, thickness); });
    if (err.left() || !v) return;
    lblResult_->setText(QString::fromStdString(Affected_Volume_Text(*v)));
}

void CalcArea::cmdExit_Click() {
    close();
}

void CalcArea::closeEvent(QCloseEvent* event) {
    event->accept();
    if (instance() == this) {
        // Cleared at once so that the next CalcArea_Form builds a new window; the object itself
        // must outlive its own event handler, hence deleteLater.
        instance() = nullptr;
        deleteLater();
    }
}

CalcArea& CalcArea_Form() {
    if (!instance()) instance() = new CalcArea();
    return *instance();
}

void Show_CalcArea() {
    CalcArea& f = CalcArea_Form();
    f.show();
    f.raise();
    f.activateWindow();
}

void Unload_CalcArea() {
    // Deletes directly, without closeEvent; when no window exists the pointer is null and delete
    // does nothing.
    delete instance();
    instance() = nullptr;
}

} // namespace qx::viewers
