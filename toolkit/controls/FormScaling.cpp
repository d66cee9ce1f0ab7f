#include "toolkit/controls/Form.h"

#include "toolkit/base/Fonts.h"
#include "toolkit/controls/Control.h"
#include "toolkit/controls/ScreenFit.h"

#include <QFont>
#include <QMargins>
#include <QRect>
#include <QSizeF>
#include <QWidget>

#include <cmath>

namespace toolkit {

void Form::setAutoScaleDimensions(QSize dimensions) { autoScaleDimensions_ = dimensions; }

QSize Form::measuredFontDimensions() const {
    // The design font, or the face that stands in for it at the same sizes, measures as the reference
    // dimensions on every system, so the window keeps its size there whatever the font's tables say;
    // another font measures in proportion to it. Halves round to even, as the design's toolkit rounds.
    const QFont designFont = DefaultFont();
    // The design font itself, as the window has it at start, needs no measuring.
    if (widget()->font() == designFont)
        return autoScaleDimensions_;
    const QSizeF design = designMeasure(designFont);
    const QSizeF font = designMeasure(widget()->font());
    if (design.isEmpty())
        return autoScaleDimensions_;
    return {int(std::nearbyint(autoScaleDimensions_.width() * font.width() / design.width())),
            int(std::nearbyint(autoScaleDimensions_.height() * font.height() / design.height()))};
}

void Form::PerformAutoScale() {
    const QSize measured = measuredFontDimensions();
    if (measured == autoScaleDimensions_ || autoScaleDimensions_.isEmpty())
        return;
    scalePlaces(double(measured.width()) / autoScaleDimensions_.width(),
                double(measured.height()) / autoScaleDimensions_.height());
}

void Form::scalePlaces(double x, double y) {
    const auto scaled = [x, y](const QRect& r) {
        return QRect(int(std::lround(r.x() * x)), int(std::lround(r.y() * y)),
                     int(std::lround(r.width() * x)), int(std::lround(r.height() * y)));
    };
    for (Control* control : Controls.controls_)
        control->widget()->setGeometry(scaled(control->widget()->geometry()));
    widget()->setFixedSize(scaled(QRect(QPoint(), widget()->size())).size());
}

void Form::fitToScreen(const QMargins& frame) {
    const double fit = fittingScale(widget()->size(), roomOnScreen(*widget(), frame));
    if (fit >= 1)
        return;
    // A window at a scale the screen has no room for is drawn at the largest that fits, everything in
    // the same proportions, so that no control lies off the screen where Tab would still reach it.
    for (Control* control : Controls.controls_) {
        QWidget* widget = control->widget();
        control->fontScale_ *= fit;
        if (widget->testAttribute(Qt::WA_SetFont)) {
            QFont font = widget->font();
            font.setPointSizeF(font.pointSizeF() * fit);
            widget->setFont(font);
        }
    }
    QFont font = widget()->font();
    font.setPointSizeF(font.pointSizeF() * fit);
    widget()->setFont(font);
    setDrawnScale(*widget(), drawnScale(widget()) * fit);
    scalePlaces(fit, fit);
}

} // namespace toolkit
