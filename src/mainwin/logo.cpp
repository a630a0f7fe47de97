/*
 * Builds a frameless splash widget around one label and sizes both to the loaded bitmap; a failed
 * load returns before either is touched, so an earlier picture stays.
 */
#include "mainwin/logo.h"

#include <QLabel>
#include <QPixmap>

namespace qx::mainwin {

logo::logo() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("logo"));
    intro_ = new QLabel(this);
    intro_->setObjectName(QStringLiteral("intro"));
}

bool logo::load_picture(const QString& path) {
    QPixmap picture(path);
    if (picture.isNull()) return false;
    intro_->setPixmap(picture);
    intro_->setGeometry(0, 0, picture.width(), picture.height());
    setFixedSize(picture.size());
    return true;
}

} // namespace qx::mainwin
