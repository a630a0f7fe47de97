#pragma once
// The look at the keyboard during long drawing (filled into hooks().Poll_Keyboard).
//
// A poll runs the waiting events under a filter: key presses addressed to the main window or its
// children are taken and reported; painting and the window system's bookkeeping go on, so the
// windows stay drawn; timer ticks are skipped (a timer fires again after its interval); every other
// input (mouse, wheel, keys for other windows, window-close requests) is held and delivered, in its
// order, once the work has returned to the event loop. Nothing is discarded and no command starts
// inside the work.

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

namespace qx::core {

class EscapePoll : public QObject {
    Q_OBJECT
public:
    explicit EscapePoll(QWidget* main_window, QObject* parent = nullptr);

    // Runs the waiting events; 27 when Escape was pressed for the main window, another positive
    // code for any other key, 0 for none.
    int poll();

    // Number of input events held for later delivery.
    std::size_t held() const { return held_.size(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool for_main_window(QObject* o) const;
    static bool held_type(int type);
    void post_release();

    QPointer<QWidget> main_;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held_;
    bool polling_ = false;
    bool release_posted_ = false;
    int key_ = 0;
};

} // namespace qx::core
