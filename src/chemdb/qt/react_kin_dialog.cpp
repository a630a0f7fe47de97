/*
 * Shows a table with a name and 15 values per row and saves all rows at once. load copies the
 * result of Load_Kinetic_Rows into store_, the table reads and writes store_ through its
 * callbacks, and cmdOK_Click passes rows() to Save_Kinetic_Parameters. The dialog neither adds nor
 * removes single rows, and Cancel closes it without saving.
 */
#include "chemdb/qt/react_kin_dialog.h"

#include "chemdb/qt/chemistry_editors.h"
#include "platform/guard.h"
#include "platform/qt/modal.h"
#include "platform/qt/unbound_table.h"
#include "platform/ui.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace qx::chemdb {

namespace {

QPushButton* button(QWidget* parent, const char* name, const char* caption, const char* tip) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(QString::fromLatin1(tip));
    b->setAutoDefault(false);
    return b;
}

// Holds the address of a local in Show_React_Kin, valid while exec_modal runs and reset right
// after it.
ReactKinDialog* g_open = nullptr;

} // namespace

ReactKinDialog::ReactKinDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("React_Kin");
    setWindowTitle("Specify Kinetic Reaction Properties");
    TDBGrid1_ = new UnboundTable(this);
    TDBGrid1_->setObjectName("TDBGrid1");
    std::vector<UnboundTable::Column> columns;
    for (const char* c : kKineticCaptions)
        columns.push_back({QString::fromLatin1(c)});
    TDBGrid1_->set_columns(std::move(columns));
    // 1200 twips at 96 dots per inch are 80 pixels.
    TDBGrid1_->setColumnWidth(0, 1200 * 96 / 1440);
    // A number in scientific form ("-1.500E+12") stays on one line, whole.
    const int margin = 2 * (TDBGrid1_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, TDBGrid1_) + 1);
    // The width of a ten-character sample, the cell margins of both sides and 6 pixels to spare.
    const int scientific = TDBGrid1_->fontMetrics().horizontalAdvance(QStringLiteral("-8.888E+88")) + margin + 6;
    for (int c = 1; c < 16; ++c) {
        // Columns accepted by Kinetic_Column_Fixed get 1000 twips, which is 66 pixels after
        // integer division; the others get at least the scientific width.
        TDBGrid1_->setColumnWidth(c, std::max(1000 * 96 / 1440, Kinetic_Column_Fixed(c) ? 0 : scientific));
        // Changes the display alone: rows() reads the raw cells, so digits hidden in the table are
        // still saved. c is captured by value because the lambda outlives the loop.
        store_.set_format(c, [c](const RowStore::Cell& v) {
            return QString::fromStdString(Kinetic_Cell_Text(c, v.toString().toStdString()));
        });
    }
    // The table gets no new row count while a cell is being edited, so its rows do not change
    // under the open editor.
    store_.row_count_changed = [this](int rows) {
        if (!TDBGrid1_->editing()) TDBGrid1_->set_row_count(rows);
    };
    TDBGrid1_->cell_text = [this](int row, int col) { return store_.display(row, col); };
    // Column 1 can be edited, but not by an edit that comes with key 0.
    TDBGrid1_->before_edit = [](int, int col, int key, bool& cancel) {
        // The names are read-only: a renamed row would take another mineral's line.
        if (col == 0 || (col == 1 && key == 0)) cancel = true;
    };
    // The table has no extra row for new entries, so `row` is a stored row and nothing needs to be
    // added.
    TDBGrid1_->after_update = [this](int row, int col, const QString& text) {
        store_.set_cell(row, col, text);
    };

    QPushButton* ok = button(this, "cmdOK", "OK", "Save all parameter (thermodynamic and kinetic)");
    QPushButton* cancel = button(this, "cmdCancel", "Cancel", "Quit without saving");
    QPushButton* help = button(this, "cmdHelp", "Help", "Molar volumes of typical minerals");
    QPushButton* options = button(this, "cmdOptions", "Options", "Set calculating options");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {ok, cancel, help, options})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TDBGrid1_, 1);
    layout->addLayout(buttons);
    resize(1100, 360);

    connect(ok, &QPushButton::clicked, this, [this] { guard_event([&] { cmdOK_Click(); }); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(help, &QPushButton::clicked, this,
            [] { ui().message_box("Chapter in preparation", MsgButtons::OK, MsgIcon::None, "Help"); });
    connect(options, &QPushButton::clicked, this,
            [] { ui().message_box("No options yet", MsgButtons::OK, MsgIcon::None, "Options"); });
}

// Value i of a row goes to column i + 1, after the name; rows() relies on the same order. The
// table is told its row count here, since this one must match the store exactly.
void ReactKinDialog::load() {
    const std::vector<Kinetic_Row> rows = Load_Kinetic_Rows();
    store_.reset(0);
    for (const Kinetic_Row& r : rows) {
        std::vector<RowStore::Cell> cells{QString::fromStdString(r.name)};
        for (const std::string& v : r.values)
            cells.emplace_back(QString::fromStdString(v));
        store_.AddData(cells);
    }
    TDBGrid1_->set_row_count(store_.rows());
    TDBGrid1_->refresh();
}

// The reverse of load: column 0 is the name, and columns 1 to 15 fill values[0] to values[14].
std::vector<Kinetic_Row> ReactKinDialog::rows() const {
    std::vector<Kinetic_Row> out(static_cast<std::size_t>(store_.rows()));
    for (int r = 0; r < store_.rows(); ++r) {
        Kinetic_Row& k = out[static_cast<std::size_t>(r)];
        k.name = store_.cell(r, 0).toString().toStdString();
        for (int c = 1; c < 16; ++c)
            k.values[static_cast<std::size_t>(c - 1)] = store_.cell(r, c).toString().toStdString();
    }
    return out;
}

// The open cell is committed first because rows() sees stored cells alone. If the commit or the
// saving returns false, the dialog stays open with its contents.
void ReactKinDialog::cmdOK_Click() {
    if (!TDBGrid1_->commit_edit()) return;
    if (Save_Kinetic_Parameters(rows())) accept();
}

ReactKinDialog* Open_React_Kin() {
    return g_open;
}

void Show_React_Kin() {
    ReactKinDialog dialog(QApplication::activeWindow());
    dialog.load();
    g_open = &dialog;
    exec_modal(dialog);
    g_open = nullptr;
}

} // namespace qx::chemdb
