/*
 * Edits injected concentrations held in one flat float buffer, UserData, which the grid reads and
 * writes through callbacks. Loading counts the wells, then gathers species and active tracers as
 * columns with a numeric key each. A stored table is taken over only while its keys and well cells
 * still fit the model. The five well columns are recomputed from the well data on loading and
 * clearing. OK writes keys and buffer in one change with the model file, unless loading has set
 * the flag that blocks saving.
 */
#include "properties/qt/scon_table.h"

#include "chemdb/database_copies.h"
#include "chemdb/dh_database.h"
#include "chemdb/dh_solutions.h"
#include "core/errors/error_log.h"
#include "core/formats/sco_file.h"
#include "core/formats/ttc_file.h"
#include "core/modelfile/model_change.h"
#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"
#include "core/modelfile/update_menus.h"
#include "core/services/hooks.h"
#include "core/services/qt/center_window.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/qt/fit_captions.h"
#include "platform/qt/modal.h"
#include "platform/qt/unbound_table.h"
#include "platform/runtime_error.h"
#include "platform/typed_numbers.h"
#include "platform/ui.h"
#include "properties/qt/transport_helpers.h"
#include "writer/chemistry_components.h"
#include "writer/well_sections.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qx::properties {

using namespace transport;

namespace {

// Equals the length of Column_Keys and Stored_Keys, which load() indexes without a bounds check,
// so a higher limit needs longer arrays too.
constexpr int kMaxColumns = 100; // species and tracer columns together

void message(const std::string& text) {
    ui().beep();
    ui().message_box(text, MsgButtons::OK, MsgIcon::Exclamation, "Message");
}

} // namespace

SCON_Table::SCON_Table() : QDialog(nullptr) {
    setObjectName(QStringLiteral("SCON_Table"));
    setWindowTitle(QStringLiteral("Concentration of Injected Species"));
    setModal(true);
    auto* label =
        new QLabel(QStringLiteral("Constant species concentration [mmol/L] during injection "), this);
    auto* limits = new QLabel(QStringLiteral("(Maximum 100 active species * 100 active wells)"), this);
    TDBGrid1_ = named(new UnboundTable(this), "TDBGrid1");
    ColumnWidth_ = named(new QComboBox(this), "ColumnWidth");
    for (int w = 4; w <= 15; ++w)
        ColumnWidth_->addItem(QString::number(w));
    auto* ok = named(new QPushButton(QStringLiteral("OK"), this), "OK");
    ok->setToolTip(QStringLiteral("Save species concentration data"));
    auto* clear = named(new QPushButton(QStringLiteral("Clear"), this), "Clear");
    clear->setToolTip(QStringLiteral("Clear all concentration data from the table"));
    auto* cancel = named(new QPushButton(QStringLiteral("Cancel"), this), "Cancel");
    auto* help = named(new QPushButton(QStringLiteral("Help"), this), "Help_button");
    // QDialog makes its push buttons auto-default, so Return typed in a cell could otherwise press
    // one of them as well.
    for (QPushButton* b : {ok, clear, cancel, help})
        b->setAutoDefault(false);
    auto* top = new QHBoxLayout;
    top->addWidget(label);
    top->addStretch();
    top->addWidget(new QLabel(QStringLiteral("Column Width:"), this));
    top->addWidget(ColumnWidth_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(limits);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(clear);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(TDBGrid1_);
    layout->addLayout(buttons);
    setMinimumSize(760, 420);

    // Cells are drawn straight from UserData, so code that changes the buffer has to call
    // refresh(). The range test keeps cell() from throwing.
    TDBGrid1_->cell_text = [this](int row, int col) -> QString {
        if (row < 0 || row >= MaxRow || col < 0 || col >= MaxCol) return {};
        return qs(plain_text(cell(col, row)));
    };
    TDBGrid1_->before_edit = [](int, int col, int, bool& cancel) {
        if (col < 5) cancel = true; // the well columns are read-only
    };
    TDBGrid1_->before_update = [this](UnboundTable::UpdateRequest& r) {
        // A decimal comma or a thousands point would be read as another number, and a number beyond
        // the single range as none: the cell stays in editing.
        if (const auto refusal =
                typed_number_refusal(ss(TDBGrid1_->column(r.col).caption), ss(r.text), Number_Type::Single)) {
            message(*refusal);
            r.cancel = true;
        }
    };
    // With MaxCol 8, row 2 and column 6 land at 2 * 8 + 6 = 22. The column test protects the
    // computed well columns.
    TDBGrid1_->after_update = [this](int row, int col, const QString& text) {
        if (row < 0 || row >= MaxRow || col < 5 || col >= MaxCol) return;
        UserData[static_cast<std::size_t>(row) * static_cast<std::size_t>(MaxCol) +
                 static_cast<std::size_t>(col)] = read_single(ss(text));
    };
    // activated fires only for a choice by the user, so setCurrentIndex(0) in load() does not run
    // the handler.
    connect(ColumnWidth_, &QComboBox::activated, this, [this] { guard_event([&] { ColumnWidth_Click(); }); });
    on_clicked(ok, [this] { OK_Click(); });
    on_clicked(clear, [this] { Clear_Click(); });
    on_clicked(cancel, [this] { Cancel_Click(); });
    on_clicked(help, [this] { Help_button_Click(); });
}

std::string SCON_Table::file_name() const {
    return core::Companion_File(core::Sco_Extension(core::Data_Status(10, 13)));
}

int SCON_Table::activeTracer() {
    Tracer_Numbers.fill(0);
    core::Tracer_Table table{};
    ErrorScope err{"SCON_Table", "activeTracer", Trap::Leave};
    err.step([&] { core::Read_Ttc_File(core::Companion_File(".ttc"), table); });
    if (err.left()) return 0;
    return core::Active_Tracer_Numbers(table, Tracer_Numbers);
}

// The order matters: the wells give MaxRow, species and tracers give MaxCol, and only then can
// UserData be sized and the stored table read. A failed step does not end loading, so the results
// are tested one by one.
void SCON_Table::load() {
    core::Center_Window(this);
    auto& s = core::state();
    Column_Keys.fill(0);
    Stored_Keys.fill(0);
    writable_ = true;
    ErrorScope err{"SCON_Table", "Form_Load", Trap::Next};

    // The wells.
    const bool horizontal = core::Data_Status(2, 5) == 0;
    // The well readers signal failure through this shared field, so an error left by an earlier
    // read has to be cleared.
    s.Input_Error = 0;
    err.step([&] {
        if (horizontal)
            writer::Get_Well_Data();
        else
            writer::Vertical_Get_Well_Data();
    });
    MaxRow = s.Well_Data.dimensioned() ? s.NWELAR(0) : 0;
    if (s.Input_Error != 0) {
        // Too many wells (already named) or a failed read: the rows cannot be trusted.
        message("The table holds at most " + std::to_string(s.Max_Wells) +
                " wells: only the well columns are shown and OK saves nothing.");
        writable_ = false;
    }

    // The species and tracer columns.
    const bool reactions = core::Data_Status(10, 8) != 0;
    const bool debye_hueckel = core::Data_Status(10, 13) == 1 || core::Data_Status(10, 13) == 3;
    std::vector<Species_Column> species;
    if (reactions) {
        err.step([&] {
            if (debye_hueckel) chemdb::MirtalDH_File_available();
            species = scon_species_source()(debye_hueckel);
        });
    }
    const int tracers = activeTracer();
    // The clamp leaves room in 16 bits for the tracers added next: 30000 + 5 = 30005, below 32767.
    s.Species_Count = static_cast<std::int16_t>(std::min<std::size_t>(species.size(), 30000));
    s.SCON_Count = static_cast<std::int16_t>(s.Species_Count + tracers);
    int columns = s.SCON_Count;
    // 98 species and 2 tracers just fit; 98 and 3 make 101, which blocks saving instead of cutting
    // columns off.
    if (columns > kMaxColumns) {
        message("The table holds at most " + std::to_string(kMaxColumns) +
                " species and tracer columns: only the well columns are shown and OK saves nothing.");
        writable_ = false;
    }
    // From here the table is the five well columns: the caption loop does not run and the stored
    // file is not read.
    if (!writable_) {
        columns = 0;
        species.clear();
    }
    MaxCol = columns + 5;
    if (!reactions && tracers == 0) message("There is no active Tracer!\n\rYou can't edit any value.");

    // Three wells and two substances give 3 * 7 = 21 zeros. One row is allocated even when there
    // are no wells.
    UserData.assign(static_cast<std::size_t>(std::max(MaxRow, 1)) * static_cast<std::size_t>(MaxCol), 0.0f);

    // Captions, keys, widths, colours.
    std::vector<UnboundTable::Column> cols;
    const QPalette palette = QApplication::palette();
    const Qt::Alignment centre = Qt::AlignCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    cols.push_back({QStringLiteral("Well"), UnboundTable::Kind::Text, {}, QColor(255, 192, 128), centre});
    for (const char* c : {"i", "j", "k"})
        cols.push_back(
            {QString::fromLatin1(c), UnboundTable::Kind::Text, {}, palette.color(QPalette::Button), centre});
    cols.push_back({QString::fromUtf8("Rate [m³/s] 1st Period"),
                    UnboundTable::Kind::Text,
                    {},
                    palette.color(QPalette::ToolTipBase),
                    right});
    for (int c = 5; c < MaxCol; ++c) {
        // Species come first, tracers after them. With 3 species and active tracers 2 and 4,
        // columns 5 to 7 are species, column 8 takes Tracer_Numbers[0] = 2 and column 9 takes 4; a
        // tracer's key is its number.
        const int place = c - 4; // key number
        std::string caption;
        if (c - 5 < static_cast<int>(species.size())) {
            caption = species[static_cast<std::size_t>(c - 5)].name;
            Column_Keys[static_cast<std::size_t>(place - 1)] = species[static_cast<std::size_t>(c - 5)].key;
        } else {
            const int n = Tracer_Numbers[static_cast<std::size_t>(c - 5 - static_cast<int>(species.size()))];
            caption = "Tracer " + std::to_string(n);
            Column_Keys[static_cast<std::size_t>(place - 1)] = static_cast<float>(n);
        }
        cols.push_back({qs(caption), UnboundTable::Kind::Text, {}, QColor(), right});
    }
    TDBGrid1_->set_columns(std::move(cols));
    const int widths[] = {500, 400, 400, 400, 1100};
    // Integer division: 500 / 15 gives 33 and 700 / 15 gives 46. The headings are widened
    // afterwards, as these widths would undo it.
    for (int c = 0; c < MaxCol; ++c)
        TDBGrid1_->setColumnWidth(c, (c < 5 ? widths[c] : 700) / 15);
    widen_to_headings(*TDBGrid1_);
    ColumnWidth_->setCurrentIndex(0);
    TDBGrid1_->set_row_count(MaxRow);

    // The stored table.
    if (core::Data_Status(10, 9) == 2 && writable_) {
        core::Sco_Table stored;
        // Stays false when reading throws, so an incomplete table is neither compared nor copied.
        bool read = false;
        err.step([&] {
            stored = core::Read_Sco_File(file_name(), static_cast<std::size_t>(MaxRow),
                                         static_cast<std::size_t>(MaxCol));
            read = true;
        });
        if (read) {
            Stored_Keys = stored.substances;
            const char* changed = nullptr;
            // All 100 keys are compared in order, unused ones being 0, so the same substances in
            // another order also reject the table. The well cells are looked at only when the keys
            // agree.
            if (Stored_Keys != Column_Keys)
                changed = "Species list has changed since last opening!";
            else if (find_nocase(file_name()) &&
                     !core::Sco_Cells_Match(stored, static_cast<std::size_t>(MaxCol),
                                            core::Shown_Well_Cells(horizontal)))
                changed = "The wells have changed since last opening!";
            if (changed) {
                message(std::string(changed) + "\n\rYou have to define new values.");
                // The stored values are not copied, so the concentrations stay 0. The status drops
                // at once, without waiting for OK, and the menus follow it.
                core::Data_Status(11, 8) = 0;
                err.step([] { core::Update_Menus(); });
            } else {
                std::copy(stored.rows.begin(), stored.rows.end(), UserData.begin());
            }
        }
    }
    // Comes after the copy, which also brought the file's first five columns; the current wells
    // replace them.
    fill_well_columns();
    TDBGrid1_->refresh();
}

// Walks two lists side by side: set 0 gives the rows, set 1 the first-period rates. Index p moves
// on only at a match, so both sets must list the wells in the same order. With wells A, B, C and a
// first period of A and C, B gets rate 0 and C still finds its record.
void SCON_Table::fill_well_columns() {
    const auto& s = core::state();
    const auto& h = s.Model_Header;
    const bool horizontal = core::Data_Status(2, 5) == 0;
    const int first = s.Well_Data.dimensioned() && h.NPER >= 1 ? s.NWELAR(1) : 0;
    int p = 1;
    for (int r = 0; r < MaxRow; ++r) {
        const core::Well_Record& w = s.Well_Data(0, r + 1);
        float* row = &UserData[static_cast<std::size_t>(r) * static_cast<std::size_t>(MaxCol)];
        row[0] = static_cast<float>(r + 1);
        row[1] = w.I;
        // The shown numbers count from the opposite end: with NROW = 10, a J of 1 is shown as 10
        // and a J of 10 as 1.
        row[2] = static_cast<float>(horizontal ? h.NROW - w.J + 1 : h.NLAY - w.J + 1);
        row[3] = static_cast<float>(horizontal ? h.NLAY - w.K + 1 : h.NROW - w.K + 1);
        row[4] = 0;
        if (p <= first) {
            const core::Well_Record& q = s.Well_Data(1, p);
            if (q.I == w.I && q.J == w.J && q.K == w.K) {
                row[4] = q.Flow_Rate;
                ++p;
            }
        }
    }
}

// Entry 0 gives 700 / 15 = 46, the same as after loading; entry 11 gives 1800 / 15 = 120.
void SCON_Table::ColumnWidth_Click() {
    const int p = ColumnWidth_->currentIndex();
    for (int c = 5; c < MaxCol; ++c)
        TDBGrid1_->setColumnWidth(c, (700 + 100 * p) / 15);
    widen_to_headings(*TDBGrid1_);
}

void SCON_Table::Clear_Click() {
    if (ui().message_box("This will clear the Table of Properties. Continue?", MsgButtons::YesNo,
                         MsgIcon::Question) != MsgAnswer::Yes)
        return;
    // An open edit has to end first, or its text could reach the cleared table later. A refused
    // value leaves the editor open, so that edit is dropped.
    TDBGrid1_->commit_edit();
    if (TDBGrid1_->editing()) TDBGrid1_->cancel_edit();
    std::fill(UserData.begin(), UserData.end(), 0.0f);
    fill_well_columns();
    TDBGrid1_->refresh();
}

void SCON_Table::OK_Click() {
    if (!TDBGrid1_->commit_edit()) return; // the typed value was refused; the edit stays open
    if (!writable_) {
        accept(); // the table exceeded its limits: nothing is saved
        return;
    }
    // The table and the model file, marked as changed, go in place as one change; a failure is
    // reported and leaves every file as it was and the dialog open.
    ErrorScope err{"SCON_Table", "OK_Click", Trap::Leave};
    const auto bytes = [&] {
        core::Sco_Table t;
        t.substances = Column_Keys;
        // The well columns are saved too; the next load() compares them with the wells it finds
        // then.
        t.rows = UserData;
        return core::Sco_File_Bytes(file_name(), t);
    };
    if (!core::Commit_File_Change(err, file_name(), bytes, 11, 8)) return;
    accept();
}

// Edits are dropped, but a status that load() reset because the species or wells had changed stays
// reset.
void SCON_Table::Cancel_Click() {
    reject();
}

void SCON_Table::Help_button_Click() {
    hooks().Call_Help(54);
}

void Show_SCON_Table() {
    show_loaded<SCON_Table>();
}

} // namespace qx::properties
