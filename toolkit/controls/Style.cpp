#include "toolkit/controls/Style.h"

#include "toolkit/controls/FocusRing.h"
#include "toolkit/controls/ScreenFit.h"

#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include <algorithm>
#include <cmath>
#include <optional>

namespace toolkit {
namespace {

// An icon of the style's, made when it is first drawn. Qt's own is read from a file whose format it
// finds by probing every image plugin, which loads them all at start-up for an icon rarely seen.
class IconOnFirstUse : public QIconEngine {
public:
    IconOnFirstUse(const QStyle* style, QStyle::StandardPixmap which) : style_(style), which_(which) {}

    QIconEngine* clone() const override { return new IconOnFirstUse(*this); }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }

private:
    QIcon& icon() {
        if (icon_.isNull())
            icon_ = style_->standardIcon(which_);
        return icon_;
    }

    const QStyle* style_;
    QStyle::StandardPixmap which_;
    QIcon icon_;
};

// Fusion's palette of a light desktop. Qt 6.5 and later hand out a dark one instead when the desktop
// prefers dark, and the window's own colours are made for this one.
QPalette lightPalette() {
    // The shades are derived from the face as Fusion derives them, so that they match it to the last bit.
    const QColor face(239, 239, 239);
    const QColor grey(190, 190, 190);
    const QColor mid = face.darker(130);
    const QColor dark = face.darker(150);
    const QColor shadow = dark.darker(135);
    QPalette palette(Qt::black, face, Qt::white, dark, mid, Qt::black, Qt::white, Qt::white, face);
    palette.setColor(QPalette::Midlight, mid.lighter(110));
    palette.setColor(QPalette::Shadow, shadow);
    palette.setColor(QPalette::Highlight, QColor(48, 140, 198));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, Qt::blue);
    palette.setColor(QPalette::LinkVisited, Qt::magenta);
    palette.setColor(QPalette::AlternateBase, QColor(247, 247, 247));
    palette.setColor(QPalette::ToolTipBase, QColor(255, 255, 220));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    palette.setColor(QPalette::PlaceholderText, QColor(0, 0, 0, 128));
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::Dark})
        palette.setColor(QPalette::Disabled, role, grey);
    palette.setColor(QPalette::Disabled, QPalette::Base, face);
    palette.setColor(QPalette::Disabled, QPalette::Shadow, shadow.lighter(150));
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(145, 145, 145));
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Accent, palette.color(group, QPalette::Highlight));
#endif
    return palette;
}

// Fusion in its light colours, with the menu strip drawn plain and the focus ring of Form's keyboard cues.
class Style : public QProxyStyle {
    static inline const QColor radioOutline {64, 64, 64};
    static inline const QColor radioOutlineDisabled {128, 128, 128};
    static inline const QColor radioPressed {224, 224, 224};

public:
    Style() : QProxyStyle(QStringLiteral("Fusion")) {}

    QPalette standardPalette() const override { return lightPalette(); }

    // Fusion underlines the menu strip and each of its items with a darker line; the strip is one plain
    // area of its colour, and an item shows only its text until it is opened. The item the keyboard is
    // on carries the focus ring.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        const bool opened = (option->state & State_Selected) && (option->state & State_Sunken);
        if (element == CE_MenuBarEmptyArea) {
            painter->fillRect(option->rect, option->palette.window());
        } else if (element == CE_MenuBarItem && item && !opened) {
            painter->fillRect(option->rect, option->palette.window());
            // The text where Fusion puts it, so that it does not move when the item opens.
            QStyleOptionMenuItem text = *item;
            text.rect = item->rect.adjusted(0, 1, 0, -3);
            QCommonStyle::drawControl(element, &text, painter, widget);
            if ((option->state & State_Selected) && (option->state & State_HasFocus))
                drawFocusRing(*painter, option->rect);
        } else {
            QProxyStyle::drawControl(element, option, painter, widget);
        }
    }

    // Fusion draws a radio button's circle in a grey that shows 2:1 on the window's LightBlue and fills it
    // with a white that shows 1.5:1; ours has a dark outline and a black dot, both at least 3:1 against
    // any light ground, on the same white.
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element != PE_IndicatorRadioButton) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const bool enabled = option->state & State_Enabled;
        const QRectF circle = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(enabled ? radioOutline : radioOutlineDisabled, 1));
        painter->setBrush(enabled && !(option->state & State_Sunken) ? Qt::white : radioPressed);
        painter->drawEllipse(circle);
        if (option->state & State_On) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(enabled ? Qt::black : radioOutlineDisabled);
            const double radius = circle.width() / 4.5;
            painter->drawEllipse(circle.center(), radius, radius);
        }
        painter->restore();
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (const std::optional<int> ring = focusRingMetric(metric))
            return *ring;
        // A window drawn smaller to fit its screen has its circles, margins and icons in proportion to
        // its text.
        const int size = QProxyStyle::pixelMetric(metric, option, widget);
        const double scale = drawnScale(widget);
        return scale < 1 && size > 1 ? std::max(1, int(std::lround(size * scale))) : size;
    }

    // The menu strip asks for the icon of its overflow button as it is built, though the strip never
    // overflows its one item.
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override {
        if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton)
            return QIcon(new IconOnFirstUse(baseStyle(), which));
        return QProxyStyle::standardIcon(which, option, widget);
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (const std::optional<int> ring = focusRingHint(hint))
            return *ring;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

} // namespace

QStyle* makeStyle() { return new Style; }

} // namespace toolkit
