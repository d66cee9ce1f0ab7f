#include "toolkit/controls/RadioButton.h"

#include "toolkit/base/SpokenText.h"
#include "toolkit/controls/EventLoop.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QRadioButton>
#include <QSignalBlocker>

namespace toolkit {
namespace {

// Keeps its group exclusive itself: Qt's own exclusive groups let Tab stop at only one button of the
// group, where every button of the group is a stop of its own.
class RadioWidget : public QRadioButton {
    Q_OBJECT

public:
    explicit RadioWidget(RadioButton* owner) : owner(owner) { setAutoExclusive(false); }
    RadioButton* const owner;

protected:
    // A click checks an unchecked button, unchecking the checked one first; it never unchecks.
    void nextCheckState() override {
        if (isChecked())
            return;
        if (RadioButton* previous = checkedSiblingOf(this))
            runFromEventLoop([previous] {
                previous->setChecked(false);
            });
        setChecked(true);
    }

public:
    static RadioButton* checkedSiblingOf(const QRadioButton* button) {
        if (!button->parentWidget())
            return nullptr;
        const auto siblings = button->parentWidget()->findChildren<RadioWidget*>(Qt::FindDirectChildrenOnly);
        for (RadioWidget* sibling : siblings) {
            if (sibling != button && sibling->isChecked())
                return sibling->owner;
        }
        return nullptr;
    }
};

// Qt announces a checkable button that is not auto-exclusive as a check box; ours keep their group
// exclusive themselves and are radio buttons to a screen reader.
class RadioAccessible : public QAccessibleWidget {
public:
    explicit RadioAccessible(RadioWidget* radio) : QAccessibleWidget(radio, QAccessible::RadioButton) {}

    QString text(QAccessible::Text kind) const override {
        if (kind != QAccessible::Name || !widget()->accessibleName().isEmpty())
            return QAccessibleWidget::text(kind);
        return spokenText(withoutMnemonic(radio()->text()));
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = radio()->isChecked();
        state.pressed = radio()->isDown();
        return state;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (radio()->isEnabled())
            names.prepend(toggleAction());
        return names;
    }

    // Toggling checks the button as a click does; a checked radio button does not uncheck itself.
    void doAction(const QString& action) override {
        if (action == toggleAction() || action == pressAction()) {
            if (radio()->isEnabled())
                radio()->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    RadioWidget* radio() const { return static_cast<RadioWidget*>(widget()); }
};

RadioWidget* newRadioWidget(RadioButton* owner) {
    installAccessibleFactory(accessibleAs<RadioWidget, RadioAccessible>);
    return new RadioWidget(owner);
}

} // namespace

RadioButton::RadioButton() : Control(newRadioWidget(this)) {
    // A user's click reaches us here, after the previous button was unchecked, so its event comes first.
    QObject::connect(radio(), &QRadioButton::toggled, radio(), raiseFromEventLoop(this, CheckedChanged));
}

QRadioButton* RadioButton::radio() const { return static_cast<QRadioButton*>(widget()); }

QString RadioButton::Text() const { return radio()->text(); }

void RadioButton::setText(const QString& text) {
    radio()->setText(text);
    radio()->adjustSize();
}

bool RadioButton::Checked() const { return radio()->isChecked(); }

void RadioButton::setChecked(bool checked) {
    if (checked == Checked())
        return;
    if (checked) {
        if (RadioButton* previous = checkedSibling())
            previous->setChecked(false);
    }
    changeCheckedQuietly(checked);
    CheckedChanged.Raise(this);
}

void RadioButton::changeCheckedQuietly(bool checked) {
    const QSignalBlocker blocker(radio());
    radio()->setChecked(checked);
}

RadioButton* RadioButton::checkedSibling() const { return RadioWidget::checkedSiblingOf(radio()); }

} // namespace toolkit

#include "RadioButton.moc"
