#include "toolkit/base/Fonts.h"

#include <QApplication>
#include <QByteArray>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QRawFont>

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

QFont Font(const QString& family, double points, FontStyle style, int) {
    QFont font(standIn(family));
    font.setPointSizeF(points);
    font.setBold(style == FontStyle::Bold);
    return font;
}

QSizeF designMeasure(const QFont& font) {
    const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const double width = QFontMetricsF(font).horizontalAdvance(alphabet) / double(alphabet.size());
    const QRawFont raw = QRawFont::fromFont(font);
    const QByteArray os2 = raw.fontTable("OS/2");
    if (!raw.isValid() || os2.size() < 78 || raw.unitsPerEm() <= 0) {
        const QFontMetrics metrics(font);
        return {width, double(metrics.ascent() + metrics.descent())};
    }
    const auto unsigned16 = [&os2](int offset) {
        return int(quint8(os2[offset])) << 8 | int(quint8(os2[offset + 1]));
    };
    const double scale = raw.pixelSize() / raw.unitsPerEm();
    return {width, double(std::lround(unsigned16(74) * scale) + std::lround(unsigned16(76) * scale))};
}

} // namespace toolkit
