/*
 * Builds the main window from the menu and toolbar tables and gives other code named and numbered
 * access to its controls. The constructor makes the menus first, because set_click and set_ticked
 * raise an error for a name not yet registered, and connects the click procedures last. load then
 * starts the timer and sets the first mode. A user's menu click goes through item_triggered to the
 * stored procedure, while ticks and enabled states are kept in maps beside the Qt actions. A
 * single instance is created and loaded by main_window on first use.
 */
#include "mainwin/kdwin.h"

#include "core/startup/recent_files.h"
#include "core/state/state.h"
#include "mainwin/menu_table.h"
#include "mainwin/toolbar_pictures.h"
#include "mainwin/toolbar_table.h"
#include "mainwin/worksheet.h"
#include "mainwin/worksheet_stand_ins.h"
#include "platform/guard.h"
#include "platform/runtime_error.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <cstring>
#include <memory>
#include <utility>

namespace qx::mainwin {

namespace {

QString qs(const char* s) {
    return QString::fromUtf8(s);
}

// A picture of the program folder, or an empty icon when it is missing.
QIcon program_picture(const QString& name) {
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/pictures/") + name;
    QPixmap p(path);
    return p.isNull() ? QIcon() : QIcon(p);
}

std::unique_ptr<kdwin>& instance() {
    static std::unique_ptr<kdwin> w;
    return w;
}

} // namespace

kdwin::kdwin(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("kdwin"));
    setWindowTitle(QStringLiteral("Quorvex"));
    setWindowIcon(program_picture(QStringLiteral("quorvex.png")));

    build_menus();
    build_toolbar();

    auto* centre = new QWidget(this);
    auto* column = new QVBoxLayout(centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The worksheet keeps the size and place the status line routine gives it; it does not stretch.
    auto* area = new QWidget(centre);
    // The area has no layout, so nothing resizes the worksheet inside it. Its stretch factor of 1
    // gives it the spare height, while the status line, added with 0, keeps its fixed height.
    area->setObjectName(QStringLiteral("worksheet_area"));
    worksheet_ = new Worksheet(area);
    column->addWidget(area, 1);
    setCentralWidget(centre);
    // Must run before the next line, since status_bar_ is null until then. The layout makes the
    // status line a child of the centre widget.
    build_status_line();
    column->addWidget(status_bar_, 0);

    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    // One second in milliseconds. Form_Resize restarts the count, and Timer1_Timer stops the timer
    // after its first tick.
    timer1_->setInterval(1000);
    connect(timer1_, &QTimer::timeout, this, [this] { guard_event([this] { Timer1_Timer(); }); });

    connect_clicks();
    resize(1024, 720);
}

void kdwin::load() {
    guard_event([this] {
        auto& s = core::state();
        // A nonzero value makes the next Form_Resize only clear the flag, so that resize does not
        // restart the timer started here.
        s.Resize_Pending = -1;
        timer1_->start();
        core::Load_Window_Settings(-1);
        Set_Main_Mode(1);
        Update_Status_Bar();
    });
}

void kdwin::build_menus() {
    QMenu* menu = nullptr;
    QMenu* submenu = nullptr;
    const auto tree = Menu_Tree();
    // The table is flat and its order carries the nesting: an entry belongs to the latest menu or
    // submenu opened before it. A level 2 entry therefore has to follow a level 1 entry that
    // opened a submenu.
    for (std::size_t i = 0; i < tree.size(); ++i) {
        const Menu_Entry& e = tree[i];
        QAction* a = nullptr;
        if (e.level == 0) {
            menu = menuBar()->addMenu(qs(e.caption));
            menu->setObjectName(qs(e.name));
            menu->setToolTipsVisible(true); // the tool tips set on items (a recent entry's path)
            a = menu->menuAction();
        } else {
            QMenu* parent = e.level == 1 ? menu : submenu;
            // Looks one entry ahead. With levels 0, 1, 2, 2, 1 the second entry becomes a submenu
            // holding the next two, and the last is a plain item of the menu again.
            const bool opens_submenu = e.level == 1 && i + 1 < tree.size() && tree[i + 1].level == 2;
            if (!e.caption) {
                a = parent->addSeparator();
            } else if (opens_submenu) {
                submenu = parent->addMenu(qs(e.caption));
                submenu->setObjectName(qs(e.name));
                a = submenu->menuAction();
            } else {
                a = parent->addAction(qs(e.caption));
            }
        }
        a->setObjectName(qs(e.name));
        if (e.shortcut) a->setShortcut(QKeySequence(qs(e.shortcut)));
        a->setProperty("HelpContextID", e.help_context);
        a->setVisible(!e.hidden);
        // Stored before set_ticked, which looks the item up by name and raises 5 if it is not
        // there.
        items_[e.name] = a;
        set_ticked(e.name, e.ticked);
        // Separators and entries that open a menu get no click connection; their actions are still
        // registered, so they can be hidden or disabled by name.
        if (e.caption && e.level > 0 && !(a->menu())) {
            const std::string name = e.name;
            connect(a, &QAction::triggered, this, [this, name] { item_triggered(name); });
        }
    }
}

void kdwin::build_toolbar() {
    toolbar_ = addToolBar(QStringLiteral("Toolbar1"));
    toolbar_->setObjectName(QStringLiteral("Toolbar1"));
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    toolbar_->setIconSize(QSize(20, 20));
    toolbar_->setToolButtonStyle(Qt::ToolButtonIconOnly);

    QActionGroup* group = nullptr;
    for (const Toolbar_Entry& b : Toolbar_Buttons()) {
        QAction* a = nullptr;
        if (b.style == Button_Style::Separator) {
            a = toolbar_->addSeparator();
            // A separator ends the current group, so Group buttons on its two sides are exclusive
            // among themselves only. Group, Group, Separator, Group makes two action groups.
            group = nullptr;
        } else {
            a = toolbar_->addAction(qs(b.tooltip));
            a->setToolTip(qs(b.tooltip));
            a->setIcon(Toolbar_Icon(b.picture));
            if (b.style == Button_Style::Group) {
                if (!group) group = new QActionGroup(this);
                group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
                a->setCheckable(true);
                group->addAction(a);
            } else if (b.style == Button_Style::Check) {
                a->setCheckable(true);
            }
            // Done before the toggled connection below, so a button down at the start does not
            // tick its Options item. The starting tick comes from the menu table instead.
            a->setChecked(b.down_at_start);
            const int index = b.index;
            // Qt emits triggered for a user's click but not for setChecked, which is why
            // set_button_value can move a button without running its action.
            connect(a, &QAction::triggered, this,
                    [this, index] { guard_event([this, index] { Toolbar1_ButtonClick(index); }); });
        }
        a->setObjectName(QStringLiteral("Toolbar1_%1").arg(b.index));
        a->setProperty("Key", qs(b.key));
        // The input-method buttons and their Options items are ticked alike, however a button
        // changes (entering an editor presses "cell by cell" by itself).
        static const std::pair<const char*, const char*> kModeItems[] = {
            {"cell by cell", "options_input_method_CBC"}, {"zone", "options_input_method_zones"}};
        for (const auto& [key, item_name] : kModeItems)
            if (b.key && std::strcmp(b.key, key) == 0) {
                const std::string name = item_name;
                // toggled is emitted for setChecked as well as for a click, and on release as well
                // as on press, so the item's tick is also cleared when the button goes up.
                connect(a, &QAction::toggled, this, [this, name](bool on) { set_ticked(name, on); });
            }
        buttons_[b.index] = a;
    }

    // The current-layer box, 6 pixels after the last button shown.
    auto* gap = new QWidget(toolbar_);
    gap->setFixedWidth(6);
    toolbar_->addWidget(gap);
    layer_box_ = new QLineEdit(toolbar_);
    layer_box_->setObjectName(QStringLiteral("layer_spin_edit"));
    layer_box_->setToolTip(QStringLiteral("Current Layer"));
    layer_box_->setFixedWidth(48);
    layer_box_->setText(QStringLiteral("1"));
    // The action is kept because a widget in a QToolBar is shown or hidden through its action, not
    // through the widget itself.
    layer_box_action_ = toolbar_->addWidget(layer_box_);
}

void kdwin::build_status_line() {
    status_bar_ = new QWidget(this);
    status_bar_->setObjectName(QStringLiteral("StatusBar"));
    // Two rows of labels placed in pixels by the status line routine: the status fields above, the
    // value fields below; the meter in the upper row.
    const int row_height = fontMetrics().height() + 4;
    // Leaves 3 pixels above and below the rows and 2 between them. With a row height of 20 the
    // rows start at 3 and 25, the second ends at 45, and the total is 48.
    status_bar_->setFixedHeight(2 * row_height + 8);
    for (int i = 0; i < 5; ++i) {
        auto* l = new QLabel(status_bar_);
        l->setObjectName(QStringLiteral("StatusBar_Edit_%1").arg(i));
        l->setFrameShape(QFrame::StyledPanel);
        l->setGeometry(6 + 80 * i, 3, 76, row_height);
        status_edit_[i] = l;
    }
    // The first four fields end at pixel 322; this hidden fifth one would reach 402, still left of
    // the meter at 420.
    status_edit_[4]->setVisible(false);
    for (int i = 0; i < 11; ++i) {
        auto* l = new QLabel(status_bar_);
        l->setObjectName(QStringLiteral("Value_Display_%1").arg(i));
        l->setFrameShape(QFrame::StyledPanel);
        l->setGeometry(6 + 80 * i, row_height + 5, 76, row_height);
        value_display_[i] = l;
    }
    meter_ = new QProgressBar(status_bar_);
    meter_->setObjectName(QStringLiteral("Meter"));
    meter_->setRange(0, 100);
    meter_->setValue(0);
    meter_->setTextVisible(false);
    meter_->setGeometry(420, 3, 120, row_height);
    meter_->setVisible(false);
}

bool kdwin::has_item(const std::string& name) const {
    return items_.count(name) != 0;
}

QAction* kdwin::item(const std::string& name) const {
    const auto it = items_.find(name);
    if (it == items_.end()) qx::raise(5, "The main window has no menu item " + name + ".");
    return it->second;
}

bool kdwin::enabled(const std::string& name) const {
    // Called for its check alone, so that an unknown name raises 5 rather than counting as
    // enabled. A known item without an entry in disabled_ is enabled.
    item(name);
    const auto it = disabled_.find(name);
    return it == disabled_.end() || !it->second;
}

void kdwin::set_enabled(const std::string& name, bool on) {
    item(name)->setEnabled(on);
    disabled_[name] = !on;
}

bool kdwin::ticked(const std::string& name) const {
    item(name);
    const auto it = ticks_.find(name);
    return it != ticks_.end() && it->second;
}

// ticks_ is the record that ticked reads; the action only displays it. Change a tick here and not
// on the action, or item_triggered will put the old one back.
void kdwin::set_ticked(const std::string& name, bool on) {
    QAction* a = item(name);
    ticks_[name] = on;
    // Only a ticked item shows a check box; a click never changes the tick by itself.
    a->setCheckable(on);
    // Follows setCheckable because Qt lets only a checkable action be checked.
    a->setChecked(on);
}

void kdwin::set_click(const std::string& name, std::function<void()> procedure) {
    item(name);
    clicks_[name] = std::move(procedure);
}

// An item with no procedure, or with an empty one, is passed over. There is no guard here, so an
// error in the procedure goes to the code that called click.
void kdwin::click(const std::string& name) {
    item(name);
    const auto it = clicks_.find(name);
    if (it != clicks_.end() && it->second) it->second();
}

void kdwin::item_triggered(const std::string& name) {
    guard_event([&] {
        // Qt has already flipped a checkable item when triggered arrives. The stored tick is put
        // back before the procedure runs, so that only the procedure can change it.
        set_ticked(name, ticks_[name]);
        click(name);
    });
}

QAction* kdwin::button(int index) const {
    if (index < 1 || index > kToolbarButtons) qx::raise(9);
    // The array has 19 places so that the table's indices, which start at 1, are used unshifted;
    // place 0 stays unused.
    return buttons_[index];
}

int kdwin::button_value(int index) const {
    return button(index)->isChecked() ? 1 : 0;
}

void kdwin::set_button_value(int index, int value) {
    QAction* a = button(index);
    // Buttons that cannot stay down are left alone. Pressing one of a group releases the one that
    // was down, as the group is exclusive.
    if (a->isCheckable()) a->setChecked(value != 0);
}

QLabel* kdwin::StatusBar_Edit(int index) const {
    if (index < 0 || index > 4) qx::raise(9);
    return status_edit_[index];
}

QLabel* kdwin::Value_Display(int index) const {
    if (index < 0 || index > 10) qx::raise(9);
    return value_display_[index];
}

kdwin& main_window() {
    auto& w = instance();
    if (!w) {
        // The instance is stored before load runs, so code called from load that asks for
        // main_window gets this window instead of creating a second one.
        w = std::make_unique<kdwin>();
        w->load();
    }
    return *w;
}

kdwin* loaded_main_window() {
    return instance().get();
}

// Pointers and references obtained earlier to the window or its controls are invalid after this.
void unload_main_window() {
    instance().reset();
}

} // namespace qx::mainwin
