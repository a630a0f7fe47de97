// The three user-interface modes of the main window: 1 no editor, 2 mesh-size editing,
// 3 dataset editor.

#include "core/startup/recent_files.h"
#include "core/state/state.h"
#include "mainwin/kdwin.h"
#include "mainwin/toolbar_table.h"
#include "mainwin/worksheet.h"
#include "mainwin/worksheet_stand_ins.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/runtime_error.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>

#include <initializer_list>
#include <optional>

namespace qx::mainwin {

namespace {

// Menus shown only in mode 1; the editor modes hide them and show kEditorMenus instead.
constexpr const char* kModelMenus[] = {"menu_grid",       "mnuType",     "mnuTime",
                                       "menu_parameters", "mnuHeat",     "mnuTransport",
                                       "mnuChemistry",    "menu_models", "menu_tools"};
constexpr const char* kEditorMenus[] = {"menu_value", "menu_options"};
constexpr const char* kValueItems[] = {"value_matrix_browse", "value_matrix_reset", "value_zones",
                                       "value_trace", "Values_Results_Extractor"};
constexpr int kDigitizerDataset = 97;

// Buttons are numbered from 1 but the table starts at 0, so button 1 is entry 0. An index of 0
// would read before the table.
bool is_separator(int index) {
    return Toolbar_Buttons()[index - 1].style == Button_Style::Separator;
}

// Strips spaces only, not tabs; a text of nothing but spaces becomes empty, and " a b " becomes "a
// b".
std::string trim_blanks(const std::string& s) {
    const std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

} // namespace

// Switches menus, toolbar, status bar and shared state together. For mode 3 the caller must
// already have set the model header, Data_Layer_Count, Edit_Dataset and Parameter_Array_No, since
// they size the array and choose the items. An error in storing the contour setting is thrown only
// at the end, when the new mode is already in force.
void kdwin::Set_Main_Mode(std::int16_t Mode) {
    // Any other number leaves the window and the state untouched.
    if (Mode < 1 || Mode > 3) return;
    auto& s = core::state();
    std::optional<RuntimeError> unsaved;

    auto visible = [this](const char* name, bool on) { item(name)->setVisible(on); };
    auto enabled = [this](const char* name, bool on) { set_enabled(name, on); };
    // The two groups of menus are always opposites, so one flag sets both.
    auto menus = [&](bool model_menus) {
        for (const char* m : kModelMenus)
            visible(m, model_menus);
        for (const char* m : kEditorMenus)
            visible(m, !model_menus);
    };
    // Recent models are hidden in the editors, where opening another model is disabled as well.
    auto hide_recent = [&] {
        for (int i = 0; i < 4; ++i)
            visible(core::Recent_Item_Name(i).c_str(), false);
        visible(core::kRecentSeparator, false);
    };
    // Toolbar: release (except `keep`), hide every button but the separators, show `shown`.
    auto toolbar = [&](bool release, std::initializer_list<int> keep, std::initializer_list<int> shown) {
        // With `release` false this loop does nothing and the buttons keep their pressed state,
        // even those hidden below.
        for (int i = 1; i <= kToolbarButtons && release; ++i)
            if (std::find(keep.begin(), keep.end(), i) == keep.end()) set_button_value(i, 0);
        for (int i = 1; i <= kToolbarButtons; ++i)
            if (!is_separator(i)) button(i)->setVisible(false);
        // Runs after the hiding loop, so `shown` is the complete set of visible buttons besides
        // the separators.
        for (int i : shown)
            button(i)->setVisible(true);
    };
    // Shows panels 0 to 3 only; mode 1 hides 0 to 4, so panel 4 is not brought back here.
    auto status_labels_shown = [&] {
        for (int i = 0; i <= 3; ++i)
            StatusBar_Edit(i)->setVisible(true);
    };

    if (Mode == 1) {
        s.Digitizer_Active = 0;
        s.Backup_Pending = -1;
        s.Editor_State = -1;
        // Shrinks the editor's layer array to a token size; mode 3 gives it the model's size
        // again.
        s.Layer_Data.redim({0, 1}, {0, 1}, {0, 1});
        menus(true);
        enabled("file_new_model", true);
        enabled("file_open_model", true);
        // Both replace the open model's files: never while an editor holds its working copies.
        enabled("file_save_model_as", true);
        enabled("file_import_model", true);
        enabled("file_save_plot_as", false);
        enabled("file_print_plot", false);
        enabled("file_animation", false);
        visible("file_exit", true);
        visible("File_Leave_Editor", false);
        bool any = false;
        for (int i = 0; i < 4; ++i) {
            const std::string name = core::Recent_Item_Name(i);
            // An entry without a stored path is skipped. With two paths stored, those two items
            // and the separator appear; with none, the separator is not shown either.
            if (trim_blanks(item(name)->data().toString().toStdString()).empty()) continue;
            visible(name.c_str(), true);
            any = true;
        }
        if (any) visible(core::kRecentSeparator, true);
        toolbar(false, {}, {1});
        layer_box_action_->setVisible(false);
        layer_box_->setText(QStringLiteral("1"));
        for (int i = 0; i <= 4; ++i)
            StatusBar_Edit(i)->setVisible(false);
        for (int i = 0; i <= 10; ++i) {
            Value_Display(i)->setVisible(false);
            Value_Display(i)->setText(QString());
        }
        // Without a model file there is nowhere to store the contour switch, and the flags in
        // memory stay as they are.
        if (!s.Model_File.empty()) {
            s.Show_Contours = 0;
            s.Contour_Display = s.Show_Contours;
            // One key of the model file; the rest of the file stays as it is. A file that cannot be
            // written is named to the caller once the mode is complete, so that no editor stays
            // open for a switch of the display.
            const auto file = resolve_nocase(s.Model_File);
            try {
                ProfileFile model(file);
                model.write_text("GRID_APPEARANCE", "CONTOURS", "0");
                model.save();
            } catch (const RuntimeError& e) {
                // Keeps the error number and adds the setting and the file to the text, so the
                // caller can tell the user what was not stored.
                unsaved = RuntimeError(e.number(), "The display setting CONTOURS cannot be stored in " +
                                                       file.string() + ": " + e.text());
            }
        }
        worksheet_->setVisible(false);
    } else if (Mode == 2) {
        // 0 marks mesh-size editing; mode 3 sets 1 and mode 1 sets -1. Other commands, such as
        // Value_Boreholes_Click, choose their redraw by it.
        s.Editor_State = 0;
        menus(false);
        enabled("file_new_model", false);
        enabled("file_open_model", false);
        enabled("file_save_model_as", false);
        enabled("file_import_model", false);
        enabled("file_save_plot_as", false);
        enabled("file_print_plot", true);
        visible("file_exit", false);
        visible("File_Leave_Editor", true);
        hide_recent();
        for (const char* n : kValueItems)
            enabled(n, false);
        enabled("value_points", false);
        enabled("options_display_mode", false);
        enabled("options_input_method", false);
        // Releases all buttons first, so the presses of 4 and 15 below must follow this call or
        // they would be lost.
        toolbar(true, {}, {2, 4, 6, 7, 11, 12, 17});
        layer_box_action_->setVisible(true);
        set_button_value(4, 1);
        // Button 15 is pressed although it is not among those shown in this mode.
        set_button_value(15, 1);
        status_labels_shown();
        Show_Cell_Values();
    } else {
        // Sized before anything else changes, so a failure here leaves the previous mode in place.
        // Columns and rows run from index 0, layers from 1.
        s.Layer_Data.redim({0, s.Model_Header.NCOL}, {0, s.Model_Header.NROW}, {1, s.Data_Layer_Count});
        s.Editor_State = 1;
        menus(false);
        enabled("file_new_model", false);
        enabled("file_open_model", false);
        enabled("file_save_model_as", false);
        enabled("file_import_model", false);
        enabled("file_save_plot_as", true);
        enabled("file_print_plot", true);
        // Animation is offered for dataset 83 alone.
        enabled("file_animation", s.Edit_Dataset == 83);
        visible("file_exit", false);
        visible("File_Leave_Editor", true);
        for (const char* n : kValueItems)
            enabled(n, true);
        enabled("value_points", s.Parameter_Array_No(1) == kDigitizerDataset);
        hide_recent();
        enabled("options_display_mode", true);
        enabled("options_input_method", true);
        // Buttons 14 and 15 keep their state through the release: if 15 was pressed on entry, it
        // is still pressed when the toolbar appears.
        toolbar(true, {14, 15}, {2, 4, 6, 7, 9, 10, 14, 15, 17, 18});
        layer_box_action_->setVisible(true);
        layer_box_->setText(QStringLiteral("1"));
        set_button_value(4, 1);
        set_button_value(9, 1);
        status_labels_shown();
        Show_Cell_Values();
        // For dataset 97, button 5 takes the place of 17 and 18. This has to follow the toolbar
        // call, which shows those two and hides 5.
        if (s.Parameter_Array_No(1) == kDigitizerDataset) {
            button(17)->setVisible(false);
            button(18)->setVisible(false);
            button(5)->setVisible(true);
        }
    }
    update();
    // Thrown last, so a caller that catches it finds the switch to mode 1 complete and must not
    // treat it as undone.
    if (unsaved) throw *unsaved;
}

} // namespace qx::mainwin
