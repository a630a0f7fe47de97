/*
 * Runs the modal window in which mineral contents are edited per property zone. load() fetches the
 * record in_ and shapes the table and the pick list from it; from then on the table's callbacks
 * read and write in_.UserData. A name gets into column 0 either typed, where before_update checks
 * it before after_update stores it, or picked, where the cell button notes the row and the list
 * passes the name to Pick_Mineral. Clear and Load drop an open cell edit before replacing rows,
 * while OK commits it first.
 */
#include "chemistry/qt/mineral_dialog.h"

#include "core/services/hooks.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/guard.h"
#include "platform/qt/fit_captions.h"
#include "platform/qt/modal.h"
#include "platform/qt/pick_list.h"
#include "platform/qt/unbound_table.h"
#include "platform/ui.h"
#include "settings/qt/widgets.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace qx::chemistry {

namespace {

int twips(int t) {
    // The fraction is dropped: 1200 twips give 80 pixels, 800 give 53.
    return t * 96 / 1440;
}

QPushButton* button(QWidget* parent, const char* name, const char* caption, const char* tip) {
    QPushButton* b = settings::make_button(parent, name, caption);
    if (tip) b->setToolTip(QString::fromLatin1(tip));
    return b;
}

} // namespace

MineralDialog::MineralDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("Mineral");
    setWindowTitle("Rock Composition");
    auto* caption =
        new QLabel(QString::fromUtf8("Mineral Content in [mol/m³] of the specific Property Zone"), this);
    TDBGrid1_ = new UnboundTable(this);
    TDBGrid1_->setObjectName("TDBGrid1");
    TDBGrid1_->cell_text = [this](int row, int col) {
        // A cell that in_ does not hold shows as empty, which also covers the time before load()
        // has filled the rows.
        if (row < 0 || row >= static_cast<int>(in_.UserData.size())) return QString();
        const auto& fields = in_.UserData[static_cast<std::size_t>(row)];
        return col < static_cast<int>(fields.size())
                   ? QString::fromStdString(fields[static_cast<std::size_t>(col)])
                   : QString();
    };
    // A typed name is one of the list's, stored in its spelling; another stays in the editor, refused.
    TDBGrid1_->before_update = [this](UnboundTable::UpdateRequest& r) {
        // Only names are checked while typing; zone contents are stored as typed and checked on
        // OK. If the list has "CALCITE", a typed "calcite" is stored as "CALCITE".
        if (r.col != 0) return;
        if (const auto name = Typed_Mineral_Name(in_, r.row, r.text.toStdString()))
            r.text = QString::fromStdString(*name);
        else
            r.cancel = true;
    };
    TDBGrid1_->after_update = [this](int row, int col, const QString& text) {
        if (row >= 0 && row < static_cast<int>(in_.UserData.size()) && col < in_.MaxCol)
            in_.UserData[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = text.toStdString();
    };
    TDBGrid1_->button_click = [this](int row, int col) {
        if (col == 0) TDBGrid1_ButtonClick(row);
    };
    // The list is placed at a cell and would not move with it, so scrolling closes it. List1_ is
    // created further down, but the lambdas read the member only when a bar moves.
    connect(TDBGrid1_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { List1_->hide(); });
    connect(TDBGrid1_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { List1_->hide(); });

    List1_ = new QListWidget(this);
    List1_->setObjectName("List1");
    List1_->hide();
    Install_Pick_List_Keys(List1_, [this] { List1_DblClick(); });
    connect(List1_, &QListWidget::itemDoubleClicked, this,
            [this] { guard_event([&] { List1_DblClick(); }); });

    QPushButton* ok = button(this, "MineralSave", "OK", "Save all parameter");
    QPushButton* cancel = button(this, "Cancel", "Cancel", "Quit without saving");
    QPushButton* clear = button(this, "MineralClear", "Clear", "Sets all values to zero");
    QPushButton* loadb = button(this, "MineralLoad", "Load", "Load data from *.mco");
    QPushButton* help = button(this, "MineralHelp", "Help", nullptr);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {ok, cancel, clear, loadb, help})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(TDBGrid1_, 1);
    layout->addLayout(buttons);
    resize(860, 480);

    connect(ok, &QPushButton::clicked, this, [this] { guard_event([&] { MineralSave_Click(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(clear, &QPushButton::clicked, this, [this] { guard_event([&] { MineralClear_Click(); }); });
    connect(loadb, &QPushButton::clicked, this, [this] { guard_event([&] { MineralLoad_Click(); }); });
    connect(help, &QPushButton::clicked, this, [] { guard_event([] { hooks().Call_Help(57); }); });
}

void MineralDialog::load() {
    List1_->hide();
    in_ = Load_Mineral_Input();
    List1_->clear();
    for (const std::string& n : in_.catalogue)
        List1_->addItem(QString::fromStdString(n));
    // A model with one fixed mineral offers nothing to pick, so its name column gets no button.
    const bool pick = in_.fixed_name.empty();
    std::vector<UnboundTable::Column> columns;
    // A name may be typed (one of the pick list's); the list opens from the cell's button or a double
    // click.
    columns.push_back(
        {"Minerals", pick ? UnboundTable::Kind::Button : UnboundTable::Kind::Text, {}, {}, {}, pick});
    // Column z shows field z of the row. With 15 zones a row has 23 fields: 0 to 15 are shown, and
    // the reaction fields 16 to 22 have no column and cannot be edited here.
    for (int z = 1; z <= core::state().Max_Zones; ++z)
        columns.push_back({QString("Zone %1").arg(z)});
    TDBGrid1_->set_columns(std::move(columns));
    TDBGrid1_->setColumnWidth(0, twips(1200));
    for (int z = 1; z <= core::state().Max_Zones; ++z)
        TDBGrid1_->setColumnWidth(z, twips(800));
    // "Zone 10" and on need more than that in bold, above the selection.
    widen_to_headings(*TDBGrid1_);
    TDBGrid1_->set_row_count(in_.MaxRow);
    TDBGrid1_->setToolTip(QString::fromUtf8(
        "Enter mineral content in [mol/m³] (mineral amount in [mol] regarding volume of rock [m³])"));
    TDBGrid1_->refresh();
    TDBGrid1_->setCurrentIndex(TDBGrid1_->model()->index(0, 0));
}

void MineralDialog::TDBGrid1_ButtonClick(int row) {
    // Kept because the later double click tells only the line of the list, not the table row it is
    // meant for.
    pick_row_ = row;
    Show_Pick_List(List1_, TDBGrid1_, row, 0, twips(1600), 180);
}

void MineralDialog::List1_DblClick() {
    const int line = List1_->currentRow();
    List1_->hide();
    // currentRow() is -1 when no line is selected; the table row then stays as it is.
    if (pick_row_ < 0 || line < 0) return;
    // This changes in_ and not the table, so the refresh is what brings the name and the reset
    // zone fields into view.
    Pick_Mineral(in_, pick_row_, List1_->item(line)->text().toStdString());
    TDBGrid1_->refresh();
    TDBGrid1_->setFocus();
}

void MineralDialog::MineralClear_Click() {
    if (ui().message_box("This will clear the Table of Minerals. Continue?", MsgButtons::YesNo,
                         MsgIcon::Question) == MsgAnswer::Yes) {
        // An editor left open could later write its old text into a cleared row. After No, the
        // edit is not cancelled.
        TDBGrid1_->cancel_edit();
        Clear_Mineral_Rows(in_);
    }
    TDBGrid1_->refresh();
}

void MineralDialog::MineralLoad_Click() {
    FileDialogRequest request;
    request.title = "Load Mineral Composition";
    request.filter = "Mineral Composition File (*.MCO)|*.MCO";
    request.initial_folder = core::state().Model_Directory;
    const auto chosen = ui().open_file(request);
    if (!chosen || chosen->empty()) return;
    // Dropped only once a file is chosen, so leaving the file dialog does not cost the user the
    // open edit.
    TDBGrid1_->cancel_edit();
    ErrorScope err{"Mineral", "MineralLoad_Click", Trap::Dialog, "[Mineral] Private Sub MineralLoad_Click()"};
    // The result is not needed: a file of the wrong format leaves the rows unchanged, and the
    // refresh just draws them again.
    err.step([&] { Load_Mineral_Rows(in_, *chosen); });
    TDBGrid1_->refresh();
}

void MineralDialog::MineralSave_Click() {
    // A name refused by before_update cannot be committed; nothing is saved then and the window
    // stays open for a correction.
    if (!TDBGrid1_->commit_edit()) return;
    // A refused check, a No to the question or a failed write returns false and also keeps the
    // window open.
    if (Save_Mineral_Input(in_)) accept();
}

void Show_Mineral() {
    // The record lives in this local dialog, so Cancel needs no undo: the edited rows go with it.
    MineralDialog dialog(QApplication::activeWindow());
    dialog.load();
    exec_modal(dialog);
}

} // namespace qx::chemistry
