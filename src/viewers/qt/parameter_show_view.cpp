/*
 * Runs the window in which the user picks a file, a parameter and a section plane and opens the
 * spatial or temporal view. The working state sits in core_, which holds no widgets: handlers
 * write the user's input into it and call it, sync() copies it back to the controls, and core_
 * reaches the window through the callbacks set in the constructor. Load_Parameter_Show_View builds
 * and registers the window and then calls load(), which goes through Initialise. Form_Terminate
 * ends it, together with its views, and may run while loading is still under way.
 */
#include "viewers/qt/parameter_show_view.h"

#include "core/companion/program_outputs.h"
#include "core/services/hooks.h"
#include "core/services/qt/center_window.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/guard.h"
#include "platform/numbers.h"
#include "platform/qt/modal.h"
#include "platform/qt_charts/chart3d.h"
#include "platform/ui.h"
#include "viewers/qt/other_window.h"
#include "viewers/qt/view2d.h"
#include "viewers/qt/view3d.h"
#include "viewers/show2d.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>

namespace qx::viewers {

namespace {

constexpr const char* kModule = "Parameter_Show_View";

// One fixed parameter button: name is the Qt object name by which option() and optParameter_Click
// find it, key the value that goes into Viewed_Key.
struct Fixed_Option {
    const char* name;
    const char* caption;
    const char* key;
};
// The order here is the order on screen. The grid fills downwards in columns of six, so these nine
// and the three buttons made after them fill two columns.
constexpr Fixed_Option kFixed[] = {
    {"optTEMP", "Temperature", "TEMP"}, {"optPRES", "Pressure", "PRES"},     {"optPOR", "Porosity", "POR"},
    {"optDICHTE", "Density", "DICHTE"}, {"optPERM", "Permeability", "PERM"}, {"optVX", "Velocity (X)", "VX"},
    {"optVY", "Velocity (Y)", "VY"},    {"optVZ", "Velocity (Z)", "VZ"},     {"optPHI", "Head", "PHI"},
};

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// An empty path counts as missing without a search, which covers the empty name of a cancelled
// file dialog.
bool file_exists(const std::string& path) {
    return !path.empty() && find_nocase(path).has_value();
}

// Null while no viewer is loaded; returned by reference so that loading and closing can set it.
Parameter_Show_View*& instance() {
    static Parameter_Show_View* form = nullptr;
    return form;
}

} // namespace

// Makes and connects the controls, then gives core_ its callbacks. No file is opened here: load()
// does that after the window is registered, because the loading may close it again.
Parameter_Show_View::Parameter_Show_View() {
    setObjectName(QStringLiteral("Parameter_Show_View"));
    setWindowTitle(QStringLiteral("Spatial Distribution"));
    setModal(false);

    auto* top = new QVBoxLayout(this);
    auto* file_row = new QHBoxLayout;
    file_row->addWidget(new QLabel(QStringLiteral("File :"), this));
    txtInFileName_ = new QLineEdit(this);
    txtInFileName_->setObjectName(QStringLiteral("txtInFileName"));
    file_row->addWidget(txtInFileName_, 1);
    cmdBrowse_ = new QPushButton(QStringLiteral("&Browse ..."), this);
    cmdBrowse_->setObjectName(QStringLiteral("cmdBrowse"));
    file_row->addWidget(cmdBrowse_);
    top->addLayout(file_row);

    auto* parameters = new QGroupBox(QStringLiteral("Parameter to display"), this);
    auto* grid = new QGridLayout(parameters);
    int n = 0;
    for (const Fixed_Option& f : kFixed) {
        auto* o = new QRadioButton(QString::fromUtf8(f.caption), parameters);
        o->setObjectName(QString::fromUtf8(f.name));
        // Row first, then column: the eighth button has n = 7 and lands in row 1 of column 1, both
        // counted from 0.
        grid->addWidget(o, n % 6, n / 6);
        // The clicked signal comes from the user and not from setChecked, so code that checks a
        // parameter button itself also has to call optParameter_Click, as select_optTEMP does
        // below.
        connect(o, &QRadioButton::clicked, this, [this, o] { guard_event([&] { optParameter_Click(o); }); });
        ++n;
    }
    option("optTEMP")->setChecked(true);
    // Button and list share one grid cell and take turns being visible. The list starts hidden;
    // the click handlers swap the two.
    auto list_pair = [&](const char* name, const char* list, const char* caption, QRadioButton*& opt,
                         QComboBox*& box) {
        opt = new QRadioButton(QString::fromUtf8(caption), parameters);
        opt->setObjectName(QString::fromUtf8(name));
        box = new QComboBox(parameters);
        box->setObjectName(QString::fromUtf8(list));
        box->hide();
        grid->addWidget(opt, n % 6, n / 6);
        grid->addWidget(box, n % 6, n / 6);
        ++n;
    };
    list_pair("optCONC", "cboCONC", "Element", optCONC_, cboCONC_);
    list_pair("optCONCM", "cboCONCM", "Mineral", optCONCM_, cboCONCM_);
    optOTHER_ = new QRadioButton(QStringLiteral("Other..."), parameters);
    optOTHER_->setObjectName(QStringLiteral("optOTHER"));
    grid->addWidget(optOTHER_, n % 6, n / 6);
    ++n;
    top->addWidget(parameters);

    // Radio buttons exclude each other within one parent, so the planes need a group box of their
    // own to stay independent of the parameter buttons.
    auto* area = new QGroupBox(QStringLiteral("Area"), this);
    auto* area_row = new QHBoxLayout(area);
    area_row->addWidget(new QLabel(QStringLiteral("Plane:"), area));
    optZtoZ_ = new QRadioButton(QStringLiteral("&X-Y"), area);
    optZtoZ_->setObjectName(QStringLiteral("optZtoZ"));
    optZtoY_ = new QRadioButton(QStringLiteral("X-&Z"), area);
    optZtoY_->setObjectName(QStringLiteral("optZtoY"));
    optZtoX_ = new QRadioButton(QStringLiteral("&Y-Z"), area);
    optZtoX_->setObjectName(QStringLiteral("optZtoX"));
    optZtoZ_->setChecked(true);
    for (QRadioButton* o : {optZtoZ_, optZtoY_, optZtoX_})
        area_row->addWidget(o);
    area_row->addWidget(new QLabel(QStringLiteral("Layer/Row/Column:"), area));
    txtSchichte_ = new QLineEdit(QStringLiteral("1"), area);
    txtSchichte_->setObjectName(QStringLiteral("txtSchichte"));
    area_row->addWidget(txtSchichte_);
    cmdSchichteUp_ = new QPushButton(QString(QChar(0x25B2)), area);
    cmdSchichteUp_->setObjectName(QStringLiteral("cmdSchichteUp"));
    cmdSchichteDown_ = new QPushButton(QString(QChar(0x25BC)), area);
    cmdSchichteDown_->setObjectName(QStringLiteral("cmdSchichteDown"));
    area_row->addWidget(cmdSchichteUp_);
    area_row->addWidget(cmdSchichteDown_);
    top->addWidget(area);
    top->addWidget(build_chart_controls());
    // The boxes got their first texts in build_chart_controls; copying them gives core_ the same
    // values before the first sync().
    core_.txtXScale = txtXScale_->text().toStdString();
    core_.txtYScale = txtYScale_->text().toStdString();

    auto* buttons = new QHBoxLayout;
    cmdShow3D_ = new QPushButton(QStringLiteral("&Apply"), this);
    cmdShow3D_->setObjectName(QStringLiteral("cmdShow3D"));
    buttons->addWidget(cmdShow3D_);
    cmdShow2D_ = new QPushButton(QStringLiteral("Temp. D."), this);
    cmdShow2D_->setObjectName(QStringLiteral("cmdShow2D"));
    Help_ = new QPushButton(QStringLiteral("&Help"), this);
    Help_->setObjectName(QStringLiteral("Help"));
    buttons->addWidget(cmdShow2D_);
    buttons->addStretch(1);
    cmdDefault_ = new QPushButton(QStringLiteral("&Default"), this);
    cmdDefault_->setObjectName(QStringLiteral("cmdDefault"));
    cmdExit_ = new QPushButton(QStringLiteral("E&xit"), this);
    cmdExit_->setObjectName(QStringLiteral("cmdExit"));
    buttons->addWidget(cmdDefault_);
    buttons->addWidget(cmdExit_);
    buttons->addWidget(Help_);
    top->addLayout(buttons);

    connect(cmdBrowse_, &QPushButton::clicked, this, [this] { guard_event([&] { cmdBrowse_Click(); }); });
    connect(optCONC_, &QRadioButton::clicked, this, [this] { guard_event([&] { optCONC_Click(); }); });
    connect(optCONCM_, &QRadioButton::clicked, this, [this] { guard_event([&] { optCONCM_Click(); }); });
    connect(cboCONC_, &QComboBox::activated, this, [this](int i) { guard_event([&] { cboCONC_Click(i); }); });
    connect(cboCONCM_, &QComboBox::activated, this,
            [this](int i) { guard_event([&] { cboCONCM_Click(i); }); });
    connect(optZtoX_, &QRadioButton::clicked, this, [this] { guard_event([&] { optZtoX_Click(); }); });
    connect(optZtoY_, &QRadioButton::clicked, this, [this] { guard_event([&] { optZtoY_Click(); }); });
    connect(optZtoZ_, &QRadioButton::clicked, this, [this] { guard_event([&] { optZtoZ_Click(); }); });
    connect(cmdSchichteUp_, &QPushButton::clicked, this,
            [this] { guard_event([&] { cmdSchichteUp_Click(); }); });
    connect(cmdSchichteDown_, &QPushButton::clicked, this,
            [this] { guard_event([&] { cmdSchichteDown_Click(); }); });
    connect(cmdShow2D_, &QPushButton::clicked, this, [this] { guard_event([&] { cmdShow2D_Click(); }); });
    connect(Help_, &QPushButton::clicked, this, [this] { guard_event([&] { Help_Click(); }); });
    connect(optOTHER_, &QRadioButton::clicked, this, [this] { guard_event([&] { optOTHER_Click(); }); });
    connect(cmdDefault_, &QPushButton::clicked, this, [this] { guard_event([&] { cmdDefault_Click(); }); });
    connect(cmdExit_, &QPushButton::clicked, this, [this] { guard_event([&] { cmdExit_Click(); }); });
    // The filter turns the button's FocusIn into cmdBrowse_GotFocus, which runs before the click
    // does.
    cmdBrowse_->installEventFilter(this);
    connect(cmdShow3D_, &QPushButton::clicked, this, [this] { guard_event([&] { cmdShow3D_Click(); }); });
    // Enter reaches the window only when it holds the focus itself: no button is a default button.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // The filter turns the loss of focus of these two boxes into their LostFocus procedures.
    txtInFileName_->installEventFilter(this);
    txtSchichte_->installEventFilter(this);

    core_.close_windows = [this] { Form_Terminate(); };
    core_.show_plane = [this](const std::string& plane) {
        // A plane other than "X" or "Y" selects the Z button. setChecked sends no clicked signal,
        // so core_ is not called back from here.
        QRadioButton* o = plane == "X" ? optZtoX_ : plane == "Y" ? optZtoY_ : optZtoZ_;
        o->setChecked(true);
    };
    core_.select_optTEMP = [this] {
        option("optTEMP")->setChecked(true);
        optParameter_Click(option("optTEMP"));
    };
    core_.cboCONC_Click = [this](int i) { cboCONC_Click(i); };
    core_.cboCONCM_Click = [this](int i) { cboCONCM_Click(i); };
    core_.Check_for_Time_Files = [this] { Check_for_Time_Files(); };
    core_.LoadINI = [this] { LoadINI(); };
    core_.chart_data = [this](const Section_Grid& g) {
        charts::Chart3D_Grid grid;
        grid.count1 = g.count1;
        grid.count2 = g.count2;
        grid.origin1 = g.origin1;
        grid.origin2 = g.origin2;
        grid.spacing1 = g.spacing1;
        grid.spacing2 = g.spacing2;
        // Negative counts are taken as 0, and the product is formed in size_t so that it cannot
        // overflow an int. A grid of 50 by 30 copies the first 1500 values; g.values must hold at
        // least that many.
        const std::size_t n =
            static_cast<std::size_t>(std::max(g.count1, 0)) * static_cast<std::size_t>(std::max(g.count2, 0));
        grid.values.assign(g.values.data(), g.values.data() + n);
        view3d().Chart3D1()->set_grid(std::move(grid));
    };
    // Published last, when the callbacks are in place for anyone who reaches core_ through
    // current_viewer().
    current_viewer() = &core_;
}

// The 3D view is deleted here unless Form_Terminate has already let go of it. The shared pointer
// is cleared only if it still names this window's core_, since a newer viewer may have registered
// while this one waited for deletion.
Parameter_Show_View::~Parameter_Show_View() {
    delete view3d_.data();
    if (current_viewer() == &core_) current_viewer() = nullptr;
}

// Gives null for an unknown name. The callers here use the result unchecked, so the names they
// pass must stay in step with kFixed.
QRadioButton* Parameter_Show_View::option(const char* name) const {
    return findChild<QRadioButton*>(QString::fromUtf8(name));
}

// Copies core_ to the controls and never the other way. Text typed into a box but not yet handed
// to core_, such as the section number, is overwritten, so handlers store it first.
void Parameter_Show_View::sync() {
    syncing_ = true;
    txtInFileName_->setText(q(core_.txtInFileName));
    txtSchichte_->setText(q(core_.txtSchichte));
    optZtoX_->setEnabled(core_.optZtoX_Enabled);
    optZtoY_->setEnabled(core_.optZtoY_Enabled);
    optZtoZ_->setEnabled(core_.optZtoZ_Enabled);
    optCONC_->setEnabled(core_.optCONC_Enabled);
    optCONCM_->setEnabled(core_.optCONCM_Enabled);
    optCONC_->setText(q(core_.optCONC_Caption));
    optCONCM_->setText(q(core_.optCONCM_Caption));
    // The scale boxes follow the working part only where it set them (a typed value stays).
    if (core_.txtXScale != shown_x_scale_) txtXScale_->setText(q(core_.txtXScale));
    if (core_.txtYScale != shown_y_scale_) txtYScale_->setText(q(core_.txtYScale));
    // Remembers what core_ held last and not what the box shows. That is how a typed scale
    // survives repeated calls until core_ changes its own value.
    shown_x_scale_ = core_.txtXScale;
    shown_y_scale_ = core_.txtYScale;
    for (auto [box, list] : {std::pair{cboCONC_, &core_.cboCONC}, std::pair{cboCONCM_, &core_.cboCONCM}}) {
        QStringList items;
        for (const std::string& s : list->items)
            items << q(s);
        QStringList shown;
        for (int n = 0; n < box->count(); ++n)
            shown << box->itemText(n);
        // The list is refilled only when its entries differ from those in core_.
        if (shown != items) {
            box->clear();
            box->addItems(items);
        }
        // Set after the refill, because clear() drops the current entry and adding to an empty box
        // makes the first one current. An index of -1 shows no entry.
        box->setCurrentIndex(list->index);
    }
    syncing_ = false;
}

void Parameter_Show_View::load() {
    core::Center_Window(this);
    Initialise("3D");
    if (terminated_) return; // the viewer closed itself: nothing more is made
    // Called for its effect: the 3D window has to exist before a plot type is applied to it.
    view3d();
    // Plot type 1 needs both of the first two options checked; otherwise type 0 is used.
    const int plot = chkOptions_[0]->isChecked() && chkOptions_[1]->isChecked() ? 1 : 0;
    OptPlot_Click(plot);
    OptPlot_[static_cast<std::size_t>(plot)]->setChecked(true);
}

// Goes back to the model's default file and, unless stopped, to temperature, plane Z and section
// 1. With "2D" it first looks for time files and leaves the choices alone when there are none; the
// file name has been reset by then.
void Parameter_Show_View::Initialise(const std::string& View) {
    ErrorScope err{kModule, "Initialise", Trap::Dialog,
                   "[Parameter_Show_View] Public Function Initialise(View As String)"};
    bool stop = false;
    err.step([&] {
        const auto& s = core::state();
        sDefaultFile.clear();
        // Drops the last four characters, so "model.nml" becomes "model"; a shorter name is kept
        // whole.
        const std::string stem = s.Model_Path_Name.size() >= 4
                                     ? s.Model_Path_Name.substr(0, s.Model_Path_Name.size() - 4)
                                     : s.Model_Path_Name;
        const auto nlo = find_nocase(stem + core::Result_Extension);
        const auto there = nlo ? look_at(*nlo) : std::nullopt; // beneath the held folder
        // An empty result file is treated like a missing one, and the .nml file becomes the
        // default.
        sDefaultFile = there && there->st_size > 0 ? stem + core::Result_Extension : stem + ".nml";
        Viewed_File = sDefaultFile;
        Viewed_File_Picked = false;
        core_.txtInFileName = Viewed_File;
        if (View == "2D") {
            Check_for_Time_Files();
            // Check_for_Time_Files leaves its answer in the enabled state of the button, which
            // cmdShow2D_Click reads as well.
            if (!cmdShow2D_->isEnabled()) stop = true;
        }
    });
    // A return inside the step would leave just that lambda, so the flag carries the decision out
    // to here.
    if (stop || err.left()) return;
    err.step([&] {
        core_.sLoadedTitle.clear();
        core_.bIniLoading = false;
        core_.bShowPH = 0;
        restart_view();
        Viewed_Key = "TEMP";
        core_.sParameterTitle = "Temperature";
        sOtherKey.clear();
        option("optTEMP")->setChecked(true);
        optZtoZ_->setChecked(true);
        bFileFound = true;
        sync();
        if (!file_exists(core_.txtInFileName)) {
            // Makes cmdBrowse_Click keep asking until an existing file is named or the user
            // cancels, since there is no earlier file to fall back on.
            bFileFound = false;
            const std::string name = core::state().Model_Name.substr(
                0, core::state().Model_Name.size() >= 4 ? core::state().Model_Name.size() - 4 : 0);
            if (ui().message_box("Can't find default input file!\n\r(" + name + ".nlo or " + name +
                                     ".nml)\n\r\rDo you want to browse for other files?",
                                 MsgButtons::YesNo, MsgIcon::None,
                                 "Browse for input file?") == MsgAnswer::Yes)
                cmdBrowse_Click();
            // cmdBrowse_Click checks the chosen file itself, and after No there is nothing to
            // check.
            return;
        }
        core_.CheckFile("FirstLoad");
        sync();
    });
}

// Enables the time view when at least one numbered file exists. The last three characters of the
// path are replaced by 001 to 100: "run.nlo" leads to "run.001", "run.002" and so on, ending at
// the first hit.
void Parameter_Show_View::Check_for_Time_Files() {
    const std::string& f = Viewed_File;
    const std::string base = f.size() >= 3 ? f.substr(0, f.size() - 3) : std::string{};
    bool found = false;
    for (int n = 1; n <= 100 && !found; ++n) {
        const std::string digits = std::to_string(n);
        // The padding needs numbers of at most three digits; a fourth digit would make the
        // unsigned difference wrap to a huge length.
        found = file_exists(base + std::string(3 - digits.size(), '0') + digits);
    }
    cmdShow2D_->setEnabled(found);
}

// Ends the viewer from the close box or from core_. The settings are saved first, while the
// controls and the views still exist, and terminated_ tells a load() in progress to stop. Clearing
// the instance lets the next request build a new window.
void Parameter_Show_View::Form_Terminate() {
    SaveINI();
    terminated_ = true;
    Timer1_->stop();
    hide();
    if (view3d_) {
        view3d_->hide();
        view3d_->deleteLater();
        // Cleared so that the destructor leaves the view to its deferred deletion.
        view3d_ = nullptr;
    }
    Unload_View2D();
    if (hooks().hide_progress_window) hooks().hide_progress_window();
    if (instance() == this) {
        instance() = nullptr;
        // Deferred because the call may come from one of this window's own handlers or from core_,
        // which still run on this object afterwards.
        deleteLater();
    }
}

void Parameter_Show_View::closeEvent(QCloseEvent* event) {
    Form_Terminate();
    event->accept();
}

// ---- The file ----

void Parameter_Show_View::cmdBrowse_Click() {
    ErrorScope err{kModule, "cmdBrowse_Click", Trap::Dialog,
                   "[Parameter_Show_View] Private Sub cmdBrowse_Click()"};
    err.step([&] {
        FileDialogRequest r;
        r.filter = "Tervan Input/Output files (*.nlo;*.nml)|*.nlo;*.nml|All files (*.*)|*.*";
        r.initial_folder = core::state().Model_Directory;
        std::string name = ui().open_file(r).value_or(std::string{});
        bool picked = true;
        if (!file_exists(name)) {
            // With a file already in use, a cancelled or missing choice falls back to Viewed_File
            // and keeps the flag that tells whether it came from the dialog.
            if (bFileFound) {
                ui().message_box("The default file name is - " + txtInFileName_->text().toStdString(),
                                 MsgButtons::OK, MsgIcon::None);
                txtInFileName_->setText(q(Viewed_File));
                name = Viewed_File;
                picked = Viewed_File_Picked;
            } else {
                // Left with an existing file or by Cancel. Cancel returns before anything is
                // stored, so bFileFound stays false and the next browse asks in the same way.
                while (!file_exists(name)) {
                    if (ui().message_box("Do you want to try again?", MsgButtons::RetryCancel,
                                         MsgIcon::Exclamation) == MsgAnswer::Cancel)
                        return;
                    ui().message_box("Please, choose input file name!", MsgButtons::OK, MsgIcon::None);
                    name = ui().open_file(r).value_or(std::string{});
                }
            }
        }
        bFileFound = true;
        core_.txtInFileName = name;
        Viewed_File = name;
        Viewed_File_Picked = picked;
        // Only names chosen in the dialog are reported; the fallback name is not reported again.
        if (picked) user_picked_to_read(name);
        sync();
        core_.CheckFile("FirstLoad");
        // CheckFile works on core_, so a second sync() is needed to show what it changed.
        sync();
        Reload_File = Reload_Data = true;
        core_.sLoadedTitle.clear();
    });
}

// A typed name is taken over only if the file exists. After Retry the wrong text stays, selected
// for typing over; after Cancel the box returns to Viewed_File. In both cases the file in use
// remains the earlier one.
void Parameter_Show_View::txtInFileName_LostFocus() {
    ErrorScope err{kModule, "txtInFileName_LostFocus", Trap::Dialog,
                   "[Parameter_Show_View] Private Sub txtInFileName_LostFocus()"};
    err.step([&] {
        Reload_File = Reload_Data = true;
        const std::string text = txtInFileName_->text().toStdString();
        if (!file_exists(text)) {
            if (ui().message_box(" Wrong file name! Please, enter or choose another file name and try again.",
                                 MsgButtons::RetryCancel, MsgIcon::Exclamation) == MsgAnswer::Retry) {
                txtInFileName_->selectAll();
            } else {
                ui().message_box("The file name is default!", MsgButtons::OK, MsgIcon::None);
                txtInFileName_->setText(q(Viewed_File));
            }
            return;
        }
        Viewed_File = text;
        // A typed name does not count as picked in the dialog, even when it repeats one that was.
        Viewed_File_Picked = false;
        core_.txtInFileName = text;
        core_.CheckFile("FirstLoad");
        sync();
        core_.sLoadedTitle.clear();
    });
}

// ---- The parameter ----

void Parameter_Show_View::optParameter_Click(QRadioButton* o) {
    if (core_.bIniLoading) return;
    // Finds the key by the button's object name. A button not in kFixed leaves Viewed_Key as it
    // is.
    for (const Fixed_Option& f : kFixed)
        if (o->objectName() == QLatin1String(f.name)) Viewed_Key = f.key;
    Reload_Data = true;
}

void Parameter_Show_View::optCONC_Click() {
    if (core_.bIniLoading) return;
    if (core_.cboCONC.index < 0 && !core_.cboCONC.items.empty()) {
        core_.cboCONC.index = 0;
        // Must come before the swap below: cboCONC_Click hides the list and shows the button, so
        // called afterwards it would close the list just opened.
        cboCONC_Click(0);
    }
    optCONC_->hide();
    cboCONC_->show();
}

// Runs for a user's pick and also when core_ sets the choice. An index outside the list keeps the
// former choice and caption. Viewed_Key changes only if the button is checked, so core_ can set an
// entry without switching the parameter shown.
void Parameter_Show_View::cboCONC_Click(int index) {
    if (index >= 0 && index < static_cast<int>(core_.cboCONC.items.size())) {
        core_.cboCONC.index = index;
        core_.optCONC_Caption = core_.cboCONC.items[static_cast<std::size_t>(index)];
    }
    cboCONC_->hide();
    optCONC_->setText(q(core_.optCONC_Caption));
    if (optCONC_->isChecked()) Viewed_Key = "CONC";
    Reload_Data = true;
    optCONC_->show();
}

// The same exchange of button and list as in optCONC_Click, in the same order.
void Parameter_Show_View::optCONCM_Click() {
    if (core_.bIniLoading) return;
    if (core_.cboCONCM.index < 0 && !core_.cboCONCM.items.empty()) {
        core_.cboCONCM.index = 0;
        cboCONCM_Click(0);
    }
    optCONCM_->hide();
    cboCONCM_->show();
}

// Works like cboCONC_Click. Each list keeps its own index and caption, so a choice here outlasts a
// switch to the other list.
void Parameter_Show_View::cboCONCM_Click(int index) {
    if (index >= 0 && index < static_cast<int>(core_.cboCONCM.items.size())) {
        core_.cboCONCM.index = index;
        core_.optCONCM_Caption = core_.cboCONCM.items[static_cast<std::size_t>(index)];
    }
    cboCONCM_->hide();
    optCONCM_->setText(q(core_.optCONCM_Caption));
    if (optCONCM_->isChecked()) Viewed_Key = "CONCM";
    Reload_Data = true;
    optCONCM_->show();
}

void Parameter_Show_View::cmdBrowse_GotFocus() {
    // The settings of the file shown so far are written before another file can be chosen.
    SaveINI();
}

void Parameter_Show_View::optOTHER_Click() {
    ErrorScope err{kModule, "optOTHER_Click", Trap::Dialog,
                   "[Parameter_Show_View] Private Sub optOTHER_Click()"};
    err.step([&] {
        if (core_.bIniLoading) return;
        {
            Other window(txtInFileName_->text().toStdString(), this);
            exec_modal(window);
        }
        // After Cancel this is still the key of the last selection, so that one is taken again. It
        // is empty before a first selection or when Select was pressed with nothing chosen.
        Viewed_Key = Other_Key;
        if (!Viewed_Key.empty()) {
            core_.CheckFile(Viewed_Key);
            sync();
            // CheckFile can fall back to temperature through the select_optTEMP callback, which
            // unchecks this button; the caption then becomes neutral again.
            if (Viewed_Key == "TEMP" && !optOTHER_->isChecked()) {
                optOTHER_->setText(QStringLiteral("Other"));
            } else {
                // The caption has room for eight characters only by this cut; sOtherKey keeps the
                // whole key.
                optOTHER_->setText(q(Viewed_Key.substr(0, 8)));
                sOtherKey = Viewed_Key;
            }
        } else if (sOtherKey.empty()) {
            optOTHER_->setText(QStringLiteral("Other"));
            option("optTEMP")->setChecked(true);
            optParameter_Click(option("optTEMP"));
        }
    });
}

// ---- The section ----

void Parameter_Show_View::restart_view() {
    // Resets the state but not the controls: the caller has to check the Z button and call sync().
    Reload_File = Reload_Data = true;
    core_.sPlane = "Z";
    core_.nSchichte = 1;
    bSpinX = bSpinY = bSpinZ = 0;
    Timer1_->setInterval(kSpinInterval);
    Timer1_->stop();
}

void Parameter_Show_View::plane_clicked(const std::string& plane) {
    ErrorScope err{kModule, "optZto" + plane + "_Click", Trap::Dialog};
    err.step([&] {
        // Handed over first, because the plane procedures of core_ work on its own copy and sync()
        // would otherwise write the old number over the typed one.
        core_.txtSchichte = txtSchichte_->text().toStdString();
        if (plane == "X")
            core_.optZtoX_Click();
        else if (plane == "Y")
            core_.optZtoY_Click();
        else
            core_.optZtoZ_Click();
        sync();
    });
}

void Parameter_Show_View::optZtoX_Click() {
    plane_clicked("X");
}
void Parameter_Show_View::optZtoY_Click() {
    plane_clicked("Y");
}
void Parameter_Show_View::optZtoZ_Click() {
    plane_clicked("Z");
}

// Brings the typed section number into the range from 1 to nSchichteMax and writes the result
// back. With a maximum of 20, "35" becomes 20, while "0" and an empty box become 1.
void Parameter_Show_View::txtSchichte_LostFocus() {
    ErrorScope err{kModule, "txtSchichte_LostFocus", Trap::Dialog};
    err.step([&] {
        const std::string text = txtSchichte_->text().toStdString();
        core_.nSchichte = text.empty() ? std::int16_t{1} : to_int16(read_number(text));
        if (core_.nSchichte > core_.nSchichteMax)
            core_.nSchichte = core_.nSchichteMax;
        else if (core_.nSchichte < 1)
            core_.nSchichte = 1;
        core_.txtSchichte = short_text(core_.nSchichte);
        txtSchichte_->setText(q(core_.txtSchichte));
    });
}

// Counts from core_.nSchichte, which txtSchichte_LostFocus has set from the box, and stops at the
// maximum: with 20 sections, 18 goes to 19, and 19 and 20 both give 20.
void Parameter_Show_View::cmdSchichteUp_Click() {
    if (core_.nSchichte + 1 < core_.nSchichteMax)
        ++core_.nSchichte;
    else
        core_.nSchichte = core_.nSchichteMax;
    core_.txtSchichte = short_text(core_.nSchichte);
    txtSchichte_->setText(q(core_.txtSchichte));
}

// Stops at section 1, where the text is simply written again.
void Parameter_Show_View::cmdSchichteDown_Click() {
    if (core_.nSchichte > 1) --core_.nSchichte;
    core_.txtSchichte = short_text(core_.nSchichte);
    txtSchichte_->setText(q(core_.txtSchichte));
}

void Parameter_Show_View::keyPressEvent(QKeyEvent* event) {
    // The window has no key preview: Enter typed into the file box stays there.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        focusWidget() != txtInFileName_) {
        // Both Enter keys are passed on as character 13, the carriage return.
        int key = 13;
        guard_event([&] { Form_KeyPress(key); });
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Handles three kinds of watched control: the browse button, the number boxes, and the two boxes
// with LostFocus procedures. The section box belongs to both latter kinds: its keys are filtered
// as a number, but its focus is handled at the end.
bool Parameter_Show_View::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cmdBrowse_ && event->type() == QEvent::FocusIn) guard_event([&] { cmdBrowse_GotFocus(); });
    auto* line = qobject_cast<QLineEdit*>(watched);
    // A line edit counts as a number box unless it is the file box, so a new text box that uses
    // this filter must be excepted here.
    const bool number_box = line && line != txtInFileName_;
    if (number_box && event->type() == QEvent::KeyPress &&
        number_key_dropped(line, static_cast<QKeyEvent*>(event)))
        return true;
    if (number_box && line != txtSchichte_) {
        // The mouse press that brings the focus is handled after FocusIn and would undo the
        // selection, so selecting waits for the event loop. Naming the box as context drops the
        // pending call if the box is deleted first.
        if (event->type() == QEvent::FocusIn && !line->text().isEmpty())
            QTimer::singleShot(0, line, [line] { line->selectAll(); });
        else if (event->type() == QEvent::FocusOut)
            guard_event([&] { number_box_LostFocus(line); });
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() == QEvent::FocusOut && !in_lost_focus_) {
        // A message box of the same procedure takes the focus: it does not run the procedure again.
        in_lost_focus_ = true;
        if (watched == txtSchichte_)
            guard_event([&] { txtSchichte_LostFocus(); });
        else if (watched == txtInFileName_)
            guard_event([&] { txtInFileName_LostFocus(); });
        in_lost_focus_ = false;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Temporal view and Help ----

void Parameter_Show_View::cmdShow2D_Click() {
    ErrorScope err{kModule, "cmdShow2D_Click", Trap::Dialog,
                   "[Parameter_Show_View] Public Sub cmdShow2D_Click()"};
    err.step([&] {
        // Returns to the default file and, if it has time files, resets the choices, so the check
        // of Viewed_Key below sees the key as Initialise left it.
        Initialise("2D");
        if (!cmdShow2D_->isEnabled()) {
            ui().beep();
            ui().message_box("No Monitoring Files available.", MsgButtons::OK, MsgIcon::Exclamation,
                             "Temporal Development");
            return;
        }
        ui().set_busy(true);
        // The keys the time view accepts; with another key it opens with PHI after a message.
        static const char* const keys[] = {"PHI",  "VX",   "VY",   "VZ",    "POR",
                                           "PERM", "TEMP", "CONC", "CONCM", "REDOX"};
        bool shown = false;
        for (const char* k : keys)
            shown = shown || Viewed_Key == k;
        if (!shown) {
            ui().message_box(
                "Sorry, but this Parameter can't be shown in Time View. Head will be shown instead. You "
                "may choose another one. For details refer to documentation.",
                MsgButtons::OK, MsgIcon::Exclamation);
            Viewed_Key = "PHI";
        }
        ui().set_busy(false);
        const std::string kept = Viewed_Key;
        Show_View2D();
        // Put back so that a change to Viewed_Key made by the time view does not alter the choice
        // in this window.
        Viewed_Key = kept;
    });
}

void Parameter_Show_View::Help_Click() {
    hooks().Call_Help(70);
}

// ---- The one instance ----

Parameter_Show_View* Load_Parameter_Show_View() {
    if (!instance()) {
        // Registered before load(), because Form_Terminate clears the pointer and schedules the
        // deletion only for the registered window. Loading from the constructor would come too
        // early for that.
        instance() = new Parameter_Show_View();
        instance()->load();
    }
    // A viewer that closed itself during its load has cleared the instance and is being deleted.
    return instance();
}

Parameter_Show_View& Parameter_Show_View_Form() {
    Parameter_Show_View* f = Load_Parameter_Show_View();
    // A reference cannot stand for a missing window, so a viewer that closed during its load ends
    // in an error here, whereas the Show procedures just return.
    if (!f) qx::raise(91, "Object variable or With block variable not set");
    return *f;
}

bool Parameter_Show_View_Loaded() {
    return instance() != nullptr;
}

void Show_Parameter_Show_View() {
    Parameter_Show_View* f = Load_Parameter_Show_View();
    if (!f) return;
    f->show();
    f->raise();
    f->activateWindow();
}

// Opens the time view without showing this window, which is loaded if necessary.
void Parameter_Show_View_cmdShow2D_Click() {
    Parameter_Show_View* f = Load_Parameter_Show_View();
    if (!f) return;
    f->cmdShow2D_Click();
}

// Runs the destructor and not Form_Terminate, so the settings are not saved on this path. The
// destructor does not clear the instance either, which is why the pointer is reset here.
void Unload_Parameter_Show_View() {
    delete instance();
    instance() = nullptr;
}

} // namespace qx::viewers
