/*
 * Decodes a picture on demand and draws it centred in an area with its proportions kept.
 * Construction reads just the size; both image() and drawZoomed() get their pixels through
 * decoded(), which keeps the last result, so alternating between sizes decodes again each time.
 */
#include "toolkit/Picture.h"

#include <QFile>
#include <QImageReader>
#include <QPaintDevice>
#include <QPainter>

#include <cmath>

namespace toolkit {

Picture::Picture(const QString& path) : path_(path), size_(QImageReader(path).size()) {}

QImage Picture::image() const { return decoded(size_); }

QImage Picture::decoded(QSize size) const {
    if (isNull())
        return {};
    // A failed read leaves a null image here, whose size matches no real request, so the next call
    // tries again.
    if (cache_.size() != size) {
        // A large picture ships smaller copies beside it; the smallest that is still large enough serves.
        QString source = path_;
        // Smallest first: for 1000 x 750, a 500 x 375 "@8" is passed over and a 1000 x 750 "@4"
        // ends the search.
        for (const char* copy : {"@8", "@4", "@2"}) {
            const QString candidate = path_ + copy;
            if (!QFile::exists(candidate))
                continue;
            const QSize copySize = QImageReader(candidate).size();
            if (copySize.width() >= size.width() && copySize.height() >= size.height()) {
                source = candidate;
                break;
            }
        }
        QImageReader reader(source);
        // A JPEG decodes straight at the smaller size; other formats are decoded whole, then scaled.
        if (size != reader.size())
            reader.setScaledSize(size);
        reader.setQuality(100);
        cache_ = reader.read();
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
    // Device pixels, rounded up: 500 x 375 at ratio 1.5 asks for 750 x 563.
    const QSize pixels(int(std::ceil(fitted.width() * ratio)), int(std::ceil(fitted.height() * ratio)));
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The bound stops decoding above the picture's own size; the painter does any enlarging.
    painter.drawImage(target, decoded(pixels.boundedTo(size_)));
    painter.restore();
}

} // namespace toolkit
