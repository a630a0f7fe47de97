/*
 * Runs the modal dialog that picks the default model folder and the help format and saves both.
 * dir_path_ holds the chosen folder: a click in the tree writes it directly, while a drive choice
 * and load go through Set_Dir1_Path, and both ways end in Dir1_Change, which brings the drive list
 * and the file list into line. setting_dir_ and the signal blockers keep the dialog's own changes
 * to the lists from coming back as user choices. load has to run before the dialog is shown, since
 * it sets settings_file_, which OK_Click writes to.
 */
#include "core/services/qt/browse.h"

#include "core/services/hooks.h"
#include "core/services/qt/center_window.h"
#include "core/services/settings_files.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/guard.h"
#include "platform/process.h"
#include "platform/qt/modal.h"
#include "platform/runtime_error.h"

#include <QComboBox>
#include <QEvent>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <filesystem>

namespace qx::core {

namespace fs = std::filesystem;

namespace {

// A folder path as the lists show it: absolute, without a trailing "/" (except the root).
std::string folder_text(const std::string& path) {
    // For example "/home/a/../b/" becomes "/home/b/" and then "/home/b". The work is on the text
    // alone, so the disk is not asked and links are not followed.
    std::string p = fs::path(path).lexically_normal().string();
    // The size test stops at one character, so "/" stays "/" and does not become empty.
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

// Raises 76 for an empty path, a missing one and one that is not a folder. With the error code a
// path that cannot be examined counts as no folder too, where the other overload would throw its
// own exception.
void require_folder(const std::string& path) {
    std::error_code ec;
    if (path.empty() || !fs::is_directory(path, ec)) qx::raise(76);
}

} // namespace

Browse::Browse() : QDialog(nullptr) {
    setObjectName(QStringLiteral("Browse"));
    setWindowTitle(QStringLiteral("Set File Manager Path"));
    setModal(true);

    Drive1_ = new QComboBox(this);
    Drive1_->setObjectName(QStringLiteral("Drive1"));

    dirs_ = new QFileSystemModel(this);
    dirs_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    dirs_->setRootPath(QStringLiteral("/"));
    Dir1_ = new QTreeView(this);
    Dir1_->setObjectName(QStringLiteral("Dir1"));
    Dir1_->setModel(dirs_);
    // Leaves only the name column; the model's size, type and date columns are of no use for
    // choosing a folder.
    for (int c = 1; c < dirs_->columnCount(); ++c)
        Dir1_->hideColumn(c);
    Dir1_->header()->hide();
    Dir1_->setMinimumSize(220, 220);

    files_ = new QFileSystemModel(this);
    files_->setFilter(QDir::Files);
    File1_ = new QListView(this);
    File1_->setObjectName(QStringLiteral("File1"));
    File1_->setModel(files_);
    // The file list only shows what the chosen folder holds; no file can be picked in it.
    File1_->setSelectionMode(QAbstractItemView::NoSelection);
    File1_->setMinimumSize(180, 220);

    Frame1_ = new QGroupBox(QStringLiteral("Help File Format"), this);
    Frame1_->setObjectName(QStringLiteral("Frame1"));
    optHtml_ = new QRadioButton(QStringLiteral("Html Help"), Frame1_);
    optHtml_->setObjectName(QStringLiteral("optHtml"));
    optWindows_ = new QRadioButton(QStringLiteral("Windows Help"), Frame1_);
    optWindows_->setObjectName(QStringLiteral("optWindows"));
    auto* frame_layout = new QVBoxLayout(Frame1_);
    frame_layout->addWidget(optHtml_);
    frame_layout->addWidget(optWindows_);

    OK_ = new QPushButton(QStringLiteral("OK"), this);
    OK_->setObjectName(QStringLiteral("OK"));
    OK_->setToolTip(QStringLiteral("Save choosen working directory"));
    OK_->setDefault(true);
    Cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    Cancel_->setObjectName(QStringLiteral("Cancel"));
    Cancel_->setToolTip(QStringLiteral("Quit without saving"));
    Help_ = new QPushButton(QStringLiteral("Help"), this);
    Help_->setObjectName(QStringLiteral("Help"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(File1_, 0, 0, 2, 1);
    grid->addWidget(Drive1_, 0, 1);
    grid->addWidget(Dir1_, 1, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(OK_);
    buttons->addWidget(Cancel_);
    buttons->addWidget(Help_);
    buttons->addStretch();
    buttons->addWidget(Frame1_);
    grid->addLayout(buttons, 0, 2, 2, 1);

    // Only a pick by the user gets here: fill_drives and select_drive_of change the list with its
    // signals blocked.
    connect(Drive1_, &QComboBox::currentIndexChanged, this,
            [this] { guard_event([&] { Drive1_Change(); }); });
    // Has to come after setModel, which gives the view a new selection model; a connection made
    // earlier would listen to the old one.
    connect(Dir1_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // While setting_dir_ is on, the dialog itself is moving the current row and
                // dir_path_ is already right. An invalid row means the tree has lost its current
                // one; dir_path_ is kept so that scroll_to_chosen_folder can find the folder
                // again.
                if (setting_dir_ || !current.isValid()) return;
                guard_event([&] {
                    dir_path_ = folder_text(dirs_->filePath(current).toStdString());
                    Dir1_Change();
                });
            });
    // Rows still arriving, leaving or being sorted in the folder tree move the chosen folder: it is
    // kept in view until the user scrolls, clicks or types in the tree. A folder whose parent
    // changed meanwhile may lose its row and get a new one: the chosen folder is made the current
    // row again. Both come a moment after a change (once it has been laid out), at most every 50 ms
    // however often folders change.
    scroll_timer_ = new QTimer(this);
    scroll_timer_->setSingleShot(true);
    scroll_timer_->setInterval(50);
    connect(scroll_timer_, &QTimer::timeout, this,
            [this] { guard_event([&] { scroll_to_chosen_folder(); }); });
    // A running timer is not started again, so a steady stream of changes cannot put the scroll
    // off for ever: changes at 0, 10 and 40 ms lead to one timeout at about 50 ms.
    const auto moved = [this] {
        if (isVisible() && !scroll_timer_->isActive()) scroll_timer_->start();
    };
    connect(dirs_, &QAbstractItemModel::layoutChanged, this, moved);
    connect(dirs_, &QAbstractItemModel::rowsInserted, this, moved);
    connect(dirs_, &QAbstractItemModel::rowsRemoved, this, moved);
    // Both objects are watched because key presses reach the tree itself, while mouse and wheel
    // events reach its viewport.
    Dir1_->installEventFilter(this);
    Dir1_->viewport()->installEventFilter(this);
    // Covers the scroll bar, whose events pass neither filter. actionTriggered comes from the
    // user's handling of the bar and not from setValue, so the dialog's own scrollTo does not end
    // the following.
    connect(Dir1_->verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this] { scroll_pending_ = false; });
    connect(OK_, &QPushButton::clicked, this, [this] { guard_event([&] { OK_Click(); }); });
    connect(Cancel_, &QPushButton::clicked, this, [this] { guard_event([&] { reject(); }); });
    connect(Help_, &QPushButton::clicked, this, [this] { guard_event([&] { Help_Click(); }); });
}

// Lists each mounted volume's root once, sorted, with "/" added if the system did not report it.
// No drive is left selected; select_drive_of does that once a folder is known.
void Browse::fill_drives() {
    // clear and addItems change the current index; unblocked, they would run Drive1_Change and
    // replace the chosen folder by a drive's root.
    QSignalBlocker block(Drive1_);
    Drive1_->clear();
    QStringList roots;
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes())
        if (v.isValid() && v.isReady() && !roots.contains(v.rootPath())) roots << v.rootPath();
    if (!roots.contains(QStringLiteral("/"))) roots << QStringLiteral("/");
    roots.sort();
    Drive1_->addItems(roots);
    Drive1_->setCurrentIndex(-1);
}

// Shows the volume that holds `path`. A volume missing from the list, such as one mounted after
// fill_drives ran, is added at the end; an empty root adds nothing and leaves no drive selected.
// Blocking the signals keeps Drive1_Change from moving the folder to that volume's root.
void Browse::select_drive_of(const std::string& path) {
    const QString root = QStorageInfo(QString::fromStdString(path)).rootPath();
    QSignalBlocker block(Drive1_);
    int i = Drive1_->findText(root);
    if (i < 0 && !root.isEmpty()) {
        Drive1_->addItem(root);
        i = Drive1_->count() - 1;
    }
    Drive1_->setCurrentIndex(i);
}

void Browse::Set_Dir1_Path(const std::string& path) {
    // Checked before anything is assigned, so a raise leaves dir_path_ and the tree as they were.
    require_folder(path);
    dir_path_ = folder_text(fs::absolute(path).string());
    {
        // Keeps the currentChanged handler out: dir_path_ is already set, and Dir1_Change would
        // otherwise run twice, once from the handler and once below.
        setting_dir_ = true;
        const QModelIndex index = dirs_->index(QString::fromStdString(dir_path_));
        Dir1_->setCurrentIndex(index);
        Dir1_->scrollTo(index, QAbstractItemView::PositionAtCenter);
        setting_dir_ = false;
    }
    follow_chosen_folder();
    Dir1_Change();
}

// Starts the timer even while the dialog is hidden, unlike the handler of model changes, so that
// load can ask for the scroll before the dialog is shown.
void Browse::follow_chosen_folder() {
    scroll_pending_ = true;
    scroll_timer_->start();
}

void Browse::scroll_to_chosen_folder() {
    // The dialog was closed before the timer ran out: the following ends here, and the next
    // Set_Dir1_Path begins it anew.
    if (!isVisible()) {
        scroll_pending_ = false;
        return;
    }
    const QModelIndex index = dirs_->index(QString::fromStdString(dir_path_));
    if (!index.isValid()) return;
    // The row was lost and came back under another index. Making it current is no new choice, so
    // setting_dir_ keeps Dir1_Change from running.
    if (Dir1_->currentIndex() != index) {
        setting_dir_ = true;
        Dir1_->setCurrentIndex(index);
        setting_dir_ = false;
    }
    // scroll_pending_ stays on after the scroll, so later changes in the tree bring the folder
    // back into view again. With the flag off, the current row is still restored but the user's
    // scroll position is left alone.
    if (scroll_pending_) Dir1_->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

// Only takes note that the user has acted; the event is not swallowed here and goes on to the base
// class's filter.
bool Browse::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::KeyPress:
        scroll_pending_ = false;
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void Browse::Set_File1_Path(const std::string& path) {
    require_folder(path);
    file_path_ = folder_text(fs::absolute(path).string());
    // setRootPath makes the model read the folder and returns its index; the view needs that index
    // as its root, or it would go on showing another level of the model.
    File1_->setRootIndex(files_->setRootPath(QString::fromStdString(file_path_)));
}

// The steps are separate so that one failure does not stop the rest: a saved folder that is gone
// raises 76, yet the help format is still read and shown.
void Browse::load() {
    ErrorScope err{"Browse", "Form_Load", Trap::Next};
    err.step([&] {
        fill_drives();
        Center_Window(this);
        settings_file_ = (program_folder() / "qx.ini").string();
    });
    if (Settings_File_Exists(settings_file_)) {
        std::string folder;
        err.step([&] {
            folder = GetModelPath(settings_file_);
            // No default model folder saved yet: the program folder.
            if (folder.empty()) folder = program_folder().string();
        });
        err.step([&] { Set_Dir1_Path(folder); });
        err.step([&] { Set_File1_Path(folder); });
        err.step([&] {
            // The match is exact: any other text, and a format never saved, selects Windows Help.
            if (GetHelpFormat(settings_file_) == "Html")
                optHtml_->setChecked(true);
            else
                optWindows_->setChecked(true);
        });
    } else {
        const std::string folder = program_folder().string();
        err.step([&] { select_drive_of(folder); });
        err.step([&] { Set_Dir1_Path(folder); });
        err.step([&] { Set_File1_Path(folder); });
        err.step([&] { optWindows_->setChecked(true); });
    }
}

// Picking a drive chooses that volume's root folder. Set_Dir1_Path then runs Dir1_Change, which
// sets the drive list with its signals blocked, so the round ends there.
void Browse::Drive1_Change() {
    ErrorScope err{"Browse", "Drive1_Change", Trap::Next};
    err.step([&] { Set_Dir1_Path(Drive1_->currentText().toStdString()); });
}

// Reads dir_path_, so callers set it first. The drive and the files are separate steps: the file
// list follows even if the drive cannot be shown.
void Browse::Dir1_Change() {
    ErrorScope err{"Browse", "Dir1_Change", Trap::Next};
    err.step([&] { select_drive_of(dir_path_); });
    err.step([&] { Set_File1_Path(dir_path_); });
}

void Browse::OK_Click() {
    ErrorScope err{"Browse", "OK", Trap::Next};
    err.step([&] { SaveModelPath(dir_path_, settings_file_); });
    err.step([&] {
        // Help_File is changed along with the saved format, so the choice holds for the current
        // run and not just for the next start.
        State& s = state();
        if (optWindows_->isChecked()) {
            SaveHelpFormat("Windows", settings_file_);
            s.Help_File = (program_folder() / "QX.HLP").string();
        } else {
            SaveHelpFormat("Html", settings_file_);
            s.Help_File = (program_folder() / "QX.CHM").string();
        }
    });
    // A step of its own, so the dialog closes even when a step before it failed.
    err.step([&] { accept(); });
}

void Browse::Help_Click() {
    hooks().Call_Help(85);
}

// Built on first use, which therefore needs the QApplication to exist. Held by a pointer, so no
// static destructor runs on the widget after the application object is gone.
Browse& Browse_Form() {
    static Browse* form = new Browse;
    return *form;
}

void Show_Browse() {
    Browse& b = Browse_Form();
    // Loaded at each opening because the form lives on between them: choices dropped with Cancel
    // are replaced by the saved ones.
    b.load();
    exec_modal(b);
}

} // namespace qx::core
