#pragma once
// The splash window logo: one picture box intro showing the program folder's "QXWINTRO.BMP".

#include <QWidget>

class QLabel;

namespace qx::mainwin {

class logo : public QWidget {
    Q_OBJECT
public:
    logo();
    // Loads the picture and takes its size; false when it cannot be loaded.
    bool load_picture(const QString& path);
    QLabel* intro() const { return intro_; }

private:
    QLabel* intro_;
};

} // namespace qx::mainwin
