/*
 * Checks the polling that lets long work be stopped from the keyboard, at two levels. The first
 * fixture feeds Check_Escape_Progress scripted key codes through the Poll_Keyboard hook and looks
 * at its result, the step it remembers and the recorded interface calls. The second posts Qt
 * events to a shown window and checks what EscapePoll takes, holds back or lets through; running
 * the event loop afterwards shows that held events still arrive.
 */
#include "core/services/escape_progress.h"
#include "core/services/qt/escape_poll.h"

#include "core/core_fixture.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

#include <deque>

namespace qx::core {
namespace {

// Each poll takes one code off the front of keys, and an empty queue answers 0 for no key, so
// keys.size() tells whether a poll took place.
struct EscapeProgressTest : test::CoreFixture {
    std::deque<int> keys;
    void SetUp() override {
        CoreFixture::SetUp();
        hooks().Poll_Keyboard = [this] {
            if (keys.empty()) return 0;
            int k = keys.front();
            keys.pop_front();
            return k;
        };
    }
    std::vector<int> progress_shown() const {
        std::vector<int> v;
        for (const auto& c : ui.of_kind("progress"))
            v.push_back(c.value);
        return v;
    }
};

TEST_F(EscapeProgressTest, StepsOfFiveAndTheCapAt100) {
    std::int16_t last = 0, current = 4;
    // The 27 stays queued at 4, which is short of the step at 5; at 5 the same key is polled and
    // stops the work.
    keys = {27};
    EXPECT_FALSE(Check_Escape_Progress(last, current)); // below the next step: no poll
    EXPECT_EQ(keys.size(), 1u);
    current = 5;
    EXPECT_TRUE(Check_Escape_Progress(last, current));
    EXPECT_EQ(last, 5);

    // 130 is written back to current as 100. The progress list then holds 5 and 100, so the call
    // at 4 showed nothing.
    last = 100;
    current = 130;
    EXPECT_FALSE(Check_Escape_Progress(last, current));
    EXPECT_EQ(current, 100);
    EXPECT_EQ(last, 100);
    EXPECT_EQ(progress_shown(), (std::vector<int>{5, 100}));
}

TEST_F(EscapeProgressTest, OtherKeysBeepAndTheWorkGoesOn) {
    std::int16_t last = 0, current = 10;
    keys = {'A'};
    EXPECT_FALSE(Check_Escape_Progress(last, current));
    EXPECT_EQ(ui.beeps(), 1);
    current = 20;
    EXPECT_FALSE(Check_Escape_Progress(last, current)); // no key waiting
    EXPECT_EQ(ui.beeps(), 1);

    // The step from 20 to 30 is due, yet an unset hook has to count as no key pressed.
    hooks().Poll_Keyboard.reset(); // no window to look at
    current = 30;
    EXPECT_FALSE(Check_Escape_Progress(last, current));
}

// A main window with a button, and the poll over it.
struct EscapePollTest : test::CoreFixture {
    QWidget main;
    // Owned by main through its Qt parent, so nothing here deletes it.
    QPushButton* button = new QPushButton("Go", &main);
    EscapePoll poll{&main};
    int clicks = 0;

    void SetUp() override {
        CoreFixture::SetUp();
        (new QVBoxLayout(&main))->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        main.show();
        QApplication::processEvents();
    }
    // The events are only queued here; Qt owns and deletes them after postEvent, so they must come
    // from new.
    void post_key(QObject* to, int key) {
        QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
        QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
    }
    void post_click(QWidget* w) {
        const QPointF at(w->width() / 2.0, w->height() / 2.0);
        for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(
                w, new QMouseEvent(type, at, w->mapToGlobal(at), Qt::LeftButton,
                                   type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                   Qt::NoModifier));
    }
    // The event loop after the work.
    void after_work() {
        // Handling one event can post others, so a single round might not bring everything to its
        // end.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
};

TEST_F(EscapePollTest, TakesKeysForTheMainWindow) {
    post_key(button, Qt::Key_A);
    post_key(button, Qt::Key_Escape);
    // Both key pairs are taken by one poll: Escape wins over the A posted before it and is
    // translated to 27, which is not the value of Qt::Key_Escape.
    EXPECT_EQ(poll.poll(), 27);
    EXPECT_EQ(poll.poll(), 0); // taken: the next drawing is not stopped
    post_key(&main, Qt::Key_B);
    EXPECT_EQ(poll.poll(), Qt::Key_B);
    EXPECT_EQ(poll.held(), 0u);
}

TEST_F(EscapePollTest, OtherInputWaitsUntilTheWorkIsDone) {
    QWidget other;
    other.show();
    QApplication::processEvents();
    post_click(button);
    post_key(&other, Qt::Key_Escape); // for another window: not ours to take
    EXPECT_EQ(poll.poll(), 0);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(poll.poll(), 0); // still held across polls
    EXPECT_EQ(clicks, 0);
    // Press and release of the click, plus press and release of the key for the other window.
    EXPECT_EQ(poll.held(), 4u);
    after_work();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(poll.held(), 0u);
}

TEST_F(EscapePollTest, CloseRequestsAndTimersWait) {
    int ticks = 0;
    QTimer timer;
    // With interval 0 the timer is due on each pass of the event loop, so a poll that let timers
    // through would show in ticks.
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    // The window handle exists because SetUp has already shown main.
    QCoreApplication::postEvent(main.windowHandle(), new QCloseEvent);
    poll.poll();
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(main.isVisible());
    after_work();
    EXPECT_GT(ticks, 0);
    EXPECT_FALSE(main.isVisible());
}

TEST_F(EscapePollTest, PaintingGoesOn) {
    struct Counting : QWidget {
        int paints = 0;
        void paintEvent(QPaintEvent*) override { ++paints; }
    };
    auto* sheet = new Counting;
    sheet->setMinimumSize(40, 40);
    main.layout()->addWidget(sheet);
    sheet->show();
    after_work();
    ASSERT_GT(sheet->paints, 0);
    const int before = sheet->paints;
    // update() only schedules a paint, so the higher count must come from inside poll().
    sheet->update();
    poll.poll();
    EXPECT_GT(sheet->paints, before);
}

} // namespace
} // namespace qx::core
