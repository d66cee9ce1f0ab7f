#include "toolkit/RadioButton.h"

#include <QRadioButton>
#include <QSignalBlocker>

namespace toolkit {
namespace {

// Lets a button find the wrapper of a sibling in its group.
class RadioWidget : public QRadioButton {
public:
    explicit RadioWidget(RadioButton* owner) : owner(owner) {}
    RadioButton* const owner;
};

} // namespace

RadioButton::RadioButton() : Control(new RadioWidget(this)) {
    // A user's click reaches us here; Qt unchecks the previous button first, so its event comes first.
    QObject::connect(radio(), &QRadioButton::toggled, radio(), [this] {
        runFromEventLoop([this] {
            EventArgs e;
            CheckedChanged.Raise(this, e);
        });
    });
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
    EventArgs e;
    CheckedChanged.Raise(this, e);
}

void RadioButton::changeCheckedQuietly(bool checked) {
    // An auto-exclusive QRadioButton that is checked ignores setChecked(false); lift the rule for the change.
    const QSignalBlocker blocker(radio());
    radio()->setAutoExclusive(false);
    radio()->setChecked(checked);
    radio()->setAutoExclusive(true);
}

RadioButton* RadioButton::checkedSibling() const {
    if (!radio()->parentWidget())
        return nullptr;
    const auto siblings = radio()->parentWidget()->findChildren<RadioWidget*>(Qt::FindDirectChildrenOnly);
    for (RadioWidget* sibling : siblings) {
        if (sibling != radio() && sibling->isChecked())
            return sibling->owner;
    }
    return nullptr;
}

} // namespace toolkit
