#pragma once

#include "toolkit/controls/Control.h"

#include <QStringList>

class QColor;
class QComboBox;

namespace toolkit {

enum class ComboBoxStyle { DropDown, DropDownList };

// A selection list. Only a change of SelectedIndex raises SelectedIndexChanged: filling or emptying the
// list never does, and a list never selects an entry by itself.
class ComboBox : public Control {
public:
    ComboBox();

    class ObjectCollection {
    public:
        void Add(const QString& item);
        // Appends the items in their order, as that many Add calls would, in one step.
        void AddRange(const QStringList& items);
        void Clear();
        int Count() const;
        QString operator[](int index) const;

    private:
        friend class ComboBox;
        explicit ObjectCollection(ComboBox& owner) : owner_(owner) {}
        ComboBox& owner_;
    };
    ObjectCollection Items {*this};

    void setDropDownStyle(ComboBoxStyle style);
    int SelectedIndex() const;
    // Fails for an index below -1 or past the last entry and leaves the selection as it was.
    void setSelectedIndex(int index);
    // The selected entry's text, or "" while nothing is selected.
    QString Text() const;
    void setText(const QString& text);
    void setBackColor(const QColor& color);
    // Names the drop-down too, which Qt leaves nameless. On Linux Qt announces the list itself by its
    // value once one is chosen, and by this name before.
    void setAccessibleName(const QString& name) override;

    Event<> SelectedIndexChanged;

private:
    QComboBox* combo() const;
};

} // namespace toolkit
