/*
 * Shows one slot of the loaded layer as a table of cells, takes typed numbers and hands the result
 * back on OK. A typed text goes from the edit box through commit_edit into the model's map of
 * edits, and from there into the working values when the slot changes, an array is loaded or OK is
 * pressed. The working values, the current slot and the modified mark are static and shared by the
 * window and its model, so only one browse can run at a time. load has to run before the window is
 * shown, because it chooses the values and resets that shared state.
 */
#include "structure/qt/array_browser.h"

#include "core/services/busy_pointer.h"
#include "core/services/file_dialogs.h"
#include "core/services/hooks.h"
#include "core/services/qt/center_window.h"
#include "core/state/parameter_list.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/guard.h"
#include "platform/numbers.h"
#include "platform/qt/modal.h"
#include "platform/runtime_error.h"
#include "platform/typed_numbers.h"
#include "platform/ui.h"
#include "structure/array_files.h"
#include "structure/qt/array_import.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace qx::structure {

namespace {

constexpr int kHelpContext = 73;
// An index into the width list, not a width: entry i stands for kFirstWidth + i digits, so index
// 10 means 14 digits and the list runs from 4 to 15.
constexpr int kDefaultWidthIndex = 10;
constexpr int kFirstWidth = 4;
constexpr int kWidthItems = 12;
// Key codes of the edit box.
constexpr std::int16_t kKeyReturn = 13;
constexpr std::int16_t kKeyEscape = 27;
constexpr std::int16_t kKeyUp = 38;
constexpr std::int16_t kKeyDown = 40;
constexpr int kCellPadding = 6;
// The grid of a fresh window shows this many columns of the default width and rows.
constexpr int kShownColumns = 8;
constexpr int kShownRows = 20;

QPushButton* button(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a dialog are auto-default in Qt, and Enter would then press one of them;
    // here Enter belongs to the cells.
    b->setAutoDefault(false);
    return b;
}

// Widths are counted in zeros of the widget's own font, so a column set to 14 holds 14 digits
// whatever the font, plus a fixed padding in pixels.
int zeros_width(const QWidget& w, int n) {
    return QFontMetrics(w.font()).horizontalAdvance(QString(n, QLatin1Char('0'))) + kCellPadding;
}

// A header's own measure of a section from its contents (protected in the view).
struct Header_Measure : QHeaderView {
    using QHeaderView::sectionSizeFromContents;
};

int ncol() {
    return core::state().Model_Header.NCOL;
}
int nrow() {
    return core::state().Model_Header.NROW;
}

// A cell as a refusal names it: "Column 2, Row 1".
std::string cell_name(int column, int row) {
    return "Column " + std::to_string(column) + ", Row " + std::to_string(row);
}

} // namespace

namespace {

// The browser shows the layer itself until a value changes: opening it on a large layer copies
// nothing, and the copy that Cancel needs is made by the first change.
struct Browse_Store {
    // Holds values only after the first change, or from the start when the layer is too small for
    // the grid.
    VbArray<float, 3> copy;
    bool shares_layer = false;
};

Browse_Store& browse_store() {
    static Browse_Store store;
    return store;
}

// Opens the browse on the layer as it stands.
void share_layer() {
    // Replacing the whole store also drops a working copy left by an earlier browse.
    browse_store() = Browse_Store{{}, true};
}

// Ends the browse: the working copy goes.
void release_browse() {
    browse_store() = Browse_Store{};
}

} // namespace

// The reference is to the layer before the first change and to the copy after it, so take it again
// after any call of Browse_Buffer instead of keeping it.
const VbArray<float, 3>& Browse_Values() {
    const Browse_Store& b = browse_store();
    return b.shares_layer ? core::state().Layer_Data : b.copy;
}

// Asking for the buffer is what makes the copy, even if nothing is then written. Code that only
// reads should use Browse_Values.
VbArray<float, 3>& Browse_Buffer() {
    Browse_Store& b = browse_store();
    if (b.shares_layer) {
        b.copy = core::state().Layer_Data;
        b.shares_layer = false;
    }
    return b.copy;
}

// The third index of the values, from 1. It outlives the window, so load sets it back to 1.
std::int16_t& Browse_Slot() {
    static std::int16_t slot = 1;
    return slot;
}

// 0 from load on and after Cancel, -1 after OK; the caller of the window can read it once the
// window has closed.
std::int16_t& Matrix_Modified() {
    static std::int16_t modified = 0;
    return modified;
}

// ---- VsFlex_Table ----

void FlexArrayEdit(QTableView& FlexArray, QLineEdit& Edt, std::int16_t KeyAscii) {
    ErrorScope err{"VsFlex_Table", "FlexArrayEdit", Trap::Dialog,
                   "FlexArrayEdit(FlexArray As Object, Edt As Object, KeyAscii As Integer)"};
    err.step([&] {
        const QModelIndex cell = FlexArray.currentIndex();
        if (!cell.isValid()) return;
        // Codes 0 to 32 are control keys and the space: they open the cell with its present text
        // and the cursor at the end. A printable key such as "7" (code 55) replaces the text
        // instead.
        if (KeyAscii >= 0 && KeyAscii <= 32) {
            Edt.setText(cell.data(Qt::DisplayRole).toString());
            Edt.setCursorPosition(static_cast<int>(Edt.text().size()));
        } else {
            // Characters above U+7FFF arrive as negative numbers in the 16-bit code; the cast to
            // char16_t gives the character back.
            Edt.setText(QString(QChar(static_cast<char16_t>(KeyAscii))));
            Edt.setCursorPosition(1);
        }
        // visualRect answers in coordinates of the grid's viewport, so the edit box must be a
        // child of that viewport to land on the cell.
        const QRect r = FlexArray.visualRect(cell);
        Edt.setGeometry(r);
        Edt.setVisible(true);
        Edt.raise();
        Edt.setFocus();
    });
}

// Moves the focus and the current cell but stores no text. The window runs commit_edit first for
// every key except Escape. The answer tells whether the key was one of those handled here.
bool EditKeyCode(QTableView& FlexArray, QLineEdit& Edt, std::int16_t KeyCode, std::int16_t /*Shift*/) {
    ErrorScope err{"VsFlex_Table", "EditKeyCode", Trap::Dialog,
                   "EditKeyCode(FlexArray As Object, Edt As Object, KeyCode As Integer, Shift As Integer)"};
    bool handled = false;
    err.step([&] {
        auto* model = FlexArray.model();
        const QModelIndex cell = FlexArray.currentIndex();
        switch (KeyCode) {
        case kKeyReturn:
            FlexArray.setFocus();
            handled = true;
            break;
        case kKeyEscape:
            // Hidden before the focus goes back: the grid's FocusIn runs commit_edit, which finds
            // no open box and so drops the typed text.
            Edt.setVisible(false);
            FlexArray.setFocus();
            handled = true;
            break;
        case kKeyUp:
        case kKeyDown: {
            FlexArray.setFocus();
            QCoreApplication::processEvents();
            // Counted from the cell that was current before the pending events ran. Up in the
            // first row gives -1 and Down in the last gives rowCount; both fail the test below and
            // the cell stays.
            const int row = cell.row() + (KeyCode == kKeyUp ? -1 : 1);
            if (model && cell.isValid() && row >= 0 && row < model->rowCount())
                FlexArray.setCurrentIndex(model->index(row, cell.column()));
            handled = true;
            break;
        }
        default:
            break;
        }
    });
    return handled;
}

// ---- Browse_Model ----

int Browse_Model::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : std::max(0, static_cast<int>(nrow()));
}

int Browse_Model::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : std::max(0, static_cast<int>(ncol()));
}

// A typed text is shown exactly as typed until it is stored; after that the cell shows the number
// made from it.
std::string Browse_Model::text(int column, int row) const {
    if (const std::string* t = edited(column, row)) return *t;
    return short_text(Browse_Values()(column, row, Browse_Slot()));
}

QVariant Browse_Model::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return QString::fromStdString(text(index.column() + 1, index.row() + 1));
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant Browse_Model::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::DisplayRole) return QString::number(section + 1);
    if (role == Qt::SizeHintRole) {
        const int o = orientation == Qt::Horizontal ? 0 : 1;
        const QHeaderView* header = headers_[o];
        // The header's own measure asks the model for this same role. Answering nothing while
        // measuring_ is set makes it measure the label; without that the two would call each other
        // without end.
        if (!header || measuring_ || section < 0) return {};
        int digits = 1, first = 0;
        // Finds the number of digits of the label and the first section with as many. Section 122
        // has the label 123: n goes 123, 12, 1, digits ends at 3 and first at 99, the section
        // labelled 100. One measure thus serves all labels of that length.
        for (int n = section + 1; n >= 10 && digits < kHintDigits; n /= 10) {
            ++digits;
            first = first * 10 + 9;
        }
        QSize& hint = hints_[o][digits - 1];
        if (!hint.isValid()) {
            // The header's own measure of the number, asked while this answer is held back.
            constexpr auto measure = &Header_Measure::sectionSizeFromContents;
            measuring_ = true;
            try {
                // The using-declaration names QHeaderView's own member, so the pointer has
                // QHeaderView's type and can be called on any header, not only on a
                // Header_Measure.
                hint = (header->*measure)(first);
            } catch (...) {
                // A flag left set would make each later size question go unanswered.
                measuring_ = false;
                throw;
            }
            measuring_ = false;
        }
        return hint;
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

void Browse_Model::measure_headers(const QHeaderView* horizontal, const QHeaderView* vertical) {
    headers_[0] = horizontal;
    headers_[1] = vertical;
    forget_header_hints();
}

void Browse_Model::forget_header_hints() {
    // A default QSize is invalid, which headerData takes as not measured yet.
    for (auto& hints : hints_)
        hints.fill(QSize());
    // Headers that measured themselves before the change measure again.
    if (columnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    if (rowCount() > 0) emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
}

// Gives null where the cell has no typed text. The pointer leads into the map and must not be used
// after store_to or rewrite has cleared it.
const std::string* Browse_Model::edited(int column, int row) const {
    if (edits_.empty()) return nullptr;
    const auto it = edits_.find(key(column, row));
    return it == edits_.end() ? nullptr : &it->second;
}

void Browse_Model::set_text(int column, int row, const std::string& text) {
    // Closing the box on an unchanged text records no edit, so the stored number is not replaced
    // by one read back from its displayed form, and no copy of the layer is made for it.
    if (text == this->text(column, row)) return;
    edits_[key(column, row)] = text;
    const QModelIndex i = index(row - 1, column - 1);
    emit dataChanged(i, i);
}

void Browse_Model::store() {
    // The test comes first because asking for the buffer would copy the layer even with no edit to
    // write.
    if (!edits_.empty()) store_to(Browse_Buffer());
}

// Writes the edits into the slot that is current at this call, since the keys hold no slot; it
// must therefore run before Browse_Slot changes.
void Browse_Model::store_to(VbArray<float, 3>& values) {
    const std::int16_t slot = Browse_Slot();
    // A key carries the row in its upper 32 bits and the column in the lower: 8589934595 is 2 *
    // 2^32 + 3, so row 2, column 3.
    for (const auto& [k, t] : edits_)
        values(static_cast<int>(k & 0xFFFFFFFF), static_cast<int>(k >> 32), slot) = Cell_Text_Value(t);
    edits_.clear();
}

// Throws away every edit not yet stored, so callers that want to keep them call store first. The
// reset makes the view read all its cells and counts again, and leaves it without a current cell.
void Browse_Model::rewrite() {
    beginResetModel();
    edits_.clear();
    endResetModel();
}

// ---- Matrix ----

Matrix::Matrix() {
    setObjectName(QStringLiteral("Matrix"));
    setWindowTitle(QStringLiteral("Browse Array"));
    vvv_ = new QTableView(this);
    vvv_->setObjectName(QStringLiteral("vvv"));
    // The view's own cell editors stay off; all typing goes through the one edit box Text_, which
    // the event filter opens.
    vvv_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vvv_->setSelectionMode(QAbstractItemView::SingleSelection);
    vvv_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    vvv_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    vvv_->verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 4);
    vvv_->verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    vvv_->horizontalHeader()->setDefaultSectionSize(zeros_width(*vvv_, kFirstWidth + kDefaultWidthIndex));
    model_.measure_headers(vvv_->horizontalHeader(), vvv_->verticalHeader());
    // The headers are set up before they get their sections: sizes set later go to every section.
    vvv_->setModel(&model_);
    vvv_->setCornerButtonEnabled(false);
    // Scrolled by pixels, so that any cell can become the top-left one.
    vvv_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    vvv_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Hiding the focused edit box passes the focus on; as a Tab key in the grid it would also move
    // the current cell.
    vvv_->setTabKeyNavigation(false);
    vvv_->installEventFilter(this);
    vvv_->viewport()->installEventFilter(this);
    Text_ = new QLineEdit(vvv_->viewport());
    Text_->setObjectName(QStringLiteral("Text"));
    Text_->setVisible(false);
    Text_->installEventFilter(this);

    Browse_Parameter_ = new QComboBox(this);
    Browse_Parameter_->setObjectName(QStringLiteral("Browse_Parameter"));
    ColumnWidth_ = new QComboBox(this);
    ColumnWidth_->setObjectName(QStringLiteral("ColumnWidth"));
    for (int n = kFirstWidth; n < kFirstWidth + kWidthItems; ++n)
        ColumnWidth_->addItem(QString::number(n));
    Load_ = button(this, "Load", "Load...");
    Save_ = button(this, "Save", "Save...");
    OK_ = button(this, "OK", "OK");
    Cancel_ = button(this, "Cancel", "Cancel");
    Help_ = button(this, "Help", "Help");

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Parameter:"), this));
    top->addWidget(Browse_Parameter_, 1);
    top->addWidget(new QLabel(QStringLiteral("Column Width:"), this));
    top->addWidget(ColumnWidth_);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Load_, Save_})
        buttons->addWidget(b);
    buttons->addStretch(1);
    for (QPushButton* b : {OK_, Cancel_, Help_})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(vvv_, 1);
    layout->addLayout(buttons);
    resize(720, 480);

    // loading_ keeps the lists quiet while the program itself fills them or sets them back, so
    // that only a choice of the user reaches the handlers.
    connect(Browse_Parameter_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!loading_) guard_event([&] { Browse_Parameter_Click(i); });
    });
    connect(ColumnWidth_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!loading_) guard_event([&] { ColumnWidth_Click(i); });
    });
    connect(vvv_, &QTableView::doubleClicked, this,
            [this](const QModelIndex&) { guard_event([&] { start_edit(32); }); });
    // Connected after setModel, which gives the view a new selection model. By the time this
    // signal comes the current cell has already moved; commit_edit relies on edit_column_ and
    // edit_row_ to find the cell the text belongs to.
    connect(vvv_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex&, const QModelIndex&) { guard_event([&] { commit_edit(); }); });
    connect(OK_, &QPushButton::clicked, this, [this] { guard_event([&] { OK_Click(); }); });
    connect(Cancel_, &QPushButton::clicked, this, [this] { guard_event([&] { Cancel_Click(); }); });
    connect(Load_, &QPushButton::clicked, this, [this] { guard_event([&] { Load_Click(); }); });
    connect(Save_, &QPushButton::clicked, this, [this] { guard_event([&] { Save_Click(); }); });
    connect(Help_, &QPushButton::clicked, this, [this] { guard_event([&] { Help_Click(); }); });
}

void Matrix::load() {
    core::State& s = core::state();
    {
        // Centring fits a window to at most two thirds of the screen; the grid may take more. The
        // window stays resizable below that size.
        const QSize kept_minimum = minimumSize();
        if (!isVisible()) setMinimumSize(sizeHint());
        core::Center_Window(this);
        setMinimumSize(kept_minimum);
    }
    Matrix_Modified() = 0;
    setWindowTitle(QStringLiteral("Browse Array"));
    {
        core::BusyPointer busy;
        // At least one slot, so that slot 1 exists even when Data_Layer_Count is 0.
        const int slot_count = std::max<int>(1, s.Data_Layer_Count);
        // The layer is shown directly only if it reaches the model's last column, row and slot;
        // otherwise reading a cell could go past its bounds, and a new array of the right size is
        // browsed instead. OK then makes that array the layer.
        if (s.Layer_Data.dimensioned() && s.Layer_Data.ubound(1) >= s.Model_Header.NCOL &&
            s.Layer_Data.ubound(2) >= s.Model_Header.NROW && s.Layer_Data.ubound(3) >= slot_count) {
            share_layer();
        } else {
            // Clears shares_layer first; otherwise the Browse_Buffer call below would copy the
            // layer only to overwrite the copy.
            release_browse();
            Browse_Buffer() =
                VbArray<float, 3>({0, s.Model_Header.NCOL}, {0, s.Model_Header.NROW}, {1, slot_count});
        }
        Browse_Slot() = 1;
        model_.rewrite();
        vvv_->verticalHeader()->setFixedWidth(zeros_width(*vvv_, 5));
        Text_->clear();
        Text_->setVisible(false);
        // Cells count from 1 here, so 0 means that no cell is being edited.
        edit_column_ = edit_row_ = 0;
    }
    loading_ = true;
    const bool boundary =
        s.Edit_Values_Per_Cell == 1 && (s.Parameter_Array_No(1) == 5 || s.Parameter_Array_No(1) == 40);
    // One value per cell from array 5 or 40 starts with the narrowest columns, 4 digits;
    // everything else starts with 14.
    ColumnWidth_->setCurrentIndex(boundary ? 0 : kDefaultWidthIndex);
    Browse_Parameter_->clear();
    for (const std::string& item : core::Edited_Parameter_List())
        Browse_Parameter_->addItem(QString::fromStdString(item));
    Browse_Parameter_->setCurrentIndex(Browse_Parameter_->count() > 0 ? 0 : -1);
    loading_ = false;
    // Called by hand, because the list's signal was held back while loading_ was set.
    ColumnWidth_Click(ColumnWidth_->currentIndex());
    scroll_to(s.Current_Column, s.Current_Row);
}

void Matrix::scroll_to(int column, int row) {
    // An empty grid has no cell to go to, and std::clamp must not be given an upper bound below
    // its lower one.
    if (model_.rowCount() == 0 || model_.columnCount() == 0) return;
    column = std::clamp(column, 1, model_.columnCount());
    row = std::clamp(row, 1, model_.rowCount());
    vvv_->setCurrentIndex(model_.index(row - 1, column - 1));
    // Once laid out, the cell becomes the top-left one.
    auto place = [this, column, row] {
        vvv_->horizontalScrollBar()->setValue(vvv_->horizontalHeader()->sectionPosition(column - 1));
        vvv_->verticalScrollBar()->setValue(vvv_->verticalHeader()->sectionPosition(row - 1));
    };
    place();
    // Before the layout is done the scroll bars may not have their full range and would cut the
    // position short, so the same placing runs once more from the event loop.
    QTimer::singleShot(0, this, place);
}

QSize Matrix::sizeHint() const {
    QSize hint = QDialog::sizeHint();
    const int scroll_bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, vvv_);
    const int frame = 2 * vvv_->frameWidth();
    const QSize grid(zeros_width(*vvv_, 5) +
                         kShownColumns * zeros_width(*vvv_, kFirstWidth + kDefaultWidthIndex) + scroll_bar +
                         frame,
                     vvv_->horizontalHeader()->sizeHint().height() +
                         kShownRows * vvv_->verticalHeader()->defaultSectionSize() + scroll_bar + frame);
    const QSize grid_hint = vvv_->sizeHint();
    // The dialog's hint already counts the view's own hint, so only the difference up to 8 columns
    // and 20 rows is added, and nothing is taken away when the view asks for more.
    hint +=
        QSize(std::max(0, grid.width() - grid_hint.width()), std::max(0, grid.height() - grid_hint.height()));
    if (const QScreen* screen = this->screen()) {
        // Room for the frame of the window.
        const QSize room = screen->availableGeometry().size() - QSize(16, 48);
        hint = hint.boundedTo(room);
    }
    return hint;
}

void Matrix::changeEvent(QEvent* event) {
    // The headers' measures follow the font and the style.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        model_.forget_header_hints();
    QDialog::changeEvent(event);
}

void Matrix::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
}

// True means that no edit is open any more, either because none was or because its text went into
// the model. False means the text was refused and its box is still open; callers must then stop
// what they were about to do. quiet leaves out the beep and the message.
bool Matrix::commit_edit(bool quiet) {
    if (!Text_->isVisibleTo(vvv_->viewport())) return true;
    // The refusal's own message and its putting back commit nothing.
    if (refusing_) return false;
    const std::string text = Text_->text().toStdString();
    if (edit_column_ >= 1 && edit_row_ >= 1) {
        // The cells read "," as "."; a text that would still be read as another number ("1.000,5",
        // "1.000.000") is refused naming its cell.
        if (const auto refusal = cell_number_refusal(cell_name(edit_column_, edit_row_), text, true)) {
            keep_editing(quiet ? nullptr : &*refusal);
            return false;
        }
    }
    // Hiding the box can pass the focus to the grid, whose FocusIn calls this method again; that
    // inner call finds the box hidden and returns at once. The text was taken before, so nothing
    // is lost.
    Text_->setVisible(false);
    if (edit_column_ >= 1 && edit_row_ >= 1) model_.set_text(edit_column_, edit_row_, text);
    edit_column_ = edit_row_ = 0;
    return true;
}

void Matrix::keep_editing(const std::string* refusal) {
    // Both the end of the message and the move of the current cell below lead back into
    // commit_edit. With refusing_ set those calls return false at once instead of refusing the
    // same text over and over.
    const QScopedValueRollback<bool> refusing(refusing_, true);
    if (refusal) {
        ui().beep();
        ui().message_box(*refusal, MsgButtons::OK, MsgIcon::Exclamation, "");
    }
    const QModelIndex cell = model_.index(edit_row_ - 1, edit_column_ - 1);
    // The current cell may already have moved on when the refusal comes from currentChanged, so it
    // is brought back to the cell of the text.
    if (vvv_->currentIndex() != cell) vvv_->setCurrentIndex(cell);
    Text_->setGeometry(vvv_->visualRect(cell));
    Text_->setVisible(true);
    Text_->raise();
    Text_->setFocus();
}

void Matrix::start_edit(std::int16_t KeyAscii) {
    const QModelIndex cell = vvv_->currentIndex();
    if (!cell.isValid()) return;
    // An open edit is finished before edit_column_ and edit_row_ are overwritten, or its text
    // would be stored in the new cell.
    if (!commit_edit()) return;
    edit_column_ = cell.column() + 1;
    edit_row_ = cell.row() + 1;
    FlexArrayEdit(*vvv_, *Text_, KeyAscii);
}

void Matrix::Browse_Parameter_Click(int index) {
    const int slot = index + 1;
    // Choosing the slot already shown does nothing, and an emptied list (index -1) gives slot 0,
    // which is no slot.
    if (slot == Browse_Slot() || slot < 1) return;
    if (!commit_edit()) {
        // The list shows the slot that stays.
        const QScopedValueRollback<bool> loading(loading_, true);
        Browse_Parameter_->setCurrentIndex(Browse_Slot() - 1);
        return;
    }
    core::BusyPointer busy;
    // The order matters: the edits go into the old slot, then the slot changes, then the model is
    // reset to show the new one.
    model_.store();
    Browse_Slot() = static_cast<std::int16_t>(slot);
    model_.rewrite();
}

void Matrix::ColumnWidth_Click(int index) {
    if (index < 0) return;
    vvv_->horizontalHeader()->setDefaultSectionSize(zeros_width(*vvv_, index + kFirstWidth));
}

void Matrix::OK_Click() {
    if (!commit_edit()) return;
    // While the browser still shows the layer itself, the last changes go straight into it (no
    // copy is needed once nothing can be cancelled); else the copy becomes the layer.
    Browse_Store& b = browse_store();
    if (b.shares_layer) {
        model_.store_to(core::state().Layer_Data);
    } else {
        model_.store();
        // The layer takes over the copy's storage, so release_browse below has only an emptied
        // store to drop.
        core::state().Layer_Data = std::move(b.copy);
    }
    release_browse();
    // Set on every OK, also when no cell was changed.
    Matrix_Modified() = -1;
    accept();
}

// Runs without commit_edit, so a text that would be refused cannot keep the window open. Edits
// already stored went into the copy, never into the layer, and go with it.
void Matrix::Cancel_Click() {
    release_browse();
    Matrix_Modified() = 0;
    reject();
}

void Matrix::Load_Click() {
    if (!commit_edit()) return;
    // Typed texts are stored first because rewrite below clears whatever is still only an edit.
    model_.store();
    Show_Matrix_Load();
    model_.rewrite();
    // The reset left no current cell; this sets the first one.
    scroll_to(1, 1);
    vvv_->viewport()->update();
}

void Matrix::Save_Click() {
    if (!commit_edit()) return;
    std::string name, title;
    bool chosen = false;
    std::int16_t filter = 1;
    core::Show_Save_Dialog(
        name, title, "", "Save Array As",
        "ASCII Array (Wrap form)|*.*|ASCII Array|*.*|Surfer files|*.*|Surfer files (real world)|*.*", chosen,
        filter, true);
    if (!chosen || name.empty()) return;
    Array_Cells cells;
    cells.ncol = model_.columnCount();
    cells.nrow = model_.rowCount();
    // Saving only reads, so it takes Browse_Values and makes no copy. Edits stay unstored and
    // reach the export beside the values through cells.edited. The lambda holds this reference, so
    // the values must not be switched while the export runs.
    const VbArray<float, 3>& buffer = Browse_Values();
    const std::int16_t slot = Browse_Slot();
    cells.value = [&buffer, slot](int c, int r) { return buffer(c, r, slot); };
    cells.edited = [this](int c, int r) { return model_.edited(c, r); };
    try {
        core::BusyPointer busy;
        // The dialog offers four forms, numbered from 1 in the order of its filter text; another
        // number is brought to the nearest of them before the cast.
        Export_Array(name, cells, static_cast<Export_Form>(std::clamp<int>(filter, 1, 4)));
    } catch (const RuntimeError& e) {
        // The error's own text, with the file it concerns when the text does not name it.
        const std::string text =
            e.text().find(name) == std::string::npos ? e.text() + "\r\n" + name : e.text();
        ui().message_box(text, MsgButtons::OK, MsgIcon::Exclamation);
    }
}

void Matrix::Help_Click() {
    hooks().Call_Help(kHelpContext);
}

bool Matrix::eventFilter(QObject* watched, QEvent* event) {
    if (watched == vvv_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString t = key->text();
        // Keys without text, such as the arrows, and combinations with Ctrl or Alt stay with the
        // grid. Enter and the space do have text and open the cell for editing.
        if (!t.isEmpty() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
            vvv_->currentIndex().isValid()) {
            guard_event([&] { start_edit(static_cast<std::int16_t>(t.at(0).unicode())); });
            return true;
        }
    } else if (watched == vvv_ && event->type() == QEvent::FocusIn) {
        // The focus comes back to the grid (a click, the end of a message): a refused text goes
        // back to its box without a second word.
        guard_event([&] { commit_edit(true); });
    } else if (watched == vvv_->viewport() &&
               (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        // A click in the grid ends an open edit before the grid moves its current cell; a refused
        // text keeps the click from moving the current cell and the selection.
        bool refused = false;
        guard_event([&] { refused = !commit_edit(); });
        // Swallowing the press keeps the grid from seeing it at all.
        if (refused) return true;
    } else if (watched == Text_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        std::int16_t code = 0;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            code = kKeyReturn;
            break;
        case Qt::Key_Escape:
            code = kKeyEscape;
            break;
        case Qt::Key_Up:
            code = kKeyUp;
            break;
        case Qt::Key_Down:
            code = kKeyDown;
            break;
        default:
            // Other keys go on to the edit box as ordinary typing.
            return false;
        }
        guard_event([&] {
            // A refused text keeps the box open on its cell.
            if (code != kKeyEscape && !commit_edit()) return;
            EditKeyCode(*vvv_, *Text_, code, 0);
            // The text was dropped, so no cell is being edited any more.
            if (code == kKeyEscape) edit_column_ = edit_row_ = 0;
        });
        // The key ends here; passed on, Escape would reach the dialog and close it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Show_Matrix() {
    Matrix m;
    m.load();
    exec_modal(m);
    // Closing the window by its frame runs neither OK_Click nor Cancel_Click, so the working copy
    // is dropped here too; Matrix_Modified is then still 0 from load.
    release_browse();
}

} // namespace qx::structure
