#pragma once

#include "toolkit/base/Event.h"

#include <QObject>
#include <QPalette>

#include <initializer_list>

class QAccessibleInterface;
class QColor;
class QFont;
class QString;
class QWidget;

namespace toolkit {

// What every control shares. The control owns its widget; adding it to a form only places it there.
class Control : public Object {
public:
    ~Control() override;

    bool Enabled() const;
    void setEnabled(bool enabled);
    // The control's own visibility, whether or not its window is shown yet.
    bool Visible() const;
    void setVisible(bool visible);

    void setName(const QString& name);
    void setLocation(int x, int y);
    void setSize(int width, int height);
    void setFont(const QFont& font);
    void setTabIndex(int tabIndex);
    // The name a screen reader announces for the control, spelled as a speech engine reads it.
    virtual void setAccessibleName(const QString& name);
    // What a screen reader says about the control after its name and role.
    void setAccessibleDescription(const QString& description);
    void Focus();
    int TabIndex() const { return tabIndex_; }

    QWidget* widget() const { return widget_; }

protected:
    explicit Control(QWidget* widget);

private:
    friend class Form;

    QWidget* widget_;
    int tabIndex_ = 0;
    // The scale of a window drawn smaller to fit its screen, which a font set later takes too.
    double fontScale_ = 1;
    // How the control takes the focus while no control in front of it covers it.
    Qt::FocusPolicy uncoveredFocus_ = Qt::NoFocus;
    bool covered_ = false;
};

// Gives the roles the colour in every colour group, so that it stays when the widget is disabled or its
// window inactive. A colour in the Window role fills the widget's background; a see-through one lets
// what lies behind show.
void setPaletteColor(QWidget& widget, std::initializer_list<QPalette::ColorRole> roles, const QColor& color);

// Gives one kind of widget the interface a screen reader gets, by a factory that answers for it and for
// nothing else. Called as the first widget of the kind is made, which installs the factory once: the
// application exists by then, so it is asked before Qt's own widget interfaces, and no interface of Qt's
// has been made for the widget yet.
using AccessibleFactory = QAccessibleInterface* (*)(const QString& key, QObject* object);
void installAccessibleFactory(AccessibleFactory factory);

// The factory for the widgets of the kind Widget: each gets an Interface made from it.
template <typename Widget, typename Interface>
QAccessibleInterface* accessibleAs(const QString&, QObject* object) {
    auto* widget = qobject_cast<Widget*>(object);
    return widget ? new Interface(widget) : nullptr;
}

} // namespace toolkit
