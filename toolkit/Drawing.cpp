#include "toolkit/Drawing.h"

namespace toolkit {

QFont Font(const QString& family, double points, FontStyle style, int) {
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(style == FontStyle::Bold);
    return font;
}

} // namespace toolkit
