/*
 * Lets the user search one slot of the editor's layer for a range of values and mark or change the
 * hits. Loading puts the value of one cell into the three boxes and selects the first parameter;
 * choosing another parameter moves Browse_Slot and refills the boxes. OK reads the boxes, orders
 * the range, takes the next marking colour and hands everything to Modify_Cell_Values, which plots
 * through a callback. Browse_Slot and Hit_Color_Index live outside the dialog and keep their
 * values after it closes.
 */
#include "structure/qt/modify_cell_values.h"

#include "core/companion/observation_file.h"
#include "core/services/busy_pointer.h"
#include "core/services/hooks.h"
#include "core/services/qt/center_window.h"
#include "core/state/parameter_list.h"
#include "core/state/state.h"
#include "display/device/plot_device.h"
#include "platform/guard.h"
#include "platform/numbers.h"
#include "platform/qt/modal.h"
#include "platform/typed_numbers.h"
#include "platform/ui.h"
#include "structure/qt/array_browser.h"
#include "structure/trace_table.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qx::structure {

namespace {

constexpr int kHelpContext = 77;
constexpr int kPaletteSize = 16;

} // namespace

// The static starts at 0 and is advanced before use, so the first confirmed run marks with palette
// entry 1.
std::int16_t& Hit_Color_Index() {
    static std::int16_t index = 0;
    return index;
}

Modify_cell_value_form::Modify_cell_value_form() : QDialog(nullptr) {
    setObjectName(QStringLiteral("Modify_cell_value_form"));
    setWindowTitle(QStringLiteral("Search and Modify Cell Values"));
    setModal(true);

    Browse_Parameter_ = new QComboBox(this);
    Browse_Parameter_->setObjectName(QStringLiteral("Browse_Parameter"));
    for (int i = 0; i < 3; ++i) {
        ValueEdit_[i] = new QLineEdit(this);
        ValueEdit_[i]->setObjectName(QStringLiteral("ValueEdit_%1").arg(i));
    }
    auto* range = new QGroupBox(QStringLiteral("Search Range"), this);
    auto* rg = new QGridLayout(range);
    rg->addWidget(new QLabel(QStringLiteral("Min.:"), range), 0, 0);
    rg->addWidget(ValueEdit_[0], 0, 1);
    rg->addWidget(new QLabel(QStringLiteral("Max.:"), range), 1, 0);
    rg->addWidget(ValueEdit_[1], 1, 1);
    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    auto* og = new QVBoxLayout(options);
    const char* captions[] = {"Replace", "Add", "Multiply", "Display Only"};
    // The button's position is the option number handed to Modify_Cell_Values, so the captions
    // must keep this order.
    for (int i = 0; i < 4; ++i) {
        LoadOption_[i] = new QRadioButton(QString::fromLatin1(captions[i]), options);
        LoadOption_[i]->setObjectName(QStringLiteral("LoadOption_%1").arg(i));
        og->addWidget(LoadOption_[i]);
    }
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Parameter:"), this));
    top->addWidget(Browse_Parameter_, 1);
    auto* value = new QHBoxLayout;
    value->addWidget(new QLabel(QStringLiteral("Value:"), this));
    value->addWidget(ValueEdit_[2], 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const char* names[] = {"OK", "Cancel", "Help"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(names[i]), this);
        b->setObjectName(QStringLiteral("Command1_%1").arg(i));
        // Without auto-default, a focused Cancel or Help does not become the default button, and
        // Enter in a box still means OK.
        b->setAutoDefault(false);
        if (i == 0) b->setDefault(true);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, i] { guard_event([&] { Command1_Click(i); }); });
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(range);
    layout->addLayout(value);
    layout->addWidget(options);
    layout->addLayout(buttons);
    connect(Browse_Parameter_, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Filling the list in load also raises this signal; loading_ keeps it from moving
        // Browse_Slot halfway through.
        if (!loading_) guard_event([&] { Browse_Parameter_Click(i); });
    });
}

// Layer_Data is indexed by column, row and slot. An array not yet dimensioned, or an index outside
// its bounds, shows as 0. Min. and Max. get the same text, so the range starts as the single value
// of the cell.
void Modify_cell_value_form::show_cell_value(int slot) {
    const auto& s = core::state();
    float v = 0;
    const int c = column_, r = row_;
    if (s.Layer_Data.dimensioned() && c >= s.Layer_Data.lbound(1) && c <= s.Layer_Data.ubound(1) &&
        r >= s.Layer_Data.lbound(2) && r <= s.Layer_Data.ubound(2) && slot >= s.Layer_Data.lbound(3) &&
        slot <= s.Layer_Data.ubound(3))
        v = s.Layer_Data(c, r, slot);
    const QString text = QString::fromStdString(sign_blank(v));
    for (QLineEdit* e : ValueEdit_)
        e->setText(text);
}

void Modify_cell_value_form::load(int column, int row) {
    const auto& s = core::state();
    const bool in_grid =
        column >= 1 && column <= s.Model_Header.NCOL && row >= 1 && row <= s.Model_Header.NROW;
    // Column and row are replaced together: column 5 with row 0 gives the cursor cell, not column
    // 5 of the cursor's row.
    column_ = in_grid ? column : s.Current_Column;
    row_ = in_grid ? row : s.Current_Row;
    core::Center_Window(this);
    show_cell_value(1);
    loading_ = true;
    Browse_Parameter_->clear();
    for (const std::string& item : core::Edited_Parameter_List())
        Browse_Parameter_->addItem(QString::fromStdString(item));
    LoadOption_[3]->setChecked(true);
    Browse_Parameter_->setCurrentIndex(Browse_Parameter_->count() > 0 ? 0 : -1);
    loading_ = false;
    // Set here because the selection made above was kept from Browse_Parameter_Click.
    Browse_Slot() = 1;
}

void Modify_cell_value_form::Browse_Parameter_Click(int index) {
    // A combo box without a selection reports -1. List entries count from 0 and slots from 1, so
    // entry 2 is slot 3.
    if (index < 0) return;
    Browse_Slot() = static_cast<std::int16_t>(index + 1);
    show_cell_value(Browse_Slot());
}

void Modify_cell_value_form::Command1_Click(int index) {
    if (index == 1) {
        reject();
        return;
    }
    if (index == 2) {
        hooks().Call_Help(kHelpContext);
        return;
    }
    float v[3] = {0, 0, 0};
    // A decimal comma or a thousands point would be read as another number.
    const char* captions[] = {"Min.", "Max.", "Value"};
    // The Value box is checked even for "Display Only". The first refused box gets the focus, and
    // the dialog stays open with nothing changed.
    for (int i = 0; i < 3; ++i)
        if (const auto refusal =
                typed_number_refusal(captions[i], ValueEdit_[i]->text().toStdString(), true)) {
            ui().beep();
            ui().message_box(*refusal, MsgButtons::OK, MsgIcon::None, "");
            ValueEdit_[i]->setFocus();
            return;
        }
    for (int i = 0; i < 3; ++i) {
        const auto read = Typed_Single(ValueEdit_[i]->text().toStdString(), false);
        if (!read) {
            ui().beep();
            ui().message_box(kOutOfRangeText, MsgButtons::OK, MsgIcon::None, "");
            ValueEdit_[i]->setFocus();
            return;
        }
        v[i] = *read;
    }
    // Bounds typed the wrong way round are accepted: Min. 10 and Max. 2 search from 2 to 10.
    if (v[0] > v[1]) std::swap(v[0], v[1]);
    int option = 3;
    for (int i = 0; i < 4; ++i)
        if (LoadOption_[i]->isChecked()) option = i;
    std::int16_t& hit = Hit_Color_Index();
    // Advanced only once the boxes have been read, so a refused entry uses up no colour. After 15
    // comes (15 + 1) % 16 = 0.
    hit = static_cast<std::int16_t>((hit + 1) % kPaletteSize);
    const std::int32_t color = core::Bore_Palette_Color(hit);
    {
        core::BusyPointer busy;
        Modify_Cell_Values(Browse_Slot(), v[0], v[1], v[2], option, color, [](int c, int r, std::int32_t k) {
            display::Plot_Filled_Cell(static_cast<std::int16_t>(c), static_cast<std::int16_t>(r), k);
        });
    }
    // An error raised during the run skips this line and leaves the dialog open.
    accept();
    display::worksheet().refresh();
}

void Show_Modify_cell_value_form(int column, int row) {
    Modify_cell_value_form dialog;
    dialog.load(column, row);
    exec_modal(dialog);
}

} // namespace qx::structure
