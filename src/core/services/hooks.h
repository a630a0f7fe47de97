#pragma once
// Calls from the core (and other lower libraries) into the windows above them. The program fills
// each member at start-up; a test fills those it needs. Calling a member that nobody filled fails
// loudly with its name.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/canvas.h"
#include "platform/vb_array.h"

namespace qx {

template <class Sig> class Hook;

template <class R, class... A> class Hook<R(A...)> {
public:
    explicit Hook(const char* name) : name_(name) {}
    Hook& operator=(std::function<R(A...)> f) {
        f_ = std::move(f);
        return *this;
    }
    R operator()(A... args) const {
        if (!f_) throw std::logic_error(std::string("The hook ") + name_ + " is not connected.");
        return f_(std::forward<A>(args)...);
    }
    explicit operator bool() const { return static_cast<bool>(f_); }
    void reset() { f_ = nullptr; }
    const char* name() const { return name_; }

private:
    const char* name_;
    std::function<R(A...)> f_;
};

struct Hooks {
    // Menu items of the main window, addressed by their control names ("mnuTervanRun").
    Hook<void(const std::string&, const std::string&)> set_menu_caption{"set_menu_caption"};
    Hook<bool(const std::string&)> menu_checked{"menu_checked"};
    Hook<void(const std::string&, bool)> set_menu_checked{"set_menu_checked"};
    Hook<void(const std::string&, bool)> set_menu_enabled{"set_menu_enabled"};
    Hook<void(const std::string&, bool)> set_menu_visible{"set_menu_visible"};
    // The main window's caption for the open model, from the model's name (its file name):
    // "Quorvex - [" + the name with every letter upper-cased + "]". And the main window's mode.
    Hook<void(const std::string&)> set_model_caption{"set_model_caption"};
    Hook<void(int)> Set_Main_Mode{"Set_Main_Mode"};
    // Pressed state of a toolbar button of the main window, by its index from 1.
    Hook<void(int, bool)> set_toolbar_button_pressed{"set_toolbar_button_pressed"};
    // A label of the status line's value row (0 to 10): caption and alignment (1 right, 2 centre).
    Hook<void(int, const std::string&, int)> set_value_display{"set_value_display"};
    // The main window's cell editor on the datasets of the editor descriptor (title, default value).
    Hook<void(const std::string&, float)> Edit_data_for{"Edit_data_for"};
    // Help for a context number.
    Hook<void(int)> Call_Help{"Call_Help"};
    // The preferences dialog, shown modally.
    Hook<void()> Show_Browse{"Show_Browse"};
    // Takes the key presses waiting for the main window while long work runs: 27 when Escape was
    // among them, another positive code for any other key, 0 for none. Unfilled: no key.
    Hook<int()> Poll_Keyboard{"Poll_Keyboard"};

    // ---- Main window services the core uses ----
    // Menu items by control name: their state and their text tag (a recent entry keeps its path
    // there, and shows it as its tool tip). A name that the window does not know raises 5.
    Hook<std::string(const std::string&)> menu_caption{"menu_caption"};
    Hook<bool(const std::string&)> menu_visible{"menu_visible"};
    Hook<bool(const std::string&)> menu_enabled{"menu_enabled"};
    Hook<std::string(const std::string&)> menu_tag{"menu_tag"};
    Hook<void(const std::string&, const std::string&)> set_menu_tag{"set_menu_tag"};
    // Placement of the main window and of the screens, in twips (15 a pixel at 96 dots per inch).
    struct Window_Rect {
        double Top = 0, Left = 0, Height = 0, Width = 0;
    };
    // Window state: 0 normal, 1 minimized, 2 maximized.
    Hook<int()> window_state{"window_state"};
    Hook<void(int)> set_window_state{"set_window_state"};
    Hook<Window_Rect()> window_rect{"window_rect"};
    Hook<void(const Window_Rect&)> set_window_rect{"set_window_rect"};
    // The screens present, each by the area windows may take (less the desktop's panels); screen 0
    // is the primary one.
    Hook<int()> screen_count{"screen_count"};
    Hook<Window_Rect(int)> screen_rect{"screen_rect"};
    // Text of the current-layer box layer_spin_edit.
    Hook<void(const std::string&)> set_layer_box_text{"set_layer_box_text"};
    // Worksheet drawing properties: fill style, fill colour, drawing mode, background colour
    // (colours packed red + 256 * green + 65536 * blue). Creates the main window on first use.
    Hook<void(int, int, int, int)> set_worksheet_drawing{"set_worksheet_drawing"};

    // Dataset array store: toolbar buttons.
    // Value of toolbar button 1 to 18: 1 while it is down, 0 while it is up.
    Hook<int(int)> toolbar_button_value{"toolbar_button_value"};

    // ---- Simulator input writer ----
    // The progress window ProgressBar: shown modeless with its caption and the range of its bar
    // pbrDataLoad (value 0); the bar's value; hidden and unloaded.
    Hook<void(const std::string&, int, int)> show_progress_window{"show_progress_window"};
    Hook<double()> progress_window_value{"progress_window_value"};
    Hook<void(double)> set_progress_window_value{"set_progress_window_value"};
    Hook<void()> hide_progress_window{"hide_progress_window"};
    // The ground-heat-exchanger generator window, shown from the model dimension dialog.
    Hook<void()> Ground_Heat_Exchanger{"Ground_Heat_Exchanger"};
    // ---- Worksheet display: the main window's worksheet and status line ----
    // The worksheet model_worksheet as a drawing surface (creates the main window on first use).
    Hook<Canvas&()> model_worksheet{"model_worksheet"};
    // Its placement in twips of the client area (Top, Left, Height, Width), visibility, input focus
    // and own mouse pointer (0 default, 2 cross).
    Hook<void(const Window_Rect&)> set_worksheet_rect{"set_worksheet_rect"};
    Hook<void(bool)> set_worksheet_visible{"set_worksheet_visible"};
    Hook<void()> set_worksheet_focus{"set_worksheet_focus"};
    Hook<void(int)> set_worksheet_pointer{"set_worksheet_pointer"};
    // The main window's client area and the heights of Toolbar1 and StatusBar, with the twips per
    // pixel across and down, and the status bar's width in pixels.
    struct Client_Metrics {
        int Client_Width = 0, Client_Height = 0;      // pixels
        double Twips_X = 15, Twips_Y = 15;            // twips per pixel
        double Toolbar_Height = 0, Status_Height = 0; // twips
        int Status_Width = 0;                         // pixels
    };
    Hook<Client_Metrics()> client_metrics{"client_metrics"};
    // Labels of the status line by row: 0 StatusBar_Edit (0 to 4), 1 Value_Display (0 to 10);
    // row 2 index 0 is the Meter. Positions in pixels of the status bar.
    Hook<void(int, int, const std::string&)> set_status_label_text{"set_status_label_text"};
    Hook<void(int, int, bool)> set_status_label_visible{"set_status_label_visible"};
    Hook<void(int, int, int, int)> set_status_label_place{"set_status_label_place"};
    // Width in pixels that a label of the row takes for the text (automatic sizing).
    Hook<int(int, const std::string&)> status_label_text_width{"status_label_text_width"};
    Hook<void()> repaint_status_bar{"repaint_status_bar"};
    // Whether the main window is loaded with its worksheet (the zone drawing draws nothing before).
    // Unfilled: no worksheet.
    Hook<bool()> worksheet_loaded{"worksheet_loaded"};
    // Frees the pointer a zone drawing or node drag confined to the worksheet (when a zone file's
    // load or save drops the zone being drawn). Unfilled: nothing to free.
    Hook<void()> release_zone_pointer{"release_zone_pointer"};
    // The one-value dialog OneValue (caption, prompt, preset text), shown modally: true when the user
    // confirmed a value, which is then in OneValue_Value.
    Hook<bool(const std::string&, const std::string&, const std::string&)> Show_OneValue{"Show_OneValue"};

    // ---- Map windows ----
    // The raster base map's pictures (display/maps/qt/base_map.h): the picture placed as the
    // worksheet's background, the held pictures emptied, a picture file read (raises 481 when it is
    // none).
    Hook<void()> show_base_map_picture{"show_base_map_picture"};
    Hook<void()> release_base_map_pictures{"release_base_map_pictures"};
    Hook<void(const std::string&)> load_base_map_picture{"load_base_map_picture"};
    // Lets waiting window events other than user input run, after each line map and at the end of
    // the line maps' drawing pass.
    Hook<void()> line_map_window_events{"line_map_window_events"};

    // ---- Model import ----
    // The import's modal dialogs Orientation and PropertyZones; the main window repaints after each.
    Hook<void()> Orientation{"Orientation"};
    Hook<void()> PropertyZones{"PropertyZones"};
};

// The process's one set of hooks.
Hooks& hooks();
// Empties every member (tests).
void reset_hooks();

} // namespace qx
