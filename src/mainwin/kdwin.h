#pragma once
// The main window.

#include <QMainWindow>

class QProgressBar;

namespace qx::mainwin {

class kdwin : public QMainWindow {
    Q_OBJECT
public:
    explicit kdwin(QWidget* parent = nullptr);

    QProgressBar* Meter() const { return meter_; }

private:
    QProgressBar* meter_;
};

} // namespace qx::mainwin
