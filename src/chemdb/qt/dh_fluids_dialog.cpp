/*
 * Runs the fluid editor window on top of editor_, which holds the solutions without knowing the
 * window. The current solution exists in the text fields, in store_ behind the table and in
 * editor_. Handlers that switch, add or save first end an open cell edit and copy the window into
 * editor_ (take_texts, from_store); a changed state comes back through show_texts and to_store.
 * picked_ runs parallel to the rows of store_ and must change with them. in_switch_ marks changes
 * of the solution number made by the code itself, so that they do not start another switch.
 */
#include "chemdb/qt/dh_fluids_dialog.h"

#include "chemdb/qt/chemistry_editors.h"
#include "platform/guard.h"
#include "platform/qt/fit_captions.h"
#include "platform/qt/modal.h"
#include "platform/qt/pick_list.h"
#include "platform/qt/unbound_table.h"
#include "platform/ui.h"

#include <QApplication>
#include <QChildEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace qx::chemdb {

namespace {

// Twips to pixels at 96 dots per inch.
int twips(int t) {
    // Multiplying first matters in integer arithmetic: 1400 gives 134400 / 1440 = 93, while 96 /
    // 1440 alone would be 0.
    return t * 96 / 1440;
}

QLineEdit* text_box(QWidget* parent, const char* name, const char* text) {
    auto* e = new QLineEdit(QString::fromUtf8(text), parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QComboBox* combo(QWidget* parent, const char* name, const char* text) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    c->setEditText(QString::fromUtf8(text));
    return c;
}

QPushButton* button(QWidget* parent, const char* name, const char* caption, const char* tip) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    if (tip) b->setToolTip(QString::fromLatin1(tip));
    // Push buttons in a QDialog are auto-default; without this, Enter in a text field could press
    // one of them.
    b->setAutoDefault(false);
    return b;
}

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Points to a local of Show_DHfluids, so it is cleared before that dialog is destroyed.
DhFluidsDialog* g_open = nullptr;

} // namespace

DhFluidsDialog::DhFluidsDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("DHfluids");
    setWindowTitle(QString::fromUtf8(kDhFluidsCaption));
    auto* grid = new QGridLayout;
    auto label = [&](const char* name, const char* caption, int row, int col) {
        auto* l = new QLabel(QString::fromUtf8(caption), this);
        l->setObjectName(QString::fromLatin1(name));
        grid->addWidget(l, row, col);
    };
    // The start texts are set before txtSolNo_ is connected further down, so they do not run
    // txtSolNo_Change.
    txtSolNo_ = text_box(this, "txtSolNo", "1");
    txtTitle_ = text_box(this, "txtTitle", "Solution 1");
    cboUnits_ = combo(this, "cboUnits", "mmol/L");
    txtpH_ = text_box(this, "txtpH", "7.0");
    txtpe_ = text_box(this, "txtpe", "4.0");
    txtDens_ = text_box(this, "txtDens", "1.0");
    txtTemp_ = text_box(this, "txtTemp", "25.0");
    cboCharge_ = combo(this, "cboCharge", "Imbalance");
    label("lblFluid", kSolutionNumberCaption, 0, 0);
    grid->addWidget(txtSolNo_, 0, 1);
    label("Label_Descritption1", "Title", 0, 2);
    grid->addWidget(txtTitle_, 0, 3, 1, 3);
    label("lblUnits", "Units", 1, 0);
    grid->addWidget(cboUnits_, 1, 1);
    label("lblpH", "pH", 1, 2);
    grid->addWidget(txtpH_, 1, 3);
    label("lblpe", "pe", 1, 4);
    grid->addWidget(txtpe_, 1, 5);
    label("lblDens", "Density [kg/L]", 2, 0);
    grid->addWidget(txtDens_, 2, 1);
    label("lblTemp", "Temperature [°C]", 2, 2);
    grid->addWidget(txtTemp_, 2, 3);
    label("lblCharge", "Charge", 2, 4);
    grid->addWidget(cboCharge_, 2, 5);

    TDBGrid1_ = new UnboundTable(this);
    TDBGrid1_->setObjectName("TDBGrid1");
    TDBGrid1_->setToolTip("Ctrl+Del deletes the current row");
    TDBGrid1_->set_columns(
        {{"Element"}, {"Species"}, {"Concentration"}, {QString::fromUtf8("BetaC * [kg/mol]")}});
    const int widths[] = {1400, 1400, 1300, 1300};
    for (int c = 0; c < 4; ++c)
        TDBGrid1_->setColumnWidth(c, twips(widths[c]));
    widen_to_headings(*TDBGrid1_);
    store_.set_default(0, QString());
    store_.set_default(1, QString());
    store_.set_default(2, QString());
    store_.set_default(3, QString("0"));
    // The table is told the new count once the edit that changed it has ended.
    TDBGrid1_->follow_store_rows(store_);
    TDBGrid1_->cell_text = [this](int row, int col) { return store_.display(row, col); };
    TDBGrid1_->before_edit = [this](int row, int col, int key, bool& cancel) {
        // A Species edit that comes with key 0 is turned into the pick list; with another key the
        // cell is edited as text.
        if (col == 1 && key == 0) {
            cancel = true;
            open_pick_list(row);
        }
    };
    TDBGrid1_->after_update = [this](int row, int col, const QString& text) {
        // The table shows one row more than the store. Text entered there makes a new store row,
        // after from_store has brought editor_ up to date for can_add_row; if that refuses, the
        // text is not stored.
        if (row >= store_.rows()) {
            from_store();
            if (!editor_.can_add_row()) return;
            std::vector<RowStore::Cell> cells(4);
            cells[static_cast<std::size_t>(col)] = text;
            if (store_.AddData(cells)) picked_.push_back(0);
        } else {
            store_.set_cell(row, col, text);
        }
        TDBGrid1_->refresh();
    };
    // The list is placed beside a cell and would stay where it is while the rows scroll away.
    TDBGrid1_->verticalScrollBar()->connect(TDBGrid1_->verticalScrollBar(), &QScrollBar::valueChanged, this,
                                            [this] { List1_->hide(); });

    List1_ = new QListWidget(this);
    List1_->setObjectName("List1");
    List1_->setWindowFlags(Qt::FramelessWindowHint);
    List1_->hide();
    connect(List1_, &QListWidget::itemDoubleClicked, this,
            [this] { guard_event([&] { List1_DblClick(); }); });
    Install_Pick_List_Keys(List1_, [this] { List1_DblClick(); });

    auto* buttons = new QHBoxLayout;
    auto* lblSolutions = new QLabel("Solutions:", this);
    lblSolutions->setObjectName("lblSolutions");
    buttons->addWidget(lblSolutions);
    QPushButton* add = button(this, "cmdAdd", "Add", "Add a new solution");
    QPushButton* remove = button(this, "cmdRemove", "Remove", "Remove this solution");
    QPushButton* clear = button(this, "cmdDefault", "Clear", "Reset the current solution to default values");
    QPushButton* loadb = button(this, "cmdLoad", "Load", "Load existing fluid compositions");
    auto* lblExit = new QLabel("Leave Procedure:", this);
    lblExit->setObjectName("lblExit");
    QPushButton* ok = button(this, "cmdSave", "OK", "Save parameter of all solutions");
    QPushButton* cancel = button(this, "cmdCancel", "Cancel", "Quit without saving");
    QPushButton* help = button(this, "cmdHelp", "Help", nullptr);
    for (QWidget* w : std::initializer_list<QWidget*>{add, remove, clear, loadb, lblExit, ok, cancel, help})
        buttons->addWidget(w);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(TDBGrid1_, 1);
    layout->addLayout(buttons);
    resize(640, 460);

    connect(txtSolNo_, &QLineEdit::textChanged, this, [this] { guard_event([&] { txtSolNo_Change(); }); });
    connect(add, &QPushButton::clicked, this, [this] { guard_event([&] { cmdAdd_Click(); }); });
    connect(clear, &QPushButton::clicked, this, [this] { guard_event([&] { cmdDefault_Click(); }); });
    connect(ok, &QPushButton::clicked, this, [this] { guard_event([&] { cmdSave_Click(); }); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(remove, &QPushButton::clicked, this, [] {
        ui().message_box("You need to remove a solution manually from the *.dhf file.", MsgButtons::OK,
                         MsgIcon::Information, "Feature not available yet");
    });
    connect(help, &QPushButton::clicked, this, [] {
        // An empty line between the paragraphs: two line breaks, each a line feed and a carriage return.
        ui().message_box("On-line Help not connected until now, please refer to the TERVAN documentation."
                         "\n\r\n\r"
                         "Edit the chemical composition of solutions (Debye-Hückel-Theory).\n\r\n\r"
                         "BetaC values can be defined similar as to Transport/Tracer.",
                         MsgButtons::OK, MsgIcon::None, "Fluids Composition (Debye-Hückel Theory)");
    });
    // Key preview: PageUp and PageDown switch solutions wherever the focus is.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    // findChildren reaches widgets that exist now, not the cell editors made later; those are
    // caught by the ChildAdded events of the viewport, which must therefore be filtered.
    // Installing the same filter twice on one object does not make it run twice.
    TDBGrid1_->viewport()->installEventFilter(this);
}

// Replaces editor_ as a whole, so nothing of an earlier load stays in it. The list lines follow
// the order of pick_names, and List1_DblClick passes the line number on as the choice.
void DhFluidsDialog::load() {
    List1_->hide();
    editor_ = Dh_Fluid_Editor{};
    editor_.load();
    List1_->clear();
    for (const std::string& n : editor_.pick_names)
        List1_->addItem(q(n));
    // editor_ is freshly loaded here; the flag keeps setText from copying the old window contents
    // into it through txtSolNo_Change.
    in_switch_ = true;
    txtSolNo_->setText("1");
    in_switch_ = false;
    cboCharge_->setEditText("Imbalance");
    show_texts();
    to_store();
}

void DhFluidsDialog::show_texts() {
    txtTitle_->setText(q(editor_.title));
    cboUnits_->setEditText(q(editor_.units));
    txtpH_->setText(q(editor_.pH));
    txtpe_->setText(q(editor_.pe));
    txtDens_->setText(q(editor_.density));
    txtTemp_->setText(q(editor_.temperature));
    cboCharge_->setEditText(q(editor_.charge));
}

// Needed before editor_ leaves or saves the current solution, or texts typed since the last
// show_texts are lost. Nothing is checked here.
void DhFluidsDialog::take_texts() {
    editor_.title = txtTitle_->text().toStdString();
    editor_.units = cboUnits_->currentText().toStdString();
    editor_.pH = txtpH_->text().toStdString();
    editor_.pe = txtpe_->text().toStdString();
    editor_.density = txtDens_->text().toStdString();
    editor_.temperature = txtTemp_->text().toStdString();
}

void DhFluidsDialog::to_store() {
    store_.reset(0);
    picked_.clear();
    for (const Dh_Row& r : editor_.rows) {
        store_.AddData({q(r.element), q(r.species), q(r.concentration), q(r.betac)});
        picked_.push_back(r.picked);
    }
    // The extra row takes new entries: with 3 stored rows the table shows 4, and an edit in row
    // index 3 goes to the adding branch of after_update.
    TDBGrid1_->set_row_count(store_.rows() + 1);
    TDBGrid1_->refresh();
}

void DhFluidsDialog::from_store() {
    editor_.rows.clear();
    for (int r = 0; r < store_.rows(); ++r) {
        Dh_Row row;
        row.element = store_.cell(r, 0).toString().toStdString();
        row.species = store_.cell(r, 1).toString().toStdString();
        row.concentration = store_.cell(r, 2).toString().toStdString();
        row.betac = store_.cell(r, 3).toString().toStdString();
        // picked_ is matched by row index; a row beyond its end counts as not picked and gets 0.
        row.picked = static_cast<std::size_t>(r) < picked_.size() ? picked_[static_cast<std::size_t>(r)] : 0;
        editor_.rows.push_back(row);
    }
}

// Runs at each change of the text, also while a number is still being typed. The window is copied
// into editor_ before the switch, while editor_.current still names the solution shown.
void DhFluidsDialog::txtSolNo_Change() {
    if (in_switch_) return;
    TDBGrid1_->commit_edit();
    take_texts();
    from_store();
    const std::int16_t before = editor_.current;
    // switch_to returns the text the field is to show, which can differ from the typed one; it is
    // written back under in_switch_ so that no second switch starts.
    const std::string shown = editor_.switch_to(txtSolNo_->text().toStdString());
    if (shown != txtSolNo_->text().toStdString()) {
        in_switch_ = true;
        txtSolNo_->setText(q(shown));
        in_switch_ = false;
    }
    // When the current solution stayed the same, texts and table are not reloaded and the table
    // cursor keeps its place.
    if (editor_.current != before) {
        show_texts();
        to_store();
        TDBGrid1_->setCurrentIndex(TDBGrid1_->model()->index(0, 2));
    }
}

void DhFluidsDialog::cmdAdd_Click() {
    TDBGrid1_->commit_edit();
    take_texts();
    from_store();
    // When add refuses, the window stays as it is. Otherwise editor_.current already names the new
    // solution, so the number is shown under in_switch_ without another switch.
    if (!editor_.add()) return;
    in_switch_ = true;
    txtSolNo_->setText(QString::number(editor_.current));
    in_switch_ = false;
    show_texts();
    to_store();
    if (List1_->count() > 0) List1_->setCurrentRow(0);
}

// The window is not copied into editor_ first, because its contents are about to be replaced by
// the editor's defaults.
void DhFluidsDialog::cmdDefault_Click() {
    editor_.set_default();
    show_texts();
    to_store();
}

void DhFluidsDialog::cmdSave_Click() {
    // An edit that cannot be committed stops the save, and the dialog also stays open when save
    // returns false.
    if (!TDBGrid1_->commit_edit()) return;
    take_texts();
    from_store();
    if (editor_.save()) accept();
}

void DhFluidsDialog::open_pick_list(int row) {
    // Kept because the choice comes later, through List1_DblClick, which is given no row.
    pick_row_ = row;
    Show_Pick_List(List1_, TDBGrid1_, row, 1, twips(1400), 160);
}

void DhFluidsDialog::List1_DblClick() {
    const int line = List1_->currentRow();
    List1_->hide();
    if (pick_row_ < 0 || line < 0) return;
    // pick works on editor_.rows, so the store is copied there first and rebuilt from it
    // afterwards.
    from_store();
    editor_.pick(static_cast<std::size_t>(pick_row_), line);
    to_store();
    TDBGrid1_->setFocus();
}

void DhFluidsDialog::delete_row(int row) {
    RowStore::Bookmark b = RowStore::MakeBookmark(row);
    store_.DeleteData(b);
    // Erasing the same index keeps the pairing: {4, 0, 7} without row 1 is {4, 7}. The extra last
    // row has no entry here, and a row of -1 (no current cell) turns into a huge size_t, so
    // neither erases anything.
    if (b && static_cast<std::size_t>(row) < picked_.size()) picked_.erase(picked_.begin() + row);
    TDBGrid1_->refresh();
}

void DhFluidsDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    TDBGrid1_->setCurrentIndex(TDBGrid1_->model()->index(0, 0));
}

bool DhFluidsDialog::eventFilter(QObject* watched, QEvent* e) {
    // The cell editor opens in the table's viewport: it gets the key preview too, so that Ctrl+Del
    // reaches the table while a cell is being edited.
    if (e->type() == QEvent::ChildAdded && watched == TDBGrid1_->viewport()) {
        // At ChildAdded the child may not be fully constructed yet, so it is used as a plain
        // QObject and its widget type is not asked.
        static_cast<QChildEvent*>(e)->child()->installEventFilter(this);
        return QDialog::eventFilter(watched, e);
    }
    if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, e);
    auto* k = static_cast<QKeyEvent*>(e);
    const bool cell_editor = watched != TDBGrid1_->viewport() && watched->parent() == TDBGrid1_->viewport();
    const bool ctrl_del = k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier);
    // An open cell editor keeps its keys, page keys included; Ctrl+Del is the one taken from it.
    if (cell_editor && !ctrl_del) return QDialog::eventFilter(watched, e);
    if (k->key() == Qt::Key_PageUp || k->key() == Qt::Key_PageDown) {
        guard_event([&] {
            // Changing the field is enough: its textChanged signal runs txtSolNo_Change, which
            // does the switch. An empty text from page gives a beep and leaves the solution as it
            // is.
            const std::string to = editor_.page(k->key() == Qt::Key_PageUp ? -1 : 1);
            if (to.empty())
                ui().beep();
            else
                txtSolNo_->setText(q(to));
        });
        return true;
    }
    // Ctrl+Del deletes the current row; an open cell edit ends first, dropped.
    if (ctrl_del && (watched == TDBGrid1_ || watched == TDBGrid1_->viewport() || cell_editor)) {
        guard_event([&] {
            // Left open, the edit could end after the deletion and write its text into the row
            // that moved up.
            if (TDBGrid1_->editing()) TDBGrid1_->cancel_edit();
            delete_row(TDBGrid1_->currentIndex().row());
        });
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

DhFluidsDialog* Open_DHfluids() {
    return g_open;
}

void Show_DHfluids() {
    DhFluidsDialog dialog(QApplication::activeWindow());
    // Filled before g_open is set, so Open_DHfluids does not hand out an empty dialog.
    dialog.load();
    g_open = &dialog;
    exec_modal(dialog);
    g_open = nullptr;
}

} // namespace qx::chemdb
