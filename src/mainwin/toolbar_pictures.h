#pragma once
// The toolbar's pictures, drawn as vector figures on a 20 x 20 grid so they stay sharp at every
// screen scale: each icon holds the picture drawn at 1x, 1.25x, 1.5x, 2x and 3x.

#include <QIcon>
#include <QPixmap>

namespace qx::mainwin {

// Number of toolbar pictures (the toolbar's picture list, from 1).
inline constexpr int kToolbarPictureCount = 14;

// Picture `number` (1 to kToolbarPictureCount) at 20 x 20 logical pixels and the given device pixel
// ratio; an empty pixmap for any other number.
QPixmap Toolbar_Picture(int number, qreal device_pixel_ratio);

// The icon of picture `number` with all its scales; an empty icon for any other number.
QIcon Toolbar_Icon(int number);

} // namespace qx::mainwin
