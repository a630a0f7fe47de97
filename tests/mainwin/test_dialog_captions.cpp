// Every dialog the menus open shows each caption whole at its opening size and the default font:
// labels, buttons, check boxes, options, frames, tabs, list boxes and table headings, and the
// headings that name columns stand above them. No dialog opens larger than a screen of 1280 x 1024.

#include "common/test_support.h"
#include "core/arrays/dataset_numbers.h"
#include "core/modelfile/status_table.h"
#include "core/services/file_dialogs.h"
#include "core/startup/open_model.h"
#include "core/state/state.h"
#include "main_window_fixture.h"
#include "mainwin/cell_editor.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/qt/modal.h"
#include "platform/qt/qt_ui.h"
#include "structure/qt/transient_data.h"
#include "structure/trace_table.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>

#include <functional>

using namespace qx;
using namespace qx::core;
using qx::test::write_bytes;

namespace {

// Removes the mnemonic marks, which take no width on screen. An ampersand goes only when another
// character than an ampersand follows it, so "&File" gives "File" and "A && B" gives "A & B"; one
// at the very end stays.
QString plain(QString text) {
    text.remove(QRegularExpression(QStringLiteral("&(?=[^&])")));
    return text;
}

std::string where(const QWidget* w) {
    std::string s = w->metaObject()->className();
    if (!w->objectName().isEmpty()) s += " " + w->objectName().toStdString();
    return s;
}

// A widget of `top` whose text is cut adds a line to `faults`.
class CaptionCheck {
public:
    // Keeps a reference to the window, so the window must outlive the check.
    explicit CaptionCheck(QWidget& top) : top_(top) {}

    // One line for each fault, in the order found. Lines from fault() are entered once;
    // heading_above() adds its own directly.
    std::vector<std::string> faults;

    // Measures the window as it opened, then turns each visible tab box through its other pages
    // and measures again. Widgets outside the pages are therefore measured several times, which
    // fault() allows for.
    void run() {
        // Every page of a tab box in turn, its current one last.
        std::vector<QTabWidget*> tabs;
        for (auto* t : top_.findChildren<QTabWidget*>())
            if (t->isVisibleTo(&top_)) tabs.push_back(t);
        // Covers the pages shown at the opening, so the loop below can skip the current page of
        // each box.
        check_all();
        for (QTabWidget* t : tabs) {
            const int current = t->currentIndex();
            for (int i = 0; i < t->count(); ++i) {
                if (i == current) continue;
                t->setCurrentIndex(i);
                // The layout of a page just turned to is settled by events; without this its
                // widgets could be measured at stale sizes.
                QApplication::processEvents();
                check_all();
            }
            // The opening page comes back, since heading_above() looks only at visible labels and
            // runs after this.
            t->setCurrentIndex(current);
        }
    }

    // The part of a label's text `heading` stands above the column of `column` (a widget's name).
    void heading_above(const QString& heading, const char* column) {
        QWidget* col = top_.findChild<QWidget*>(QString::fromLatin1(column));
        if (!col) {
            faults.push_back(std::string("no column ") + column);
            return;
        }
        // The first visible label containing the heading decides the result; later labels with the
        // same words are not looked at.
        for (QLabel* l : top_.findChildren<QLabel*>()) {
            if (!l->isVisibleTo(&top_)) continue;
            const QString text = l->text();
            const auto at = text.indexOf(heading);
            if (at < 0) continue;
            // Finds where the label's text starts from its alignment, then steps over the text
            // before the heading. With contents 200 wide from 0 and a centred text of 120, the
            // text starts at 40; a heading 50 into it and 60 wide starts at 90 and has its middle
            // at 120.
            const QFontMetrics fm(l->font());
            const QRect cr = l->contentsRect();
            const int full = fm.horizontalAdvance(text);
            int start = cr.left() + l->margin();
            if (l->alignment() & Qt::AlignRight)
                start = cr.right() - l->margin() - full;
            else if (l->alignment() & Qt::AlignHCenter)
                start = cr.left() + (cr.width() - full) / 2;
            const int left = l->mapTo(&top_, QPoint(start + fm.horizontalAdvance(text.left(at)), 0)).x();
            const int middle = left + fm.horizontalAdvance(heading) / 2;
            // Label and column may have different parents, so both are mapped to the window's
            // coordinates before they are compared.
            const QRect c(col->mapTo(&top_, QPoint(0, 0)), col->size());
            const int bottom = l->mapTo(&top_, QPoint(0, l->height())).y();
            // Only the heading's middle must lie within the column, so a heading wider than its
            // column still passes. The label may touch the column's top edge but not reach below
            // it.
            if (middle < c.left() || middle > c.right() || bottom > c.top())
                faults.push_back("heading \"" + heading.toStdString() + "\" is not above " + column);
            return;
        }
        faults.push_back("no heading \"" + heading.toStdString() + "\"");
    }

private:
    QWidget& top_;

    void fault(const QWidget* w, const QString& text, const std::string& what) {
        std::string f = where(w) + " \"" + text.toStdString() + "\": " + what;
        // The same widget can be measured once for each tab page, so a line already present is not
        // added again.
        if (std::find(faults.begin(), faults.end(), f) == faults.end()) faults.push_back(f);
    }

    bool shown(const QWidget* w) const {
        // Visibility is asked relative to the window, so a widget counts even while the window
        // itself is hidden; those on tab pages not turned to do not.
        if (!w->isVisibleTo(&top_)) return false;
        // The inner parts of a table, list or combo box (headers, viewport, edit field) are left
        // out, as their owner's check measures them. The walk starts at the parent, so the view or
        // box itself still counts.
        for (const QWidget* p = w->parentWidget(); p && p != &top_; p = p->parentWidget())
            if (qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QComboBox*>(p)) return false;
        return true;
    }

    void check_all() {
        // Each widget gets at most one text check, the first type that matches, and then the check
        // of its place in its parent whatever its type.
        for (QWidget* w : top_.findChildren<QWidget*>()) {
            if (!shown(w)) continue;
            if (auto* l = qobject_cast<QLabel*>(w))
                label(l);
            else if (auto* b = qobject_cast<QAbstractButton*>(w))
                button(b);
            else if (auto* g = qobject_cast<QGroupBox*>(w))
                frame(g);
            else if (auto* t = qobject_cast<QTabBar*>(w))
                tab_bar(t);
            else if (auto* c = qobject_cast<QComboBox*>(w))
                combo(c);
            else if (auto* v = qobject_cast<QTableView*>(w))
                table(v);
            else if (auto* list = qobject_cast<QListView*>(w))
                list_box(list);
            inside_parent(w);
        }
    }

    // A control reaching past the edge of the frame or form that holds it.
    void inside_parent(QWidget* w) {
        QWidget* p = w->parentWidget();
        if (!p || w->isWindow()) return;
        // Content of a scroll area may lie beyond the visible part by design, and a tab bar places
        // its own buttons, so neither is held to its parent's edge.
        for (QWidget* q = p; q && q != &top_; q = q->parentWidget())
            if (qobject_cast<QAbstractScrollArea*>(q) || qobject_cast<QTabBar*>(q)) return;
        if (!(qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QGroupBox*>(w) ||
              qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractItemView*>(w)))
            return;
        // A widget's geometry is given in its parent's coordinates, the same as the parent's rect,
        // so no mapping is needed.
        if (!p->rect().contains(w->geometry())) fault(w, QString(), "reaches past the edge of " + where(p));
        // A control lying over another one of the same frame hides a part of its text.
        for (QObject* o : p->children()) {
            auto* other = qobject_cast<QWidget*>(o);
            if (!other || other == w || !shown(other) || other->isWindow()) continue;
            if (!(qobject_cast<QLabel*>(other) || qobject_cast<QAbstractButton*>(other) ||
                  qobject_cast<QComboBox*>(other) || qobject_cast<QAbstractItemView*>(other)))
                continue;
            // Both controls of a pair come by here as `w`, so comparing their addresses reports
            // the pair once. Rectangles that only touch do not intersect.
            if (w < other && w->geometry().intersects(other->geometry()))
                fault(w, QString(), "overlaps " + where(other));
        }
    }

    void label(QLabel* l) {
        if (l->text().isEmpty()) return;
        const QRect cr = l->contentsRect();
        // Wrapped text has no single width to compare: the height it takes at the label's present
        // width is what must fit.
        if (l->wordWrap()) {
            if (l->heightForWidth(l->width()) > l->height()) fault(l, l->text(), "lines cut at the bottom");
            return;
        }
        const QSize need = l->sizeHint();
        if (need.width() > l->width()) fault(l, l->text(), "too narrow");
        const QFontMetrics fm(l->font());
        const int lines = static_cast<int>(l->text().count(QLatin1Char('\n'))) + 1;
        // Rich text is laid out as a document, so its size hint gives the height; plain text needs
        // its line count times the font height, with one pixel of tolerance. Two lines of 16 need
        // 32: contents 31 high pass, 30 fail.
        if (Qt::mightBeRichText(l->text()) ? need.height() > l->height()
                                           : fm.height() * lines > cr.height() + 1)
            fault(l, l->text(), "too low");
    }

    void button(QAbstractButton* b) {
        const QString text = plain(b->text());
        if (text.isEmpty()) return;
        const QFontMetrics fm(b->font());
        int need = 0;
        // The size hint of a check box or option includes its indicator and the gap beside it. For
        // other buttons the hint may hold more padding than the caption needs, so the need is
        // counted here: a text of 60 with an icon of 16 needs 60 + 8 + 16 + 4 = 88.
        if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b))
            need = b->sizeHint().width();
        else
            need = fm.horizontalAdvance(text) + 8 + (b->icon().isNull() ? 0 : b->iconSize().width() + 4);
        if (need > b->width()) fault(b, text, "too narrow");
        if (fm.height() > b->height()) fault(b, text, "too low");
    }

    void frame(QGroupBox* g) {
        const QString text = plain(g->title());
        if (text.isEmpty()) return;
        // QGroupBox fills its own style option in a protected method, so the parts that decide the
        // title's place are set by hand. The check box is included because it moves the title to
        // the right.
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        opt.lineWidth = 1;
        opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame |
                          (g->isCheckable() ? QStyle::SC_GroupBoxCheckBox : QStyle::SC_None);
        const QRect label =
            g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        if (label.right() > g->width() || QFontMetrics(g->font()).horizontalAdvance(text) > label.width())
            fault(g, text, "title too wide for the frame");
    }

    void tab_bar(QTabBar* t) {
        const int space = t->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, t);
        const QFontMetrics fm(t->font());
        // A tab needs its text plus the style's horizontal padding, and must end inside the bar.
        // right() is the last pixel inside, so in a bar 300 wide a tab ending at 299 fits and one
        // ending at 300 is cut.
        for (int i = 0; i < t->count(); ++i) {
            const QString text = plain(t->tabText(i));
            const QRect r = t->tabRect(i);
            if (r.width() < fm.horizontalAdvance(text) + space || r.right() >= t->width())
                fault(t, text, "tab cut");
        }
    }

    // The shown text of a list box, and each of its choices when it offers no typing.
    void combo(QComboBox* c) {
        // The shown text is taken first because what stands in an editable box need not be one of
        // its items.
        QStringList texts{c->isEditable() ? c->lineEdit()->text() : c->currentText()};
        for (int i = 0; i < c->count(); ++i)
            texts << c->itemText(i);
        // The edit field is asked of the style because the arrow and the frame take part of the
        // box's width. A text must fit there with 4 pixels to spare.
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = c->isEditable();
        opt.frame = c->hasFrame();
        const QRect field =
            c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        for (const QString& text : texts)
            if (QFontMetrics(c->font()).horizontalAdvance(text) + 4 > field.width())
                fault(c, text, "text cut");
    }

    // The header's text of a section and the width and height it needs.
    static QSize heading_size(const QHeaderView* h, int section, QString& text) {
        // `text` is filled for the caller, which skips sections without a heading and names the
        // others in its faults.
        const QAbstractItemModel* m = h->model();
        text = m->headerData(section, h->orientation(), Qt::DisplayRole).toString();
        QFont font = h->font();
        const QVariant f = m->headerData(section, h->orientation(), Qt::FontRole);
        // A font the model gives for this heading replaces the header's own, so it must be taken
        // before the bold below is set.
        if (f.isValid()) font = qvariant_cast<QFont>(f);
        if (h->highlightSections()) font.setBold(true); // the heading above the selection
        const int margin = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        // Line breaks in the heading count: the width is that of the widest line, the height that
        // of all lines. Two lines measuring 50 x 32 with a style margin of 4 need 58 x 40.
        const QSize s = QFontMetrics(font).size(0, text);
        return {s.width() + margin, s.height() + margin};
    }

    void table(QTableView* v) {
        if (!v->model()) return;
        QHeaderView* h = v->horizontalHeader();
        if (h->isVisibleTo(&top_)) {
            for (int c = 0; c < h->count(); ++c) {
                if (h->isSectionHidden(c)) continue;
                QString text;
                const QSize need = heading_size(h, c, text);
                if (text.isEmpty()) continue;
                if (need.width() > h->sectionSize(c)) fault(v, text, "column narrower than its heading");
                if (need.height() > h->height()) fault(v, text, "heading lines cut");
            }
            // The last column, once it is shown, is shown whole.
            int last = h->count() - 1;
            // Ends at -1 when all columns are hidden, and the check below is then passed over.
            while (last >= 0 && h->isSectionHidden(last))
                --last;
            if (last >= 0) {
                const int x = h->sectionViewportPosition(last);
                QString text;
                heading_size(h, last, text);
                // A last column starting beyond the viewport is reached by scrolling and is no
                // fault; one that starts inside must end inside. In a viewport 400 wide, a column
                // of 80 starting at 350 is cut, one starting at 400 is not.
                if (x < v->viewport()->width() && x + h->sectionSize(last) > v->viewport()->width())
                    fault(v, text, "last column cut by the table's edge");
            }
        }
        // A number in a cell stands on one line, whole.
        // The text margins of a cell and its grid line.
        const int margin = 2 * (v->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1) + 2;
        const QFontMetrics cells(v->font());
        // The first 50 rows stand for the table, which keeps the check short on large models.
        // Hidden columns are skipped.
        for (int r = 0; r < std::min(v->model()->rowCount(), 50); ++r)
            for (int c = 0; c < v->model()->columnCount(); ++c) {
                if (h->isSectionHidden(c)) continue;
                const QString text = v->model()->index(r, c).data().toString();
                bool number = false;
                // Only text that converts as a whole is held to the width; words and empty cells
                // do not convert and pass.
                text.toDouble(&number);
                if (number && cells.horizontalAdvance(text) + margin > v->columnWidth(c))
                    fault(v, text, "number wider than its column");
            }
        QHeaderView* rows = v->verticalHeader();
        if (rows->isVisibleTo(&top_)) {
            // Row headings are checked for width only, in the first 200 rows.
            for (int r = 0; r < std::min(rows->count(), 200); ++r) {
                QString text;
                const QSize need = heading_size(rows, r, text);
                if (!text.isEmpty() && need.width() > rows->width()) fault(v, text, "row heading cut");
            }
        }
    }

    // A short list shows every item whole.
    void list_box(QListView* l) {
        if (!l->model()) return;
        const int n = l->model()->rowCount();
        // Lists of more than eight items may scroll. In the shorter ones, the last item's bottom
        // inside the viewport shows that the items above it fit as well.
        if (n == 0 || n > 8) return;
        const QRect last = l->visualRect(l->model()->index(n - 1, 0));
        if (last.bottom() >= l->viewport()->height())
            fault(l, l->model()->index(n - 1, 0).data().toString(), "list shows its items cut");
    }
};

// ---- The dialogs ----

struct Opening {
    const char* name;                // the window's object name (and the case's name)
    std::vector<const char*> clicks; // menu items clicked in turn; the last one opens the window
    // With several clicks this runs after the earlier ones, so it can change the state of an
    // editor they have already opened.
    std::function<void()> prepare{}; // the model state the window needs (before the last click)
    std::vector<std::pair<const char*, const char*>> headings{}; // heading text above a column
    const char* window = nullptr; // the window's object name when it differs from `name`
    // What the user does in the dialog the clicks open to open the window checked, when that is
    // opened from another dialog.
    std::function<void(QDialog&)> inside{};
    bool program_ui = false; // the program's own input and message boxes, not scripted ones
};

// The largest screen a window may need.
constexpr QSize kScreen(1280, 1024);

// A kinetic database of two minerals beside the open model, Quartz active in it.
void kinetic_files() {
    // Writes into the open model's folder, so a model must be open before this is called.
    const std::filesystem::path models = state().Model_Directory;
    write_bytes(models / "components.dat",
                "# header\r\n# species\r\n1\r\n# name\r\n1       Ca+2            1\r\n# minerals\r\n2\r\n"
                "# name\r\n1       Quartz          1 2 3 4 5 6 7 8 x\r\n2       Gypsum          1 2 3 4 5 6 "
                "7 8 x\r\n");
    // Each mineral's row under "param" carries fifteen values, one for each heading after "name";
    // a changed heading row needs both mineral rows changed with it.
    write_bytes(
        models / "kinetik.dat",
        "kinetic rate laws\r\nname Ca\r\nQuartz 1\r\nGypsum 0\r\n\r\ninhibitors\r\nname\r\nQuartz 0\r\n"
        "Gypsum 0\r\nparam\r\nname k_p k_m ap1 am1 ap2 am2 om_p om_m A rev r_tol a_tol r0 om_nuc B\r\n"
        "Quartz -1.5E-12 2 0.5 0.5 0.5 0.5 0.5 0.5 3 -3 3 3 3 0.5 3\r\n"
        "Gypsum 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\r\n");
    std::string nkm;
    // Fifteen header lines put the mineral's name on the sixteenth line of the file.
    for (int i = 0; i < 15; ++i)
        nkm += "header\r\n";
    write_bytes(models / "demo.nkm", nkm + "Quartz\r\n");
}

// GoogleTest finds this by the argument's namespace and prints the case's name; without it a
// failure would show the struct as raw bytes.
void PrintTo(const Opening& o, std::ostream* out) {
    *out << o.name;
}

class DialogCaptions : public qx::test::ModelFolderTest, public ::testing::WithParamInterface<Opening> {
protected:

    void SetUp() override {
        // The base goes first, since the lines below use the model folder and the scripted answers
        // it provides.
        ModelFolderTest::SetUp();
        const std::filesystem::path examples = std::filesystem::path(QX_TEST_DATA) / ".." / ".." / "examples";
        // Subfolders are not copied. copy_file throws on a name that already exists, so the model
        // folder must not hold any of the examples' files yet.
        for (const auto& e : std::filesystem::directory_iterator(examples))
            if (e.is_regular_file()) std::filesystem::copy_file(e.path(), models / e.path().filename());
        // The answer is queued before the click, because the file name is asked for while the
        // click is still running.
        ui_.answer((models / "demo.qx1").string());
        w().click("file_open_model");
        // The real stress-period dialog, whatever an earlier test put in its place.
        mainwin::editor_stand_ins().Transient_data = [] { structure::Show_Transient_data(); };
    }

    // Opens the window as the user does and returns what its captions show cut.
    std::vector<std::string> check(const Opening& o) {
        // Modal dialogs are measured inside the handler while a click is still running; windows
        // that stay open after the clicks are measured afterwards. Both go through check_window,
        // and a window that never came up counts as a fault.
        std::vector<std::string> faults;
        bool seen = false;
        auto check_window = [&](QWidget& top) {
            // Other windows met on the way, such as the dialog that leads to the one checked, are
            // passed over by name.
            if (top.objectName() != QString::fromLatin1(o.window ? o.window : o.name)) return;
            seen = true;
            // The size the window asks for, as its own layout and code give it (the test screen
            // fits nothing).
            const QSize opening = top.size().expandedTo(top.minimumSize()).expandedTo(top.sizeHint());
            // The compared size is the largest of the three in each direction: a window of 600 x
            // 400 with a hint of 640 x 380 counts as 640 x 400. Exactly 1280 x 1024 still passes.
            if (opening.width() > kScreen.width() || opening.height() > kScreen.height())
                faults.push_back("opens " + std::to_string(opening.width()) + " x " +
                                 std::to_string(opening.height()) + ", larger than the screen");
            CaptionCheck c(top);
            c.run();
            for (const auto& [heading, column] : o.headings)
                c.heading_above(QString::fromUtf8(heading), column);
            faults.insert(faults.end(), c.faults.begin(), c.faults.end());
        };
        bool inside = false;
        // Stands in for the user: the dialog is shown, measured and answered with Rejected, as if
        // cancelled. The handler refers to locals of this method, so it must be replaced before
        // the method returns.
        set_modal_handler([&](QDialog& d) {
            d.show();
            QApplication::processEvents();
            check_window(d);
            if (o.inside && !inside && !seen) {
                // Set before the call, because the dialog opened by `inside` comes back into this
                // same handler; otherwise the step could be started again from there.
                inside = true;
                o.inside(d);
            }
            d.hide();
            return int(QDialog::Rejected);
        });
        QtUi program_ui;
        if (o.program_ui) set_ui(&program_ui);
        // Notes the windows already visible, so that the main window is neither measured nor
        // closed with those the clicks open.
        QSet<QWidget*> before;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->isVisible()) before.insert(t);
        for (std::size_t i = 0; i < o.clicks.size(); ++i) {
            // Just before the last click, so the earlier clicks still meet the model as it was
            // opened.
            if (i + 1 == o.clicks.size() && o.prepare) o.prepare();
            w().click(o.clicks[i]);
        }
        QApplication::processEvents();
        // Finds windows that opened without the modal handler. All new ones are closed, whether or
        // not they are the one checked, so none is left for the next case.
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->isVisible() && !before.contains(t)) {
                check_window(*t);
                t->close();
            }
        // The scripted answers must be back before the editor is left below, whose question is
        // answered by script, and before `program_ui` goes out of scope.
        if (o.program_ui) set_ui(&ui_);
        // Leave an editor the clicks opened, saving nothing.
        set_modal_handler([](QDialog&) { return int(QDialog::Rejected); });
        if (state().Editor_State != 0) {
            // Queued ahead of the click, whose question about saving takes it.
            ui_.answer(MsgAnswer::No);
            w().click("File_Leave_Editor");
        }
        set_modal_handler(nullptr);
        if (!seen) faults.push_back("not opened");
        return faults;
    }
};

// One row is one test case. The fields are filled by position, so `{}` holds the place of an
// unused one before a later field. Two rows may click the same item: parameters_time leads to
// Temporal_Discretization, or to GHE_Time once its `prepare` has set the status.
const Opening kDialogs[] = {
    {"Browse", {"file_SetDir"}},
    {"Model_Information", {"file_model_information"}},
    {"Save_Worksheet_Plot", {"file_save_plot_as"}},
    {"PrintPlot", {"file_print_plot"}},
    {"Layer_Type", {"grid_layer_type"}},
    {"SimulationType", {"mnuTypeSettings"}},
    {"Coupling", {"mnuTypeCoupling"}},
    {"TypeInfo", {"mnuTypeInfo"}},
    {"Temporal_Discretization", {"parameters_time"}},
    {"GHE_Time", {"parameters_time"}, [] { Data_Status(2, 5) = 3; }},
    {"OutIter", {"mnuOuterIteration"}},
    {"BiCGStab", {"mnuBiCGStab"}},
    {"Explicit_Implicit", {"mnuTimeExplicitImplicit"}},
    {"PLU", {"mnuTimePLU"}},
    {"ObservationList", {"estimation_observations"}},
    {"RefDens", {"mnuFluidFlowRefDens"}},
    {"PermPor", {"mnuPermPorGS"}},
    {"Heat", {"mnuHeatMatrix"}},
    {"Tracer", {"mnuTransportTracer"}},
    {"TracerIndividual", {"mnuInitTracerIndividual"}},
    {"DiffDisp", {"mnuTransportMatrix"}},
    {"Boxmodel",
     {"mnuTransportBox"},
     {},
     {{"Density [1/m]", "txtDens_0"}, {"Aperture [m]", "txtApert_0"}, {"Tortuosity", "txtTort_0"}}},
    {"SCON_Table", {"mnuTransportReinjectionConc"}, [] { Data_Status(10, 9) = 2; }},
    // Leaving the well editor of a model of three stress periods.
    {"Transient_data",
     {"packages_wel1", "File_Leave_Editor"},
     [] {
         auto& s = state();
         // Only periods 2 and 3 are filled in; the first stays as the model has it. The count of
         // periods is raised to 3 after their values are set.
         for (int p = 2; p <= 3; ++p) {
             s.Period_Active(p) = -1;
             s.Period_Length(p) = 10;
             s.Period_Time_Steps(p) = 1;
         }
         s.Model_Header.NPER = 3;
     }},
    {"DHfluids", {"mnuChemistryFluid"}, [] { Data_Status(10, 13) = 1; }},
    {"React_Kin",
     {"mnuChemistryReaction"},
     [] {
         kinetic_files();
         Data_Status(10, 11) = 2;
         Data_Status(10, 12) = 2;
         Data_Status(10, 13) = 5;
     }},
    {"SerializedRun", {"mnuTervanSerial"}},
    {"PermEstimator", {"mnuToolsPermeabilityEstimation"}},
    {"Parameter_Show_View", {"mnuToolsShowView"}},
    {"View2D", {"mnuToolsShowTemp"}},
    {"ReWrite", {"mnuToolsShowLog"}},
    {"FloWeiPa", {"mnuToolsShowWeighted"}},
    {"Histogram", {"mnuToolsHistogram"}},
    {"ConvertInput", {"mnuToolsConvertInput"}},
    {"ConvertData", {"mnuToolsConvertASCII"}},
    {"ConvertBinary", {"mnuToolsConvertBinary"}},
    {"tal2plt", {"mnuToolsConvertTecPlot"}},
    {"ConvertMayaVi", {"mnuToolsConvertMayaVi"}},
    {"ConvertFormula", {"mnuToolsConvertFormula"}},
    {"CalcArea", {"mnuToolsArea"}},
    {"Matrix", {"value_matrix_browse"}},
    {"Specify_One_Real", {"Parameters_Starting_heads", "value_matrix_reset"}},
    {"TraceCellValue", {"value_trace"}},
    {"maps", {"options_maps"}},
    {"Environment_options", {"options_environment"}},
    {"Environment_options_in_an_editor",
     {"Parameters_Starting_heads", "options_environment"},
     {},
     {},
     "Environment_options"},
    {"About_KDWIN", {"help_about"}},
    {"Mineral", {"mnuChemistryMatrix"}, [] { Data_Status(3, 12) = 2; }},
    {"MineralIndividual", {"mnuChemistryMatrixIndividual"}},
    {"ColorSpecturm",
     {"value_trace"},
     {},
     {},
     nullptr,
     [](QDialog& trace) {
         auto* table = trace.findChild<QTableView*>(QStringLiteral("TDBGrid1"));
         // Emitting the header's signal does what a click on that heading would, without a mouse
         // position. The trace dialog is still shown meanwhile; the handler hides it after this
         // returns.
         emit table->horizontalHeader()->sectionClicked(structure::Trace_Col_Color);
     }},
    {"Fluid_Heat_Production", {"mnuHeatHPF"}, {}, {}, "InputBox", {}, true},
};

TEST_P(DialogCaptions, EveryCaptionIsWholeAtTheOpeningSize) {
    const Opening& o = GetParam();
    std::vector<std::string> faults;
    // An exception becomes a fault line like the others, so the failure names the dialog and what
    // was raised.
    try {
        faults = check(o);
    } catch (const std::exception& e) {
        faults.push_back(std::string("raised ") + e.what());
    }
    std::string all;
    // The faults are joined into one message, so a single run lists all that is cut in the dialog.
    for (const auto& f : faults)
        all += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << o.name << ":" << all;
}

INSTANTIATE_TEST_SUITE_P(MenuDialogs, DialogCaptions, ::testing::ValuesIn(kDialogs),
                         [](const ::testing::TestParamInfo<Opening>& i) {
                             // The names must be unique and hold only letters, digits and
                             // underscores. That is why the second Environment_options row has a
                             // name of its own and gives the window's name separately.
                             return std::string(i.param.name);
                         });

} // namespace
