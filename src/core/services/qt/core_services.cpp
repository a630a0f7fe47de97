/*
 * Fills two hooks: one opens the preferences dialog, the other polls the keyboard and answers 0
 * once the poll object has gone with `main_window`.
 */
#include "core/services/qt/core_services.h"

#include "core/services/hooks.h"
#include "core/services/qt/browse.h"
#include "core/services/qt/escape_poll.h"

#include <QPointer>
#include <QWidget>

namespace qx::core {

void Install_Core_Services(QWidget* main_window) {
    hooks().Show_Browse = [] { Show_Browse(); };
    QPointer<EscapePoll> poll = new EscapePoll(main_window, main_window);
    hooks().Poll_Keyboard = [poll] { return poll ? poll->poll() : 0; };
}

} // namespace qx::core
