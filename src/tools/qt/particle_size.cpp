/*
 * Edits the size classes of one zone in a three-column table and writes them back to the ".psd"
 * file. Form_Load takes the zone from the estimator's current row, reads the zones' lines into
 * Zone_Lines_ and fills store_, which backs the table. cmdOK_Click checks the rows, stores them
 * together with Zone_Lines_ and sets the estimator's Distribution_Defined flag, which the
 * estimator reads once the dialog has closed. Form_Load has to succeed before the dialog is shown,
 * since the save works from the lines it read.
 */
#include "tools/qt/particle_size.h"

#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/guard.h"
#include "platform/qt/unbound_table.h"
#include "platform/ui.h"
#include "tools/particle_file.h"
#include "tools/qt/perm_estimator.h"
#include "writer/title_validation.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx::tools {

namespace {

constexpr const char* kModule = "ParticleSize";
constexpr const char* kTitle = "Particle size distribution";

// A store cell as a table cell: a number stays a number, a text a text.
Cell to_cell(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return Cell{};
    if (v.typeId() == QMetaType::Double) return v.toDouble();
    return v.toString().toStdString();
}

// A cell that is neither a number nor a text becomes an empty string, the same value the
// constructor sets as column default.
QVariant to_variant(const Cell& c) {
    if (const double* d = std::get_if<double>(&c)) return *d;
    if (const std::string* s = std::get_if<std::string>(&c)) return QString::fromStdString(*s);
    return QString();
}

QString shown(const QVariant& v) {
    return QString::fromStdString(cell_text(to_cell(v)));
}

} // namespace

ParticleSize::ParticleSize(PermEstimator& estimator, QWidget* parent)
    : QDialog(parent), estimator_(estimator) {
    setObjectName(kModule);
    setWindowTitle(kTitle);
    auto* label = new QLabel("Start to insert size classes with lowest detected radius", this);
    label->setObjectName("Label1");
    TDBGrid1_ = new UnboundTable(this);
    TDBGrid1_->setObjectName("TDBGrid1");
    TDBGrid1_->setToolTip("Ctrl+Del deletes the current row");
    TDBGrid1_->set_columns({{"Lower particle\nradius of class\n[nm]"},
                            {"Upper particle\nradius of class\n[nm]"},
                            {"Share of class\nof the population\n[-]"}});
    for (int c = 0; c < 3; ++c) {
        store_.set_default(c, QString());
        store_.set_format(c, shown);
        TDBGrid1_->setColumnWidth(c, 120);
    }
    // The table shows the classes and the new-row line.
    TDBGrid1_->show_store(store_, [this] { TDBGrid1_->refresh(); });
    TDBGrid1_->after_edit = [this](int row, int col) { TDBGrid1_AfterColEdit(row, col); };
    connect(TDBGrid1_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                // The cell left is the last valid one: a recount passes through no cell.
                if (!now.isValid() || (now.row() == last_row_ && now.column() == last_col_)) return;
                // The old position is copied before last_row_ and last_col_ move on: the handler
                // needs the cell that was left, while the members already name the new one.
                const int row = last_row_, col = last_col_;
                last_row_ = now.row();
                last_col_ = now.column();
                if (row >= 0) guard_event([&] { TDBGrid1_RowColChange(row, col); });
            });
    TDBGrid1_->installEventFilter(this);

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("cmdOK");
    // Keeps Enter in the dialog from pressing the button.
    ok->setAutoDefault(false);
    auto* help = new QPushButton("&Help", this);
    help->setObjectName("cmdHelp");
    help->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, [this] { guard_event([&] { cmdOK_Click(); }); });
    connect(help, &QPushButton::clicked, this, [this] { guard_event([&] { cmdHelp_Click(); }); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(TDBGrid1_, 1);
    layout->addLayout(buttons);
    resize(440, 320);
}

bool ParticleSize::Form_Load() {
    ErrorScope err{kModule, "Form_Load", Trap::Dialog, "Private Sub Form_Load()"};
    const int zones = std::max<int>(core::state().Max_Zones, 1);
    // Rows count from 0 and zones from 1: row 2 of the estimator is zone 3, whose line is
    // Zone_Lines_[2].
    CurrentZone_ = estimator_.current_row() + 1;
    const std::string path = core::Companion_File(".psd");
    // A defined zone whose file or line is missing opens without classes.
    err.step([&] { Zone_Lines_ = Read_Classes(path, zones); });
    if (err.failed()) return false;
    // Stays 0 unless the estimator has the zone marked as defined, so a line the file holds for an
    // unmarked zone is not shown.
    int n = 0;
    if (estimator_.Distribution_Defined())
        n = Get_Number_of_Classes(Zone_Lines_.at(static_cast<std::size_t>(CurrentZone_ - 1)));
    store_.reset(0);
    if (n > 0)
        for (const Particle_Class& c :
             Read_Data_of_Zone(Zone_Lines_[static_cast<std::size_t>(CurrentZone_ - 1)], n))
            store_.AddData({to_variant(c[0]), to_variant(c[1]), to_variant(c[2])});
    // Three classes give four table rows, the last one being the line for a new class.
    TDBGrid1_->set_row_count(store_.rows() + 1);
    TDBGrid1_->refresh();
    Wrong_Format_ = 0;
    // With -1 here, selecting the first cell in Form_Activate does not count as leaving a cell.
    last_row_ = last_col_ = -1;
    Form_Activate();
    return true;
}

void ParticleSize::Form_Activate() {
    TDBGrid1_->setCurrentIndex(TDBGrid1_->model()->index(0, 0));
}

void ParticleSize::TDBGrid1_AfterColEdit(int row, int col) {
    Wrong_Format_ =
        writer::Value_Validation(shown(store_.cell(row, col)).toStdString(), Wrong_Format_) ? -1 : 0;
}

void ParticleSize::TDBGrid1_RowColChange(int LastRow, int LastCol) {
    if (!Wrong_Format_) return;
    // Cleared before the jump, because setCurrentIndex raises currentChanged and enters this
    // method again. Leaving a bad cell (2,1) for (3,1) jumps back to (2,1); the second call finds
    // 0 and returns.
    Wrong_Format_ = 0;
    TDBGrid1_->setCurrentIndex(TDBGrid1_->model()->index(LastRow, LastCol));
}

void ParticleSize::cmdOK_Click() {
    ErrorScope err{kModule, "cmdOK_Click", Trap::Dialog, "Private Sub cmdOK_Click()"};
    // An edit still open goes to the store first, so that the rows gathered below contain it. If
    // it cannot be committed, the dialog stays open.
    if (!TDBGrid1_->commit_edit()) return;
    const MsgAnswer a =
        ui().message_box("Do you want to save your changes?", MsgButtons::YesNoCancel, MsgIcon::None, kTitle);
    if (a == MsgAnswer::Cancel) return;
    if (a == MsgAnswer::No) {
        // The estimator's flag keeps the value it had on opening.
        reject();
        return;
    }
    std::vector<Particle_Class> classes;
    for (int r = 0; r < store_.rows(); ++r)
        classes.push_back(
            {to_cell(store_.cell(r, 0)), to_cell(store_.cell(r, 1)), to_cell(store_.cell(r, 2))});
    // An empty text means the classes are accepted; otherwise it is the message to show, and the
    // user can go on editing.
    if (const std::string refusal = Check_Classes(classes); !refusal.empty()) {
        ui().message_box(refusal, MsgButtons::OK, MsgIcon::Information, kTitle);
        return;
    }
    err.step([&] { Store_Data(core::Companion_File(".psd"), Zone_Lines_, CurrentZone_, classes); });
    // After a failed save the dialog stays open with its rows, and the zone is not marked as
    // defined.
    if (err.left()) return;
    estimator_.set_Distribution_Defined(-1);
    accept();
}

void ParticleSize::cmdHelp_Click() {
    ui().message_box(
        "On-line Help not connected until now, please refer to the TERVAN documentation.\r\n\r\n"
        "Edit the particle size distribution table to enable this permeability estimation method.",
        MsgButtons::OK, MsgIcon::Information, kTitle);
}

void ParticleSize::delete_row(int row) {
    TDBGrid1_->delete_store_row(store_, row);
}

bool ParticleSize::eventFilter(QObject* watched, QEvent* e) {
    if (TDBGrid1_->row_delete_key(watched, e)) {
        guard_event([&] { delete_row(TDBGrid1_->currentIndex().row()); });
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

} // namespace qx::tools
