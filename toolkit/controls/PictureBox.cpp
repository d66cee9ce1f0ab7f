#include "toolkit/controls/PictureBox.h"

#include "toolkit/controls/Picture.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFrame>
#include <QPainter>

namespace toolkit {
namespace {

class PictureWidget : public QFrame {
    Q_OBJECT

public:
    Picture picture;

protected:
    void paintEvent(QPaintEvent* event) override {
        QFrame::paintEvent(event);
        QPainter painter(this);
        picture.drawZoomed(painter, contentsRect());
    }
};

QAccessibleInterface* pictureAccessible(const QString&, QObject* object) {
    auto* picture = qobject_cast<PictureWidget*>(object);
    return picture ? new QAccessibleWidget(picture, QAccessible::Graphic) : nullptr;
}

PictureWidget* newPictureWidget() {
    installAccessibleFactory(pictureAccessible);
    return new PictureWidget;
}

} // namespace

PictureBox::PictureBox() : Control(newPictureWidget()) {}

void PictureBox::setBackColor(const QColor& color) { setPaletteColor(*widget(), {QPalette::Window}, color); }

void PictureBox::setBackgroundImage(const Picture& picture) {
    static_cast<PictureWidget*>(widget())->picture = picture;
    widget()->update();
}

void PictureBox::setBorderStyle(BorderStyle style) {
    auto* frame = static_cast<QFrame*>(widget());
    // contentsRect() excludes the frame, so with the width of 2 a 100x80 box leaves 96x76 for the
    // picture.
    frame->setFrameStyle(style == BorderStyle::Fixed3D ? QFrame::Panel | QFrame::Sunken : QFrame::NoFrame);
    frame->setLineWidth(2);
}

} // namespace toolkit

#include "PictureBox.moc"
