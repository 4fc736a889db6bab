#pragma once

#include <QPixmap>
#include <QSize>

namespace orvandel {

// The About box's picture: two optical discs over a dusk-blue band, drawn in
// code so the program ships no image files. size is in device-independent
// pixels; the pixmap carries devicePixelRatio so it stays sharp on dense
// screens. The lower part of the band holds the discs, because the box shows
// the picture with its top edge above the client area.
QPixmap drawDiscPicture(QSize size, qreal devicePixelRatio = 1.0);

} // namespace orvandel
