/*
 * Runs the save command from its dialog to the written file. The dialog leaves its answer in the
 * shared state (Dialog_Cancelled, Plot_Format_Name, Plot_File_Name), and Save_Plot_As reads it
 * once the dialog has closed. A DXF or HPGL plot is made by running the worksheet's drawing
 * routines again between Open_Plot_File and Close_Plot_File; a bitmap is encoded from the canvas's
 * persistent picture. The dialog object is kept between showings, so load() must reset it each
 * time. A RuntimeError raised while either kind of file is written is caught and shown as a
 * message.
 */
#include "display/output/qt/save_plot.h"

#include "core/errors/error_log.h"
#include "core/services/file_dialogs.h"
#include "core/services/hooks.h"
#include "core/services/qt/center_window.h"
#include "core/state/state.h"
#include "display/device/plot_device.h"
#include "display/worksheet/layers.h"
#include "display/worksheet/redraw.h"
#include "display/worksheet/zone_drawing.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/guard.h"
#include "platform/numbers.h"
#include "platform/qt/canvas_widget.h"
#include "platform/qt/modal.h"
#include "platform/runtime_error.h"
#include "platform/ui.h"

#include <QBuffer>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace qx::display {

using core::state;

namespace {

constexpr int kStatusRow = 0;
// Both the row in kFormats and the item in the format list, so it moves if either order changes.
constexpr int kBitmapIndex = 2;

// The order must match the items that load() adds to the list, because the list index picks the
// row. The names are also compared as text in Save_Plot_As.
const Plot_Format_Row kFormats[3] = {
    {"DXF", ".dxf", "AutoCAD DXF (*.dxf)|*.dxf", "DXF"},
    {"HPGL", ".pgl", "HPGL (*.pgl)|*.pgl", "PGL"},
    {"BMP", ".bmp", "Windows Bitmap (*.bmp)|*.bmp", "BMP"},
};

// The model path less its last four characters; empty while no model is open.
std::string model_stem() {
    try {
        return core::Model_Stem();
    } catch (const RuntimeError&) {
        // With an empty stem the preset file name is the bare extension, such as ".dxf".
        return {};
    }
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Push buttons in a QDialog are auto-default otherwise, and Enter in the file name field would
    // press one of them.
    b->setAutoDefault(false);
    return b;
}

// The status line while shaded cells are saved (`on`), and back.
void shading_progress(bool on) {
    auto& h = hooks();
    ErrorScope err{"qxwin", "file_save_plot_as", Trap::Quiet};
    err.step([&] { ui().progress(on ? 0 : -1, 100); });
    if (on) err.step([&] { h.set_status_label_text(kStatusRow, 4, "Saving shaded Cells; Please Wait"); });
    // Labels 3 and 4 trade places: 4 carries the message and 3 is hidden for as long as it shows.
    err.step([&] { h.set_status_label_visible(kStatusRow, 3, !on); });
    err.step([&] { h.set_status_label_visible(kStatusRow, 4, on); });
    err.step([&] { h.repaint_status_bar(); });
}

// After a failed plot: the status line, the meter and the pointer as after a finished one.
void restore_status_line() {
    auto& h = hooks();
    ErrorScope err{"qxwin", "file_save_plot_as", Trap::Quiet};
    // The labels are set outright, without asking how far the plot got: 0 to 3 shown, and 4, which
    // holds the shading message, hidden.
    err.step([&] {
        for (int i = 0; i < 4; ++i)
            h.set_status_label_visible(kStatusRow, i, true);
    });
    err.step([&] { h.set_status_label_visible(kStatusRow, 4, false); });
    err.step([&] { ui().progress(-1, 100); });
    err.step([&] { h.repaint_status_bar(); });
    err.step([&] { ui().set_busy(false); });
}

void report(const RuntimeError& e) {
    core::Show_Error_Message(e.number(), "qxwin", "file_save_plot_as", error_case_text(e));
}

// The zones over the worksheet (into an open plot file) and the focus back on the worksheet.
void zones_and_focus(ErrorScope& err) {
    err.step([] { Draw_Zones(); });
    err.step([] { hooks().set_worksheet_focus(); });
}

void save_plot_file() {
    auto& s = state();
    ErrorScope err{"qxwin", "file_save_plot_as", Trap::Quiet};
    // Held back so that the message appears only after the file is discarded, the status line
    // restored and the map and zones drawn again.
    std::optional<RuntimeError> failure;
    err.step([] { ui().set_busy(true); });
    try {
        // Any value but 0 makes CellFill add its solids to the plot file and makes world_pixels()
        // return null, so cells are drawn as shapes and not as pixel runs.
        s.Plot_Output_Type = -1;
        Open_Plot_File();
        zones_and_focus(err);
        if (s.Trace_Shown) err.step([] { Draw_Trace_Cells(); });
        err.step([] { Draw_Contours(0); });
        err.step([&] { Draw_Model_Grid(s.Current_Layer, 0, 0); });
        // Closing belongs inside the try: an error raised while the file is finished must discard
        // it too.
        Close_Plot_File();
    } catch (const RuntimeError& e) {
        failure = e;
        Discard_Plot_File();
        restore_status_line();
    }
    // Done after a finished and a failed plot alike, when the file is already closed or discarded.
    err.step([] { Draw_DXF_Map(); });
    zones_and_focus(err);
    if (failure) report(*failure);
}

void save_bitmap() {
    ErrorScope err{"qxwin", "file_save_plot_as", Trap::Quiet};
    // Comes before the save because the picture is taken at the moment Save_Worksheet_Bitmap is
    // called.
    zones_and_focus(err);
    try {
        Save_Worksheet_Bitmap(state().Plot_File_Name);
    } catch (const RuntimeError& e) {
        report(e);
    }
}

} // namespace

const Plot_Format_Row& Plot_Format_Table(int index) {
    // An index outside the table gives the nearest row: -1, a list without a selection, gives DXF,
    // and 7 would give BMP. SavePlotAs_Click passes the list index unchecked and relies on this.
    return kFormats[std::clamp(index, 0, 2)];
}

// ---- The dialog ----

Save_Worksheet_Plot::Save_Worksheet_Plot() : QDialog(nullptr) {
    setObjectName(QStringLiteral("Save_Worksheet_Plot"));
    setWindowTitle(QStringLiteral("Save Plot As"));
    setModal(true);
    // Made without a parent; addLayout below hands it to the dialog's main layout, which then owns
    // it.
    auto* grid = new QGridLayout;
    const char* captions[2] = {"File:", "Format:"};
    for (int i = 0; i < 2; ++i) {
        auto* label = new QLabel(QString::fromLatin1(captions[i]), this);
        label->setObjectName(QStringLiteral("Label1_%1").arg(i));
        grid->addWidget(label, i, 0);
    }
    Save_file_ = new QLineEdit(this);
    Save_file_->setObjectName(QStringLiteral("Save_file"));
    Save_file_->setMinimumWidth(320);
    SavePlotAs_ = button(this, QStringLiteral("SavePlotAs"), QStringLiteral("..."));
    SavePlotAs_->setToolTip(QStringLiteral("Save Plot As"));
    save_format_ = new QComboBox(this);
    save_format_->setObjectName(QStringLiteral("save_format"));
    grid->addWidget(Save_file_, 0, 1);
    grid->addWidget(SavePlotAs_, 0, 2);
    grid->addWidget(save_format_, 1, 1);
    connect(SavePlotAs_, &QPushButton::clicked, this, [this] { guard_event([&] { SavePlotAs_Click(); }); });
    // The signal comes only when the index really changes, but also when code changes it. Picking
    // the same format again therefore keeps a typed file name.
    connect(save_format_, &QComboBox::currentIndexChanged, this,
            [this](int) { guard_event([&] { save_format_Click(); }); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // The position of a name here is the Index that SavePlotButton_Click receives.
    const char* names[3] = {"OK", "Cancel", "Help"};
    for (int i = 0; i < 3; ++i) {
        SavePlotButton_[std::size_t(i)] =
            button(this, QStringLiteral("SavePlotButton_%1").arg(i), QString::fromLatin1(names[i]));
        buttons->addWidget(SavePlotButton_[std::size_t(i)]);
        connect(SavePlotButton_[std::size_t(i)], &QPushButton::clicked, this,
                [this, i] { guard_event([&] { SavePlotButton_Click(i); }); });
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

void Save_Worksheet_Plot::load() {
    core::Center_Window(this);
    auto& s = state();
    // Counts as cancelled until OK sets 0, so Cancel, Escape and the window's close box need no
    // code of their own.
    s.Dialog_Cancelled = -1;
    // The form is reused, so the Accepted of an earlier showing must not remain.
    setResult(QDialog::Rejected);
    if (save_format_->count() == 0) {
        // The first addItem on an empty list selects item 0 and signals it, which would run
        // save_format_Click while the list is half filled.
        const QSignalBlocker block(save_format_);
        for (const char* item : {"DXF", "HPGL", "Windows bitmap (BMP)"})
            save_format_->addItem(QString::fromLatin1(item));
        save_format_->setCurrentIndex(-1);
    }
    // In the global display mode the list is fixed on the bitmap. Otherwise each showing starts at
    // DXF, whatever was chosen last time.
    const bool world = hooks().menu_checked("options_display_mode_global");
    const int index = world ? kBitmapIndex : 0;
    save_format_->setCurrentIndex(index);
    save_format_->setEnabled(!world);
    // Set here as well as in save_format_Click: when DXF is still selected from the last showing,
    // setCurrentIndex signals nothing, yet the name must follow the current model.
    s.Plot_Format_Name = kFormats[index].name;
    Save_file_->setText(QString::fromStdString(model_stem() + kFormats[index].extension));
}

void Save_Worksheet_Plot::save_format_Click() {
    const int index = save_format_->currentIndex();
    if (index < 0 || index > 2) return;
    state().Plot_Format_Name = kFormats[index].name;
    // Replaces the whole field, folder included. For a stem "/work/site", choosing HPGL gives
    // "/work/site.pgl", and a name typed earlier is lost.
    Save_file_->setText(QString::fromStdString(model_stem() + kFormats[index].extension));
}

void Save_Worksheet_Plot::SavePlotAs_Click() {
    const Plot_Format_Row& f = Plot_Format_Table(save_format_->currentIndex());
    std::string name = Save_file_->text().toStdString(), title;
    bool chosen = false;
    std::int16_t filter_index = 1;
    core::Show_Save_Dialog(name, title, f.default_ext, "Save Plot As", f.filter, chosen, filter_index);
    // Only the name field takes the answer. The format stays as selected, whatever extension the
    // user picked.
    if (chosen) Save_file_->setText(QString::fromStdString(name));
}

void Save_Worksheet_Plot::SavePlotButton_Click(int Index) {
    auto& s = state();
    if (Index == 0) {
        // The file is written beside the old one and put in its place at the end: here only the
        // name is checked, and an existing file stays as it is.
        const std::string path = Save_file_->text().toStdString();
        user_picked(path); // a folder a link leads out to is written as the user sees it
        // Any result but 0 keeps the dialog open for another name, with Dialog_Cancelled still -1.
        if (replace_check(path) != 0) {
            ui().beep();
            ui().message_box("The file " + path + " cannot be written.", MsgButtons::OK,
                             MsgIcon::Exclamation);
            Save_file_->setFocus();
            return;
        }
        s.Dialog_Cancelled = 0;
        s.Plot_File_Name = path;
        accept();
    } else if (Index == 1) {
        reject();
    } else if (Index == 2) {
        hooks().Call_Help(19);
    }
}

Save_Worksheet_Plot& Save_Worksheet_Plot_Form() {
    // Built at the first call, which must come after the QApplication exists, and never deleted,
    // so no widget is destroyed after the application object at exit.
    static Save_Worksheet_Plot* form = new Save_Worksheet_Plot;
    return *form;
}

bool Show_Save_Worksheet_Plot() {
    Save_Worksheet_Plot& form = Save_Worksheet_Plot_Form();
    form.load();
    exec_modal(form);
    return state().Dialog_Cancelled == 0;
}

// ---- The command ----

std::optional<std::int32_t> Trace_Cell_Color(float value) {
    const auto& s = state();
    // Rows count from 1 and the first match wins: with row 1 holding 0 to 10 and row 2 holding 10
    // to 20, the value 10 takes the colour of row 1. A NaN fails both comparisons and gets no
    // colour.
    for (int i = 1; i <= core::DisplayState::Trace_Rows; ++i)
        if (s.Trace_Active[std::size_t(i)] && s.Trace_Minimum[std::size_t(i)] <= value &&
            value <= s.Trace_Maximum[std::size_t(i)])
            return s.Trace_Color[std::size_t(i)];
    return std::nullopt;
}

void Draw_Trace_Cells() {
    auto& s = state();
    shading_progress(true);
    // The change stays in the state after the call.
    if (s.Trace_Slot == 0) s.Trace_Slot = 1;
    const int ncol = s.Model_Header.NCOL, nrow = s.Model_Header.NROW;
    const auto& data = s.Layer_Data;
    // Every index used below must lie inside Layer_Data. If one would not, the loop is skipped,
    // but the status line is still switched on and back.
    const bool have_values = data.dimensioned() && ncol > 0 && nrow > 0 && data.lbound(1) <= 1 &&
                             data.ubound(1) >= ncol && data.lbound(2) <= 1 && data.ubound(2) >= nrow &&
                             data.lbound(3) <= s.Trace_Slot && s.Trace_Slot <= data.ubound(3);
    const auto& codes = s.Display_Array_1;
    // Without the boundary codes of the layer no cell is known to be inactive.
    const bool skip_inactive = s.Trace_Ignore_Inactive && codes.dimensioned() && codes.lbound(1) <= 1 &&
                               codes.ubound(1) >= ncol && codes.lbound(2) <= 1 && codes.ubound(2) >= nrow;
    int shown = 0;
    // Columns for each percent: 250 columns give 2.5, so column 50 stands at 20 percent. With 0
    // columns this is 0, but the loop that divides by it does not run.
    const float per_percent = float(ncol) / 100;
    for (int c = 1; have_values && c <= ncol; ++c) {
        const int percent = int(std::nearbyint(c / per_percent));
        // The meter moves in steps of at least 5 percent. With 250 columns it first moves at
        // column 12 (4.8 rounds to 5) and next at column 24 (9.6 rounds to 10).
        if (percent >= shown + 5) {
            shown = std::min(percent, 100);
            ui().progress(shown, 100);
        }
        for (int r = 1; r <= nrow; ++r) {
            if (skip_inactive && codes(c, r) == 0) continue;
            if (const auto color = Trace_Cell_Color(data(c, r, s.Trace_Slot)))
                Plot_Filled_Cell(std::int16_t(c), std::int16_t(r), *color);
        }
    }
    shading_progress(false);
}

QImage Worksheet_Picture() {
    auto* canvas = dynamic_cast<CanvasWidget*>(&worksheet());
    // A canvas of another kind has no image to give; Save_Worksheet_Bitmap turns the null picture
    // into its error.
    if (!canvas) return {};
    return canvas->persistent_image().convertToFormat(QImage::Format_RGB32);
}

void Save_Worksheet_Bitmap(const std::string& path) {
    const QImage picture = Worksheet_Picture();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The bitmap is encoded in memory first, so a missing picture or a failed encoding raises
    // before `path` is touched.
    if (picture.isNull() || !picture.save(&buffer, "BMP")) raise(75);
    // The length is passed explicitly because the bytes of a bitmap can include zeros.
    atomic_write(path, std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

void Save_Plot_As() {
    auto& s = state();
    // Drawing the cursor again with the same arguments takes it off, as Move_Cell_Cursor does. In
    // Editor_State 2 Draw_Cell_Cursor draws nothing, so there is nothing to erase.
    if (s.Editor_State != 2 && s.Cell_Cursor_Shown) {
        Draw_Cell_Cursor(6, 2, 0);
        s.Cell_Cursor_Shown = 0;
    }
    if (!Show_Save_Worksheet_Plot()) return;
    if (s.Plot_Format_Name == "DXF" || s.Plot_Format_Name == "HPGL")
        save_plot_file();
    else if (s.Plot_Format_Name == "BMP")
        save_bitmap();
}

} // namespace qx::display
