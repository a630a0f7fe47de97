/*
 * Builds and runs the modal window in which six fluid compositions are edited, one tab per
 * solution. load() fills in_, the record behind the window; the table cells read and write it
 * directly through callbacks, while the text and charge boxes are copied back by from_controls()
 * when a handler needs them. A handler that works on in_ therefore commits open cell edits and
 * calls from_controls() first, then shows the result with to_controls() or a table refresh.
 * Current_Solution_ follows the tabs and tells a loaded input file which solution to fill.
 */
#include "chemistry/qt/fluids_dialog.h"

#include "chemistry/units.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/guard.h"
#include "platform/qt/modal.h"
#include "platform/qt/unbound_table.h"
#include "platform/ui.h"
#include "settings/qt/widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace qx::chemistry {

namespace {

constexpr int kHelpContext = 58;

// Twips to pixels at 96 dots per inch.
int twips(int t) {
    // Multiplying first matters: the integer division drops only the last fraction, so 1150 twips
    // give 76 pixels and 1400 give 93. Divided first, both would give 0.
    return t * 96 / 1440;
}

using settings::qs;

// The number is the zero-based index, so the first page's box is "Description_0", while the tables
// below count from 1 ("TDBGrid1").
std::string array_name(const char* name, int s) {
    return std::string(name) + "_" + std::to_string(s);
}

QPushButton* button(QWidget* parent, const char* name, const char* caption, const char* tip) {
    QPushButton* b = settings::make_button(parent, name, caption);
    if (tip) b->setToolTip(QString::fromLatin1(tip));
    return b;
}

// Not owned: it points at the local dialog of Show_Fluids and is set only while that dialog is
// shown.
Fluids* g_open = nullptr;

} // namespace

Fluids::Fluids(QWidget* parent) : QDialog(parent) {
    setObjectName("Fluids");
    setWindowTitle("Fluids Composition (Pitzer-Equations)");
    Composition_ = new QTabWidget(this);
    Composition_->setObjectName("Composition");
    for (int s = 0; s < 6; ++s) {
        const auto i = static_cast<std::size_t>(s);
        auto* page = new QWidget(Composition_);
        auto* grid = new QGridLayout;
        // This helper and the next two capture by reference because they are used only within the
        // same pass of the loop. The callbacks stored in the table and the connections run later,
        // so they must take i and s by value.
        auto text_box = [&](const char* name) {
            auto* e = new QLineEdit(page);
            e->setObjectName(qs(array_name(name, s)));
            return e;
        };
        auto combo = [&](const char* name, const QStringList& items) {
            auto* c = new QComboBox(page);
            c->setObjectName(qs(array_name(name, s)));
            // Editable, so a unit or charge text from a file that is not in the list can still be
            // shown. NoInsert keeps Enter from adding typed texts to the list, which would extend
            // the item numbers passed to Units_Click.
            c->setEditable(true);
            c->setInsertPolicy(QComboBox::NoInsert);
            c->addItems(items);
            return c;
        };
        auto label = [&](const QString& caption, int row, int col) {
            grid->addWidget(new QLabel(caption, page), row, col);
        };
        Description_[i] = text_box("Description");
        Temperature_[i] = text_box("Temperature");
        Density_[i] = text_box("Density");
        pH_[i] = text_box("pH");
        pe_[i] = text_box("pe");
        // The position in this list is the item number handed to the conversion, so reordering the
        // texts changes what a pick means there.
        Units_[i] = combo("Units", {"mmol/L", "mg/L", "ppm", "mmol/kg Sol."});
        Charge_[i] = combo("Charge", {"Imbalance", "pH", "NEUTRAL"});
        label(QString("Fluid Number %1").arg(s + 1), 0, 0);
        label("Description", 1, 0);
        grid->addWidget(Description_[i], 1, 1, 1, 5);
        label(QString::fromUtf8("Temperature [°C]"), 2, 0);
        grid->addWidget(Temperature_[i], 2, 1);
        label("Density [kg/L]", 2, 2);
        grid->addWidget(Density_[i], 2, 3);
        label("Units of Conc.", 2, 4);
        grid->addWidget(Units_[i], 2, 5);
        label("Charge Balance", 3, 0);
        grid->addWidget(Charge_[i], 3, 1);
        label("pH", 3, 2);
        grid->addWidget(pH_[i], 3, 3);
        label("pe", 3, 4);
        grid->addWidget(pe_[i], 3, 5);

        auto* table = new UnboundTable(page);
        TDBGrid_[i] = table;
        table->setObjectName(QString("TDBGrid%1").arg(s + 1));
        table->set_columns(
            {{"Element"}, {"Concentration"}, {"as Species"}, {"Molar Weight"}, {"BetaC * [kg/mol]"}});
        const int widths[] = {1150, 1150, 1150, 1150, 1400};
        // At least as wide as the caption, whatever the font.
        const QFontMetrics metrics = table->horizontalHeader()->fontMetrics();
        // A caption that measures 100 pixels gets 116, although 1150 twips alone would give 76.
        for (int c = 0; c < 5; ++c)
            table->setColumnWidth(
                c, std::max(twips(widths[c]), metrics.horizontalAdvance(table->column(c).caption) + 16));
        // Each page's table serves its own solution; the BetaC is shared and edited on the first.
        table->cell_text = [this, i](int row, int col) -> QString {
            if (row < 0 || static_cast<std::size_t>(row) >= in_.rows.size()) return {};
            const Fluid_Row& r = in_.rows[static_cast<std::size_t>(row)];
            switch (col) {
            case 0:
                return qs(r.element);
            case 1:
                // The one column that depends on the page; the others show the same row data on
                // all six.
                return qs(r.conc[i]);
            case 2:
                return qs(r.species);
            case 3:
                return qs(r.molar_weight);
            default:
                return qs(r.betac);
            }
        };
        table->before_edit = [s](int, int col, int, bool& cancel) {
            // Column 1 can be edited on every page, column 4 only where s is 0. On page index 3,
            // for example, column 4 is cancelled like columns 0, 2 and 3.
            if (col != 1 && !(col == 4 && s == 0)) cancel = true;
        };
        table->after_update = [this, i](int row, int col, const QString& text) {
            if (row < 0 || static_cast<std::size_t>(row) >= in_.rows.size()) return;
            Fluid_Row& r = in_.rows[static_cast<std::size_t>(row)];
            // The text is stored as typed, without a number check. A new BetaC goes into the
            // shared row, and another page shows it once its table is refreshed.
            if (col == 1) r.conc[i] = text.toStdString();
            if (col == 4) r.betac = text.toStdString();
        };

        auto* layout = new QVBoxLayout(page);
        layout->addLayout(grid);
        layout->addWidget(table, 1);
        Composition_->addTab(page, qs(kSolutionCaptions[i]));

        // Both signals come from the user only; setEditText raises neither, so to_controls()
        // cannot start a conversion. A pick does not raise textEdited either, so the old unit is
        // still in in_ when Units_Click runs.
        connect(Units_[i], &QComboBox::activated, this,
                [this, s](int item) { guard_event([&] { Units_Click(s, item); }); });
        connect(Units_[i]->lineEdit(), &QLineEdit::textEdited, this,
                [this, s] { guard_event([&] { Units_Change(s); }); });
    }
    // Connected after the pages are added, because adding the first tab already emits
    // currentChanged.
    connect(Composition_, &QTabWidget::currentChanged, this,
            [this](int page) { guard_event([&] { Composition_Change(page); }); });

    auto* buttons = new QHBoxLayout;
    QPushButton* ok = button(this, "FluidsSave", "OK", "Save parameter of all solutions");
    QPushButton* loadb = button(this, "FluidsLoad", "Load",
                                "Load existing solution (*.in) or an entire fluids composition (*.flu)");
    QPushButton* help = button(this, "FluidsHelp", "Help", nullptr);
    QPushButton* cancel = button(this, "Cancel", "Cancel", "Quit without saving");
    buttons->addStretch();
    for (QPushButton* b : {ok, loadb, help, cancel})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Composition_, 1);
    layout->addLayout(buttons);
    resize(600, 560);

    settings::on_clicked(ok, [this] { FluidsSave_Click(); });
    settings::on_clicked(loadb, [this] { FluidsLoad_Click(); });
    settings::on_clicked(help, [this] { FluidsHelp_Click(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

void Fluids::load() {
    in_ = Fluids_Load();
    {
        // in_ is already replaced here. Without the blocker, a change of tab would run
        // Composition_Change and commit an old cell edit into the new data. Current_Solution_ then
        // has to be set by hand.
        const QSignalBlocker block(Composition_);
        Composition_->setCurrentIndex(0);
    }
    Current_Solution_ = 0;
    to_controls();
    for (UnboundTable* g : TDBGrid_) {
        g->set_row_count(static_cast<int>(in_.rows.size()));
        g->refresh();
    }
}

void Fluids::to_controls() {
    for (std::size_t s = 0; s < 6; ++s) {
        const Fluid_Solution& so = in_.solution[s];
        Description_[s]->setText(qs(so.title));
        Temperature_[s]->setText(qs(so.temperature));
        Density_[s]->setText(qs(so.density));
        pH_[s]->setText(qs(so.pH));
        pe_[s]->setText(qs(so.pe));
        Units_[s]->setEditText(qs(so.units));
        Charge_[s]->setEditText(qs(so.charge));
    }
}

// The unit texts are kept as they change (typed, picked or read), not taken here: a pick has
// already replaced the box's text when the conversion asks for the page's values.
void Fluids::from_controls() {
    // Table cells are not read here: after_update has stored them, provided Grid_Update() ran
    // before.
    for (std::size_t s = 0; s < 6; ++s) {
        Fluid_Solution& so = in_.solution[s];
        so.title = Description_[s]->text().toStdString();
        so.temperature = Temperature_[s]->text().toStdString();
        so.density = Density_[s]->text().toStdString();
        so.pH = pH_[s]->text().toStdString();
        so.pe = pe_[s]->text().toStdString();
        so.charge = Charge_[s]->currentText().toStdString();
    }
}

void Fluids::Grid_Refresh() {
    if (Current_Solution_ < 0 || Current_Solution_ > 5) return;
    grid(Current_Solution_)->refresh();
}

void Fluids::Grid_Update() {
    // Every table is committed, since the tab has already switched when Composition_Change runs
    // and the open cell may be on the page just left.
    for (UnboundTable* g : TDBGrid_)
        g->commit_edit();
}

void Fluids::Composition_Change(int page) {
    Grid_Update();
    // An index of -1, meaning no tab, leaves the last solution in place.
    if (page >= 0 && page <= 5) Current_Solution_ = page;
    Grid_Refresh();
}

void Fluids::Units_Change(int k) {
    auto& st = core::state();
    const std::string text = Units_[static_cast<std::size_t>(k)]->currentText().toStdString();
    in_.solution[static_cast<std::size_t>(k)].units = text;
    // The qualifier is needed: inside the class the plain name finds this one-argument member. It
    // runs at each keystroke, so the text may be half typed, and the previous code is passed along
    // with it.
    st.Unit_Code(k) = chemistry::Units_Change(text, st.Unit_Code(k));
}

void Fluids::Units_Click(int k, int item) {
    ErrorScope err{"Fluids", "Units_Click", Trap::Dialog,
                   "[Fluids] Private Sub Units_Click(Index As Integer)"};
    err.step([&] {
        // The conversion reads in_, so values still in a cell editor or a box must get there
        // first. Afterwards the box is set to the unit in_ holds, whatever was picked.
        Grid_Update();
        from_controls();
        const auto i = static_cast<std::size_t>(k);
        chemistry::Units_Click(in_, k, item);
        Units_[i]->setEditText(qs(in_.solution[i].units));
        grid(k)->refresh();
    });
}

void Fluids::FluidsSave_Click() {
    ErrorScope err{"Fluids", "FluidsSave_Click", Trap::Dialog, "[Fluids] Private Sub FluidsSave_Click()"};
    // Stays false when the step fails or the save is refused, and the window then stays open with
    // its entries.
    bool saved = false;
    err.step([&] {
        Grid_Update();
        from_controls();
        saved = FluidsSave(in_);
    });
    if (saved) accept();
}

void Fluids::FluidsLoad_Click() {
    ErrorScope err{"Fluids", "FluidsLoad_Click", Trap::Dialog, "[Fluids] Private Sub FluidsLoad_Click()"};
    std::optional<std::string> file;
    err.step([&] {
        // to_controls() below rewrites the boxes of all six pages from in_. Without taking the
        // entries first, texts typed since the last load would be lost.
        Grid_Update();
        from_controls();
        Current_Solution_ = Solution_Of_Caption(
            Composition_->tabText(Composition_->currentIndex()).toStdString(), Current_Solution_);
        FileDialogRequest request;
        request.title = "Load Fluid Composition";
        request.filter = "PHRQPITZ Inputfiles (*.IN)|*.IN|Fluids Composition File (*.FLU)|*.FLU";
        request.initial_folder = core::state().Model_Directory;
        file = ui().open_file(request);
    });
    if (err.left() || !file || file->empty()) return;
    // Only the lower-case extension names a composition file; anything else is a PHRQPITZ input.
    if (file->ends_with("flu")) {
        // to_controls() stands outside the step, so the boxes show what in_ holds even after a
        // read that broke off.
        err.step([&] { ReadFluFile(*file, in_); });
        to_controls();
        for (UnboundTable* g : TDBGrid_)
            g->refresh();
        return;
    }
    // Only the current table is redrawn; another one is refreshed when its tab is opened.
    err.step([&] { Read_PHRQPITZ_Input(*file, in_, Current_Solution_); });
    to_controls();
    Grid_Refresh();
}

void Fluids::FluidsHelp_Click() {
    hooks().Call_Help(kHelpContext);
}

Fluids* Open_Fluids() {
    return g_open;
}

void Show_Fluids() {
    Fluids dialog(QApplication::activeWindow());
    dialog.load();
    // Set after load() and reset before the local dialog is destroyed, so Open_Fluids() does not
    // hand out a dead pointer once this returns.
    g_open = &dialog;
    exec_modal(dialog);
    g_open = nullptr;
}

} // namespace qx::chemistry
