#pragma once
// The main window's hourglass while a file operation runs: set on construction when asked, back to
// the default pointer on destruction, also when an error leaves the operation.

#include "platform/ui.h"

namespace qx::core {

class BusyPointer {
public:
    explicit BusyPointer(bool on = true) : on_(on) {
        if (on_) ui().set_busy(true);
    }
    ~BusyPointer() {
        if (on_) ui().set_busy(false);
    }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    bool on_;
};

} // namespace qx::core
