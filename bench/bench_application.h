#pragma once
// The one application object of the benchmarks that need widgets, made on first use with the
// offscreen platform. Every such benchmark calls this, so the process never holds two.

#include <QApplication>

#include <QtGlobal>

namespace qx::bench {

inline QApplication& application() {
    static int argc = 1;
    static char name[] = "qx_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

} // namespace qx::bench
