#pragma once

class QImage;
class QPainter;
class QRect;

namespace toolkit {

// Draws a picture as large as fits inside the area with its proportions kept, centred.
void drawZoomed(QPainter& painter, const QRect& area, const QImage& picture);

} // namespace toolkit
