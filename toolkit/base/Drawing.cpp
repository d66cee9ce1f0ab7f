#include "toolkit/base/Drawing.h"

#include <QApplication>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <optional>

namespace toolkit {
namespace {

QStringList drawnFamilies;

// DejaVu stands in for a family the system does not draw, asked for by its own name.
QString standIn(const QString& family) {
    if (drawnFamilies.contains(family))
        return family;
    if (family == "Verdana" || family == "Microsoft Sans Serif")
        return QStringLiteral("DejaVu Sans");
    if (family == "Lucida Console")
        return QStringLiteral("DejaVu Sans Mono");
    return family;
}

std::optional<QFont> desktopFont;

} // namespace

QStringList designedFontFamilies() { return {"Microsoft Sans Serif", "Verdana", "Lucida Console"}; }

void setDrawnFontFamilies(const QStringList& families) { drawnFamilies = families; }

QFont DefaultFont() { return Font("Microsoft Sans Serif", 8.25); }

QFont SystemFonts::MessageBoxFont() {
    // The application's font until EnableVisualStyles replaces it, and the one it replaced after that.
    return desktopFont ? *desktopFont : QApplication::font();
}

void applyDefaultFont() {
    if (!desktopFont)
        desktopFont = QApplication::font();
    QApplication::setFont(DefaultFont());
}

void drawFocusRing(QPainter& painter, const QRect& rect) {
    const QRegion ring = QRegion(rect) - QRegion(rect.adjusted(focusRingWidth, focusRingWidth,
                                                               -focusRingWidth, -focusRingWidth));
    painter.save();
    painter.setClipRegion(ring, Qt::IntersectClip);
    painter.fillRect(rect, Qt::black);
    painter.restore();
}

QFont Font(const QString& family, double points, FontStyle style, int) {
    QFont font(standIn(family));
    font.setPointSizeF(points);
    font.setBold(style == FontStyle::Bold);
    return font;
}

double contrast(const QColor& one, const QColor& other) {
    const auto luminance = [](const QColor& colour) {
        const auto linear = [](double value) {
            return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
               0.0722 * linear(colour.blueF());
    };
    const double lighter = std::max(luminance(one), luminance(other));
    const double darker = std::min(luminance(one), luminance(other));
    return (lighter + 0.05) / (darker + 0.05);
}

} // namespace toolkit
