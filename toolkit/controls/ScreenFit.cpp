#include "toolkit/controls/ScreenFit.h"

#include "toolkit/platform/Window.h"

#include <QApplication>
#include <QDialog>
#include <QLayout>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace toolkit {
namespace {

const char* const drawnScaleProperty = "mensurioDrawnScale";

QScreen& screenOf(QWidget& window) {
    if (QWidget* parent = window.parentWidget())
        return *parent->window()->screen();
    return *window.screen();
}

// Each font the widgets have of their own, and the window's, at the scale given.
void scaleFonts(QWidget& window, double scale) {
    const QList<QWidget*> widgets = window.findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        if (widget->testAttribute(Qt::WA_SetFont)) {
            QFont font = widget->font();
            font.setPointSizeF(font.pointSizeF() * scale);
            widget->setFont(font);
        }
    }
    QFont font = window.font();
    font.setPointSizeF(font.pointSizeF() * scale);
    window.setFont(font);
}

} // namespace

QSize roomOnScreen(QWidget& window, const QMargins& frame) {
    const QRect available = platform::availableArea(screenOf(window));
    return {available.width() - frame.left() - frame.right(),
            available.height() - frame.top() - frame.bottom()};
}

double fittingScale(QSize contents, QSize room) {
    if (contents.isEmpty())
        return 1;
    return std::min(
        {1.0, double(room.width()) / contents.width(), double(room.height()) / contents.height()});
}

void setDrawnScale(QWidget& window, double scale) { window.setProperty(drawnScaleProperty, scale); }

double drawnScale(const QWidget* widget) {
    if (!widget)
        return 1;
    const QVariant scale = widget->window()->property(drawnScaleProperty);
    return scale.isValid() ? scale.toDouble() : 1;
}

void placeOnScreen(QWidget& window, QPoint centre, const QMargins& frame) {
    const QRect available = platform::availableArea(screenOf(window));
    QRect framed(QPoint(), window.size().grownBy(frame));
    framed.moveCenter(centre);
    // A frame larger than the area keeps its top left corner on it, where the user can take hold of it.
    framed.moveLeft(
        std::max(std::min(framed.left(), available.right() + 1 - framed.width()), available.left()));
    framed.moveTop(
        std::max(std::min(framed.top(), available.bottom() + 1 - framed.height()), available.top()));
    // Qt moves a window it has made by the frame it knows of, which on X11 is none until the window shows.
    const QPoint client = framed.topLeft() + QPoint(frame.left(), frame.top());
    window.move(client - (window.geometry().topLeft() - window.pos()));
}

void fitDialog(QDialog& dialog) {
    const QSize room = roomOnScreen(dialog, platform::desktopFrame(dialog));
    double scale = drawnScale(&dialog);
    // Qt lays a dialog out in whole pixels, so its smallest size follows a smaller font only roughly.
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (dialog.layout())
            dialog.layout()->activate();
        const double fit = fittingScale(dialog.minimumSizeHint().expandedTo(dialog.minimumSize()), room);
        if (fit >= 1)
            break;
        const double step = std::max(fit, 0.5);
        scaleFonts(dialog, step);
        scale *= step;
        setDrawnScale(dialog, scale);
    }
    if (dialog.layout())
        dialog.layout()->activate();
    const QSize least = dialog.minimumSizeHint().expandedTo(dialog.minimumSize());
    const QSize wanted = dialog.testAttribute(Qt::WA_Resized) ? dialog.size() : dialog.sizeHint();
    if (dialog.minimumSize() != dialog.maximumSize())
        dialog.resize(wanted.boundedTo(room).expandedTo(least));
}

} // namespace toolkit
