#include "toolkit/Picture.h"

#include <QImage>
#include <QPainter>

namespace toolkit {

void drawZoomed(QPainter& painter, const QRect& area, const QImage& picture) {
    if (picture.isNull() || area.isEmpty())
        return;
    QSizeF size = picture.size();
    size.scale(area.size(), Qt::KeepAspectRatio);
    QRectF target(QPointF(), size);
    target.moveCenter(QRectF(area).center());
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
    painter.restore();
}

} // namespace toolkit
