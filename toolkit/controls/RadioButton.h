#pragma once

#include "toolkit/controls/Control.h"

class QRadioButton;

namespace toolkit {

// Radio buttons that share a parent form one group: checking one unchecks the others.
class RadioButton : public Control {
public:
    RadioButton();

    QString Text() const;
    void setText(const QString& text);
    bool Checked() const;
    // Raises CheckedChanged for every change, the program's as well as the user's, in both directions.
    void setChecked(bool checked);

    Event<> CheckedChanged;

private:
    QRadioButton* radio() const;
    void changeCheckedQuietly(bool checked);
    RadioButton* checkedSibling() const;
};

} // namespace toolkit
