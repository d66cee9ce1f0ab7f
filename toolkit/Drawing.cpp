#include "toolkit/Drawing.h"

namespace toolkit {
namespace {

// The window names the fonts of the platform it was designed on; DejaVu stands in for them, in the same
// sizes. Bound here, so the user's font configuration cannot choose another face.
void substituteFonts() {
    static const bool done = [] {
        QFont::insertSubstitution("Verdana", "DejaVu Sans");
        QFont::insertSubstitution("Microsoft Sans Serif", "DejaVu Sans");
        QFont::insertSubstitution("Lucida Console", "DejaVu Sans Mono");
        return true;
    }();
    (void)done;
}

} // namespace

QFont Font(const QString& family, double points, FontStyle style, int) {
    substituteFonts();
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(style == FontStyle::Bold);
    return font;
}

} // namespace toolkit
