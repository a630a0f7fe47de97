/*
 * Fills the core's hook table with lambdas that act on the main window, so that core code can
 * drive menus, worksheet, status line and progress window without including Qt widgets. The
 * main-window lambdas capture nothing and look the window up at each call; those that must not
 * create it ask loaded_main_window() and accept null. Window, screen and worksheet rectangles
 * cross this boundary in twips and are converted to pixels here, while status label places stay in
 * pixels. An index outside a known range raises error 9 where this code checks it.
 */
#include "mainwin/main_window_hooks.h"

#include "core/services/hooks.h"
#include "core/services/qt/browse.h"
#include "core/services/qt/escape_poll.h"
#include "core/zones/zone_file.h"
#include "display/maps/qt/base_map.h"
#include "mainwin/cell_editor.h"
#include "mainwin/help_access.h"
#include "mainwin/kdwin.h"
#include "mainwin/progress_window.h"
#include "mainwin/tervan_commands.h"
#include "mainwin/worksheet.h"
#include "mainwin/worksheet_stand_ins.h"
#include "mainwin/zone_editor.h"
#include "platform/runtime_error.h"
#include "results/qt/orientation.h"
#include "results/qt/property_zones.h"
#include "structure/qt/small_dialogs.h"
#include "tools/qt/ghe_design_form.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QToolBar>

namespace qx::mainwin {

namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

QAction* item(const std::string& name) {
    return main_window().item(name);
}

// Twips per pixel from 1440 twips to the inch: 96 dpi gives 15, 120 dpi gives 12. A null screen or
// a dpi that is not positive counts as 96, which also keeps the division away from zero.
double screen_tpp(const QScreen* sc) {
    const double dpi = sc ? sc->logicalDotsPerInch() : 96.0;
    return 1440.0 / (dpi > 0 ? dpi : 96.0);
}

// Puts the primary screen at index 0 and leaves the others in Qt's order, so screen_rect(0) means
// the primary one. Without a primary screen the list stays as Qt gives it.
QList<QScreen*> screens_primary_first() {
    QList<QScreen*> list = QGuiApplication::screens();
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary && list.removeOne(primary)) list.prepend(primary);
    return list;
}

// A label of the status line by row (0 StatusBar_Edit, 1 Value_Display, 2 the Meter).
QWidget* status_label(int row, int index) {
    // Row 2 has the single index 0; any other pair not matched here ends in raise(9). No return
    // follows that call, so the function relies on it not coming back.
    kdwin& w = main_window();
    if (row == 0) return w.StatusBar_Edit(index);
    if (row == 1) return w.Value_Display(index);
    if (row == 2 && index == 0) return w.Meter();
    raise(9);
}

void Connect_Worksheet_Hooks(Hooks& h) {
    h.model_worksheet = []() -> Canvas& { return *main_window().model_worksheet(); };
    h.set_worksheet_visible = [](bool on) { main_window().model_worksheet()->setVisible(on); };
    h.set_worksheet_focus = [] { main_window().model_worksheet()->setFocus(); };
    h.set_worksheet_pointer = [](int pointer) {
        Worksheet* ws = main_window().model_worksheet();
        if (pointer == 2)
            ws->setCursor(Qt::CrossCursor);
        else
            ws->unsetCursor();
    };
    // Takes twips measured from above the toolbar. At 15 twips per pixel, a Top of 900 is 60
    // pixels; with a visible toolbar 40 pixels high the worksheet lands at 20. A position that
    // would fall under the toolbar is held at 0.
    h.set_worksheet_rect = [](const Hooks::Window_Rect& r) {
        kdwin& w = main_window();
        Worksheet* ws = w.model_worksheet();
        const double t = w.twips_per_pixel();
        // The worksheet's area starts below the toolbar.
        const int top = qRound(r.Top / t) - (w.Toolbar1()->isVisible() ? w.Toolbar1()->height() : 0);
        // A negative width or height keeps the present one, while zero or a tiny size becomes one
        // pixel.
        const int width = r.Width < 0 ? ws->width() : qMax(1, qRound(r.Width / t));
        const int height = r.Height < 0 ? ws->height() : qMax(1, qRound(r.Height / t));
        ws->setGeometry(qRound(r.Left / t), qMax(0, top), width, height);
    };
    // The units are mixed: the client sizes and Status_Width are pixels, Toolbar_Height and
    // Status_Height are twips. The toolbar is added to the client height because the central
    // widget starts below it, the counterpart of the subtraction in set_worksheet_rect.
    h.client_metrics = [] {
        kdwin& w = main_window();
        const double t = w.twips_per_pixel();
        Hooks::Client_Metrics m;
        const int toolbar = w.Toolbar1()->isVisible() ? w.Toolbar1()->height() : 0;
        m.Client_Width = w.centralWidget()->width();
        m.Client_Height = toolbar + w.centralWidget()->height();
        m.Twips_X = m.Twips_Y = t;
        m.Toolbar_Height = toolbar * t;
        m.Status_Height = w.StatusBar()->height() * t;
        m.Status_Width = w.StatusBar()->width();
        return m;
    };
    h.set_status_label_text = [](int row, int index, const std::string& text) {
        // status_label returns a plain QWidget, so the cast lets the text be dropped quietly when
        // the widget found is not a QLabel.
        if (auto* l = qobject_cast<QLabel*>(status_label(row, index))) l->setText(qs(text));
    };
    h.set_status_label_visible = [](int row, int index, bool on) {
        status_label(row, index)->setVisible(on);
    };
    // Moves and resizes sideways only, in pixels; the label keeps its y and height, and a negative
    // width becomes 0.
    h.set_status_label_place = [](int row, int index, int left, int width) {
        QWidget* l = status_label(row, index);
        l->setGeometry(left, l->y(), qMax(0, width), l->height());
    };
    // Measures with the font of the row's first label, so the result holds for the other labels
    // only while they share it. The frame on both sides and 4 spare pixels are added to the text;
    // any row but 0 is measured as Value_Display.
    h.status_label_text_width = [](int row, const std::string& sample) {
        QLabel* l = row == 0 ? main_window().StatusBar_Edit(0) : main_window().Value_Display(0);
        return l->fontMetrics().horizontalAdvance(qs(sample)) + 2 * l->frameWidth() + 4;
    };
    h.repaint_status_bar = [] { main_window().StatusBar()->repaint(); };
    // Asks for the window without creating it, so this can be called before the main window exists
    // and then gives false.
    h.worksheet_loaded = [] {
        kdwin* w = loaded_main_window();
        return w && w->model_worksheet();
    };
}

// The raster base map's pictures on the worksheet and the line maps' window events.
void Connect_Map_Hooks(Hooks& h) {
    h.show_base_map_picture = [] { display::Show_Base_Map_Picture(); };
    h.release_base_map_pictures = [] { display::Release_Base_Map_Pictures(); };
    h.load_base_map_picture = [](const std::string& path) { display::Load_Base_Map_Picture(path); };
    // Lets pending repaints and other events through during a long drawing, but holds back keys
    // and clicks, so that no command starts in the middle of it. Qt delivers the held input later.
    h.line_map_window_events = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
}

} // namespace

void Connect_Core_Window_Hooks(QWidget* main_window) {
    hooks().Show_Browse = [] { core::Show_Browse(); };
    // The hook can outlive the poll object. QPointer turns null when that object is destroyed, and
    // Poll_Keyboard then gives 0 instead of using a dangling pointer.
    QPointer<core::EscapePoll> poll = new core::EscapePoll(main_window, main_window);
    hooks().Poll_Keyboard = [poll] { return poll ? poll->poll() : 0; };
}

void Connect_Main_Window_Hooks() {
    Hooks& h = hooks();
    h.set_menu_caption = [](const std::string& n, const std::string& c) { item(n)->setText(qs(c)); };
    h.menu_caption = [](const std::string& n) { return item(n)->text().toStdString(); };
    h.menu_checked = [](const std::string& n) { return main_window().ticked(n); };
    h.set_menu_checked = [](const std::string& n, bool on) { main_window().set_ticked(n, on); };
    h.set_menu_enabled = [](const std::string& n, bool on) { main_window().set_enabled(n, on); };
    h.menu_enabled = [](const std::string& n) { return main_window().enabled(n); };
    h.set_menu_visible = [](const std::string& n, bool on) { item(n)->setVisible(on); };
    h.menu_visible = [](const std::string& n) { return item(n)->isVisible(); };
    h.menu_tag = [](const std::string& n) { return item(n)->data().toString().toStdString(); };
    // A recent entry's tag is its full path, shown as its tool tip.
    h.set_menu_tag = [](const std::string& n, const std::string& t) {
        // The data is what menu_tag reads back; the tool tip is set with it so that the two stay
        // equal.
        QAction* a = item(n);
        a->setData(qs(t));
        a->setToolTip(qs(t));
    };

    h.Call_Help = [](int context) { Call_Help(static_cast<std::int16_t>(context)); };
    h.Orientation = [] {
        results::Show_Orientation();
        if (kdwin* w = loaded_main_window()) w->repaint();
    };
    h.PropertyZones = [] {
        results::Show_PropertyZones();
        if (kdwin* w = loaded_main_window()) w->repaint();
    };
    h.Show_OneValue = [](const std::string& caption, const std::string& prompt, const std::string& value) {
        return structure::Show_OneValue(caption, prompt, value);
    };
    h.Edit_data_for = [](const std::string& title, float value) { Edit_data_for(title, value); };

    // Every letter upper-cased, not only the ASCII ones.
    h.set_model_caption = [](const std::string& name) {
        main_window().setWindowTitle(QStringLiteral("Quorvex - [") + qs(name).toUpper() +
                                     QStringLiteral("]"));
    };
    h.Set_Main_Mode = [](int mode) { main_window().Set_Main_Mode(static_cast<std::int16_t>(mode)); };
    h.set_toolbar_button_pressed = [](int i, bool on) { main_window().set_button_value(i, on ? 1 : 0); };
    h.toolbar_button_value = [](int i) { return main_window().button_value(i); };

    h.window_state = [] {
        const kdwin& w = main_window();
        // Minimized is tested first because Qt can report both flags at once: a maximized window
        // that was then minimized gives 1.
        if (w.windowState() & Qt::WindowMinimized) return 1;
        if (w.windowState() & Qt::WindowMaximized) return 2;
        return 0;
    };
    h.set_window_state = [](int state) {
        kdwin& w = main_window();
        // Both flags are cleared before one is set, so state 0 restores the normal window and
        // other flags, such as full screen, are kept.
        Qt::WindowStates s = w.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
        if (state == 1) s |= Qt::WindowMinimized;
        if (state == 2) s |= Qt::WindowMaximized;
        w.setWindowState(s);
    };
    h.window_rect = [] {
        const kdwin& w = main_window();
        const double t = w.twips_per_pixel();
        // The order is top, left, height, width. At 15 twips per pixel a window at x 100, y 40,
        // sized 800 by 600, gives 600, 1500, 9000, 12000. Qt counts the frame in the position but
        // not in the size, and move() and resize() in set_window_rect follow the same rule.
        return Hooks::Window_Rect{w.y() * t, w.x() * t, w.height() * t, w.width() * t};
    };
    h.set_window_rect = [](const Hooks::Window_Rect& r) {
        kdwin& w = main_window();
        const double t = w.twips_per_pixel();
        w.move(qRound(r.Left / t), qRound(r.Top / t));
        w.resize(qMax(1, qRound(r.Width / t)), qMax(1, qRound(r.Height / t)));
    };
    h.screen_count = [] { return static_cast<int>(QGuiApplication::screens().size()); };
    h.screen_rect = [](int i) {
        const QList<QScreen*> list = screens_primary_first();
        if (i < 0 || i >= list.size()) raise(9);
        // The area windows may take: the screen less the desktop's panels.
        const QRect g = list[i]->availableGeometry();
        // Uses this screen's own dpi rather than the main window's factor, so screens of different
        // dpi each get their own scale.
        const double t = screen_tpp(list[i]);
        return Hooks::Window_Rect{g.y() * t, g.x() * t, g.height() * t, g.width() * t};
    };

    h.set_value_display = [](int i, const std::string& text, int alignment) {
        QLabel* l = main_window().Value_Display(i);
        l->setText(qs(text));
        // setAlignment replaces the whole alignment, so the vertical centring has to be given
        // again with the horizontal part. 1 is right, 2 is centred, anything else is left.
        l->setAlignment((alignment == 1   ? Qt::AlignRight
                         : alignment == 2 ? Qt::AlignHCenter
                                          : Qt::AlignLeft) |
                        Qt::AlignVCenter);
    };
    h.set_layer_box_text = [](const std::string& t) { main_window().layer_spin_edit()->setText(qs(t)); };
    h.set_worksheet_drawing = [](int fill_style, int fill_color, int draw_mode, int back_color) {
        main_window().model_worksheet()->set_drawing(fill_style, fill_color, draw_mode, back_color);
    };
    Connect_Worksheet_Hooks(h);
    Connect_Map_Hooks(h);
    h.show_progress_window = [](const std::string& caption, int minimum, int maximum) {
        Show_Progress_Window(caption, minimum, maximum);
    };
    h.progress_window_value = [] { return static_cast<double>(progress_window().pbrDataLoad()->value()); };
    h.set_progress_window_value = [](double v) {
        QProgressBar* bar = progress_window().pbrDataLoad();
        // QProgressBar ignores a value outside its range without a word, so the check turns it
        // into error 380 for the caller. The cast below drops the fraction: 3.9 sets 3.
        if (v < bar->minimum() || v > bar->maximum()) raise(380, "Invalid property value");
        bar->setValue(static_cast<int>(v));
    };
    h.hide_progress_window = [] { Hide_Progress_Window(); };
    h.Ground_Heat_Exchanger = [] { tools::Show_Ground_Heat_Exchanger(); };
    // The pointer a zone drawing confined, freed when a zone file's load or save drops the zone.
    h.release_zone_pointer = [] { release_zone_pointer(); };
}

} // namespace qx::mainwin
