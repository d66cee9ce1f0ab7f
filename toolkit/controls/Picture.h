#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

class QPainter;
class QRect;

namespace toolkit {

// A picture of the window's resource set. It is decoded only when it is first drawn, and at the size it
// is drawn in device pixels, so pictures that start hidden cost nothing and large ones are not decoded
// whole to fill a small control. Where the build made a ready-made copy at that size, nothing is decoded.
class Picture {
public:
    Picture() = default;
    // A null picture when nothing readable is stored under the path.
    explicit Picture(const QString& path);

    bool isNull() const { return size_.isEmpty(); }
    QSize size() const { return size_; }
    // The whole picture, decoded at its own size.
    QImage image() const;
    // Draws it as large as fits inside the area with its proportions kept, centred.
    void drawZoomed(QPainter& painter, const QRect& area) const;

private:
    QImage decoded(QSize size) const;

    QString path_;
    QSize size_;
    QList<QImage> ready_;
    mutable QImage cache_;
};

} // namespace toolkit
