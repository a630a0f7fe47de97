#pragma once
// The preferences dialog "Set File Manager Path": the default model folder of the file dialogs and
// the help format, kept in qx.ini. Qt's file-system views stand in for the drive, folder and file
// lists: the drive list holds the mounted volumes, the folder list is a folder tree, the file list
// shows the chosen folder's files.

#include <QDialog>

#include <string>

class QComboBox;
class QFileSystemModel;
class QGroupBox;
class QListView;
class QPushButton;
class QRadioButton;
class QTimer;
class QTreeView;

namespace qx::core {

class Browse : public QDialog {
    Q_OBJECT
public:
    Browse();

    // Form_Load: run by the opener each time the dialog is loaded.
    void load();

    void Drive1_Change();
    void Dir1_Change();
    void OK_Click();
    void Help_Click();

    // The folder list's path (Dir1.Path); setting it to a missing folder raises 76 and changes
    // nothing, otherwise the folder list follows and Dir1_Change runs.
    const std::string& Dir1_Path() const { return dir_path_; }
    void Set_Dir1_Path(const std::string& path);
    // The file list's folder (File1.Path); a missing folder raises 76.
    const std::string& File1_Path() const { return file_path_; }
    void Set_File1_Path(const std::string& path);

private:
    void select_drive_of(const std::string& path);
    void fill_drives();
    // The folder tree fills itself in the background, and rows added or sorted above the chosen
    // folder move it. It is scrolled into view again after each change until the user scrolls,
    // clicks or types in the tree, or the dialog closes; and made the current row again where a
    // change took its row away.
    void follow_chosen_folder();
    void scroll_to_chosen_folder();
    bool eventFilter(QObject* watched, QEvent* event) override;

    QComboBox* Drive1_;
    QTreeView* Dir1_;
    QListView* File1_;
    QFileSystemModel* dirs_;
    QFileSystemModel* files_;
    QGroupBox* Frame1_;
    QRadioButton* optHtml_;
    QRadioButton* optWindows_;
    QPushButton* OK_;
    QPushButton* Cancel_;
    QPushButton* Help_;
    std::string settings_file_;
    std::string dir_path_;
    std::string file_path_;
    bool setting_dir_ = false;
    bool scroll_pending_ = false;
    QTimer* scroll_timer_;
};

// The one preferences dialog of the run.
Browse& Browse_Form();

// Loads the preferences dialog and shows it modally.
void Show_Browse();

} // namespace qx::core
