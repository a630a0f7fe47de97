#pragma once
// The main window kdwin: menu bar, toolbar with the current-layer box, worksheet and status line.
// Menu items and menus are reached by their control names, toolbar buttons by index 1 to 18.

#include <QMainWindow>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTimer;
class QToolBar;

namespace qx::mainwin {

class Worksheet;

class kdwin : public QMainWindow {
    Q_OBJECT
public:
    explicit kdwin(QWidget* parent = nullptr);

    // Form_Load: run by the opener when it loads the window.
    void load();

    // ---- Menu items by control name (menus included: their menu-bar entries) ----
    bool has_item(const std::string& name) const;
    // The item; an unknown name raises 5.
    QAction* item(const std::string& name) const;
    // The item's own enabled state (Qt reports a hidden item as disabled; this does not).
    bool enabled(const std::string& name) const;
    void set_enabled(const std::string& name, bool on);
    bool ticked(const std::string& name) const;
    void set_ticked(const std::string& name, bool on);
    // The click procedure of an item (replaces an earlier one). Items without one do nothing.
    void set_click(const std::string& name, std::function<void()> procedure);
    // Runs the item's click procedure, as its caller's code does (whatever the item's state).
    void click(const std::string& name);

    // ---- Toolbar ----
    // Button 1 to 18 (separators included); another index raises 9.
    QAction* button(int index) const;
    // 1 while the button is down, 0 while it is up.
    int button_value(int index) const;
    // Presses (1) or releases (0) the button without running its action.
    void set_button_value(int index, int value);
    void Toolbar1_ButtonClick(int index);

    // ---- Controls ----
    QToolBar* Toolbar1() const { return toolbar_; }
    QLineEdit* layer_spin_edit() const { return layer_box_; }
    QAction* layer_box_action() const { return layer_box_action_; }
    Worksheet* model_worksheet() const { return worksheet_; }
    QWidget* StatusBar() const { return status_bar_; }
    QLabel* StatusBar_Edit(int index) const; // 0 to 4; another index raises 9
    QLabel* Value_Display(int index) const;  // 0 to 10; another index raises 9
    QProgressBar* Meter() const { return meter_; }
    QTimer* Timer1() const { return timer1_; }

    // ---- Procedures of the window ----
    // Mode 1 completes even when the model file cannot take its display key; the failure, naming
    // the file, then goes to the caller.
    void Set_Main_Mode(std::int16_t Mode);
    void Form_Resize();
    void Timer1_Timer();
    void CSForm1_Event11();
    // X and Y in twips of the client area below the menu bar; Button 2 is the right button,
    // Shift 1 the Shift key alone.
    void Form_MouseDown(int Button, int Shift, double X, double Y);
    // The close handler; returns Cancel (true keeps the window open).
    bool Form_Unload();
    void file_exit_Click();
    void help_about_Click();
    void help_contents_Click();
    void help_search_for_help_on_Click();
    void options_display_mode_global_Click();
    void options_display_mode_local_Click();
    void options_input_method_zones_Click();
    void options_input_method_CBC_Click();

    // The two steps around a modal dialog of the window's own commands.
    void Before_Modal_Dialog();
    void After_Modal_Dialog();

    // Twips per screen pixel for this window's screen (15 at 96 dots per inch).
    double twips_per_pixel() const;

    // What ends the program after Exit or a close (tests replace it).
    static void set_end_program(std::function<void()> end);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void build_menus();
    void build_toolbar();
    void build_status_line();
    void connect_clicks();
    void item_triggered(const std::string& name);
    void erase_cell_cursor();
    void restore_cell_cursor();
    void option_switch(const char* item_name, int button_index);
    void end_program();

    std::unordered_map<std::string, QAction*> items_;
    std::unordered_map<std::string, bool> ticks_;
    std::unordered_map<std::string, bool> disabled_;
    std::unordered_map<std::string, std::function<void()>> clicks_;

    QToolBar* toolbar_ = nullptr;
    std::array<QAction*, 19> buttons_{};
    QLineEdit* layer_box_ = nullptr;
    QAction* layer_box_action_ = nullptr;
    Worksheet* worksheet_ = nullptr;
    QWidget* status_bar_ = nullptr;
    std::array<QLabel*, 5> status_edit_{};
    std::array<QLabel*, 11> value_display_{};
    QProgressBar* meter_ = nullptr;
    QTimer* timer1_ = nullptr;
};

// The one main window: created and loaded on first use.
kdwin& main_window();
// The main window when it exists, else nullptr.
kdwin* loaded_main_window();
// Destroys the main window (tests; the next main_window() creates and loads a new one).
void unload_main_window();

} // namespace qx::mainwin
