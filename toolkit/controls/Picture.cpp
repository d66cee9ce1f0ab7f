#include "toolkit/controls/Picture.h"

#include "toolkit/controls/StoredPicture.h"

#include <QPaintDevice>
#include <QPainter>
#include <QResource>

#include <algorithm>
#include <cmath>

namespace toolkit {

Picture::Picture(const QString& path) : path_(path) {
    const QResource ready(path + "@ready");
    if (ready.isValid()) {
        if (const auto made = readReadyPicture(ready.uncompressedData())) {
            size_ = made->storedSize;
            ready_ = made->copies;
            return;
        }
    }
    size_ = storedPictureSize(path);
}

QImage Picture::image() const { return decoded(size_); }

QImage Picture::decoded(QSize size) const {
    if (isNull())
        return {};
    if (cache_.size() != size) {
        const auto made = std::find_if(ready_.cbegin(), ready_.cend(), [size](const QImage& copy) {
            return copy.size() == size;
        });
        cache_ = made != ready_.cend() ? *made : decodeStoredPicture(path_, size);
    }
    return cache_;
}

void Picture::drawZoomed(QPainter& painter, const QRect& area) const {
    if (isNull() || area.isEmpty())
        return;
    QSizeF fitted = size_;
    fitted.scale(area.size(), Qt::KeepAspectRatio);
    QRectF target(QPointF(), fitted);
    target.moveCenter(QRectF(area).center());
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // A 400x300 picture in a 100x100 area at ratio 1.5 fits as 100x75 and asks for 150x113 pixels.
    const QSize pixels(int(std::ceil(fitted.width() * ratio)), int(std::ceil(fitted.height() * ratio)));
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, decoded(pixels.boundedTo(size_)));
    painter.restore();
}

} // namespace toolkit
